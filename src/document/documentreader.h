#pragma once

// Reading ".transform" documents: domToScene, which rebuilds the items, connections and options of
// a document tree in a scene, bringing older format versions up to date on the way. The value
// readers of the format are in data/documentvalues.h.

#include "data/documentkeys.h"
#include "data/documentvalues.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class ChartNode;
class GraphScene;
class QDomDocument;
class QDomElement;

// A path that lay beside (or below) the document at oldDocumentPath, moved along to the
// document at newDocumentPath. An empty path gives ""; an empty document path or a network
// path ("//host") leaves the path unchanged.
QString relocatedPath(const QString &path, const QString &oldDocumentPath,
                      const QString &newDocumentPath);

// The chart item of a "chart" element with the given id and (relocated) path; a missing key
// gives the default, a value outside its option's range is brought inside it with a line
// in repairs.
ChartNode *readChartRecord(const QDomElement &element, int id, const QString &path,
                           QStringList &repairs);

// --- Version migrations of option texts --------------------------------------------------
// Changes of options made while a transform element is read: transformName is the element's
// stored "name", optionName and value the "parameter" attributes (the value as stored).
void migrateOptionOnRead(int version, const QString &transformName, QString &optionName,
                         QString &value);
// Changes made when the texts are handed to the created options: displayName is the created
// transform's display name.
void migrateOptionOnApply(int version, const QString &displayName, const QString &optionName,
                          QString &value);

// --- The reader ----------------------------------------------------------------------------

// What domToScene hands back besides the items.
struct DocumentReadResult {
    // The document's format version; newerVersion when above the current one.
    int version = 0;
    bool newerVersion = false;
    // Meta values.
    QString locale;
    QString notes;
    bool snapToGrid = false;
    bool autoRunOn = true;
    // Reports on transforms that were not added and on repaired item ids, appended to.
    QString messages;
    // Set to true (never back) when an input, output or chart path was relocated.
    bool pathsChanged = false;
    // Set to true when the document lost something on the way that changes what a run
    // produces (items or connections not added); messages then says what. Note items and
    // repeated connections do not count.
    bool resultsLost = false;
    // Ids of every item created, ascending, without repeats.
    QList<int> ids;
    // Read from an auto-recovery file: the path of the document it is a copy of (native
    // separators); empty for a document never saved and for files of earlier versions.
    QString recoveredPath;
};

// The path the document's meta "doc_path" names as its own (forward slashes); empty when it
// names none.
QString storedDocumentPath(const QDomDocument &document);

// The version every document without a "version" is taken to have.
constexpr int CurrentDocumentFormatVersion = DocumentKeys::CurrentVersion;

// Rebuilds the items of the document (whose root the caller has checked) in the scene, which
// should hold no items. currentPath is the path the document is read from (the document file,
// or the current document's path for a paste); it relocates data paths of a moved document.
// Never fails: unusable elements are skipped; what the user should hear of is in messages.
void domToScene(const QDomDocument &document, const QString &currentPath, GraphScene *scene,
                DocumentReadResult &result);
