/*
 * Builds one dataset by putting the input datasets one below another in the order they arrive. The
 * first input that has columns is copied whole; each later one is fitted to the columns so far,
 * either by name in four passes of loosening comparison or by position, and may widen the result
 * unless only the top columns are kept. A Run object carries the growing result, the message lists
 * and the columns each input lacks through these steps. Separator texts and the warnings about
 * lacking columns wait until all inputs are in, because only then are the final columns known.
 */
#include "transforms/merge/transformstack.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/merge/mergecolumns.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QVector>

#include <array>

namespace
{

// These texts are the keys under which the options are created and later looked up. Execute
// returns an empty dataset when one of the four lookups finds nothing, so both sides must use the
// same constant.
const QString AlignName = QStringLiteral("Align_Cols");
const QString OnlyFirstName = QStringLiteral("Only_First_Cols");
const QString SeparatorsName = QStringLiteral("Add_Separators");
const QString SeparatorTextName = QStringLiteral("User_Defined_Row_Value");

// Each message list stops growing at this many lines (then gets one "...etc" line).
const int MaxLines = 1000;
const QString EtcLine = QStringLiteral("\n...etc");

// Wide inputs are aligned by name with a look at Stop every this many columns.
const int StopCheckColumns = 4096;

// The four forms in which names are compared, strictest first.
std::array<QStringList, 4> nameForms(const QStringList &names)
{
    // Each list keeps the column order, so position c in every form belongs to column c. The name
    // " Amount" gives " Amount", " amount", "Amount" and "amount": it meets a column "Amount" in
    // the third form and "amount" only in the fourth.
    std::array<QStringList, 4> forms;
    forms[0] = names;
    for (const QString &name : names) {
        forms[1].append(name.toLower());
        forms[2].append(name.trimmed());
        forms[3].append(name.trimmed().toLower());
    }
    return forms;
}

} // namespace

// Working data of one execute.
struct TransformStack::Run {
    Dataset result;
    bool allCols = true;
    int inputCount = 1;
    bool infoFull = false;
    bool warningFull = false;
    // Column names of the final dataset that each input lacks (header-name mode).
    QVector<QStringList> lacking;
    // Both pointers lead to the transform's own lists, not to copies, and must be set before the
    // first addInfo or addWarning, which use them without a null check.
    QStringList *info = nullptr;
    QStringList *warnings = nullptr;
    // Label and size text of the input being added, for its warnings.
    QString label;
    QString sizeText;

    // The flag is set by the append that brings the list to MaxLines, and later lines are dropped.
    // Execute reads the flag afterwards and appends the closing line straight to the list, since
    // this method would drop it.
    void addInfo(const QString &line)
    {
        if (infoFull)
            return;
        info->append(line);
        infoFull = info->size() >= MaxLines;
    }
    // Counts separately from the info lines, so a flood of alignment messages leaves the warnings
    // their full room.
    void addWarning(const QString &line)
    {
        if (warningFull)
            return;
        warnings->append(line);
        warningFull = warnings->size() >= MaxLines;
    }
};

TransformStack::TransformStack()
    : Transform(
          TransformDescriptor(62, QStringLiteral("Stack"), QStringLiteral("Stack"), CategoryMerge)
              .traits(TransformTrait::HidesDisabledParameters)
              .inputs(1, UnlimitedInputs)
              .description(QStringLiteral(
                  "Merge upstream datasets one on top of another. Orders by the vertical "
                  "positions of the upstream datasets."))
              .keywords({"stacks", "two", "2", "appends", "above", "below", "top", "bottom",
                         "vertically", "aligns", "reorders", "separators", "union", "vstack",
                         "concatenate"})
              .extraHelpText(QStringLiteral("NB/ Use a <b>Join</b> transform to merge datasets "
                                            "side-by-side using a key or row number."))
              .imageName(QStringLiteral("stack.png")))
{
}

void TransformStack::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);

    addOption(
        new Parameter(ParameterType::Selection, AlignName, QStringLiteral("Align columns by"),
                      QStringLiteral("Header name"),
                      QStringList{QStringLiteral("Header name"), QStringLiteral("Column number")}),
        QStringLiteral("How to align columns in different inputs.\nE.g. If you align by "
                       "header name, any columns called 'id' will be aligned under the "
                       "'id' column in the first input."),
        useUserDefaults);
    addOption(new Parameter(ParameterType::Bool, OnlyFirstName,
                            QStringLiteral("use only top upstream dataset columns"), false),
              QStringLiteral("Keep only the columns in the top upstream dataset.\nIgnore "
                             "columns that appear only in other datasets."),
              useUserDefaults);
    addOption(new Parameter(ParameterType::Bool, SeparatorsName,
                            QStringLiteral("add separator rows"), false),
              QStringLiteral("Add a separator row between each stacked dataset."), useUserDefaults);
    addOption(new Parameter(ParameterType::Text, SeparatorTextName, QStringLiteral("With value"),
                            QStringLiteral("---")),
              QStringLiteral("The user defined value for each column of the separator row."),
              useUserDefaults);

    // Records the starting order against which inputOrderChanged compares. A null item is stored
    // as -1, so the items after it keep their positions in the list.
    m_rememberedUpstreamIds.clear();
    for (SourceItem *item : upstream)
        m_rememberedUpstreamIds.append(item ? item->id() : -1);
}

Transform *TransformStack::clone() const
{
    auto *copy = new TransformStack;
    copy->cloneParametersFrom(*this);
    // Without the remembered ids the copy would report a changed order on its first check,
    // although its inputs are the same.
    copy->m_rememberedUpstreamIds = m_rememberedUpstreamIds;
    return copy;
}

// With no inputs, or with an option missing, an empty dataset comes back and `failed` is left as
// it was. A stop during the alignment by name goes through stopped() instead, and the rows stacked
// so far are not handed on.
Dataset TransformStack::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    if (inputs.isEmpty())
        return Dataset();

    const int count = inputs.size();
    m_summary = QStringLiteral("%1 %2 stacked")
                    .arg(intText(count, true),
                         count == 1 ? QStringLiteral("input") : QStringLiteral("inputs"));

    const Parameter *align = parameter(AlignName);
    const Parameter *onlyFirst = parameter(OnlyFirstName);
    const Parameter *separators = parameter(SeparatorsName);
    const Parameter *separatorText = parameter(SeparatorTextName);
    if (!align || !onlyFirst || !separators || !separatorText)
        return Dataset();

    // Index 0 is "Header name", the first choice in createParameters; reordering the choices there
    // would swap the two modes here.
    const bool byName = align->selectionIndex() == 0;
    const bool addSeparators = separators->boolValue();
    Run run;
    run.allCols = !onlyFirst->boolValue();
    run.inputCount = count;
    // One list per input is needed from the start, because aligning an input also appends to the
    // lists of the inputs before it.
    run.lacking.resize(count);
    run.info = &m_info;
    run.warnings = &m_warnings;
    // The row positions stay valid because rows are only ever appended at the end after this.
    QList<RowIndex> separatorRows;

    for (int i = 0; i < count; ++i) {
        emit processed(double(i) / count);
        SourceItem *item = inputs.at(i);
        // A separator is added only once some input brought columns: before that there is
        // no row to hold it, and the next input's copy would take its place.
        if (addSeparators && i > 0 && run.result.hasColumns()) {
            // The row is added without values for now. Its text is written after the loop, so that
            // columns brought by later inputs get it too.
            run.result.appendRow(QStringList(), true);
            separatorRows.append(run.result.lastRow());
        }
        run.label = item->label();
        run.sizeText = item->boxSizeText();
        run.addInfo(QStringLiteral("Input %1 (%2, %3):")
                        .arg(QString::number(i + 1), run.label, run.sizeText));
        const Dataset &data = *item->dataset();
        // Tests the result rather than i == 0: inputs without columns at the top are passed over,
        // and the first one that has columns sets the base to which the others are aligned.
        if (run.result.hasNoColumns()) {
            run.result = data;
            for (int c = 0; c < data.columnCount(); ++c)
                run.addInfo(QStringLiteral("Added '%1' (column %2)")
                                .arg(data.columnName(ColumnIndex(c)), QString::number(c + 1)));
        } else if (data.hasColumns()) {
            if (byName) {
                if (!alignByName(run, data, i))
                    return stopped(failed);
            } else
                alignByNumber(run, data, i);
        }
        // Repeated names matter only in this mode, where they are paired by order of appearance.
        // Names are counted exactly as written, so "id" and "Id" are not repeats, and the map
        // lists the warnings sorted by name.
        if (byName) {
            QMap<QString, int> nameCounts;
            for (const QString &name : columnNamesOf(data))
                ++nameCounts[name];
            for (auto it = nameCounts.cbegin(); it != nameCounts.cend(); ++it) {
                if (it.value() > 1)
                    run.addWarning(
                        QStringLiteral("%1 column(s) named '%2' in upstream dataset %3")
                            .arg(QString::number(it.value()), it.key(), QString::number(i + 1)));
            }
        }
        run.addInfo(QString());
    }

    Dataset &result = run.result;
    // Every cell of a separator row gets the text, whichever input its column came from.
    if (!separatorRows.isEmpty() && result.hasRows()) {
        const QString text = separatorText->stringValue();
        for (RowIndex row : qAsConst(separatorRows)) {
            for (int c = 0; c < result.columnCount(); ++c)
                result.setCell(row, ColumnIndex(c), text);
        }
    }
    // The info list is complete here: the loop below adds warnings only.
    if (run.infoFull)
        m_info.append(EtcLine);

    for (int i = 0; i < count; ++i) {
        SourceItem *item = inputs.at(i);
        const QString prefix = QStringLiteral("Input %1 (%2, %3)")
                                   .arg(QString::number(i + 1), item->label(), item->boxSizeText());
        if (!byName) {
            // Measured against the final width, so even the first input can fall short: 3 columns
            // in a result that grew to 5 gives 2. An input wider than the result gives a negative
            // number and no warning.
            const int fewer = result.columnCount() - item->dataset()->columnCount();
            if (fewer > 0)
                run.addWarning(QStringLiteral("%1 has %2 column(s) less than the final dataset")
                                   .arg(prefix, QString::number(fewer)));
        } else if (!run.lacking.at(i).isEmpty()) {
            const QStringList &lacking = run.lacking.at(i);
            run.addWarning(QStringLiteral("%1 missing %2 column(s) in the final dataset:")
                               .arg(prefix, QString::number(lacking.size())));
            for (const QString &name : lacking)
                run.addWarning(name);
            run.addWarning(QString());
        }
    }
    if (run.warningFull)
        m_warnings.append(EtcLine);

    // Columns added during the alignment take over the reference of their input's column with no
    // check whether another column already carries it, so repeats are cleared once at the end.
    result.clearDuplicateColumnRefs();
    return result;
}

// Works in three steps: pair the input's columns with the result's, add or ignore the unpaired
// ones, then append the rows. It returns false only on Stop, when the result may already have new
// columns but none of this input's rows.
bool TransformStack::alignByName(Run &run, const Dataset &data, int input)
{
    Dataset &result = run.result;
    const int rows = data.rowCount();

    // Taken before any column is added, so a new column never becomes a target for another column
    // of the same input: two unmatched columns named "x" are added as two columns.
    const QStringList resultNames = columnNamesOf(result);
    const std::array<QStringList, 4> targets = nameForms(resultNames);
    const QStringList dataNames = columnNamesOf(data);
    const std::array<QStringList, 4> sources = nameForms(dataNames);
    // A separate flag per column (rather than a marker text in the name lists) so that no
    // real column name can be mistaken for a taken column.
    QVector<bool> taken(resultNames.size(), false);
    const QString inputNumber = QString::number(input + 1);

    // Per result column, the input's column whose cells go below it (-1: empty cells).
    std::vector<int> sourceOf(size_t(resultNames.size()), -1);

    // Each form is tried for every column before the next, looser one: a column whose name
    // matches exactly is never pushed aside by an earlier column that matches it only without
    // regard to case or spaces ("amount" before "Amount" below "Amount"). Within a form the
    // columns take the first untaken match in column order, so repeated names pair in order.
    // The result's columns of each name are listed once per form, so that finding a match
    // takes the same time however wide the inputs are.
    const int columns = data.columnCount();
    // Each input owns an equal share of the progress, split into five parts: four for the name
    // forms and one for the pass that adds columns. With 2 inputs, the second one starting its
    // third form reports 0.5 + 0.5 * 2 / 5 = 0.7.
    const double share = 1.0 / run.inputCount;
    const double start = input * share;
    // The reverse of sourceOf: per input column, the result column it goes under, or -1 while
    // unmatched.
    std::vector<int> targetOf(size_t(columns), -1);
    for (size_t form = 0; form < targets.size(); ++form) {
        // Per name, the result's columns of that name in order and how many of them at the
        // front are known to be taken (a column once taken stays taken).
        QHash<QString, QPair<int, std::vector<int>>> byName;
        for (int j = 0; j < targets[form].size(); ++j) {
            if (!taken.at(j))
                byName[targets[form].at(j)].second.push_back(j);
        }
        for (int c = 0; c < columns; ++c) {
            if (c % StopCheckColumns == 0 &&
                progressStops(start + share * (double(form) + double(c) / columns) / 5.0))
                return false;
            // Already paired in a stricter form, and that pairing stands.
            if (targetOf[size_t(c)] >= 0)
                continue;
            const auto found = byName.find(sources[form].at(c));
            if (found == byName.end())
                continue;
            int &front = found->first;
            const std::vector<int> &candidates = found->second;
            while (front < int(candidates.size()) && taken.at(candidates[size_t(front)]))
                ++front;
            if (front < int(candidates.size())) {
                // Moving the front on with each match is what pairs repeats in order: with "x" at
                // result columns 0 and 2, the input's first "x" goes to 0, its second to 2, and a
                // third stays unmatched in this form.
                const int j = candidates[size_t(front++)];
                targetOf[size_t(c)] = j;
                taken[j] = true;
            }
        }
    }

    // A separate pass in input column order, so added columns keep the order they have in their
    // input, whichever form matched their neighbours.
    for (int c = 0; c < columns; ++c) {
        if (c % StopCheckColumns == 0 &&
            progressStops(start + share * (4.0 + double(c) / columns) / 5.0))
            return false;
        const int target = targetOf[size_t(c)];
        if (target >= 0) {
            sourceOf[size_t(target)] = c;
            run.addInfo(QStringLiteral("Aligned '%1' (column %2) under '%3' (column %4)")
                            .arg(dataNames.at(c), QString::number(c + 1), resultNames.at(target),
                                 QString::number(target + 1)));
        } else if (run.allCols || input == 0) {
            result.addColumn();
            const ColumnIndex added = result.lastColumn();
            result.setColumnRef(added, data.columnRef(ColumnIndex(c)));
            // Must go along with addColumn: sourceOf needs exactly one entry per result column, in
            // the same order, as the rows are built from it below.
            sourceOf.push_back(c);
            if (result.hasHeader() && data.hasHeader())
                result.setColumnName(added, data.headerNames().value(c));
            const QString addedName = result.columnName(added);
            run.addInfo(QStringLiteral("Added '%1' (column %2) from dataset %3")
                            .arg(addedName, QString::number(added.value() + 1), inputNumber));
            // Inputs already stacked cannot have this column, so it is noted for each of them now.
            // Later inputs meet it among the result's names and note it themselves when nothing
            // matches.
            for (int earlier = 0; earlier < input; ++earlier)
                run.lacking[earlier].append(addedName);
        } else {
            run.addInfo(QStringLiteral("Ignored '%1' (column %2) from dataset %3")
                            .arg(dataNames.at(c), QString::number(c + 1), inputNumber));
        }
    }

    // Runs over the names from before this input, so the columns it has just added are not
    // reported as unmatched.
    for (int j = 0; j < resultNames.size(); ++j) {
        if (taken.at(j))
            continue;
        run.addInfo(QStringLiteral("No match for '%1' (column %2)")
                        .arg(resultNames.at(j), QString::number(j + 1)));
        run.lacking[input].append(resultNames.at(j));
    }

    // The rows go below as whole columns: compact columns are joined, no cell is made.
    const CompactColumns compact = data.compactColumns();
    CompactColumns below;
    // Builds one column per result column, in result order. Those without a source are filled with
    // empty cells to the same height, and when the input offers no compact columns its cells are
    // wrapped into one.
    for (const int c : sourceOf) {
        if (c < 0)
            below.append(CompactColumn::empty(rows));
        else if (!compact.isEmpty())
            below.append(compact.at(c));
        else
            below.append(std::make_shared<CompactColumn>(data.columnCells(ColumnIndex(c))));
    }
    Dataset aligned;
    aligned.setCompactColumns(std::move(below), rows);
    // The columns already stand in the result's order and number, so no further matching by name
    // is needed.
    result.appendRows(aligned);
    return true;
}

void TransformStack::alignByNumber(Run &run, const Dataset &data, int input)
{
    Dataset &result = run.result;
    const int oldCount = result.columnCount();
    const int dataCount = data.columnCount();
    const QString inputNumber = QString::number(input + 1);
    // Widening has to come before the rows are appended, so that the input's extra columns have a
    // place to go.
    if (dataCount > oldCount && (run.allCols || input == 0)) {
        result.setColumnCount(dataCount);
        for (int c = oldCount; c < dataCount; ++c)
            result.setColumnRef(ColumnIndex(c), data.columnRef(ColumnIndex(c)));
        // New columns are named after the input's columns (their 1-based numbers when it
        // has no header), never after their 0-based positions.
        if (data.hasHeader() || result.hasHeader()) {
            QStringList names = columnNamesOf(result);
            for (int c = oldCount; c < dataCount; ++c)
                names[c] = data.columnName(ColumnIndex(c));
            // The whole header is set at once, so a result without one gains it here when the
            // input has one; its older columns then keep the names that columnNamesOf gave them.
            result.setHeader(names);
        }
    }
    // Fitted to the columns as each row would be, the columns joined rather than the rows
    // copied.
    result.appendRows(data);

    for (int c = 0; c < result.columnCount(); ++c) {
        const QString number = QString::number(c + 1);
        // Compares with the width before widening. With 3 old columns and 5 in the input, columns
        // 1 to 3 are aligned and 4 and 5 added; with 2 in the input, column 3 is reported as not
        // having enough columns.
        if (c < oldCount && c < dataCount) {
            const QString dataName = data.columnName(ColumnIndex(c));
            const QString resultName = result.columnName(ColumnIndex(c));
            run.addInfo(QStringLiteral("Aligned '%1' under '%2' (column %3)")
                            .arg(dataName, resultName, number));
            // An exact comparison, so names that differ only in case or spaces are warned about
            // too: position alone decided the pairing.
            if (dataName != resultName)
                run.addWarning(
                    QStringLiteral("Input %1 (%2, %3) aligned '%4' under '%5' "
                                   "(column %6)")
                        .arg(inputNumber, run.label, run.sizeText, dataName, resultName, number));
        } else if (c < oldCount) {
            run.addInfo(QStringLiteral("Not enough columns for '%1' (column %2)")
                            .arg(result.columnName(ColumnIndex(c)), number));
        } else {
            run.addInfo(QStringLiteral("Added '%1' (column %2) from dataset %3")
                            .arg(data.columnName(ColumnIndex(c)), number, inputNumber));
        }
    }
    if (dataCount > oldCount && !run.allCols && input > 0)
        run.addInfo(QStringLiteral("Ignore last %1 columns in dataset %2")
                        .arg(QString::number(dataCount - oldCount), inputNumber));
}

bool TransformStack::inputOrderChanged(const QList<SourceItem *> &inputs)
{
    QList<int> ids;
    for (SourceItem *item : inputs)
        ids.append(item ? item->id() : -1);
    // The whole id list is compared, so an input added, removed or replaced counts as a change
    // just as a move does. The new list is stored at once, and a second call with the same inputs
    // returns false.
    if (ids == m_rememberedUpstreamIds)
        return false;
    m_rememberedUpstreamIds = ids;
    return true;
}

QList<QPair<QString, bool>> TransformStack::parameterStates() const
{
    const Parameter *separators = parameter(SeparatorsName);
    if (!separators)
        return {};
    // The separator text is enabled only while separator rows are switched on.
    return {qMakePair(SeparatorTextName, separators->boolValue())};
}
