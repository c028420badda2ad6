/*
 * Finds the columns of a dataset that meet a chosen criterion and checks or unchecks them in the
 * chooser that opened the dialog. Each change of a setting runs onPreviewChanges(), which calls
 * evaluate() and keeps in m_changeColumns just those matches whose check mark would change.
 * onApply() toggles exactly that list, so the preview must have run for the current settings
 * before it. m_checkedIndexes mirrors the chooser's check marks and is read again after an Apply.
 * The criterion code is at once the combo box index, the index into the text table and the case of
 * the evaluation.
 */
#include "editors/multiplecolumnsselectdialog.h"

#include "app/busycursor.h"
#include "data/dataset.h"
#include "transform/patterncheck.h"
#include "widgets/balloontip.h"
#include "widgets/multiplecolumnswidget.h"
#include "widgets/widgetutils.h"

#include <QHash>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace
{

// Used for both restoring and saving, so the two must keep the same key.
const char *const ColumnsSelectGeometryKey = "multiple_columns_select_geometry";
// Limits each of the two name lists in the preview separately; the counts shown are still the full
// ones.
const int MaxNamesListed = 20;

struct CriterionTexts {
    const char *entry;
    const char *toolTip;
};

// Indexed by criterion code, so the rows must stand in the order of the enum. The texts are only
// marked for translation here; tr() translates them when they are asked for, which follows the
// language in use at that time.
const CriterionTexts Criteria[MultipleColumnsSelectDialog::CriterionCount] = {
    {QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog", "Column name contains"),
     QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog", "Text contained in column name.")},
    {QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog", "Column name doesn't contain"),
     QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog", "Text not contained in column name.")},
    {QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog", "Column name matches regex"),
     QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog",
                       "Regular expression that matches column name.")},
    {QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog", "Column name doesn't match regex"),
     QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog",
                       "Regular expression that doesn't match column name.")},
    {QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog", "All values are equal to"),
     QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog",
                       "Text that all values in a column must be equal to.")},
    {QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog", "Any value is equal to"),
     QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog",
                       "Text that 1 or more values in a column must be equal to.")},
    {QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog", "No values are equal to"),
     QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog",
                       "Text that no values in a column must be equal to.")},
    {QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog", "All values match regex"),
     QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog",
                       "Regular expression that matches all value in a column.")},
    {QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog", "Any value matches regex"),
     QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog",
                       "Regular expression that matches 1 or more values in a column.")},
    {QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog", "No values match regex"),
     QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog",
                       "Regular expression that no values in a column must match.")},
    {QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog", "All values are empty"), ""},
    {QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog", "Any value is empty"), ""},
    {QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog", "No values are empty"), ""},
    {QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog", "All values are the same"), ""},
    {QT_TRANSLATE_NOOP("MultipleColumnsSelectDialog", "All values are different"), ""},
};

// Relies on the enum's order: every criterion up to NoValueMatchesRegex needs a text, and those
// after it do not. The lower bound excludes -1, the index of a combo box without a selection.
bool usesMatchText(int code)
{
    return code >= 0 && code <= MultipleColumnsSelectDialog::NoValueMatchesRegex;
}

// The last two criteria take no text but compare cells with each other, so case matters to them
// too.
bool usesCaseBox(int code)
{
    return usesMatchText(code) || code == MultipleColumnsSelectDialog::AllValuesSame ||
           code == MultipleColumnsSelectDialog::AllValuesDifferent;
}

bool isRegexCriterion(int code)
{
    using D = MultipleColumnsSelectDialog;
    return code == D::NameMatchesRegex || code == D::NameDoesNotMatchRegex ||
           code == D::AllValuesMatchRegex || code == D::AnyValueMatchesRegex ||
           code == D::NoValueMatchesRegex;
}

// A regular expression test that remembers its answer per cell text. Equal cells of a column
// mostly share their text's data (the dataset pools them), so the data's address stands for
// the text and each distinct text is matched once. At most Limit answers are kept, so columns
// of unique texts do not grow the cache without bound.
class CachedMatch
{
public:
    explicit CachedMatch(const QRegularExpression &regex) : m_regex(regex) {}

    bool operator()(const QString &cell)
    {
        // The address identifies the text only while its data stays alive. If a buffer were freed
        // and reused during the evaluation, the answer of another text would come back.
        const void *key = cell.constData();
        const auto found = m_answers.constFind(key);
        if (found != m_answers.constEnd())
            return *found;
        const bool hit = m_regex
                             .match(cell, 0, QRegularExpression::NormalMatch,
                                    QRegularExpression::DontCheckSubjectStringMatchOption)
                             .hasMatch();
        // Once the cache is full, a new text is still matched each time it occurs, but its answer
        // is not stored; earlier answers stay in use.
        if (m_answers.size() < Limit)
            m_answers.insert(key, hit);
        return hit;
    }

private:
    static const int Limit = 65536;
    // Held by reference, so the expression must outlive this object and must be compiled before
    // the first call.
    const QRegularExpression &m_regex;
    QHash<const void *, bool> m_answers;
};

// Every column for which `keep` holds in all rows, in column order. Each column is walked
// on its own and left at its first failing cell.
template <class Test> QList<ColumnIndex> columnsWhereAll(const Dataset &dataset, Test keep)
{
    QList<ColumnIndex> result;
    const int rows = dataset.rowCount();
    for (int c = 0; c < dataset.columnCount(); ++c) {
        const ColumnIndex column(c);
        // With no rows the inner loop never runs and the column counts as a match. The constructor
        // therefore offers the value criteria only for a dataset with rows.
        bool all = true;
        for (int r = 0; r < rows && all; ++r)
            all = keep(dataset.cell(RowIndex(r), column));
        if (all)
            result.append(column);
    }
    return result;
}

// Every column for which `hit` holds in some row, ordered by the first row of a hit and then
// by column: the order of a walk through the rows that takes each column at its first hit.
template <class Test> QList<ColumnIndex> columnsWhereAny(const Dataset &dataset, Test hit)
{
    QList<QPair<int, int>> found; // (first row, column)
    const int rows = dataset.rowCount();
    for (int c = 0; c < dataset.columnCount(); ++c) {
        const ColumnIndex column(c);
        for (int r = 0; r < rows; ++r) {
            if (hit(dataset.cell(RowIndex(r), column))) {
                found.append(qMakePair(r, c));
                break;
            }
        }
    }
    // Pairs sort by row and then by column: first hits (5, 0), (2, 1) and (2, 2) become (2, 1),
    // (2, 2), (5, 0), which gives the columns 1, 2, 0.
    std::sort(found.begin(), found.end());
    QList<ColumnIndex> result;
    for (const auto &pair : found)
        result.append(ColumnIndex(pair.second));
    return result;
}

} // namespace

// The chooser is both the parent and the target of Apply. The dataset may be null, in which case
// only name criteria are listed and nothing matches. The checked columns are a copy that the
// preview compares against.
MultipleColumnsSelectDialog::MultipleColumnsSelectDialog(MultipleColumnsWidget *chooser,
                                                         const Dataset *dataset,
                                                         const QList<ColumnIndex> &checked,
                                                         bool checkMode)
    : QDialog(chooser, Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_chooser(chooser), m_dataset(dataset), m_checkedIndexes(checked)
{
    setupUi(this);
    // Index 0 stands for checking and 1 for unchecking; onPreviewChanges() and onApply() read the
    // mode from this index.
    if (!checkMode)
        m_checkUncheckComboBox->setCurrentIndex(1);
    // Without rows only the four name criteria are offered, codes 0 to 3. Entries are added from
    // code 0 without gaps because the combo box index is later used as the code.
    const int criteria = m_dataset && m_dataset->rowCount() > 0 ? int(CriterionCount)
                                                                : int(NameDoesNotMatchRegex) + 1;
    for (int code = 0; code < criteria; ++code)
        m_selectComboBox->addItem(criterionText(code));
    m_selectComboBox->setCurrentIndex(0);
    // Must precede the preview, which looks at whether the match field is hidden. Both run by hand
    // here because the signals are connected only afterwards, so that filling the boxes does not
    // trigger previews.
    applyCriterionLayout();
    onPreviewChanges();
    if (QPushButton *apply = applyButton())
        apply->setToolTip(tr("Check/Uncheck columns, as shown in the results above."));
    if (QPushButton *close = m_buttonBox->button(QDialogButtonBox::Close))
        close->setToolTip(tr("Close the window and process any changes."));
    connect(m_checkUncheckComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MultipleColumnsSelectDialog::onPreviewChanges);
    connect(m_selectComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MultipleColumnsSelectDialog::onSelectComboChanged);
    connect(m_matchEdit, &DelayedEditLineEdit::delayedEditTextChanged, this,
            &MultipleColumnsSelectDialog::onPreviewChanges);
    connect(m_caseCheckBox, &QCheckBox::toggled, this,
            &MultipleColumnsSelectDialog::onPreviewChanges);
    if (QPushButton *apply = applyButton()) {
        connect(apply, &QPushButton::clicked, this, &MultipleColumnsSelectDialog::onApply);
        apply->setEnabled(false);
    }
    restoreWidgetGeometry(this, QString::fromLatin1(ColumnsSelectGeometryKey));
}

// Saving here keeps the window's size and position whichever way the dialog was closed.
MultipleColumnsSelectDialog::~MultipleColumnsSelectDialog()
{
    saveWidgetGeometry(this, QString::fromLatin1(ColumnsSelectGeometryKey));
}

QString MultipleColumnsSelectDialog::criterionText(int code)
{
    if (code < 0 || code >= CriterionCount)
        return QString();
    return tr(Criteria[code].entry);
}

QString MultipleColumnsSelectDialog::criterionToolTip(int code)
{
    // The table has an empty tool tip for the criteria that take no text, and this returns an
    // empty string for them as for a code out of range.
    if (code < 0 || code >= CriterionCount || !*Criteria[code].toolTip)
        return QString();
    return tr(Criteria[code].toolTip);
}

QPushButton *MultipleColumnsSelectDialog::applyButton() const
{
    return m_buttonBox->button(QDialogButtonBox::Apply);
}

// Does more than arrange the fields: the hidden state of the match field tells onPreviewChanges()
// whether the criterion needs a text.
void MultipleColumnsSelectDialog::applyCriterionLayout()
{
    const int code = m_selectComboBox->currentIndex();
    m_matchEdit->setVisible(usesMatchText(code));
    m_matchEdit->setToolTip(criterionToolTip(code));
    m_caseCheckBox->setVisible(usesCaseBox(code));
}

void MultipleColumnsSelectDialog::onSelectComboChanged()
{
    // Layout first, so that the preview judges the match field by the new criterion and not by the
    // previous one.
    applyCriterionLayout();
    onPreviewChanges();
}

QList<ColumnIndex> MultipleColumnsSelectDialog::evaluate()
{
    // Cleared on each run, since a message left from an earlier expression would make
    // onPreviewChanges() report an error for a valid one. An empty result with an empty m_error
    // simply means that no column matches.
    m_error.clear();
    if (!m_dataset)
        return {};
    return evaluateCriterion(*m_dataset, m_selectComboBox->currentIndex(), m_matchEdit->text(),
                             m_caseCheckBox->isChecked(), &m_error);
}

// Depends only on its arguments. Name criteria and most value criteria return columns in column
// order, while the "any value" criteria order them by the row of their first hit. An unknown code
// gives an empty list.
QList<ColumnIndex> MultipleColumnsSelectDialog::evaluateCriterion(const Dataset &dataset, int code,
                                                                  const QString &text,
                                                                  bool caseSensitive,
                                                                  QString *error)
{
    // An empty text is contained in every name, and an empty expression matches everything, so a
    // search not yet typed would select all columns. Empty cells have criteria of their own.
    if (usesMatchText(code) && text.isEmpty())
        return {};
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QRegularExpression regex;
    if (isRegexCriterion(code)) {
        const QRegularExpression::PatternOptions options =
            caseSensitive ? QRegularExpression::NoPatternOption
                          : QRegularExpression::CaseInsensitiveOption;
        // An invalid expression would match nothing, so its negations would report every
        // column: report the error instead and match nothing at all.
        if (!compileCheckedPattern(text, options, &regex, error))
            return {};
    }
    auto equal = [&text, cs](const QString &cell) { return cell.compare(text, cs) == 0; };
    CachedMatch cachedMatch(regex);
    // The column walks take their test by value. Capturing the cache by reference lets the copies
    // share one set of answers.
    auto matches = [&cachedMatch](const QString &cell) { return cachedMatch(cell); };
    QList<ColumnIndex> result;
    switch (code) {
    case NameContains:
    case NameDoesNotContain:
    case NameMatchesRegex:
    case NameDoesNotMatchRegex: {
        const QStringList names = dataset.columnNames();
        for (int c = 0; c < names.size(); ++c) {
            const QString &name = names.at(c);
            bool hit = false;
            if (code == NameContains || code == NameDoesNotContain)
                hit = name.indexOf(text, 0, cs) >= 0;
            else
                hit = matches(name);
            // One comparison serves a criterion and its negation. For "does not contain" with the
            // text "id", the names "id" and "price" give the hits true and false; wanted is false,
            // so only "price" is taken.
            const bool wanted = code == NameContains || code == NameMatchesRegex;
            if (hit == wanted)
                result.append(ColumnIndex(c));
        }
        return result;
    }
    case AllValuesEqual:
        return columnsWhereAll(dataset, equal);
    case AnyValueEquals:
        return columnsWhereAny(dataset, equal);
    case NoValueEquals:
        // "No value equals" is the same as "all values differ from the text", so a column is left
        // at its first equal cell.
        return columnsWhereAll(dataset, [&equal](const QString &cell) { return !equal(cell); });
    case AllValuesMatchRegex:
        return columnsWhereAll(dataset, matches);
    case AnyValueMatchesRegex:
        return columnsWhereAny(dataset, matches);
    case NoValueMatchesRegex:
        return columnsWhereAll(dataset, [&matches](const QString &cell) { return !matches(cell); });
    case AllValuesEmpty:
        return columnsWhereAll(dataset, [](const QString &cell) { return cell.isEmpty(); });
    case AnyValueEmpty:
        return columnsWhereAny(dataset, [](const QString &cell) { return cell.isEmpty(); });
    case NoValueEmpty:
        return columnsWhereAll(dataset, [](const QString &cell) { return !cell.isEmpty(); });
    case AllValuesSame: {
        const int rows = dataset.rowCount();
        // A single value would count as both all the same and all different, so neither criterion
        // reports columns below two rows.
        if (rows < 2)
            return {};
        for (int c = 0; c < dataset.columnCount(); ++c) {
            const ColumnIndex column(c);
            const QString &first = dataset.cell(RowIndex(0), column);
            bool same = true;
            // Comparing each cell with the first row is enough, as cells equal to the first are
            // equal to each other.
            for (int r = 1; r < rows && same; ++r) {
                const QString &cell = dataset.cell(RowIndex(r), column);
                // Pooled cells share their data: equal pointers need no comparison.
                same = cell.constData() == first.constData() || cell.compare(first, cs) == 0;
            }
            if (same)
                result.append(column);
        }
        return result;
    }
    case AllValuesDifferent: {
        const int rows = dataset.rowCount();
        if (rows < 2)
            return {};
        // One column's set at a time, left at the first repeated text.
        QSet<QString> seen;
        for (int c = 0; c < dataset.columnCount(); ++c) {
            const ColumnIndex column(c);
            seen.clear();
            seen.reserve(rows);
            bool different = true;
            for (int r = 0; r < rows && different; ++r) {
                const QString &cell = dataset.cell(RowIndex(r), column);
                // Lower case makes "Abc" and "ABC" the same key, so they count as a repeat when
                // case is ignored.
                const QString key = caseSensitive ? cell : cell.toLower();
                if (seen.contains(key))
                    different = false;
                else
                    seen.insert(key);
            }
            if (different)
                result.append(column);
        }
        return result;
    }
    default:
        return {};
    }
}

// Rebuilds the list that onApply() toggles and the text describing it. The list is emptied first,
// so the early returns for a missing text or an invalid expression leave nothing to apply, and
// they disable the button as well.
void MultipleColumnsSelectDialog::onPreviewChanges()
{
    BusyCursor busy;
    m_changeColumns.clear();
    m_resultsEdit->clear();
    QPushButton *apply = applyButton();
    // Asks isHidden() rather than isVisible(): the constructor calls this before the dialog is
    // shown, when isVisible() is false for every child.
    if (!m_matchEdit->isHidden() && m_matchEdit->text().isEmpty()) {
        if (apply)
            apply->setEnabled(false);
        return;
    }
    const QList<ColumnIndex> result = evaluate();
    if (!m_error.isEmpty()) {
        m_resultsEdit->setPlainText(m_error);
        if (apply)
            apply->setEnabled(false);
        return;
    }
    QStringList lines;
    lines << tr("%1 %2 match")
                 .arg(result.size())
                 .arg(result.size() == 1 ? tr("column") : tr("columns"));
    const bool want = m_checkUncheckComboBox->currentIndex() == 0;
    const QSet<ColumnIndex> checked(m_checkedIndexes.begin(), m_checkedIndexes.end());
    QStringList changeNames;
    QStringList alreadyNames;
    int alreadyCount = 0;
    for (ColumnIndex column : result) {
        const bool isChecked = checked.contains(column);
        // Apply inverts check marks, so a column already in the wanted state must stay out of the
        // list. With matches 0, 1, 2 and column 1 checked, check mode changes 0 and 2 and counts 1
        // as already checked.
        if (isChecked != want) {
            m_changeColumns.append(column);
            if (changeNames.size() < MaxNamesListed)
                changeNames << m_dataset->columnName(column);
        } else {
            ++alreadyCount;
            if (alreadyNames.size() < MaxNamesListed)
                alreadyNames << m_dataset->columnName(column);
        }
    }
    const QChar ellipsis(0x2026);
    // With 25 columns to change, 20 names are listed and the last line says that 5 more follow.
    if (changeNames.size() < m_changeColumns.size())
        changeNames
            << tr("%1 + %2 more").arg(ellipsis).arg(m_changeColumns.size() - changeNames.size());
    if (alreadyNames.size() < alreadyCount)
        alreadyNames << tr("%1 + %2 more").arg(ellipsis).arg(alreadyCount - alreadyNames.size());
    const QString state = want ? tr("checked") : tr("unchecked");
    if (!m_changeColumns.isEmpty()) {
        // The names go in with the last arg() call, which replaces its markers in one pass, so a
        // column name containing "%1" is shown as it is.
        lines << tr("\n%1 %2 will be %3 :\n%4")
                     .arg(m_changeColumns.size())
                     .arg(m_changeColumns.size() > 1 ? tr("columns") : tr("column"), state,
                          changeNames.join(QLatin1Char('\n')));
    }
    if (result.size() > m_changeColumns.size()) {
        const int difference = result.size() - m_changeColumns.size();
        lines << tr("\n%1 %2 already %3 :\n%4")
                     .arg(difference)
                     .arg(difference > 1 ? tr("columns are") : tr("column is"), state,
                          alreadyNames.join(QLatin1Char('\n')));
    }
    if (!m_changeColumns.isEmpty())
        lines << tr("\nPress 'Apply' to make changes");
    m_resultsEdit->setPlainText(lines.join(QLatin1Char('\n')));
    // Enabled only when there is something to toggle; matches that are already in the wanted state
    // do not count.
    if (apply)
        apply->setEnabled(!m_changeColumns.isEmpty());
    if (!m_changeColumns.isEmpty() && apply) {
        showTipOnce(apply, nullptr, QStringLiteral("column_select_apply"), tr("Apply changes"),
                    tr("Click the 'Apply' button to change the column selection."), QString(),
                    20000, true, true, false);
    }
}

// Changes the check marks in the chooser but does not write the option. That is left to the
// caller, which asks applied() after the dialog has closed.
void MultipleColumnsSelectDialog::onApply()
{
    BusyCursor busy;
    m_resultsEdit->clear();
    if (m_chooser) {
        m_chooser->toggleColumns(m_changeColumns);
        // Read back from the chooser, so that the next preview compares with the marks as they are
        // now.
        m_checkedIndexes = m_chooser->checkedColumnIndexes();
    }
    // Taken before the list is cleared below, as the message needs the count.
    const int changed = m_changeColumns.size();
    const bool uncheck = m_checkUncheckComboBox->currentIndex() == 1;
    m_resultsEdit->setPlainText(tr("%1 %2 %3")
                                    .arg(changed)
                                    .arg(changed > 1 ? tr("columns") : tr("column"),
                                         uncheck ? tr("unchecked") : tr("checked")) +
                                QLatin1Char('\n') + tr("\nClose this window to process changes"));
    // Stays disabled until a change of a setting runs the preview again; a second click on the
    // same list would otherwise turn the marks back.
    if (QPushButton *apply = applyButton())
        apply->setEnabled(false);
    m_changeColumns.clear();
    m_applied = true;
}
