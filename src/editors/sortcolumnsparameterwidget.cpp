/*
 * Lets the user edit an ordered list of column levels in a table with buttons to add, move, remove
 * and clear rows. The editor reads the column names, examples and references of the source
 * together with the shown option value, and passes them to setLevels(), which builds the rows. In
 * the other direction levels() turns the rows back into records, which value() packs for the
 * option. A user edit arrives as contentChanged and is written by onChanged(); filling runs with
 * signals blocked, so that loading is not taken for an edit. Sort and pivot options share this
 * code, and the type selects the texts and the visible columns.
 */
#include "editors/sortcolumnsparameterwidget.h"

#include "data/dataset.h"
#include "data/textutils.h"
#include "editors/buttonrow.h"
#include "editors/keptcolumn.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "widgets/signalblocker.h"
#include "widgets/singlecolumnfilteredwidget.h"
#include "widgets/widgetutils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace
{
bool isPivot(int type)
{
    return type == ParameterType::PivotColumns;
}
} // namespace

// The order of the two m_orders texts matters: setOrderCombo(), rows() and levels() all take combo
// index 0 as ascending.
SortColumnsTableWidget::SortColumnsTableWidget(QWidget *parent, int type)
    : TableWidget(parent, true), m_type(type),
      m_orders({QObject::tr("Ascending"), QObject::tr("Descending")})
{
    setInsertAddsRow(true);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setColumnCount(2);
    setHorizontalHeaderItem(0, new QTableWidgetItem(tr("Column")));
    setHorizontalHeaderItem(1, new QTableWidgetItem(tr("Order")));
    // The column chooser takes the width that the order column, sized to its contents, leaves
    // over.
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    if (isPivot(type)) {
        horizontalHeader()->hide();
        // The order column is hidden, not left out: rows() and levels() skip a row without an
        // order combo, so pivot rows need theirs too.
        setColumnHidden(1, true);
    }
}

void SortColumnsTableWidget::setHighlightEmpty(bool on)
{
    // The prompt depends on this flag and is drawn in paintEvent(), so the viewport has to be
    // repainted for the change to show.
    m_highlightEmpty = on;
    viewport()->update();
}

void SortColumnsTableWidget::setLevels(int type, const QStringList &names,
                                       const QStringList &examples, const QList<ColumnRef> &refs,
                                       const QList<SortColumn> &levels,
                                       const QStringList &missingTexts)
{
    // These lists are replaced before any row is built, because setRow() takes names from them and
    // levels() later maps a chooser index to m_refs. The three must describe the same columns in
    // the same order.
    m_type = type;
    m_names = names;
    m_examples = examples;
    m_refs = refs;
    SignalBlocker blocker;
    blocker.block(this);
    setRowCount(levels.size());
    for (int row = 0; row < levels.size(); ++row) {
        const SortColumn &level = levels.at(row);
        // With no source columns m_refs is empty, so indexOf() gives -1 and the level takes the
        // path for missing columns below.
        const int index = m_refs.indexOf(level.column);
        if (index >= 0) {
            // Levels count from 1 so that the sign can carry the order: index 2 is passed as 3
            // when ascending and as -3 when descending. Index 0 could not be negated.
            setRow(row, level.ascending ? index + 1 : -(index + 1));
            continue;
        }
        // setRow() needs a column number, which this level does not have. The chooser is given the
        // stored reference instead, and levels() gets it back through keptColumnRef(). A
        // missingTexts list that is too short yields an empty text.
        SingleColumnFilteredWidget *chooser = setKeptColumnChooser(
            this, row, 0, m_names, m_examples, level.column, missingTexts.value(row));
        chooser->setHighlightFirstItem(false);
        chooser->setComboToolTip(tr("The column of this level is not among the input's columns "
                                    "(yet). It is kept until you choose another column."));
        // setRow() was skipped for this row, so the order combo is set here; without it levels()
        // would drop the row.
        setOrderCombo(row, level.ascending);
    }
}

// Level -3 selects column index 2 and "Descending". A level of 0, or one beyond the known names,
// leaves the column chooser as it is and sets only the order combo, where 0 counts as descending.
// A row outside the table is ignored.
void SortColumnsTableWidget::setRow(int row, int level)
{
    if (row < 0 || row >= rowCount())
        return;
    // Replacing the choosers must not be reported as a user edit; callers that need a notification
    // emit it themselves.
    SignalBlocker blocker;
    blocker.block(this);
    const int column = std::abs(level) - 1;
    if (column >= 0 && column < m_names.size()) {
        SingleColumnFilteredWidget *chooser = setColumnChooser(row, 0, m_names, m_examples, column);
        chooser->setHighlightFirstItem(false);
        chooser->setComboToolTip(isPivot(m_type) ? tr("The column to pivot by.")
                                                 : tr("The column to sort by."));
    }
    setOrderCombo(row, level >= 1);
}

void SortColumnsTableWidget::setOrderCombo(int row, bool ascending)
{
    setComboBox(row, 1, m_orders, ascending ? 0 : 1);
}

// A chooser at index 2 gives 3 with "Ascending" and -3 with "Descending". The result can be
// shorter than the row count, because rows lacking either cell widget are skipped.
QList<int> SortColumnsTableWidget::rows() const
{
    QList<int> numbers;
    for (int row = 0; row < rowCount(); ++row) {
        auto *chooser = qobject_cast<SingleColumnFilteredWidget *>(cellWidget(row, 0));
        auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 1));
        if (!chooser || !combo)
            continue;
        // The null pointer means that only the answer is wanted here, not the reference. A kept
        // column has no number among the source's columns, hence the 0.
        if (keptColumnRef(chooser, nullptr)) {
            numbers << 0;
            continue;
        }
        const int number = chooser->currentIndex() + 1;
        numbers << (combo->currentIndex() == 0 ? number : -number);
    }
    return numbers;
}

// Row order is the priority order, so the list is built from top to bottom.
QList<SortColumn> SortColumnsTableWidget::levels() const
{
    QList<SortColumn> list;
    for (int row = 0; row < rowCount(); ++row) {
        auto *chooser = qobject_cast<SingleColumnFilteredWidget *>(cellWidget(row, 0));
        auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 1));
        if (!chooser || !combo)
            continue;
        SortColumn level;
        level.ascending = combo->currentIndex() == 0;
        // For a kept column this call fills level.column with the stored reference. Otherwise the
        // chooser index is looked up in m_refs, where value() returns a default reference for an
        // index out of range.
        if (!keptColumnRef(chooser, &level.column))
            level.column = m_refs.value(chooser->currentIndex());
        // A level that names no column is left out of the result, so it is not written to the
        // option.
        if (!level.column.isNull())
            list << level;
    }
    return list;
}

void SortColumnsTableWidget::onAdd()
{
    // Without the source's columns a new row could name nothing.
    if (!m_addEnabled || m_names.isEmpty())
        return;
    {
        // Inserting and filling the row happen with signals blocked, so that the whole addition is
        // announced once, by the emit after this block.
        SignalBlocker blocker;
        blocker.block(this);
        // The new level goes below the existing ones, which gives it the lowest priority.
        const int row = rowCount();
        insertRow(row);
        // A new level starts on the first column, ascending.
        setRow(row, 1);
        focusNewRow(row);
    }
    updateGeometry();
    // This has to come after the blocker's scope has ended, or the signal would be suppressed and
    // the new level not written.
    emit contentChanged();
}

void SortColumnsTableWidget::paintEvent(QPaintEvent *event)
{
    // The base class paints first, so that the prompt lies on top of the table.
    TableWidget::paintEvent(event);
    paintEmptyPrompt(isPivot(m_type) ? tr("Add pivot columns") : tr("Add sort columns"),
                     m_highlightEmpty);
}

// Without a parameter the widget is set up as a sort editor and stays unfilled, as
// updateFromParameter() returns at once.
SortColumnsParameterWidget::SortColumnsParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterEditor(parameter)
{
    const int type = parameter ? parameter->type() : int(ParameterType::SortColumns);
    const QString word = isPivot(type) ? QStringLiteral("pivot") : QStringLiteral("sort");
    const ButtonRow row(this);
    QVBoxLayout *layout = row.column();
    QHBoxLayout *buttons = row.row();
    const QString insertKey = nativeKeyText(Qt::Key_Insert);
    const QString deleteKey = nativeKeyText(Qt::Key_Delete);
    m_commands.add = row.add(tr("Add a %1 level. (%2)").arg(word, insertKey));
    m_commands.up = row.add(tr("Move selected %1 levels up.").arg(word));
    m_commands.down = row.add(tr("Move selected %1 levels down.").arg(word));
    m_commands.remove = row.add(tr("Remove selected %1 levels. (%2)").arg(word, deleteKey));
    m_commands.clear = row.add(tr("Remove all %1 levels.").arg(word));
    buttons->addStretch();
    layout->addLayout(buttons);
    m_table = new SortColumnsTableWidget(this, type);
    m_table->setToolTip(tr("Click the '+' to add a %1 level.\n%2s by column in level 1, then "
                           "column in level 2 etc.")
                            .arg(word, titleCase(word, false)));
    layout->addWidget(m_table);
    installSelfEventFilter(m_table);
    m_commands.followTableInTabOrder(m_table);

    // The first fill needs the table and the buttons, whose enabled state it sets, and comes
    // before the connections so that it cannot trigger a write.
    updateFromParameter();
    updateTheme();

    m_commands.connectTo(m_table);
    connect(m_table, &SortColumnsTableWidget::contentChanged, this,
            &SortColumnsParameterWidget::onChanged);
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            &SortColumnsParameterWidget::onSelectionChanged);
    connect(m_table, &TableWidget::userInteraction, notifier(), [this] { userInteraction(); });
}

void SortColumnsParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    m_table->setHighlightEmpty(m_parameter->warnWhenEmptyTable());
    // Declared outside the block because the add button's state further down depends on whether
    // there are names.
    QStringList names;
    {
        SignalBlocker blocker;
        blocker.block(this);
        blocker.block(m_table);
        QStringList examples;
        QList<ColumnRef> refs;
        SourceItem *source = m_parameter->sourceNode();
        // If either condition fails, the three lists stay empty: the levels then appear as missing
        // rows with their references kept, and adding is disabled.
        if (sourceReady() && source->dataset()) {
            names = source->columnNames();
            examples = source->columnValuesText(3, 20);
            refs = source->dataset()->columnRefs();
        }
        const QList<SortColumn> levels = sortColumnsFromVariant(shownValue());
        QStringList missing;
        // A text is made for each level, including those whose column is found, because
        // setLevels() looks the texts up by row.
        for (const SortColumn &level : levels)
            missing << missingColumnText(m_parameter, level.column);
        m_table->setLevels(m_parameter->type(), names, examples, refs, levels, missing);
    }
    const bool editable = mayWrite();
    m_table->setEnabled(editable);
    m_table->setAddEnabled(editable && !names.isEmpty());
    m_commands.add->setEnabled(m_table->addEnabled());
    // Selection signals of the table were blocked during the fill, so the buttons are refreshed by
    // hand. This must follow setEnabled(), since the button states depend on it.
    onSelectionChanged();
    // The height limit of a pivot table follows its content, so it is recomputed after each fill
    // and each edit.
    if (isPivot(m_table->type()))
        m_table->setMaximumHeight(m_table->preferredHeight());
    rememberSourceState();
}

bool SortColumnsParameterWidget::interactionInProgress() const
{
    return m_table->isCellPopupVisible(0) || m_table->isCellPopupVisible(1);
}

void SortColumnsParameterWidget::updateTheme()
{
    m_commands.updateIcons();
    m_table->updateIcons();
}

QVariant SortColumnsParameterWidget::value() const
{
    return sortColumnsToVariant(m_table->levels());
}

void SortColumnsParameterWidget::onChanged()
{
    // The option is written before parameterValueChanged is emitted, so that receivers find the
    // new value.
    updateParameter();
    onSelectionChanged();
    emit parameterValueChanged(true);
    if (isPivot(m_table->type()))
        m_table->setMaximumHeight(m_table->preferredHeight());
}

void SortColumnsParameterWidget::onSelectionChanged()
{
    // The table's enabled state stands for the right to write, as updateFromParameter() sets it
    // from mayWrite().
    const bool editable = m_table->isEnabled();
    m_commands.remove->setEnabled(editable && m_table->selectedRowCount() > 0);
    m_commands.clear->setEnabled(editable && m_table->rowCount() > 0);
    m_commands.up->setEnabled(editable && m_table->canMoveUp());
    m_commands.down->setEnabled(editable && m_table->canMoveDown());
}
