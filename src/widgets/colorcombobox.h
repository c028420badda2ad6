#pragma once

// A combo box of named colours, each with a 16 x 16 swatch (a black-framed square).

#include <QColor>
#include <QComboBox>
#include <QList>
#include <QPair>
#include <QString>

class ColorComboBox : public QComboBox
{
    Q_OBJECT

public:
    // One item per pair in order: the name as text, the colour as Qt::UserRole data.
    // The wheel changes the choice only while the box has the focus.
    ColorComboBox(QWidget *parent, const QList<QPair<QColor, QString>> &colors);

    // The current item's colour; invalid without a current item.
    QColor currentColor() const;
    // Makes the first item of that colour current; no match leaves the choice alone.
    void setCurrentColor(const QColor &color);
};
