#include "input/jsonreader.h"

#include "data/dataset.h"
#include "data/datatree.h"
#include "input/inputoptions.h"
#include "input/structuredrows.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <memory>
#include <new>

namespace {

using DataTreeRoot = std::unique_ptr<DataTreeNode>;

DataTreeRoot newRoot()
{
    return DataTreeRoot(
        new DataTreeNode(nullptr, QString(), QString(), DataTreeNode::NoSourceType));
}

// Flattens one record holder (or the document node) into its own rows, appended to rows.
// A holder of an object starts with no row: the object is a record and adds its own.
void flattenRecord(const InputReadContext &context, const DataTreeNode *node,
                   QStringList &header, QList<QStringList> &rows, double base, double step)
{
    const bool holderOfRecord = node->hasParent() && node->type() == DataTreeNode::NoSourceType
                                && node->children().size() == 1
                                && node->children().first()->type() == QJsonValue::Object;
    QList<QStringList> record;
    if (!holderOfRecord)
        record.append(QStringList());
    const DataTreeNode::ProgressHook hook = [&context](double fraction) {
        StructuredRows::progressOrStop(context, fraction);
    };
    DataTreeNode::flattenToRows(hook, node, header, record, context.options->longOrWide != 0,
                                base, step, 0.0, 1.0);
    rows.append(std::move(record));
}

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
    const bool longLayout = options.longOrWide != 0;
    DataTreeRoot root = newRoot();
    QString message;
    if (DataTreeNode::fromJsonText(json, root.get(), longLayout, options.trimWhitespace,
                                   options.simplifyWhitespace, &message)) {
        const QList<DataTreeNode *> children = root->children();
        const bool array = children.isEmpty()
                           || children.first()->type() == DataTreeNode::NoSourceType;
        if (!array && children.first()->type() != QJsonValue::Object) {
            context.warning(QStringLiteral("Array or object expected at top-level in JSON"));
            return false;
        }
        if (!array) {
            flattenRecord(context, root.get(), header, rows, 0.0, 1.0);
            return true;
        }
        const int n = children.size();
        for (int i = 0; i < n; ++i) {
            flattenRecord(context, children.at(i), header, rows, double(i) / n, 1.0 / n);
            // Each element is done with once flattened.
            delete children.at(i);
        }
        return true;
    }
    root.reset();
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
    const InputOptions &options = *context.options;
    const bool longLayout = options.longOrWide != 0;
    // Lines end at CR LF, LF or CR; empty lines are not counted.
    QList<QByteArray> lines;
    int start = 0;
    const int size = json.size();
    for (int i = 0; i <= size; ++i) {
        if (i < size && json.at(i) != '\n' && json.at(i) != '\r')
            continue;
        if (i > start)
            lines.append(QByteArray::fromRawData(json.constData() + start, i - start));
        start = i + 1;
    }
    const int n = lines.size();
    int read = 0;
    for (int i = 0; i < n; ++i) {
        QByteArray line = lines.at(i).trimmed();
        if (line.startsWith('\x1e'))
            line.remove(0, 1);
        if (line.trimmed().isEmpty())
            continue;
        DataTreeRoot root = newRoot();
        QString message;
        const bool parsed =
            DataTreeNode::fromJsonText(line, root.get(), longLayout, options.trimWhitespace,
                                       options.simplifyWhitespace, &message);
        const bool object = parsed && root->children().size() == 1
                            && root->children().first()->type() == QJsonValue::Object;
        if (!object) {
            QJsonParseError error;
            QJsonDocument::fromJson(line, &error);
            const QString reason = error.error != QJsonParseError::NoError
                                       ? error.errorString()
                                       : QStringLiteral("object expected");
            context.warning(QStringLiteral("Error parsing JSON lines: at line %1 offset %2: %3")
                                .arg(i + 1)
                                .arg(error.error != QJsonParseError::NoError ? error.offset : 0)
                                .arg(reason));
            rows.clear();
            header.clear();
            return false;
        }
        flattenRecord(context, root.get(), header, rows, double(i) / n, 1.0 / n);
        ++read;
    }
    if (read == 0)
        context.warning(QStringLiteral("No JSON data in '%1'").arg(context.name));
    return read > 0;
}
