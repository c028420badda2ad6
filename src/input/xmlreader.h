#pragma once

// The reader of XML input: every child element of the root element is a record, turned into
// a data tree and laid out as rows (repeated elements as more columns, or as more rows).

#include "input/inputreader.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DataTreeNode;
class QXmlStreamReader;
class ReadRowCollector;

class XmlReader : public InputReader
{
public:
    bool read(TextBlocks &text, const InputReadContext &context) const override;

    // Deepest nesting of elements read.
    static constexpr int maxDepth = 512;

    // The header being built by one read, and the collector of its rows.
    struct Rows {
        QStringList header;
        QHash<QString, int> columns;
        ReadRowCollector *collector = nullptr;
        qint64 records = 0;
        // Per column, the record (plus one) that last used it as a flat record's cell.
        std::vector<qint64> usedInRecord;
        // Column index of name, added to the header (and usedInRecord) when new.
        int column(const QString &name);
    };

    // The references the parser leaves unresolved (to an entity of another file, which is never
    // fetched, or to one not declared), counted per entity name.
    using UnresolvedEntities = QMap<QString, qint64>;

    // Gives the parser more text; round counts the calls made while it waits for one token
    // (0 for the first). False at the end of the text or after an error raised on the parser.
    using MoreText = std::function<bool(int round)>;

    // Characters that the entity references of one document may add in total.
    static constexpr qint64 maxEntityExpansion = 16 * 1024 * 1024;
    // Most attributes of one element.
    static constexpr int maxAttributes = 10000;

    // Reads the text block by block, one record at a time; false with a warning after a
    // parse error or for nesting deeper than maxDepth. Entity references left unresolved are
    // read as nothing, with a warning.
    static bool readXml(TextBlocks &text, const InputReadContext &context, Rows &out);
    // Adds the tree of the element the reader stands on (a StartElement) under parent,
    // reading up to its end. False when the element nests deeper than depthLeft. An entity
    // reference left unresolved adds nothing to the value and is counted in unresolved (may be
    // null).
    static bool xmlToTree(QXmlStreamReader &xml, const MoreText &more, DataTreeNode *parent,
                          bool trim, bool simplify, int depthLeft,
                          UnresolvedEntities *unresolved = nullptr);
    // Adds the columns and values of node and everything below it to rows. progress is
    // called with nothing done in between (it may throw to stop).
    static void flattenXmlTree(const DataTreeNode *node, Rows &out, QList<QStringList> &rows,
                               bool longLayout, const std::function<void()> &progress);
    static void clearXmlStringPool();
};
