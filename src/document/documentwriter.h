#pragma once

// Writing ".transform" documents: sceneToDom, which stores a whole scene (or its selected items,
// for the clipboard) as a DOM tree, the batch sections of saved files and the serialisation of the
// tree. Element and attribute names are in data/documentkeys.h, the value writers in
// data/documentvalues.h. Nothing here touches the main window.

#include "data/documentvalues.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class BatchSettings;
class ChartNode;
class GraphScene;
class Node;
class QDomDocument;
class QDomElement;
class QIODevice;

// Every setting of a chart item as attributes of its "chart" element.
void writeChartSettings(QDomElement &element, const ChartNode *chart);

// --- Documents -----------------------------------------------------------------------------

// The meta "last_saved_by" text: product, version, system, processor and the current date
// and time, with blanks, ":", "." and "-" turned into "_".
QString lastSavedByText();
// Creates "root", appends it to the document and fills it with the meta section, the five
// item sections (items by ascending id) and the connections. selectedOnly writes the
// clipboard form: selected items only, and a connection only when it and both its items are
// selected. Never fails; a null scene gives the empty sections.
void sceneToDom(const GraphScene *scene, bool selectedOnly, const QString &documentPath,
                const QString &notes, bool autoRunOn, QDomDocument &document, QDomElement &root);
// Appends "batch_values" (one "batch_value" per stored key) and "batch_logging" to root.
void appendBatchSections(QDomDocument &document, QDomElement &root,
                         const BatchSettings &batchSettings);
// The columns the user chose that a save of the scene leaves out of the document now (the
// items' sources lack them, and their places hold other columns: Node::columnsASaveLeavesOut),
// one line per item and option: "'Filter' (Id=7), option 'Filter terms': 'qty'", by item id.
// Empty when a save keeps every column. With `cannotTellApart`, the columns lost among columns
// of one name or without a name that the sources have now (lostAmongSameNamed) go there
// instead: the sources may have them still.
QStringList columnChoicesASaveLeavesOut(const GraphScene *scene,
                                        QStringList *cannotTellApart = nullptr);
// The text form of a document tree: 4 blanks per level, "\n" line ends, raw U+001F kept.
QString documentToText(const QDomDocument &document);
// The whole text of a saved document (with the batch sections) for the scene.
QString documentText(const GraphScene *scene, const QString &documentPath, const QString &notes,
                     bool autoRunOn, const BatchSettings &batchSettings);
// The clipboard text of the selected items (no batch sections).
QString clipboardText(const GraphScene *scene, const QString &documentPath);
// Writes documentText() to an open device (the text is ASCII, raw U+001F separators
// included). False with a message when the device is not writable or refuses the bytes.
bool writeDocument(QIODevice *device, const GraphScene *scene, const QString &documentPath,
                   const QString &notes, bool autoRunOn, const BatchSettings &batchSettings,
                   QString *errorText = nullptr);
