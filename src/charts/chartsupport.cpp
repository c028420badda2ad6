/*
 * Helpers for chart texts: dropping repeated lines, painting a placeholder message and making
 * category labels distinct. Both list helpers keep the order of their input and look up earlier
 * entries in a set. The painting one takes its colors from the application's palette, so it needs
 * a running QApplication.
 */
#include "charts/chartsupport.h"

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QSet>

QStringList uniqueLines(const QStringList &lines)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &line : lines) {
        if (seen.contains(line))
            continue;
        seen.insert(line);
        result.append(line);
    }
    return result;
}

void paintPlaceholderText(QPainter *painter, const QRect &rect, const QString &text,
                          bool translucentBox)
{
    if (!painter || text.isEmpty())
        return;
    painter->save();
    const QPalette palette = QApplication::palette();
    // Measured with the same flags as the drawing below, so that the box fits the wrapped text.
    const QRect textRect =
        painter->fontMetrics().boundingRect(rect, Qt::AlignCenter | Qt::TextWordWrap, text);
    if (translucentBox) {
        QColor box = palette.color(QPalette::Base);
        box.setAlpha(200);
        painter->fillRect(textRect.adjusted(-8, -4, 8, 4), box);
    }
    painter->setPen(palette.color(QPalette::Disabled, QPalette::Text));
    painter->drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, text);
    painter->restore();
}

// Numbers a label already taken, starting at 2: "" followed by "(empty)" gives "(empty)" and
// "(empty) (2)".
QStringList uniqueCategoryLabels(const QStringList &texts)
{
    QStringList labels;
    QSet<QString> used;
    // Every text is distinct, but "" and a real "(empty)" would share a label.
    for (const QString &text : texts) {
        const QString base = text.isEmpty() ? QStringLiteral("(empty)") : text;
        QString label = base;
        for (int n = 2; used.contains(label); ++n)
            label = QStringLiteral("%1 (%2)").arg(base).arg(n);
        used.insert(label);
        labels.append(label);
    }
    return labels;
}
