/*
 * Shows the rulers and sample lines as ordinary text and lays the column graphics over them at
 * paint time. The setters store lines, widths and selected columns and ask for a repaint;
 * paintEvent() turns them into pixels with the character width and line height measured in the
 * constructor. Painting and hit testing both add up the widths from the left, so a click is tested
 * against the boundaries the user sees. A click emits colClicked() and leaves the selection as it
 * is, so the receiver has to call setSelectedColumns() to show a change.
 */
#include "widgets/fixedwidthpreviewwidget.h"

#include "widgets/widgetutils.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

FixedWidthPreviewWidget::FixedWidthPreviewWidget(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // With a margin the text would start to the right of x = 0, where the first column begins.
    document()->setDocumentMargin(0);
    // A missing "Courier New" falls back through font matching to a fixed-pitch family.
    QFont fixed = font();
    fixed.setFamily(QStringLiteral("Courier New"));
    fixed.setFixedPitch(true);
    fixed.setStyleHint(QFont::Monospace);
    setFont(fixed);
    const QFontMetricsF metrics(fixed);
    m_charWidth = metrics.horizontalAdvance(QLatin1Char('M'));
    m_lineHeight = metrics.height();
    // Makes a tab as wide as one character, so the text after it still lines up with the rulers
    // and boundaries.
    setTabStopDistance(m_charWidth);
    connect(horizontalScrollBar(), &QScrollBar::sliderMoved, this,
            &FixedWidthPreviewWidget::onScrolled);
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this,
            &FixedWidthPreviewWidget::onScrolled);
}

QStringList FixedWidthPreviewWidget::rulerLines(int length)
{
    QStringList rulers;
    auto digits = [length](int divisor) {
        QString line;
        line.reserve(length);
        for (int p = 1; p <= length; ++p)
            line += QChar(QLatin1Char('0' + (p / divisor) % 10));
        return line;
    };
    if (length > 99)
        rulers << digits(100);
    if (length > 9)
        rulers << digits(10);
    if (length > 0)
        rulers << digits(1);
    return rulers;
}

void FixedWidthPreviewWidget::setLines(const QStringList &lines)
{
    QStringList shown;
    shown.reserve(lines.size());
    m_maxLineLength = 0;
    for (const QString &line : lines) {
        shown << line.left(maxShownLineLength);
        m_maxLineLength = qMax(m_maxLineLength, shown.last().size());
    }
    const QStringList rulers = rulerLines(m_maxLineLength);
    m_rulerLines = rulers.size();
    setPlainText((rulers + shown).join(QLatin1Char('\n')));
    viewport()->update();
}

void FixedWidthPreviewWidget::setWidths(const QList<int> &widths)
{
    if (widths != m_widths)
        m_widths = widths;
    viewport()->update();
}

void FixedWidthPreviewWidget::setSelectedColumns(const QList<int> &columns)
{
    if (columns != m_selectedColumns)
        m_selectedColumns = columns;
    viewport()->update();
}

void FixedWidthPreviewWidget::onScrolled()
{
    viewport()->update();
}

int FixedWidthPreviewWidget::columnAt(double x) const
{
    double left = 0;
    for (int i = 0; i < m_widths.size(); ++i) {
        const double right = left + m_widths.at(i) * m_charWidth;
        // With widths 3 and 2 and an 8 pixel character, x = 24 gives column 0 and x = 25 column 1;
        // past 40 nothing matches.
        if (x >= left && x <= right)
            return i;
        left = right;
    }
    return -1;
}

void FixedWidthPreviewWidget::mousePressEvent(QMouseEvent *event)
{
    QPlainTextEdit::mousePressEvent(event);
    // The event position is relative to the viewport; adding the scroll offset gives the content
    // position columnAt() expects.
    const double x = event->localPos().x() + horizontalScrollBar()->value();
    const int column = columnAt(x);
    if (column >= 0)
        emit colClicked(column, event->modifiers() & Qt::ShiftModifier);
}

void FixedWidthPreviewWidget::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    QPainter painter(viewport());
    const double w = viewport()->width();
    const double h = viewport()->height();
    if (m_rulerLines > 0) {
        // The vertical scroll bar counts lines, not pixels: three rulers scrolled by one line of
        // 16 pixels leave a band of 32.
        const double band = (m_rulerLines - verticalScrollBar()->value()) * m_lineHeight;
        QColor fill(Qt::lightGray);
        fill.setAlpha(100);
        painter.setPen(QPen(Qt::darkGray, 1));
        painter.setBrush(fill);
        painter.drawRect(QRectF(0, 0, w, band));
        if (band >= 0 && band <= h)
            painter.drawLine(QPointF(0, band), QPointF(w, band));
    }
    if (m_widths.isEmpty())
        return;
    const QColor highlight = highlightColor();
    QColor fill = highlight;
    fill.setAlpha(100);
    painter.setPen(QPen(highlight, 1));
    double x = -horizontalScrollBar()->value();
    for (int i = 0; i < m_widths.size(); ++i) {
        const double right = x + m_widths.at(i) * m_charWidth;
        if (m_selectedColumns.contains(i))
            painter.fillRect(QRectF(x, 0, right - x, h), fill);
        if (right >= 0 && right <= w)
            painter.drawLine(QPointF(right, 0), QPointF(right, h));
        x = right;
    }
    // x is now the right edge of the last column; what lies beyond it belongs to no column and is
    // greyed.
    QColor rest(Qt::lightGray);
    rest.setAlpha(100);
    if (x < w)
        painter.fillRect(QRectF(x, 0, w - x, h), rest);
}
