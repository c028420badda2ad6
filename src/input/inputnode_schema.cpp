// An input item's schema check and meta information, both applied to a freshly read dataset.

#include "input/inputnode.h"

#include "data/dataset.h"
#include "input/metainfo.h"

#include <QHash>
#include <QVector>

// Fits a freshly read dataset to the column layout of the schema, then adds a text of meta
// information to it. readFileOrClipboard calls applySchema first and addMetaInfo only when that
// returned true, so there the added row or column is not held against the schema. applySchema
// pairs schema columns with input columns by name, then deals with the input columns left over,
// and last rebuilds the rows in the resulting order. Each of its three mismatch options either
// repairs the columns with a warning or fails the check, and a failed check leaves the dataset as
// it was.
bool InputNode::applySchema(Dataset &dataset)
{
    const Schema &schema = m_options.schema;
    if (!schema.inUse)
        return true;
    const QStringList names = dataset.columnNames();
    // Equal means the same names in the same order and number; the rows are then left untouched.
    if (names == schema.columnNames) {
        addInfo({QStringLiteral("Input matches schema")});
        return true;
    }

    // The result's columns by input column (-1: filled with a value), named as they go.
    struct ResultColumn {
        QString name;
        int input;
        QString fill;
    };
    QList<ResultColumn> result;
    // An input column is paired once at most, so duplicate names pair from left to right: schema
    // A, A over input A, B, A takes input columns 0 and 2 and leaves B as an extra.
    QVector<bool> matched(names.size(), false);
    QStringList inputNotes;
    for (int j = 0; j < names.size(); ++j)
        inputNotes.append(QString());
    // By final 1-based position (index 0 stands for the placeholder column).
    QStringList resultNotes{QString()};
    // A mismatch only clears this flag and the loops go on, so one read reports the later
    // mismatches too.
    bool ok = true;

    for (int i = 0; i < schema.columnNames.size(); ++i) {
        const QString &name = schema.columnNames.at(i);
        // Empty when the schema holds no fill value for this position.
        const QString fill = schema.missingValues.value(i);
        // The position in the input as read, compared with i as it stands. A column missing
        // earlier therefore puts later ones out of order: schema A, B, C over input A, C finds C
        // at j = 1 while i = 2.
        int j = -1;
        for (int k = 0; k < names.size(); ++k) {
            if (!matched.at(k) && names.at(k) == name) {
                j = k;
                matched[k] = true;
                break;
            }
        }
        // As long as nothing fails, each schema column appends one entry to result and one to
        // resultNotes. Entry i of result is then schema column i, which makes i + 1 the final
        // position named in the messages.
        if (j < 0) {
            if (schema.missingColumns == 0) {
                result.append({name, -1, fill});
                resultNotes.append(QStringLiteral("Added missing"));
                addWarning(QStringLiteral("Schema change: Added missing column '%1' with "
                                          "values '%2' to position %3")
                               .arg(name, fill)
                               .arg(i + 1));
            } else {
                ok = false;
                addWarning(QStringLiteral("Schema error: Missing column '%1'").arg(name));
            }
        } else if (j == i) {
            result.append({name, j, QString()});
            inputNotes[j] = QStringLiteral("No change");
            resultNotes.append(QStringLiteral("No change"));
        } else if (schema.outOfOrder != 0) {
            ok = false;
            inputNotes[j] = QStringLiteral("Out of order");
            addWarning(QStringLiteral("Schema error: Column '%1' at position %2 when %3 "
                                      "expected")
                           .arg(name)
                           .arg(j + 1)
                           .arg(i + 1));
        } else {
            result.append({name, j, QString()});
            inputNotes[j] = QStringLiteral("Out of order, moved to position %1").arg(i + 1);
            resultNotes.append(QStringLiteral("Out of order, moved from position %1").arg(j + 1));
            addWarning(QStringLiteral("Schema change: Moved column '%1' from position %2 to "
                                      "position %3")
                           .arg(name)
                           .arg(j + 1)
                           .arg(i + 1));
        }
    }
    for (int j = 0; j < names.size(); ++j) {
        if (matched.at(j))
            continue;
        const QString &name = names.at(j);
        if (schema.extraColumns == 0) {
            result.append({name, j, QString()});
            // The size after the append is the 1-based position of the new entry: behind three
            // schema columns the first extra gets position 4.
            const int position = result.size();
            inputNotes[j] = QStringLiteral("Extra, added to position %1").arg(position);
            resultNotes.append(QStringLiteral("Extra, added from position %1").arg(j + 1));
            addWarning(QStringLiteral("Schema change: Added extra column '%1' from position %2 "
                                      "to position %3")
                           .arg(name)
                           .arg(j + 1)
                           .arg(position));
        } else if (schema.extraColumns == 1) {
            // No entry in result, so the rebuild below leaves this column's cells out.
            inputNotes[j] = QStringLiteral("Ignored");
            addWarning(QStringLiteral("Schema change: Ignored extra column '%1' at position %2")
                           .arg(name)
                           .arg(j + 1));
        } else {
            ok = false;
            inputNotes[j] = QStringLiteral("Extra");
            addWarning(QStringLiteral("Schema error: Extra column '%1' at position %2")
                           .arg(name)
                           .arg(j + 1));
        }
    }

    auto listing = [](int position, const QString &name, const QString &note) {
        QString line = QStringLiteral("Column position=%1 name='%2'").arg(position).arg(name);
        if (!note.isEmpty())
            line += QStringLiteral(" [%1]").arg(note);
        return line;
    };
    QStringList info{QStringLiteral("Input does not match schema"),
                     QStringLiteral("Before schema:")};
    for (int k = 0; k < names.size(); ++k)
        info.append(listing(k + 1, names.at(k), inputNotes.at(k)));
    // Returning before the rebuild keeps the input columns in the dataset, and readFileOrClipboard
    // then sets StatusError. The result may have gaps at this point, so only the input side is
    // listed.
    if (!ok) {
        addInfo(info);
        addWarning(QStringLiteral("Schema validation failed"));
        return false;
    }
    info.append(QStringLiteral("After schema:"));
    QStringList header;
    for (int c = 0; c < result.size(); ++c) {
        header.append(result.at(c).name);
        info.append(listing(c + 1, result.at(c).name, resultNotes.value(c + 1)));
    }
    addInfo(info);

    const int rowCount = dataset.rowCount();
    // The new rows are complete before the dataset is replaced, because their cells are looked up
    // in it by input index.
    QList<QStringList> rows;
    rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        QStringList row;
        row.reserve(result.size());
        for (const ResultColumn &column : qAsConst(result)) {
            // A name without a column behind it gives an empty cell; the fill value is for added
            // columns alone.
            const bool has = column.input >= 0 && column.input < dataset.columnCount();
            row.append(has                ? dataset.cell(RowIndex(r), ColumnIndex(column.input))
                       : column.input < 0 ? column.fill
                                          : QString());
        }
        rows.append(row);
    }
    // Without result columns, as when an empty schema ignores the extras, this stays empty and
    // replaces the dataset, rows included.
    Dataset rebuilt;
    if (!result.isEmpty()) {
        rebuilt.setColumnCount(result.size());
        rebuilt.setHeader(header);
        rebuilt.appendInternedRows(std::move(rows), result.size());
    }
    dataset = std::move(rebuilt);
    return true;
}

// Any position other than none, start or end means a new last column. In readFileOrClipboard the
// header guess is settled before this call, so a row put at the start is not weighed by
// firstRowIsHeader. Path and sheet are empty there for the clipboard.
void InputNode::addMetaInfo(const QString &path, const QString &sheet, Dataset &dataset)
{
    const int position = m_options.metaInfoPosition;
    if (dataset.hasNoColumns() || position == MetaNotAdded)
        return;
    // Expanded once and before the dataset grows, so a meta column repeats one text in its rows
    // and the text is made from the dataset without the addition.
    const QString text = expandMetaInfo(m_options.metaInfoText, path, sheet, dataset);
    if (position == MetaAtStart) {
        dataset.prependRow({text});
    } else if (position == MetaAtEnd) {
        dataset.appendRow({text});
    } else {
        dataset.addColumn();
        // Taken after addColumn: three columns have become four, and the new one has index 3.
        const ColumnIndex last(dataset.columnCount() - 1);
        QStringList values;
        values.reserve(dataset.rowCount());
        for (int r = 0; r < dataset.rowCount(); ++r)
            values.append(text);
        dataset.setColumn(last, values);
        if (dataset.hasHeader())
            dataset.setColumnName(last, m_options.metaInfoColumnName);
    }
}
