#pragma once

// Small helpers of the chart widgets: message lines without repeats, the status text painted
// over an empty chart, and category labels that stay distinct.

#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;

// The lines with every repeat removed; the first occurrence of each stays, in order.
QStringList uniqueLines(const QStringList &lines);

// The text centred in the rectangle in the palette's disabled text colour, optionally on a
// translucent box; an empty text paints nothing.
void paintPlaceholderText(QPainter *painter, const QRect &rect, const QString &text,
                          bool translucentBox);

// Axis labels for X texts: an empty text becomes "(empty)", and a label that an earlier
// text already gave gets " (2)", " (3)"... so that every text keeps its own category.
QStringList uniqueCategoryLabels(const QStringList &texts);
