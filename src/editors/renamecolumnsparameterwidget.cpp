/*
 * Shows column renames in a two-column table and turns the rows back into a parameter value. A
 * load goes from updateFromParameter() into setRows() with signals blocked, so that nothing is
 * written back. An edit goes the other way: a changed cell, a bulk button or a paste ends in
 * finishBulkChange(), whose contentChanged() reaches onChanged(), and value() rebuilds the renames
 * from the table. Rows are matched to columns by position alone, the source's columns first and
 * then those in m_keptColumns, so the table and that list must be filled in the same pass.
 */
#include "editors/renamecolumnsparameterwidget.h"

#include "app/busycursor.h"
#include "data/dataset.h"
#include "data/textutils.h"
#include "editors/keptcolumn.h"
#include "editors/namechangedialogs.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "widgets/celldelegates.h"
#include "widgets/delayedfilteredit.h"
#include "widgets/focusselectlineedit.h"
#include "widgets/signalblocker.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// A font counts as bold from BoldFrom up, so one that already stands at 63 is taken as bold and
// keeps its own weight instead of being set to 75.
const int BoldWeight = 75;
const int NormalWeight = 50;
const int BoldFrom = 58;

// Sets the font's weight to bold or normal; true when it changed.
bool setBold(QFont *font, bool bold)
{
    if ((font->weight() >= BoldFrom) == bold)
        return false;
    font->setWeight(bold ? BoldWeight : NormalWeight);
    return true;
}

// The new-name cells: drawn as line edits, bold while the new name differs from the old one;
// the editor is a FocusSelectLineEdit made when the user edits the cell.
class NewNameDelegate : public TextCellDelegate
{
public:
    explicit NewNameDelegate(QObject *parent) : TextCellDelegate(parent, QString()) {}

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        TextCellDelegate::setEditorData(editor, index);
        updateEditorFont(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        // The write lets pending events run, among them a run that may make the table anew
        // and delete this editor: its font is set only while it is still there.
        const QPointer<QWidget> alive(editor);
        TextCellDelegate::setModelData(editor, model, index);
        if (alive)
            updateEditorFont(alive, index);
    }

    static void updateEditorFont(QWidget *editor, const QModelIndex &index)
    {
        if (!editor)
            return;
        QFont font = editor->font();
        if (setBold(&font, index.data().toString() != index.siblingAtColumn(0).data().toString()))
            editor->setFont(font);
    }

protected:
    QLineEdit *newLineEdit(QWidget *parent) const override
    {
        return new FocusSelectLineEdit(parent);
    }
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call comes first because it fills in option->text, which is compared with the
        // old name below.
        TextCellDelegate::initStyleOption(option, index);
        setBold(&option->font, option->text != index.siblingAtColumn(0).data().toString());
    }
};

} // namespace

RenameColumnsTableWidget::RenameColumnsTableWidget(QWidget *parent) : ColumnsTableWidget(parent)
{
    setColumnCount(2);
    setHorizontalHeaderItem(0, new QTableWidgetItem(tr("Old name")));
    setHorizontalHeaderItem(1, new QTableWidgetItem(tr("New name")));
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    setItemDelegateForColumn(1, new NewNameDelegate(this));
    // itemChanged also fires for changes made by code, so the bulk methods block this table's
    // signals and report once at their end.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *changed) {
        if (changed && changed->column() == 1)
            onItemChanged();
    });
}

void RenameColumnsTableWidget::setRows(const QStringList &oldNames, const QStringList &newNames)
{
    {
        UpdateBlocker updates(this);
        SignalBlocker blocker;
        blocker.block(this);
        setRowCount(0);
        setRowCount(oldNames.size());
        const QString marker = noRenameMarker();
        for (int row = 0; row < oldNames.size(); ++row) {
            auto *item = new QTableWidgetItem(oldNames.at(row));
            item->setFlags(Qt::NoItemFlags);
            setItem(row, 0, item);
            // A list shorter than oldNames reads as the marker past its end. Old names a, b, c
            // with new names x and the marker show x, b, c: row 1 falls back because of the
            // marker, row 2 because it has no entry.
            const QString name = newNames.value(row, marker);
            auto *edit = new QTableWidgetItem(
                row < newNames.size() && name != marker ? name : oldNames.at(row));
            edit->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
            setItem(row, 1, edit);
        }
    }
    // Done by hand and not through finishBulkChange(), whose contentChanged() would report a load
    // as if the user had edited the names.
    updateFonts();
    applyFilter();
    // The table's height follows its rows.
    updateGeometry();
}

QString RenameColumnsTableWidget::oldName(int row) const
{
    const QTableWidgetItem *cell = item(row, 0);
    return cell ? cell->text() : QString();
}

QString RenameColumnsTableWidget::newName(int row) const
{
    const QTableWidgetItem *cell = item(row, 1);
    return cell ? cell->text() : QString();
}

void RenameColumnsTableWidget::setNewName(int row, const QString &name)
{
    SignalBlocker blocker;
    blocker.block(this);
    if (QTableWidgetItem *cell = item(row, 1))
        cell->setText(name);
}

// Gives one entry for each row, hidden rows included, so that index i stays row i for value(). An
// emptied cell beside a non-empty old name counts as a difference and comes out as an empty
// string.
QStringList RenameColumnsTableWidget::newNames() const
{
    QStringList names;
    names.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem *cell = item(row, 1);
        if (cell && cell->text() != oldName(row))
            names << cell->text();
        else
            names << noRenameMarker();
    }
    return names;
}

void RenameColumnsTableWidget::setFilter(const QString &text)
{
    m_filter = text.toLower();
    applyFilter();
}

void RenameColumnsTableWidget::applyFilter()
{
    BusyCursor busy;
    UpdateBlocker updates(this);
    SignalBlocker blocker;
    blocker.block(this);
    for (int row = 0; row < rowCount(); ++row) {
        bool show = m_filter.isEmpty();
        if (!show) {
            show = oldName(row).contains(m_filter, Qt::CaseInsensitive) ||
                   newName(row).contains(m_filter, Qt::CaseInsensitive);
        }
        // Touches just the rows in the wrong state: a hidden one that should show, or a visible
        // one that should not.
        if (isRowHidden(row) == show)
            setRowHidden(row, !show);
    }
}

void RenameColumnsTableWidget::updateFonts()
{
    // The cells draw their own weight; only a new-name editor open in some row holds a font.
    for (int row = 0; row < rowCount(); ++row) {
        if (QWidget *editor = cellWidget(row, 1))
            NewNameDelegate::updateEditorFont(editor, model()->index(row, 1));
    }
    viewport()->update();
}

// Common end of the edits. New names may match the filter differently, so it is applied again
// before contentChanged() goes out. Callers must have left the scope of their SignalBlocker by
// then, or the signal would be lost; that is why their loops sit in blocks of their own.
void RenameColumnsTableWidget::finishBulkChange()
{
    updateFonts();
    applyFilter();
    emit contentChanged();
}

// Runs transform on each new name and counts those that come out different. With apply false the
// cells stay as they are, which gives a preview count and example. It emits nothing: the callers
// decide whether finishBulkChange() follows.
template <typename Transform>
int RenameColumnsTableWidget::changeNames(Transform transform, bool apply, QString *example)
{
    int changed = 0;
    {
        UpdateBlocker updates(this);
        SignalBlocker blocker;
        blocker.block(this);
        for (int row = 0; row < rowCount(); ++row) {
            QTableWidgetItem *cell = item(row, 1);
            if (!cell)
                continue;
            const QString before = cell->text();
            const QString after = transform(before);
            if (after == before)
                continue;
            // Both names go into one arg() call, which fills the two places in a single pass, so a
            // name that itself contains %2 is not expanded again. Later changes leave the first
            // example in place.
            if (changed == 0 && example)
                *example = QStringLiteral("\"%1\"->\"%2\"").arg(before, after);
            ++changed;
            if (apply)
                cell->setText(after);
        }
    }
    return changed;
}

void RenameColumnsTableWidget::onUpper()
{
    // The count is not looked at, so contentChanged() goes out even when all names were in upper
    // case before.
    changeNames([](const QString &name) { return name.toUpper(); }, true, nullptr);
    finishBulkChange();
}

void RenameColumnsTableWidget::onLower()
{
    changeNames([](const QString &name) { return name.toLower(); }, true, nullptr);
    finishBulkChange();
}

void RenameColumnsTableWidget::onTitle()
{
    changeNames([](const QString &name) { return titleCase(name, false); }, true, nullptr);
    finishBulkChange();
}

void RenameColumnsTableWidget::onUnderscore()
{
    changeNames(
        [](const QString &name) {
            QString result = name;
            // Each white-space character is replaced on its own, tabs included, so runs keep their
            // length: two spaces between a and b give a__b.
            for (QChar &c : result) {
                if (c.isSpace())
                    c = QLatin1Char('_');
            }
            return result;
        },
        true, nullptr);
    finishBulkChange();
}

void RenameColumnsTableWidget::onReset()
{
    {
        UpdateBlocker updates(this);
        SignalBlocker blocker;
        blocker.block(this);
        // A row whose new name equals its old one reads as the marker in newNames(), which is how
        // value() comes to drop its rename.
        for (int row = 0; row < rowCount(); ++row)
            setNewName(row, oldName(row));
    }
    finishBulkChange();
}

// Keeps the first use of a name and renumbers later ones against the names settled so far; names
// that differ in case are different. The rows a, a, a-2 become a, a-2, a-2-2: the second takes
// a-2, which the third then finds in use.
void RenameColumnsTableWidget::onUnique()
{
    QSet<QString> seen;
    int changed = 0;
    {
        UpdateBlocker updates(this);
        SignalBlocker blocker;
        blocker.block(this);
        for (int row = 0; row < rowCount(); ++row) {
            QTableWidgetItem *cell = item(row, 1);
            if (!cell)
                continue;
            const QString name = cell->text();
            if (!seen.contains(name)) {
                seen.insert(name);
                continue;
            }
            QString candidate;
            for (int n = 2;; ++n) {
                candidate = QStringLiteral("%1-%2").arg(name).arg(n);
                if (!seen.contains(candidate))
                    break;
            }
            cell->setText(candidate);
            seen.insert(candidate);
            ++changed;
        }
    }
    if (changed > 0)
        finishBulkChange();
}

// With the prefix x_, ignoreIfPresent set and the names x_age and id, the result is 1 and the
// example reads "id"->"x_id"; x_age comes back as it was and is not counted. An empty text gives 0
// and leaves example untouched.
int RenameColumnsTableWidget::addPrefixSuffix(bool isPrefix, const QString &text,
                                              bool ignoreIfPresent, bool apply, QString &example)
{
    if (text.isEmpty())
        return 0;
    const int changed = changeNames(
        [&](const QString &name) {
            if (isPrefix)
                return !ignoreIfPresent || !name.startsWith(text) ? text + name : name;
            return !ignoreIfPresent || !name.endsWith(text) ? name + text : name;
        },
        apply, &example);
    if (apply && changed > 0)
        finishBulkChange();
    return changed;
}

// matchType 0 replaces each occurrence inside a name, 1 replaces a name that matches as a whole,
// and 2 treats findText as a regular expression. Other values leave the names alone, so the result
// is 0.
int RenameColumnsTableWidget::replaceInNames(int matchType, const QString &findText,
                                             const QString &replaceWith, bool caseSensitive,
                                             bool apply, QString &example)
{
    if (findText.isEmpty())
        return 0;
    QRegularExpression pattern;
    if (matchType == 2) {
        pattern.setPattern(findText);
        if (!caseSensitive)
            pattern.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
        // An expression that does not compile, such as a lone opening parenthesis, counts as no
        // change.
        if (!pattern.isValid())
            return 0;
    }
    const Qt::CaseSensitivity sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int changed = changeNames(
        [&](const QString &name) {
            QString result = name;
            switch (matchType) {
            case 0:
                result.replace(findText, replaceWith, sensitivity);
                break;
            case 1:
                if (caseSensitive ? name == findText : name.toLower() == findText.toLower())
                    result = replaceWith;
                break;
            case 2:
                // replaceWith may refer to captured groups here: (\w+)_old with \1 turns age_old
                // into age. The other two modes insert it literally.
                result.replace(pattern, replaceWith);
                break;
            default:
                break;
            }
            return result;
        },
        apply, &example);
    // A preview must stay silent, since contentChanged() would make the editor write the
    // parameter.
    if (apply && changed > 0)
        finishBulkChange();
    return changed;
}

QString RenameColumnsTableWidget::copyText() const
{
    QStringList names;
    names.reserve(rowCount());
    // Takes hidden rows and unchanged names too, so that a later pasteText() lines up by position
    // again.
    for (int row = 0; row < rowCount(); ++row)
        names << newName(row);
    return delimitedClipboardText({names});
}

bool RenameColumnsTableWidget::pasteText(const QString &text)
{
    if (text.isEmpty() || rowCount() == 0)
        return false;
    BusyCursor busy;
    const QList<QStringList> rows = delimitedClipboardRows(text);
    if (rows.isEmpty())
        return false;
    const QStringList fields = rows.first();
    int pasted = 0;
    {
        UpdateBlocker updates(this);
        SignalBlocker blocker;
        blocker.block(this);
        // Extra fields are ignored and missing ones leave their rows alone. With three rows, the
        // fields a, empty, c, d set rows 0 and 2 and drop d.
        const int count = qMin(fields.size(), rowCount());
        for (int row = 0; row < count; ++row) {
            QTableWidgetItem *cell = item(row, 1);
            // An empty field leaves the row's name as it was.
            if (!cell || fields.at(row).isEmpty())
                continue;
            cell->setText(fields.at(row));
            // Counts a field even when it equals the name already there, so pasting the same names
            // again still emits contentChanged().
            ++pasted;
        }
    }
    if (pasted == 0)
        return false;
    finishBulkChange();
    return true;
}

void RenameColumnsTableWidget::onReplace()
{
    ReplaceDialog dialog(this);
    dialog.exec();
}

void RenameColumnsTableWidget::onPrefixSuffix()
{
    PrefixSuffixDialog dialog(this);
    dialog.exec();
}

void RenameColumnsTableWidget::onItemChanged()
{
    // A single edited cell takes the same way as a bulk change, so its row can vanish at once when
    // neither name contains the filter text any more.
    finishBulkChange();
}

RenameColumnsParameterWidget::RenameColumnsParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterEditor(parameter)
{
    const ButtonRow buttons(this);
    QVBoxLayout *layout = buttons.column();
    QHBoxLayout *row = buttons.row();
    m_table = new RenameColumnsTableWidget(this);
    struct BulkButton {
        QString tip;
        QString icon;
        void (RenameColumnsTableWidget::*slot)();
    };
    const QList<BulkButton> bulk = {
        {tr("Set all to lower case."), "lower@2x.png", &RenameColumnsTableWidget::onLower},
        {tr("Set all to upper case."), "upper@2x.png", &RenameColumnsTableWidget::onUpper},
        {tr("Set all to title case (first letter of each word upper case, rest lower case)."),
         "title@2x.png", &RenameColumnsTableWidget::onTitle},
        {tr("Replace space characters with underscores."), "space-to-underscore@2x.png",
         &RenameColumnsTableWidget::onUnderscore},
        {tr("Replace text in names."), "replace@2x.png", &RenameColumnsTableWidget::onReplace},
        {tr("Add a prefix or suffix to all names."), "prefix@2x.png",
         &RenameColumnsTableWidget::onPrefixSuffix},
        {tr("Make all names unique by adding '-2', '-3' etc to duplicates."), "fingerprint@2x.png",
         &RenameColumnsTableWidget::onUnique},
        {tr("Reset all to original name."), "refresh@2x.png", &RenameColumnsTableWidget::onReset},
    };
    // m_buttons and m_iconNames grow in step here, and copy and paste are appended to m_buttons
    // afterwards: updateTheme() relies on icon i belonging to button i.
    for (const BulkButton &entry : bulk) {
        QToolButton *button = buttons.add(entry.tip);
        connect(button, &QToolButton::clicked, m_table, entry.slot);
        m_buttons << button;
        m_iconNames << entry.icon;
    }
    m_commands.copy = buttons.add(tr("Copy new names to the clipboard."));
    m_commands.paste =
        buttons.add(tr("Paste in new names from the clipboard. Click the ? button for details."));
    m_commands.connectTo(m_table);
    m_buttons << m_commands.copy << m_commands.paste;
    m_filterEdit = new DelayedFilterEdit(this, tr("Filter columns"), true);
    QSizePolicy policy = m_filterEdit->sizePolicy();
    policy.setHorizontalStretch(1);
    m_filterEdit->setSizePolicy(policy);
    m_filterEdit->setMaximumWidth(300);
    m_filterEdit->setFixedHeight(m_commands.paste->sizeHint().height());
    m_filterEdit->setToolTip(
        tr("Temporarily hide columns whose old or new name do not contains this text.\nSensitive "
           "to whitespace, but not case. Does *not* change the dataset."));
    row->addWidget(m_filterEdit);
    row->addStretch();
    layout->addLayout(row);
    installSelfEventFilter(m_table);
    m_table->setToolTip(tr("Change the name of columns in the right column of the table."));
    layout->addWidget(m_table);

    connect(m_filterEdit, &DelayedFilterEdit::delayedEditTextChanged, this,
            &RenameColumnsParameterWidget::onFilterChanged);
    // Connected before the first load; updateFromParameter() blocks the table's signals, so
    // filling it does not come back as an edit.
    connect(m_table, &TableWidget::contentChanged, this, &RenameColumnsParameterWidget::onChanged);
    connect(m_table, &TableWidget::userInteraction, notifier(), [this] { userInteraction(); });
    updateTheme();
    updateFromParameter();
    // updateFromParameter() returns early without a parameter, so the copy button's state is set
    // here for that case as well.
    m_commands.copy->setEnabled(m_table->rowCount() > 0);
}

void RenameColumnsParameterWidget::updateTheme()
{
    for (int i = 0; i < m_iconNames.size(); ++i)
        m_buttons.at(i)->setIcon(themedIcon(m_iconNames.at(i)));
    m_commands.updateIcons();
    m_filterEdit->updateStyle();
}

// With a ready source, each of its columns gets a row, followed by the renames of columns it
// lacks. Otherwise there is a row for each rename stored in the document, or none when the option
// holds no document text.
void RenameColumnsParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    {
        SignalBlocker blocker;
        blocker.block(this);
        blocker.block(m_table);
        // Renames stored in the document name their columns by number until the item runs;
        // without a finished source they show read-only (the table is disabled below).
        const QList<ColumnRename> stored =
            holdsDocumentText() ? shownOption().columnRenames() : QList<ColumnRename>();
        // Emptied with each load because value() takes entry k as the row k places after the
        // source's columns; an entry left from before would pair a rename with the wrong column.
        m_keptColumns.clear();
        if (sourceReady()) {
            QStringList names = m_parameter->sourceNode()->columnNames();
            QStringList renamed = m_parameter->renamedColumnNames();
            for (const ColumnRename &rename : stored) {
                const int number = ColumnOptionText::storedColumnNumber(rename.column);
                // Stored numbers count from 1, so number 2 goes to renamed[1]. A number outside
                // the source's columns is not shown.
                if (number >= 1 && number <= renamed.size())
                    renamed[number - 1] = rename.newName;
            }
            // Renames of columns the source lacks now follow the source's columns, by their
            // remembered names ("NAME (missing)"): resetting such a row's new name takes the
            // rename out of the option.
            if (!holdsDocumentText()) {
                const QList<ColumnRename> held = shownOption().columnRenames();
                for (const KeptColumnRow &row : keptColumnRows(m_parameter)) {
                    const auto rename =
                        std::find_if(held.cbegin(), held.cend(),
                                     [&row](const ColumnRename &r) { return r.column == row.ref; });
                    if (rename == held.cend())
                        continue;
                    // The three lists grow together, which keeps the column, its label and its new
                    // name on the same row.
                    m_keptColumns << row.ref;
                    names << row.text;
                    renamed << rename->newName;
                }
            }
            m_table->setRows(names, renamed);
        } else {
            QStringList names;
            QStringList renamed;
            for (const ColumnRename &rename : stored) {
                names << missingColumnText(m_parameter, rename.column);
                renamed << rename.newName;
            }
            m_table->setRows(names, renamed);
        }
    }
    const bool editable = mayWrite() && m_table->rowCount() > 0;
    // Copying needs no write access, so that button is exempt here and follows the row count
    // below.
    for (QToolButton *button : m_buttons)
        button->setEnabled(editable || button == m_commands.copy);
    m_table->setEnabled(mayWrite());
    m_commands.copy->setEnabled(m_table->rowCount() > 0);
    rememberSourceState();
}

// Joins three groups: renames of the source's columns, renames of columns it lacks, and stored
// renames that have no row. Without a dataset the result is an empty list, whatever the table
// shows.
QVariant RenameColumnsParameterWidget::value() const
{
    QList<ColumnRename> renames;
    const Dataset *data =
        m_parameter && m_parameter->sourceNode() ? m_parameter->sourceNode()->dataset() : nullptr;
    if (!data)
        return columnRenamesToVariant(renames);
    const QStringList names = m_table->newNames();
    const Parameter held = shownOption();
    if (holdsDocumentText() && !sourceReady()) {
        // The rows are the stored renames, their columns known by number only.
        const QList<ColumnRename> stored = held.columnRenames();
        for (int i = 0; i < stored.size() && i < names.size(); ++i)
            renames << ColumnRename{stored.at(i).column, names.at(i)};
        return columnRenamesToVariant(renames);
    }
    const QString marker = noRenameMarker();
    QSet<ColumnRef> shown;
    for (int i = 0; i < names.size() && i < data->columnCount(); ++i) {
        const ColumnRef ref = data->columnRef(ColumnIndex(i));
        // Recorded even for a column without a rename. Otherwise a rename just reset in the table
        // would look like one the table does not show, and the last loop would put it back.
        shown.insert(ref);
        if (names.at(i) != marker)
            renames << ColumnRename{ref, names.at(i)};
    }
    // The rows after the source's columns are renames of columns it lacks: kept while the
    // row names a new name, taken out once it is reset or emptied.
    for (int k = 0; k < m_keptColumns.size(); ++k) {
        const ColumnRef ref = m_keptColumns.at(k);
        shown.insert(ref);
        // With 5 source columns, kept entry 1 sits in row 6. A row that does not exist reads as
        // the marker.
        const QString name = names.value(data->columnCount() + k, marker);
        // Besides the marker and an empty name, the name that columnNames() holds for the column
        // also ends the rename, as it would rename the column to itself.
        if (name != marker && !name.isEmpty() && name != m_parameter->columnNames().value(ref))
            renames << ColumnRename{ref, name};
    }
    // Renames of columns the table does not show stay as stored.
    for (const ColumnRename &rename : held.columnRenames()) {
        if (!shown.contains(rename.column))
            renames << rename;
    }
    return columnRenamesToVariant(renames);
}

void RenameColumnsParameterWidget::onChanged()
{
    // A table left empty (source unfinished or without columns) shows none of the stored
    // renames: writing it would drop them all.
    m_commands.copy->setEnabled(m_table->rowCount() > 0);
    if (m_table->rowCount() == 0)
        return;
    updateParameter();
    emit parameterValueChanged(true);
}

void RenameColumnsParameterWidget::onFilterChanged()
{
    // Hiding rows is a matter of display: setFilter() does not emit contentChanged(), and
    // newNames() still covers the hidden rows.
    m_table->setFilter(m_filterEdit->text());
}
