/*
 * Lets the user pick a key column in each of two datasets and shows how their key values match up.
 * The constructor builds the widgets, sets their starting state and only then connects the
 * signals, so that one explicit call of onUpdateResults does the first comparison. Every later
 * change of a column, the case option or the key filter runs onUpdateResults again, which empties
 * and refills the three tables and two result lines from fresh dataset copies. The duplicates
 * option only shows or hides tables that are already filled. The filter, the duplicates option and
 * the window geometry are kept in the settings between uses.
 */
#include "views/explorekeysdialog.h"

#include "app/busycursor.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/datasetcomparison.h"
#include "data/numbertext.h"
#include "graph/node.h"
#include "widgets/multiplecolumnswidget.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTextDocument>

namespace
{
// Used by both the constructor and the destructor, so saving and restoring refer to the same
// entry.
const QString ExploreKeysGeometryKey = QStringLiteral("explore_keys_window_geometry");
const QColor OneSidedColor(0xff, 0xc6, 0xc6);

QTableWidget *makeTable(QWidget *parent, const QStringList &headers, const QString &tip)
{
    auto *table = new QTableWidget(parent);
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    table->setToolTip(tip);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->verticalHeader()->hide();
    return table;
}

// Marks a cell whose key is missing on the other side. The text is set to black along with the
// pale background, because a light text colour from a dark palette would be hard to read on it.
void colour(QTableWidgetItem *item)
{
    item->setForeground(Qt::black);
    item->setBackground(OneSidedColor);
}

// Falls back to the first entry for an index out of range; it does not move to the nearest valid
// one. With 5 entries, 7 gives 0 and not 4, and -1 also gives 0. For the key columns, entry 0
// means that no column is chosen.
int clampedKeyIndex(int value, int count)
{
    return value >= 0 && value < count ? value : 0;
}
} // namespace

// Compares by number, so that "9" sorts before "10", which a text comparison would reverse.
// QString::toInt takes no group separators, so the cells need plain digits: a text such as "1,234"
// would count as 0.
bool NumericSortableTableWidgetItem::operator<(const QTableWidgetItem &other) const
{
    return text().toInt() < other.text().toInt();
}

ExploreKeysDialog::ExploreKeysDialog(QWidget *parent, Node *topItem, int topKeyIndex,
                                     Node *bottomItem, int bottomKeyIndex, bool caseSensitive)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_topItem(topItem), m_bottomItem(bottomItem)
{
    setWindowTitle(tr("Explore Keys"));
    resize(800, 600);
    auto *form = new QFormLayout(this);
    m_topColComboBox = new NodeColumnComboBox(this);
    m_topColComboBox->setMinimumWidth(300);
    m_topColComboBox->setToolTip(tr("Select a common key column in the top upstream dataset."));
    form->addRow(tr("Top key column:"), m_topColComboBox);
    m_bottomColComboBox = new NodeColumnComboBox(this);
    m_bottomColComboBox->setMinimumWidth(300);
    m_bottomColComboBox->setToolTip(
        tr("Select a common key column in the bottom upstream dataset."));
    form->addRow(tr("Bottom key column:"), m_bottomColComboBox);
    m_caseSensitiveCheckBox = new QCheckBox(tr("case sensitive"), this);
    m_caseSensitiveCheckBox->setToolTip(tr("Check to use case sensitive key matching."));
    form->addRow(QString(), m_caseSensitiveCheckBox);
    auto *showRow = new QHBoxLayout;
    m_showMatchesComboBox = new QComboBox(this);
    m_showMatchesComboBox->setToolTip(tr("What keys to show."));
    m_duplicatesCheckBox = new QCheckBox(tr("duplicate keys"), this);
    m_duplicatesCheckBox->setToolTip(tr("Check to show duplicate keys in each dataset."));
    showRow->addWidget(m_showMatchesComboBox);
    showRow->addWidget(m_duplicatesCheckBox);
    showRow->addStretch();
    form->addRow(tr("Show:"), showRow);
    // The placeholder texts here and below are replaced or cleared by the onUpdateResults call at
    // the end of the constructor.
    m_keyResultsLabel = new QLabel(tr("<key results>"), this);
    m_keyResultsLabel->setAlignment(Qt::AlignCenter);
    m_keyResultsLabel->setTextFormat(Qt::RichText);
    form->addRow(m_keyResultsLabel);
    m_rowResultsLabel = new QLabel(tr("<row results>"), this);
    m_rowResultsLabel->setAlignment(Qt::AlignCenter);
    m_rowResultsLabel->setTextFormat(Qt::RichText);
    form->addRow(m_rowResultsLabel);
    m_keysTableWidget =
        makeTable(this, {tr("Keys top"), tr("Keys bottom")}, tr("Sorted keys in either dataset."));
    // The rows keep the order in which exploreKeys returns the keys. Each row pairs the top and
    // bottom cell of one key.
    m_keysTableWidget->setSortingEnabled(false);
    m_keysTableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    form->addRow(m_keysTableWidget);
    auto *duplicates = new QHBoxLayout;
    duplicates->setSpacing(10);
    m_topDuplicatesTableWidget =
        makeTable(this, {tr("Duplicate keys top"), tr("Count")},
                  tr("Duplicate keys in the top upstream dataset. Click the header to sort."));
    m_topDuplicatesTableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_bottomDuplicatesTableWidget =
        makeTable(this, {tr("Duplicate keys bottom"), tr("Count")},
                  tr("Duplicate keys in the bottom upstream dataset. Click the header to sort."));
    for (QTableWidget *table : {m_topDuplicatesTableWidget, m_bottomDuplicatesTableWidget}) {
        table->setSortingEnabled(true);
        table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        duplicates->addWidget(table);
    }
    form->addRow(duplicates);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);

    // The node must be set before the index, since setNode provides the entries that the index is
    // checked against.
    m_topColComboBox->setNode(topItem);
    m_topColComboBox->setCurrentIndex(clampedKeyIndex(topKeyIndex, m_topColComboBox->count()));
    m_bottomColComboBox->setNode(bottomItem);
    m_bottomColComboBox->setCurrentIndex(
        clampedKeyIndex(bottomKeyIndex, m_bottomColComboBox->count()));
    m_caseSensitiveCheckBox->setChecked(caseSensitive);
    m_showMatchesComboBox->addItems(
        {tr("All keys"), tr("Only matching keys"), tr("Only non-matching keys")});
    m_showMatchesComboBox->setCurrentIndex(
        clampedKeyIndex(settings()->exploreKeysWindowIndex(), m_showMatchesComboBox->count()));
    m_duplicatesCheckBox->setChecked(settings()->exploreKeysShowDuplicates());

    using ComboSignal = void (QComboBox::*)(int);
    // The signals are connected after the starting values are set. Connected earlier, each setter
    // that changes a value would run a full comparison on a half-prepared dialog.
    const ComboSignal changed = &QComboBox::currentIndexChanged;
    connect(m_topColComboBox, changed, this, &ExploreKeysDialog::onUpdateResults);
    connect(m_bottomColComboBox, changed, this, &ExploreKeysDialog::onUpdateResults);
    connect(m_showMatchesComboBox, changed, this, &ExploreKeysDialog::onUpdateResults);
    connect(m_caseSensitiveCheckBox, &QCheckBox::toggled, this,
            &ExploreKeysDialog::onUpdateResults);
    connect(m_duplicatesCheckBox, &QCheckBox::toggled, this,
            &ExploreKeysDialog::onToggleDuplicates);
    // Called directly because the starting values were set without connected slots: this fills the
    // tables and the next call applies the duplicates option to their visibility.
    onUpdateResults();
    onToggleDuplicates();
    restoreWidgetGeometry(this, ExploreKeysGeometryKey);
}

// Saves the view options however the dialog was closed, Cancel included. The child widgets can
// still be read here, as QWidget deletes them only after this body has run.
ExploreKeysDialog::~ExploreKeysDialog()
{
    settings()->setExploreKeysWindowIndex(m_showMatchesComboBox->currentIndex());
    settings()->setExploreKeysShowDuplicates(m_duplicatesCheckBox->isChecked());
    saveWidgetGeometry(this, ExploreKeysGeometryKey);
}

int ExploreKeysDialog::topKeyIndex() const
{
    return m_topColComboBox->currentIndex();
}

int ExploreKeysDialog::bottomKeyIndex() const
{
    return m_bottomColComboBox->currentIndex();
}

bool ExploreKeysDialog::caseSensitive() const
{
    return m_caseSensitiveCheckBox->isChecked();
}

// Returns markup, so the text has to go into a rich text label. Zero stays in the normal colour,
// so that only counts that report a mismatch stand out: 0 gives a plain "0", while 3 gives a 3
// coloured #aa0000.
QString ExploreKeysDialog::countText(int n)
{
    if (n == 0)
        return QStringLiteral("0");
    return QStringLiteral("<span style=\"color: %1;\">%2</span>")
        .arg(QColor(0xaa, 0x00, 0x00).name(), intText(n, true));
}

// Changes visibility only. onUpdateResults fills both tables even while they are hidden, so
// showing them needs no new comparison.
void ExploreKeysDialog::onToggleDuplicates()
{
    const bool shown = m_duplicatesCheckBox->isChecked();
    m_topDuplicatesTableWidget->setVisible(shown);
    m_bottomDuplicatesTableWidget->setVisible(shown);
}

// Redoes the whole comparison from the current widget states. The tables are emptied first, so an
// early return leaves no results of the previous choice behind.
void ExploreKeysDialog::onUpdateResults()
{
    BusyCursor busy;
    QCoreApplication::processEvents();
    UpdateBlocker keysBlocker(m_keysTableWidget);
    UpdateBlocker topBlocker(m_topDuplicatesTableWidget);
    UpdateBlocker bottomBlocker(m_bottomDuplicatesTableWidget);
    for (QTableWidget *table :
         {m_keysTableWidget, m_topDuplicatesTableWidget, m_bottomDuplicatesTableWidget}) {
        table->setSortingEnabled(false);
        table->clearContents();
        table->setRowCount(0);
    }
    // Switched back on before the early return below, so that the headers of the duplicates tables
    // stay sortable in either case. The keys table stays unsorted.
    m_topDuplicatesTableWidget->setSortingEnabled(true);
    m_bottomDuplicatesTableWidget->setSortingEnabled(true);

    const int topIndex = m_topColComboBox->currentIndex();
    const int bottomIndex = m_bottomColComboBox->currentIndex();
    // Index 0 is the entry for no column and -1 means an empty combo box. In both cases there is
    // nothing to compare, so the tables stay empty and the result lines are hidden.
    if (topIndex <= 0 || bottomIndex <= 0) {
        m_keyResultsLabel->clear();
        m_rowResultsLabel->clear();
        m_keyResultsLabel->setVisible(false);
        m_rowResultsLabel->setVisible(false);
        return;
    }
    // Copies taken now: an item deleted or re-run meanwhile does not change them.
    const Dataset top = m_topItem && m_topItem->dataset() ? *m_topItem->dataset() : Dataset();
    const Dataset bottom =
        m_bottomItem && m_bottomItem->dataset() ? *m_bottomItem->dataset() : Dataset();
    // The combo indexes count columns from 1, after the entry for none, while exploreKeys is given
    // them from 0: entry 3 becomes column 2. A deleted node, or one without a dataset, takes part
    // as an empty Dataset.
    const KeyExploration result = exploreKeys(top, topIndex - 1, bottom, bottomIndex - 1,
                                              m_caseSensitiveCheckBox->isChecked());
    const QString topColumn = m_topColComboBox->currentText();
    const QString bottomColumn = m_bottomColComboBox->currentText();
    const int show = m_showMatchesComboBox->currentIndex();

    // One row of a duplicates table, collected while the keys table is filled. The text is the key
    // without the count suffix, and oneSided is set when the other dataset lacks the key.
    struct Duplicate {
        QString text;
        int count;
        bool oneSided;
    };
    QList<Duplicate> topDuplicates;
    QList<Duplicate> bottomDuplicates;
    // Room for every key, as the number that pass the filter is not known yet. The row count is
    // cut down to the rows used after the loop.
    m_keysTableWidget->setRowCount(result.keys.size());
    int r = 0;
    for (const KeyCount &key : result.keys) {
        const bool inTop = key.topCount > 0;
        const bool inBottom = key.bottomCount > 0;
        // Choice 1 keeps keys found on both sides, choice 2 keys found on one side only, and
        // choice 0 keeps all. A key skipped here does not reach the duplicates tables either.
        if ((show == 1 && !(inTop && inBottom)) || (show == 2 && inTop == inBottom))
            continue;
        const QString text = keyDisplayText(key.key);
        // Makes the cell for one side and, for a count above 1, also records the key as a
        // duplicate. A key "A12" found twice in the top dataset and not in the bottom one is shown
        // as "A12 (2)" in colour, and adds "A12" with count 2 and oneSided true to topDuplicates.
        const auto cell = [&](int count, bool otherSide, const QString &tip, const QString &column,
                              QList<Duplicate> &duplicates) {
            QString shown = text;
            if (count > 1) {
                shown += QStringLiteral(" (%1)").arg(count);
                duplicates.append({text, count, !otherSide});
            }
            auto *item = new QTableWidgetItem(shown);
            // The conversion escapes the text, so that a key containing angle brackets is shown
            // literally rather than read as markup, and it lets long tips wrap.
            item->setToolTip(Qt::convertFromPlainText(tip.arg(text).arg(count).arg(column),
                                                      Qt::WhiteSpaceNormal));
            if (!otherSide)
                colour(item);
            return item;
        };
        // A side without the key gets no item, which leaves its cell blank next to the coloured
        // one.
        if (inTop)
            m_keysTableWidget->setItem(
                r, 0,
                cell(key.topCount, inBottom,
                     tr("Key '%1' occurs %2 time(s) in column '%3' in the top upstream dataset"),
                     topColumn, topDuplicates));
        if (inBottom)
            m_keysTableWidget->setItem(
                r, 1,
                cell(key.bottomCount, inTop,
                     tr("Key '%1' occurs %2 time(s) in column '%3' in the bottom upstream "
                        "dataset"),
                     bottomColumn, bottomDuplicates));
        // Advances only for keys that are shown, so the filter leaves no gaps between rows.
        ++r;
    }
    m_keysTableWidget->setRowCount(r);

    const auto fillDuplicates = [](QTableWidget *table, const QList<Duplicate> &duplicates) {
        // With sorting on, setting an item in the sorted column can move its row at once, and the
        // other cell of the pair would then land in a different row.
        table->setSortingEnabled(false);
        table->setRowCount(duplicates.size());
        for (int i = 0; i < duplicates.size(); ++i) {
            auto *key = new QTableWidgetItem(duplicates.at(i).text);
            // Plain digits in the numeric item class, so that sorting by count puts 10 above 9 in
            // descending order.
            auto *count = new NumericSortableTableWidgetItem(intText(duplicates.at(i).count));
            if (duplicates.at(i).oneSided) {
                colour(key);
                colour(count);
            }
            table->setItem(i, 0, key);
            table->setItem(i, 1, count);
        }
        table->setSortingEnabled(true);
        // Puts the most frequent keys first. Each refill returns to this order, whatever header
        // the user clicked before.
        table->sortItems(1, Qt::DescendingOrder);
    };
    fillDuplicates(m_topDuplicatesTableWidget, topDuplicates);
    fillDuplicates(m_bottomDuplicatesTableWidget, bottomDuplicates);

    // These totals come from the whole comparison and do not change with the key filter. The keys
    // in both datasets skip countText, so that number is not coloured.
    m_keyResultsLabel->setText(tr("%1 key(s) in both, %2 top only, %3 bottom only")
                                   .arg(intText(result.keysInBoth, true), countText(result.topOnly),
                                        countText(result.bottomOnly)));
    m_rowResultsLabel->setText(
        tr("%1 non-matching row(s) in top, %2 non-matching row(s) in bottom")
            .arg(countText(result.topNonMatchingRows), countText(result.bottomNonMatchingRows)));
    // Needed to bring the lines back after an earlier pass without a chosen column has hidden
    // them.
    m_keyResultsLabel->setVisible(!m_keyResultsLabel->text().isEmpty());
    m_rowResultsLabel->setVisible(!m_rowResultsLabel->text().isEmpty());
}
