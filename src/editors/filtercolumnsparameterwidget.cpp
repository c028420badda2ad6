#include "editors/filtercolumnsparameterwidget.h"

#include "app/busycursor.h"
#include "data/compareoperators.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/numbertext.h"
#include "editors/keptcolumn.h"
#include "graph/node.h"
#include "transform/parameter.h"
#include "transform/records/filterterms.h"
#include "widgets/balloontip.h"
#include "widgets/columncombobox.h"
#include "widgets/lineeditwithinsertcontrolchars.h"
#include "widgets/signalblocker.h"
#include "widgets/singlecolumnfilteredwidget.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

const int SummaryParts = 9;

// Every new cell widget posts events that Qt compresses by searching the queue; delivering
// them every few hundred rows keeps a paste of many rows from slowing down row by row.
void deliverPostedEvents(int row)
{
    if (row % 200 == 199)
        QCoreApplication::sendPostedEvents();
}

// Hides the table's viewport for the guard's lifetime, when it was shown.
class ViewportHider
{
public:
    explicit ViewportHider(QAbstractScrollArea *area)
        : m_viewport(area->viewport()), m_wasShown(!m_viewport->isHidden())
    {
        if (m_wasShown)
            m_viewport->hide();
    }
    ~ViewportHider()
    {
        if (m_wasShown)
            m_viewport->show();
    }
    ViewportHider(const ViewportHider &) = delete;
    ViewportHider &operator=(const ViewportHider &) = delete;

private:
    QWidget *m_viewport;
    bool m_wasShown;
};

LineEditWithInsertControlChars *valueEdit(const QTableWidget *table, int row)
{
    return qobject_cast<LineEditWithInsertControlChars *>(table->cellWidget(row, 2));
}

} // namespace

FilterColumnsTableWidget::FilterColumnsTableWidget(QWidget *parent) : TableWidget(parent, true)
{
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setColumnCount(3);
    setHorizontalHeaderItem(0, new QTableWidgetItem(tr("Column")));
    setHorizontalHeaderItem(1, new QTableWidgetItem(tr("Op.")));
    setHorizontalHeaderItem(2, new QTableWidgetItem(tr("Value")));
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    horizontalHeader()->setStretchLastSection(true);
    for (CompareOperator op : compareOperators(true))
        m_operatorTexts << compareOperatorName(op, true);
}

void FilterColumnsTableWidget::setTerms(const QStringList &columnNames,
                                        const QStringList &columnExamples,
                                        const QList<ColumnCondition> &terms,
                                        const QHash<ColumnRef, ColumnNumber> &numbers,
                                        const QStringList &missingTexts)
{
    m_numbersByRef = numbers;
    m_refsByNumber.clear();
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
        m_refsByNumber.insert(it.value().value(), it.key());
    m_names = QStringList{tr("<Any>")} + columnNames;
    m_examples = columnExamples;
    {
        SignalBlocker blocker;
        blocker.block(this);
        UpdateBlocker updates(this);
        ViewportHider hider(this);
        setRowCount(0);
        setRowCount(terms.size());
        for (int row = 0; row < terms.size(); ++row)
            setRow(row, terms.at(row), missingTexts.value(row));
    }
    scrollToTop();
    onOperatorChanged();
}

void FilterColumnsTableWidget::setRow(int row, const ColumnCondition &term,
                                      const QString &missingText)
{
    if (row < 0 || row >= rowCount())
        return;
    SignalBlocker blocker;
    blocker.block(this);
    const ColumnRef column = term.column();
    const int number = column.isNull() ? 0 : m_numbersByRef.value(column).value();
    SingleColumnFilteredWidget *chooser;
    if (!column.isNull() && number == 0) {
        chooser = setKeptColumnChooser(this, row, 0, m_names, m_examples, column,
                                       missingText.isEmpty() ? tr("? (missing)") : missingText);
        chooser->setComboToolTip(tr("The column of this term is not among the input's columns "
                                    "(yet). It is kept until you choose another column."));
    } else {
        chooser = setColumnChooser(row, 0, m_names, m_examples, number);
        chooser->setComboToolTip(tr("The column(s) to filter by."));
    }
    chooser->setHighlightFirstItem(false);

    QComboBox *combo = setComboBox(row, 1, m_operatorTexts, int(term.compareOperator()));
    combo->setToolTip(tr("The filter operation."));
    installOperatorComboBoxDelegate(combo);
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FilterColumnsTableWidget::onOperatorChanged);

    auto *edit = new LineEditWithInsertControlChars(this);
    edit->setText(term.value());
    edit->setAttribute(Qt::WA_MacSmallSize);
    edit->setToolTip(tr("The term you wish to filter on (whitespace sensitive).\nYou can use "
                        "column variables. e.g. $(1) to reference the first column value.\nSee "
                        "'Column variables' in the help."));
    connect(edit, &QLineEdit::textEdited, this, &FilterColumnsTableWidget::contentChanged);
    setCellWidget(row, 2, edit);
}

QList<ColumnCondition> FilterColumnsTableWidget::terms() const
{
    QList<ColumnCondition> list;
    for (int row = 0; row < rowCount(); ++row) {
        auto *chooser = qobject_cast<SingleColumnFilteredWidget *>(cellWidget(row, 0));
        auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 1));
        LineEditWithInsertControlChars *edit = valueEdit(this, row);
        if (!chooser || !combo || !edit)
            continue;
        ColumnRef column;
        if (!keptColumnRef(chooser, &column))
            column = columnRefForNumber(chooser->currentIndex());
        list << ColumnCondition(column, toCompareOperator(combo->currentIndex()), edit->text());
    }
    return list;
}

ColumnRef FilterColumnsTableWidget::columnRefForNumber(int n) const
{
    return n == 0 ? ColumnRef() : m_refsByNumber.value(n);
}

QString FilterColumnsTableWidget::termsText() const
{
    const QList<ColumnCondition> list = terms();
    Dataset data;
    for (const ColumnCondition &term : list) {
        const int number = term.column().isNull() ? 0 : m_numbersByRef.value(term.column()).value();
        data.appendRow(
            {QString::number(number), QString::number(int(term.compareOperator())), term.value()},
            false);
    }
    return data.toText(0);
}

void FilterColumnsTableWidget::onCopy()
{
    auto *mime = new QMimeData;
    mime->setText(termsText());
    QApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

bool FilterColumnsTableWidget::appendTermsText(const QString &text)
{
    if (text.isEmpty() || !m_addEnabled)
        return false;
    BusyCursor busy;
    QString copy = text;
    QTextStream stream(&copy, QIODevice::ReadOnly);
    const Dataset data(stream, QLatin1Char(','), 0, false, false, true);
    const int columns = data.columnCount();
    const int rows = data.rowCount();
    if (rows == 0 || columns == 0)
        return false;
    {
        SignalBlocker blocker;
        blocker.block(this);
        UpdateBlocker updates(this);
        // New cell widgets on a shown viewport are clipped against every sibling.
        ViewportHider hider(this);
        QList<ColumnCondition> current = terms();
        ColumnCondition last = current.isEmpty() ? ColumnCondition() : current.last();
        int row = rowCount();
        setRowCount(row + rows);
        for (int r = 0; r < rows; ++r, ++row) {
            const QStringList cells = data.row(RowIndex(r));
            ColumnCondition term = last;
            if (columns >= 3) {
                term.setColumn(columnRefForNumber(textToInt(cells.value(0), false, true)));
                term.setCompareOperator(toCompareOperator(textToInt(cells.value(1), true)));
                term.setValue(cells.value(2));
            } else if (columns == 2) {
                term.setColumn(columnRefForNumber(textToInt(cells.value(0), false, true)));
                term.setValue(cells.value(1));
            } else {
                term.setValue(cells.value(0));
            }
            // A kept reference of the last row carries over as a kept reference.
            QString missing;
            if (!term.column().isNull() && !m_numbersByRef.contains(term.column())) {
                auto *chooser = qobject_cast<SingleColumnFilteredWidget *>(
                    cellWidget(rowCount() - rows - 1, 0));
                missing = chooser ? chooser->itemText(chooser->currentIndex()) : QString();
            }
            setRow(row, term, missing);
            last = term;
            deliverPostedEvents(r);
        }
    }
    onOperatorChanged();
    updateGeometry();
    emit contentChanged();
    return true;
}

void FilterColumnsTableWidget::onPaste()
{
    appendTermsText(mimeDataText(QApplication::clipboard()->mimeData(QClipboard::Clipboard)));
}

void FilterColumnsTableWidget::onOperatorChanged()
{
    for (int row = 0; row < rowCount(); ++row) {
        auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 1));
        LineEditWithInsertControlChars *edit = valueEdit(this, row);
        if (combo && edit)
            edit->setEnabled(!isUnaryCompareOperator(toCompareOperator(combo->currentIndex())));
    }
}

void FilterColumnsTableWidget::onAdd()
{
    if (!m_addEnabled)
        return;
    {
        SignalBlocker blocker;
        blocker.block(this);
        const int row = rowCount();
        insertRow(row);
        setRow(row, ColumnCondition());
        setFocus(Qt::OtherFocusReason);
        setCurrentCell(row, 0);
    }
    updateGeometry();
    emit contentChanged();
}

void FilterColumnsTableWidget::onClear()
{
    {
        SignalBlocker blocker;
        blocker.block(this);
        removeAllRows();
    }
    updateGeometry();
    emit contentChanged();
}

void FilterColumnsTableWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (selectedRowCount() > 0)
            onDel();
        event->accept();
        return;
    case Qt::Key_Insert:
        onAdd();
        event->accept();
        return;
    default:
        QAbstractItemView::keyPressEvent(event);
    }
}

void FilterColumnsTableWidget::paintEvent(QPaintEvent *event)
{
    TableWidget::paintEvent(event);
    paintEmptyPrompt(tr("Add filter terms"), true);
}

FilterColumnsParameterWidget::FilterColumnsParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterWidget(parameter)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *buttons = new QHBoxLayout;
    auto makeButton = [this, buttons](const QString &toolTip) {
        auto *button = new QToolButton(this);
        button->setToolTip(toolTip);
        buttons->addWidget(button);
        return button;
    };
    const QString insertKey = QKeySequence(Qt::Key_Insert).toString(QKeySequence::NativeText);
    const QString deleteKey = QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText);
    m_addButton = makeButton(tr("Add a filter. (%1)").arg(insertKey));
    m_deleteButton = makeButton(tr("Remove selected filter term(s). (%1)").arg(deleteKey));
    m_copyButton = makeButton(tr("Copy filter terms to the clipboard."));
    m_pasteButton =
        makeButton(tr("Paste in filter terms from the clipboard. Click the ? button for details."));
    m_clearButton = makeButton(tr("Remove all filter term(s)."));
    buttons->addStretch();
    m_keepCombo = new QComboBox(this);
    m_keepCombo->addItems({tr("Keep"), tr("Remove")});
    m_keepCombo->setToolTip(tr("Choose whether to keep or remove matches."));
    m_matchCombo = new QComboBox(this);
    m_matchCombo->addItems({tr("Matching all (AND)"), tr("Matching any (OR)")});
    m_matchCombo->setToolTip(
        tr("Choose whether *all* filter terms have to match (e.g. terms 1 AND 2 AND 3) or *any* "
           "filter term to match (e.g. terms 1 OR 2 OR 3)."));
    for (QComboBox *combo : {m_keepCombo, m_matchCombo}) {
        combo->setAttribute(Qt::WA_MacSmallSize);
        installWheelFocusFilter(combo);
        buttons->addWidget(combo);
    }
    layout->addLayout(buttons);
    m_table = new FilterColumnsTableWidget(this);
    installSelfEventFilter(m_table);
    layout->addWidget(m_table);
    m_summaryLabel = new QLabel(this);
    m_summaryLabel->setToolTip(tr("Summary of current filter."));
    QFont font = m_summaryLabel->font();
    font.setItalic(true);
    m_summaryLabel->setFont(font);
    m_summaryLabel->setAlignment(Qt::AlignHCenter);
    m_summaryLabel->setWordWrap(true);
    // Column names are data: never read as markup.
    m_summaryLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_summaryLabel);

    updateFromParameter();
    updateTheme();

    connect(m_addButton, &QToolButton::clicked, m_table, &FilterColumnsTableWidget::onAdd);
    connect(m_deleteButton, &QToolButton::clicked, m_table, [this] {
        if (m_table->selectedRowCount() > 0)
            m_table->onDel();
    });
    connect(m_pasteButton, &QToolButton::clicked, m_table, &FilterColumnsTableWidget::onPaste);
    connect(m_copyButton, &QToolButton::clicked, m_table, &FilterColumnsTableWidget::onCopy);
    connect(m_clearButton, &QToolButton::clicked, m_table, &FilterColumnsTableWidget::onClear);
    connect(m_keepCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FilterColumnsParameterWidget::onChanged);
    connect(m_matchCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FilterColumnsParameterWidget::onChanged);
    connect(m_table, &TableWidget::contentChanged, this, &FilterColumnsParameterWidget::onChanged);
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            &FilterColumnsParameterWidget::onSelectionChanged);
    connect(m_table, &TableWidget::userInteraction, this,
            &FilterColumnsParameterWidget::userInteraction);
    updateSummary();
}

void FilterColumnsParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    QStringList names;
    {
        SignalBlocker blocker;
        blocker.block(this);
        blocker.block(m_keepCombo);
        blocker.block(m_matchCombo);
        blocker.block(m_table);
        const FilterTerms filter = m_parameter->filterTerms();
        QStringList examples;
        QHash<ColumnRef, ColumnNumber> numbers;
        if (sourceReady()) {
            names = m_parameter->sourceNode()->columnNames();
            examples = m_parameter->sourceNode()->columnValuesText(3, 20);
            numbers = m_parameter->columnNumbersByRef();
        }
        m_keepCombo->setCurrentIndex(filter.keep ? 0 : 1);
        m_matchCombo->setCurrentIndex(filter.matchAny ? 1 : 0);
        QStringList missing;
        for (const ColumnCondition &term : filter.terms)
            missing << missingColumnText(m_parameter, term.column());
        m_table->setTerms(names, examples, filter.terms, numbers, missing);
    }
    const bool editable = mayWrite();
    m_table->setEnabled(editable);
    m_keepCombo->setEnabled(editable);
    m_table->setAddEnabled(editable && !names.isEmpty());
    updateButtons();
    updateMatchType();
    updateSummary();
    rememberSourceState();
}

void FilterColumnsParameterWidget::updateButtons()
{
    const bool editable = m_table->isEnabled();
    m_addButton->setEnabled(m_table->addEnabled());
    // Pasted column numbers need the source's columns; without them they would all widen
    // to "<Any>".
    m_pasteButton->setEnabled(m_table->addEnabled());
    m_deleteButton->setEnabled(editable && m_table->selectedRowCount() > 0);
    m_clearButton->setEnabled(editable && m_table->rowCount() > 0);
    m_copyButton->setEnabled(m_table->rowCount() > 0);
}

bool FilterColumnsParameterWidget::interactionInProgress() const
{
    return (m_keepCombo->view() && m_keepCombo->view()->isVisible()) ||
           (m_matchCombo->view() && m_matchCombo->view()->isVisible()) ||
           m_table->isCellPopupVisible(0) || m_table->isCellPopupVisible(1);
}

void FilterColumnsParameterWidget::updateTheme()
{
    m_addButton->setIcon(themedIcon(QStringLiteral("add-button@2x.png")));
    m_deleteButton->setIcon(themedIcon(QStringLiteral("remove-button@2x.png")));
    m_pasteButton->setIcon(themedIcon(QStringLiteral("clipboard-arrow-right-circle@2x.png")));
    m_copyButton->setIcon(themedIcon(QStringLiteral("clipboard-arrow-right-circle_2@2x.png")));
    m_clearButton->setIcon(themedIcon(QStringLiteral("cancel@2x.png")));
    m_table->updateIcons();
}

QVariant FilterColumnsParameterWidget::value() const
{
    FilterTerms filter;
    filter.keep = m_keepCombo->currentIndex() == 0;
    filter.matchAny = m_matchCombo->currentIndex() == 1;
    filter.terms = m_table->terms();
    return filterTermsToVariant(filter);
}

void FilterColumnsParameterWidget::onChanged()
{
    updateParameter();
    updateButtons();
    updateMatchType();
    emit parameterValueChanged(true);
    updateSummary();
}

void FilterColumnsParameterWidget::onSelectionChanged()
{
    updateButtons();
}

void FilterColumnsParameterWidget::updateMatchType()
{
    const bool editable = m_table->isEnabled();
    m_matchCombo->setEnabled(editable && m_table->rowCount() > 1);
    if (m_matchCombo->isEnabled() && m_table->rowCount() == 2)
        showTipOnce(m_matchCombo, nullptr, QStringLiteral("tip_filter_all_any"), tr("Match type"),
                    tr("Choose to match all or any filter terms."), QString(), 20000, true, true,
                    false);
}

void FilterColumnsParameterWidget::updateSummary()
{
    if (!sourceReady())
        return;
    const Dataset *data = m_parameter->sourceNode()->dataset();
    const FilterTerms filter = m_parameter->filterTerms();
    if (filter.terms.isEmpty()) {
        m_summaryLabel->setText(tr("No filter terms"));
        return;
    }
    QStringList parts;
    for (const ColumnCondition &term : filter.terms) {
        const ColumnRef column = term.column();
        ColumnIndex index;
        if (!column.isNull()) {
            index = data ? data->columnIndexForRef(column) : ColumnIndex();
            if (!index.isValid())
                continue;
        }
        if (parts.size() == SummaryParts) {
            parts << QString(QChar(0x2026));
            break;
        }
        const QString columnText = column.isNull() ? tr("<Any>") : data->columnName(index);
        const QString symbol = compareOperatorName(term.compareOperator(), true);
        if (isUnaryCompareOperator(term.compareOperator()))
            parts << QStringLiteral("(%1 %2)").arg(columnText, symbol);
        else
            parts << QStringLiteral("(%1 %2 '%3')").arg(columnText, symbol, term.value());
    }
    m_summaryLabel->setText(QStringLiteral("%1 %2").arg(
        filter.keep ? tr("Keep") : tr("Remove"),
        parts.join(filter.matchAny ? QStringLiteral(" OR ") : QStringLiteral(" AND "))));
}
