#pragma once

// Writing ".transform" documents: the value writers of the document format, sceneToDom,
// which stores a whole scene (or its selected items, for the clipboard) as a DOM tree, the
// batch sections of saved files and the serialisation of the tree. Element and attribute
// names are in document/documentkeys.h. Nothing here touches the main window.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class BatchSettings;
class ChartNode;
class GraphScene;
class QDomDocument;
class QDomElement;
class QIODevice;

// --- Value writers -------------------------------------------------------------------------

// Shortest decimal text that reads back to the same double ("0.1", "1234567.89", "1e+06").
QString realToText(double value);
// A new empty document whose document type has the given name (the product word for every
// document and clipboard text).
QDomDocument newDomDocument(const QString &doctypeName);
// Appends <name value="..."/> to parent with the percent-encoded text; no "value" attribute
// when the text is empty.
void appendValueElement(QDomDocument &document, QDomElement &parent, const QString &name,
                        const QString &text);
// As appendValueElement with the decimal number (the attribute is always there).
void appendIntValueElement(QDomDocument &document, QDomElement &parent, const QString &name,
                           int number);
// With skipIfEmpty an empty text sets nothing; with encode the text is percent-encoded,
// else written as it stands (texts made of encoded pieces already).
void writeTextAttribute(QDomElement &element, const QString &name, const QString &text,
                        bool skipIfEmpty = true, bool encode = true);
// Decimal; also for enumerations.
void writeIntAttribute(QDomElement &element, const QString &name, int value);
// "1" or "0".
void writeBoolAttribute(QDomElement &element, const QString &name, bool value);
// realToText, percent-encoded ("1e%2B06").
void writeDoubleAttribute(QDomElement &element, const QString &name, double value);
// Red, green and blue joined by U+001F, percent-encoded; nothing for an invalid colour.
void writeColorAttribute(QDomElement &element, const QString &name, const QColor &color);
// Items percent-encoded and joined by U+001F; nothing when the joined text is empty (no
// items, or one empty item).
void writeTextListAttribute(QDomElement &element, const QString &name, const QStringList &list);
// Decimal numbers joined by U+001F; nothing for an empty list.
void writeIntListAttribute(QDomElement &element, const QString &name, const QList<int> &list);
// x and y as reals, each percent-encoded, joined by U+001F.
void writePointAttribute(QDomElement &element, const QString &name, const QPointF &point);
// As writePointAttribute joined by "^" (the older "pos" form).
void writeCaretPointAttribute(QDomElement &element, const QString &name, const QPointF &point);
// One character percent-encoded; a null character is written "%00".
void writeCharAttribute(QDomElement &element, const QString &name, QChar c);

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
