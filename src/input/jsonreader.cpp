#include "input/jsonreader.h"

#include "data/dataset.h"
#include "data/datatree.h"
#include "data/jsontextreader.h"
#include "data/stringpool.h"
#include "data/textutils.h"
#include "input/inputoptions.h"
#include "input/structuredrows.h"
#include "input/textblocks.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>

#include <memory>
#include <new>
#include <vector>

namespace {

using DataTreeRoot = std::unique_ptr<DataTreeNode>;

DataTreeRoot newRoot()
{
    return DataTreeRoot(
        new DataTreeNode(nullptr, QString(), QString(), DataTreeNode::NoSourceType));
}

// The header and rows of one read, with a lookup of the column names and a pool per column
// for the values of flat records.
struct JsonRows {
    QStringList &header;
    QList<QStringList> &rows;
    const InputReadContext &context;
    bool longLayout;
    QHash<QString, int> columns;
    std::vector<StringPool> pools;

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

    QString cleaned(QString text) const
    {
        if (context.options->trimWhitespace)
            text = text.trimmed();
        if (context.options->simplifyWhitespace)
            whitespaceToSpaces(text);
        return text;
    }

    // An object whose members are all scalars is one row, laid out as the tree walk lays it
    // out, without building the tree. False for any other value.
    bool addFlatRecord(const JsonItem &item)
    {
        if (item.type != QJsonValue::Object)
            return false;
        for (const JsonMember &member : item.members) {
            if (member.value.type == QJsonValue::Array || member.value.type == QJsonValue::Object
                || member.value.type == QJsonValue::Undefined)
                return false;
        }
        QStringList row;
        for (const JsonMember &member : item.members) {
            QString key = member.key;
            key.replace(QLatin1Char('.'), QLatin1Char('-'));
            const int index = column(cleaned(key));
            if (size_t(index) >= pools.size())
                pools.resize(size_t(index) + 1);
            QString value = member.value.type == QJsonValue::Null
                                ? QStringLiteral("null")
                                : cleaned(member.value.text);
            pools[size_t(index)].internAdaptive(value);
            while (row.size() <= index)
                row.append(QString());
            row[index] = value;
        }
        rows.append(row);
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
            node->hasParent() && node->type() == DataTreeNode::NoSourceType
            && node->children().size() == 1
            && node->children().first()->type() == QJsonValue::Object;
        QList<QStringList> record;
        if (!holderOfRecord)
            record.append(QStringList());
        const InputReadContext &readContext = context;
        const DataTreeNode::ProgressHook hook = [&readContext](double fraction) {
            StructuredRows::progressOrStop(readContext, fraction);
        };
        DataTreeNode::flattenToRows(hook, node, header, record, longLayout, base, step, 0.0,
                                    1.0);
        syncColumns();
        rows.append(std::move(record));
    }

    void record(const JsonItem &item, double base, double step)
    {
        if (!addFlatRecord(item))
            addTreeRecord(item, base, step);
    }
};

} // namespace

bool JsonReader::read(TextBlocks &text, const InputReadContext &context) const
{
    Dataset &dataset = *context.dataset;
    QStringList header;
    QList<QStringList> rows;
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
        const bool ok = readJson(json, context, header, rows);
        json.clear();
        clearJsonStringPool();
        if (!ok) {
            dataset.clear();
            return false;
        }
        StructuredRows::fill(dataset, header, rows, context.options->ignoreEmptyRows);
    } catch (const StructuredRows::Stopped &) {
        clearJsonStringPool();
        dataset.clear();
        context.warning(StructuredRows::stoppedMessage(context.name));
        return false;
    } catch (const std::bad_alloc &) {
        clearJsonStringPool();
        dataset.clear();
        context.warning(StructuredRows::tooBigMessage(context.name));
        return false;
    }
    return true;
}

bool JsonReader::readJson(const QByteArray &json, const InputReadContext &context,
                          QStringList &header, QList<QStringList> &rows)
{
    const InputOptions &options = *context.options;
    JsonRows out{header, rows, context, options.longOrWide != 0, {}, {}};
    JsonItem item;
    QString message;
    if (readJsonText(json, item, &message)) {
        if (item.type == QJsonValue::Array) {
            const size_t n = item.members.size();
            for (size_t i = 0; i < n; ++i) {
                if (i % 1024 == 0)
                    StructuredRows::progressOrStop(context, double(i) / double(n));
                out.record(item.members[i].value, double(i) / n, 1.0 / n);
                // Each element is done with once laid out.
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
    if (error.error == QJsonParseError::GarbageAtEnd
        || error.error == QJsonParseError::IllegalValue)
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
                               QStringList &header, QList<QStringList> &rows)
{
    JsonRows out{header, rows, context, context.options->longOrWide != 0, {}, {}};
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
                                .arg(failed ? error.errorString()
                                            : parsed ? QStringLiteral("object expected")
                                                     : message));
            rows.clear();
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
