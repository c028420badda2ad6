/*
 * Shows data values in a table without edit triggers and copies the selected block to the
 * clipboard. Ctrl+C goes straight to copySelected(), while a right click on the cells or the
 * header opens a menu with the two ways of copying. The copy is built as delimited text and as an
 * HTML table in one pass over the cells. The table also derives its height from its row count and
 * paints a placeholder when it has no rows.
 */
#include "widgets/valuestablewidget.h"

#include "app/settings.h"
#include "data/delimitedlinebuilder.h"
#include "data/enumerationsio.h"
#include "data/textutils.h"
#include "widgets/widgetutils.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

ValuesTableWidget::ValuesTableWidget(QWidget *parent) : TableWidgetWithBorders(parent)
{
    // Maximum makes the height from sizeHint() an upper limit: the layout may shrink the table,
    // which then scrolls, but does not stretch it past its rows.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Settings *store = settings();
    if (store)
        setFont(store->dataFont());
    const int padding = store ? store->dataFontVerticalPadding() : 10;
    // Must follow setFont(), as the metrics come from the table's font. A font height of 16 with
    // the fallback padding of 10 gives rows of 16 + 2 * 10 = 36 pixels.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 2 * padding);
    setAlternatingRowColors(true);
    // Keeps the selection one rectangle; copySelected() relies on this when it reads only the
    // first range.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (store && store->sessions() <= 2)
        setToolTip(tr("Data values.\nSelect cell(s) and %1+C to copy to clipboard.")
                       .arg(QStringLiteral("Ctrl")));
    // The header emits customContextMenuRequested() only under this policy.
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            &ValuesTableWidget::onHorizontalHeaderRightClicked);
}

void ValuesTableWidget::copySelected(bool withHeader)
{
    const QString lineEnd = QStringLiteral("\r\n");
    const DelimitedLineBuilder line(QLatin1Char(','), OutputQuotingAsNeeded);
    QString text;
    QString html;
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (!ranges.isEmpty()) {
        const QTableWidgetSelectionRange range = ranges.first();
        const auto cellHtml = [](const char *tag, const QString &value) {
            // Escaped so that a value holding < or & appears as text and cannot break the table's
            // markup.
            return htmlTag(QLatin1String(tag), value.toHtmlEscaped());
        };
        if (withHeader && horizontalHeader()->isVisible()) {
            QStringList names;
            QString row;
            for (int column = range.leftColumn(); column <= range.rightColumn(); ++column) {
                if (isColumnHidden(column))
                    continue;
                const QTableWidgetItem *header = horizontalHeaderItem(column);
                // A column without a header item is named by its number counted from 1, as the
                // view itself shows it.
                const QString name = header ? header->text() : QString::number(column + 1);
                names.append(name);
                row += cellHtml("th", name);
            }
            line.append(text, names);
            text += lineEnd;
            html += htmlTag(QStringLiteral("tr"), row);
        }
        for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
            // Line ends go between rows, so the text has none after its last row.
            if (r > range.topRow())
                text += lineEnd;
            QStringList values;
            QString row;
            if (!isRowHidden(r)) {
                for (int column = range.leftColumn(); column <= range.rightColumn(); ++column) {
                    if (isColumnHidden(column))
                        continue;
                    const QTableWidgetItem *cell = item(r, column);
                    // The value stored under UserRole wins over the text shown. A cell without one
                    // is copied as displayed, and a missing item gives an empty field so that
                    // later columns keep their places.
                    QString value = cell ? cell->data(Qt::UserRole).toString() : QString();
                    if (value.isEmpty() && cell)
                        value = cell->text();
                    values.append(value);
                    row += cellHtml("td", value);
                }
            }
            line.append(text, values);
            html += htmlTag(QStringLiteral("tr"), row);
        }
        html = htmlTag(QStringLiteral("table"), html);
    }
    // Both forms are offered, so the program pasting can take the one it handles; the clipboard
    // takes ownership of the object.
    auto *data = new QMimeData;
    data->setText(text);
    data->setHtml(html);
    QApplication::clipboard()->setMimeData(data);
}

QSize ValuesTableWidget::sizeHint() const
{
    const int rowHeight = verticalHeader()->defaultSectionSize();
    const int header = horizontalHeader()->height();
    int content = rowCount() * rowHeight + header;
    // The constructor turns this scroll bar off, so its height counts only after the policy has
    // been changed.
    if (horizontalScrollBar()->isVisible() && horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        content += horizontalScrollBar()->height();
    // With rows of 36 and a header of 30, five rows give 5 * 36 + 30 + 2 = 212, while an empty
    // table still gets 2 * 36 + 30 = 102. The cap below is 90% of the screen's available height.
    int height = std::max(content + 2, 2 * rowHeight + header);
    if (const QScreen *screen = this->screen())
        height = std::min(height, int(screen->availableGeometry().height() * 0.9));
    return QSize(QAbstractScrollArea::sizeHint().width(), height);
}

void ValuesTableWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier)) {
        // Shift leaves the header out. Returning here keeps the base view's own copy of the
        // current cell from replacing this clipboard content.
        copySelected(!(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    TableWidgetWithBorders::keyPressEvent(event);
}

void ValuesTableWidget::runCopyMenu(const QPoint &globalPos)
{
    const bool hasSelection = !selectedRanges().isEmpty();
    QMenu menu(this);
    // Text after the tab is drawn in the menu's shortcut column; the key itself works through the
    // mnemonic in the label.
    menu.addAction(tr("&Copy Selected With Header") + QStringLiteral("\tC"), this,
                   &ValuesTableWidget::onCopySelectedWithHeader)
        ->setEnabled(hasSelection);
    menu.addAction(tr("Copy Selected &Without Header") + QStringLiteral("\tW"), this,
                   &ValuesTableWidget::onCopySelectedWithoutHeader)
        ->setEnabled(hasSelection);
    menu.exec(globalPos);
}

void ValuesTableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class finishes its selection handling first, because the menu enables its entries
    // by the selection it finds.
    TableWidgetWithBorders::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        runCopyMenu(viewport()->mapToGlobal(event->pos()));
}

void ValuesTableWidget::onHorizontalHeaderRightClicked(const QPoint &pos)
{
    runCopyMenu(horizontalHeader()->mapToGlobal(pos));
}

void ValuesTableWidget::paintEvent(QPaintEvent *event)
{
    TableWidgetWithBorders::paintEvent(event);
    // The placeholder needs both no rows and a text, and is painted last so that the table's own
    // painting does not cover it.
    if (rowCount() > 0 || m_emptyText.isEmpty())
        return;
    paintPlaceholderText(viewport(), m_emptyText, false);
}
