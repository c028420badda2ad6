#pragma once

#include <QColor>
#include <QLabel>

// The coloured title bar of the item panels and of the sections of the action pane: the
// text (after one leading space) on the box colour in the text colour, with a border drawn in
// the border colour when that is valid. It never asks for more than 250 pixels of minimum
// width, however long the title.
class HeaderLabel : public QLabel
{
public:
    static constexpr int MaxMinimumWidth = 250;

    HeaderLabel(const QString &text, const QColor &boxColor, const QColor &textColor,
                const QColor &borderColor, QWidget *parent = nullptr);

    // Stores the colours and restyles at once; the text stays.
    void setColors(const QColor &boxColor, const QColor &textColor, const QColor &borderColor);
    // Re-applies the style sheet from the stored colours.
    void updateStyle();
    // Restyles for the theme in force.
    void updateTheme() { updateStyle(); }

    QColor boxColor() const { return m_boxColor; }
    QColor textColor() const { return m_textColor; }
    QColor borderColor() const { return m_borderColor; }
    // Width of the border pen: a quarter of the height, in whole pixels.
    int borderPenWidth() const { return height() / 4; }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_boxColor;
    QColor m_textColor;
    QColor m_borderColor;
};
