#include "input/jsonreader.h"

#include "data/dataset.h"
#include "data/datatree.h"
#include "data/jsontextreader.h"
#include "data/nestednames.h"
#include "data/stringpool.h"
#include "data/textutils.h"
#include "input/inputoptions.h"
#include "input/readrowcollector.h"
#include "input/structuredrows.h"
#include "input/textblocks.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>

#include <memory>
#include <new>
#include <vector>

namespace
{

using DataTreeRoot = std::unique_ptr<DataTreeNode>;

// "\u0000" in a string gives a NUL character, which no text file that Quarrow writes or
// reads may hold: it is left out, and the warning names where.
void removeNulCharacters(Dataset &dataset, const InputReadContext &context)
{
    const int maxListed = 5;
    QStringList places;
    qint64 cells = 0;
    const int rowCount = dataset.rowCount();
    const int columnCount = dataset.columnCount();
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            const QString &cell = dataset.cell(RowIndex(r), ColumnIndex(c));
            if (!cell.contains(QChar(0)))
                continue;
            QString cleaned = cell;
            cleaned.remove(QChar(0));
            dataset.setCell(RowIndex(r), ColumnIndex(c), cleaned);
            if (++cells <= maxListed) {
                places << QStringLiteral("row %1, column '%2'")
                              .arg(r + 1)
                              .arg(dataset.columnName(ColumnIndex(c)));
            }
        }
    }
    if (cells == 0)
        return;
    QString text = QStringLiteral("NUL characters (\\u0000) left out in %1")
                       .arg(places.join(QStringLiteral("; ")));
    if (cells > maxListed)
        text += QStringLiteral(" and %1 other cell(s)").arg(cells - maxListed);
    context.warning(text);
}

DataTreeRoot newRoot()
{
    return DataTreeRoot(
        new DataTreeNode(nullptr, QString(), QString(), DataTreeNode::NoSourceType));
}

// The header and rows of one read: the column names with their lookup, and the rows in a
// row collector, which pools the values of each column as the delimited reader does.
struct JsonRows {
    QStringList &header;
    ReadRowCollector &collector;
    const InputReadContext &context;
    bool longLayout;
    QHash<QString, int> columns;
    qint64 records = 0;
    std::vector<QStringView> cells;

    int column(const QString &name)
    {
        const auto it = columns.constFind(name);
        if (it != columns.constEnd())
            return it.value();
        header.append(name);
        columns.insert(name, header.size() - 1);
        return header.size() - 1;
    }

    // Names added by a tree walk, which extends the header itself.
    void syncColumns()
    {
        for (int i = columns.size(); i < header.size(); ++i)
            columns.insert(header.at(i), i);
    }

    QString cleanedKey(const QString &key) const
    {
        QString text = jsonKeyPart(key);
        if (context.options->trimWhitespace)
            text = text.trimmed();
        if (context.options->simplifyWhitespace)
            whitespaceToSpaces(text);
        return text;
    }

    // An object whose members are all scalars is one row, laid out as the tree walk lays it
    // out, without building the tree (the collector trims and simplifies the values). False
    // for any other value.
    bool addFlatRecord(const JsonItem &item)
    {
        if (item.type != QJsonValue::Object)
            return false;
        for (const JsonMember &member : item.members) {
            if (member.value.type == QJsonValue::Array || member.value.type == QJsonValue::Object ||
                member.value.type == QJsonValue::Undefined)
                return false;
        }
        static const QString null = QStringLiteral("null");
        cells.clear();
        for (const JsonMember &member : item.members) {
            const int index = column(cleanedKey(member.key));
            if (size_t(index) >= cells.size())
                cells.resize(size_t(index) + 1);
            cells[size_t(index)] =
                member.value.type == QJsonValue::Null ? QStringView(null) : member.value.text;
        }
        for (const QStringView cell : cells)
            collector.addCell(cell.data(), cell.size());
        collector.endRow(records++);
        return true;
    }

    // Lays out one record (an array element or a JSON line) through the data tree.
    void addTreeRecord(const JsonItem &item, double base, double step)
    {
        DataTreeRoot root = newRoot();
        auto *holder =
            new DataTreeNode(root.get(), QString(), QString(), DataTreeNode::NoSourceType);
        DataTreeNode::fromJsonItem(item, QString(), holder, longLayout,
                                   context.options->trimWhitespace,
                                   context.options->simplifyWhitespace);
        flatten(holder, base, step);
    }

    // Flattens a record holder (or the document node) into its own rows. A holder of an
    // object starts with no row: the object is a record and adds its own.
    void flatten(const DataTreeNode *node, double base, double step)
    {
        const bool holderOfRecord =
            node->hasParent() && node->type() == DataTreeNode::NoSourceType &&
            node->children().size() == 1 && node->children().first()->type() == QJsonValue::Object;
        QList<QStringList> record;
        if (!holderOfRecord)
            record.append(QStringList());
        const InputReadContext &readContext = context;
        const DataTreeNode::ProgressHook hook = [&readContext](double fraction) {
            StructuredRows::progressOrStop(readContext, fraction);
        };
        DataTreeNode::flattenToRows(hook, node, header, record, longLayout, base, step, 0.0, 1.0);
        syncColumns();
        for (const QStringList &row : qAsConst(record))
            collector.appendRow(row, records++);
    }

    void record(const JsonItem &item, double base, double step)
    {
        if (!addFlatRecord(item))
            addTreeRecord(item, base, step);
    }
};

// The byte ranges of the elements of a top-level array, found without parsing them, so that
// each element can be read and laid out by itself. False when the text is not an array of
// that simple shape; a full parse then decides.
bool splitTopLevelArray(const QByteArray &json, std::vector<QByteArray> &elements)
{
    const char *p = json.constData();
    const int size = json.size();
    int i = 0;
    if (size >= 3 && uchar(p[0]) == 0xEF && uchar(p[1]) == 0xBB && uchar(p[2]) == 0xBF)
        i = 3;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (i < size && blank(p[i]))
        ++i;
    if (i >= size || p[i] != '[')
        return false;
    ++i;
    int depth = 0;
    bool inString = false;
    int start = i;
    for (; i < size; ++i) {
        const char c = p[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxJsonDepth)
                return false;
        } else if (c == '}' || (c == ']' && depth > 0)) {
            --depth;
        } else if (depth == 0 && (c == ',' || c == ']')) {
            const QByteArray element = QByteArray::fromRawData(p + start, i - start);
            if (c == ']' && elements.empty() && element.trimmed().isEmpty()) {
                start = -1; // the empty array
            } else {
                if (element.trimmed().isEmpty())
                    return false;
                elements.push_back(element);
            }
            if (c == ']')
                break;
            start = i + 1;
        }
    }
    if (i >= size || depth != 0)
        return false;
    for (++i; i < size; ++i) {
        if (!blank(p[i]))
            return false;
    }
    return true;
}

} // namespace

bool JsonReader::read(TextBlocks &text, const InputReadContext &context) const
{
    Dataset &dataset = *context.dataset;
    const InputOptions &options = *context.options;
    QStringList header;
    ReadRowCollector rows(dataset, options.trimWhitespace, options.simplifyWhitespace,
                          options.ignoreEmptyRows);
    try {
        bool stopped = false;
        QByteArray json = StructuredRows::gatherText(text, context, &stopped).toUtf8();
        if (stopped) {
            context.warning(StructuredRows::stoppedMessage(context.name));
            return false;
        }
        if (json.trimmed().isEmpty()) {
            // A NUL character or a read error is named by the caller.
            if (!text.foundNul() && !text.hasError())
                context.warning(QStringLiteral("No JSON data in '%1'").arg(context.name));
            return false;
        }
        // A NUL in a value can only come from its escape (the text holds none as it is): the
        // cells are looked through only then, as that makes every cell of every column.
        const bool mayHoldNul = json.contains("\\u0000");
        const bool ok = readJson(json, context, header, rows);
        json.clear();
        clearJsonStringPool();
        if (!ok) {
            rows.discard();
            dataset.clear();
            return false;
        }
        rows.finish();
        if (header.isEmpty()) {
            dataset.clear();
        } else {
            for (QString &name : header)
                name.remove(QChar(0));
            dataset.setColumnCount(header.size());
            dataset.setHeader(header);
            if (mayHoldNul)
                removeNulCharacters(dataset, context);
        }
    } catch (...) {
        clearJsonStringPool();
        rows.discard();
        dataset.clear();
        context.warning(StructuredRows::failureMessage(context.name));
        return false;
    }
    return true;
}

bool JsonReader::readJson(const QByteArray &json, const InputReadContext &context,
                          QStringList &header, ReadRowCollector &rows)
{
    const InputOptions &options = *context.options;
    JsonRows out{header, rows, context, options.longOrWide != 0, {}, 0, {}};
    // An array is read element by element, so that only one element's values are held at
    // a time besides the rows.
    std::vector<QByteArray> elements;
    if (splitTopLevelArray(json, elements)) {
        const size_t n = elements.size();
        JsonItem item;
        QString message;
        size_t i = 0;
        for (; i < n; ++i) {
            if (i % 1024 == 0)
                StructuredRows::progressOrStop(context, double(i) / double(n));
            item = JsonItem();
            if (!readJsonText(elements[i], item, &message))
                break;
            out.record(item, double(i) / n, 1.0 / n);
        }
        if (i == n)
            return true;
        // A faulty element: the whole text is read once more below for the message.
        rows.discard();
        header.clear();
        out.columns.clear();
    }
    elements = std::vector<QByteArray>();
    JsonItem item;
    QString message;
    if (readJsonText(json, item, &message)) {
        if (item.type == QJsonValue::Array) {
            const size_t n = item.members.size();
            for (size_t i = 0; i < n; ++i) {
                if (i % 1024 == 0)
                    StructuredRows::progressOrStop(context, double(i) / double(n));
                out.record(item.members[i].value, double(i) / n, 1.0 / n);
                item.members[i].value = JsonItem();
            }
            return true;
        }
        if (item.type != QJsonValue::Object) {
            context.warning(QStringLiteral("Array or object expected at top-level in JSON"));
            return false;
        }
        DataTreeRoot root = newRoot();
        DataTreeNode::fromJsonItem(item, QString(), root.get(), out.longLayout,
                                   options.trimWhitespace, options.simplifyWhitespace);
        item = JsonItem();
        out.flatten(root.get(), 0.0, 1.0);
        return true;
    }
    item = JsonItem();
    // The strict reader refused the text; Qt's parser tells what kind of fault it is, and
    // a value followed by more text is taken as JSON lines.
    QJsonParseError error;
    QJsonDocument::fromJson(json, &error);
    if (error.error == QJsonParseError::GarbageAtEnd ||
        error.error == QJsonParseError::IllegalValue)
        return readJsonLines(json, context, header, rows);
    QString warning = QStringLiteral("Error parsing JSON: %1").arg(error.errorString());
    if (error.error == QJsonParseError::NoError)
        warning = QStringLiteral("Error parsing JSON: %1").arg(message);
    else if (error.offset > 0)
        warning += QStringLiteral(" at offset %1").arg(error.offset);
    context.warning(warning + QLatin1Char('.'));
    return false;
}

bool JsonReader::readJsonLines(const QByteArray &json, const InputReadContext &context,
                               QStringList &header, ReadRowCollector &rows)
{
    JsonRows out{header, rows, context, context.options->longOrWide != 0, {}, 0, {}};
    // Lines end at CR LF, LF or CR; empty lines are not counted.
    std::vector<QByteArray> lines;
    int start = 0;
    const int size = json.size();
    for (int i = 0; i <= size; ++i) {
        if (i < size && json.at(i) != '\n' && json.at(i) != '\r')
            continue;
        if (i > start)
            lines.push_back(QByteArray::fromRawData(json.constData() + start, i - start));
        start = i + 1;
    }
    const size_t n = lines.size();
    int read = 0;
    JsonItem item;
    for (size_t i = 0; i < n; ++i) {
        if (i % 1024 == 0)
            StructuredRows::progressOrStop(context, double(i) / double(n));
        QByteArray line = lines[i].trimmed();
        if (line.startsWith('\x1e'))
            line.remove(0, 1);
        if (line.trimmed().isEmpty())
            continue;
        QString message;
        item = JsonItem();
        const bool parsed = readJsonText(line, item, &message);
        if (!parsed || item.type != QJsonValue::Object) {
            QJsonParseError error;
            QJsonDocument::fromJson(line, &error);
            const bool failed = error.error != QJsonParseError::NoError;
            context.warning(QStringLiteral("Error parsing JSON lines: at line %1 offset %2: %3")
                                .arg(i + 1)
                                .arg(failed ? error.offset : 0)
                                .arg(failed   ? error.errorString()
                                     : parsed ? QStringLiteral("object expected")
                                              : message));
            header.clear();
            return false;
        }
        out.record(item, double(i) / n, 1.0 / n);
        ++read;
    }
    if (read == 0)
        context.warning(QStringLiteral("No JSON data in '%1'").arg(context.name));
    return read > 0;
}
