/*
 * Makes a label behave as a button for picking a colour. A mouse release emits clicked(), which
 * the constructor connects to onChangeColor(), while the keys call that slot directly. The
 * dialog's result passes through setColor(), which restyles the label and stores the colour, and
 * is then reported by colorChanged(). Painting reads the stored colour again for the dots.
 */
#include "widgets/colorbutton.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

ColorButton::ColorButton(QWidget *parent, const QColor &color) : QLabel(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAlignment(Qt::AlignCenter);
    setMinimumWidth(50);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // An invalid colour leaves the label without a style sheet and color() invalid.
    if (color.isValid())
        setColor(color);
    connect(this, &ColorButton::clicked, this, &ColorButton::onChangeColor);
}

QColor ColorButton::contrastingTextColor(const QColor &color)
{
    // The weights add up to 1000, so the sum runs from 0 to 255000. Pure red gives 299 * 255 =
    // 76245 and white text; pure green gives 149685 and black.
    const int weight = 299 * color.red() + 587 * color.green() + 114 * color.blue();
    return weight < 128000 ? QColor(Qt::white) : QColor(Qt::black);
}

void ColorButton::setColor(const QColor &color)
{
    const QColor text = contrastingTextColor(color);
    setStyleSheet(QStringLiteral("ColorButton{background-color: rgb(%1, %2, %3); "
                                 "color: rgb(%4, %5, %6); }")
                      .arg(color.red())
                      .arg(color.green())
                      .arg(color.blue())
                      .arg(text.red())
                      .arg(text.green())
                      .arg(text.blue()));
    m_color = color;
}

void ColorButton::onChangeColor()
{
    QWidget *dialogParent = parentWidget() ? parentWidget() : this;
    QColorDialog dialog(m_color, dialogParent);
    // Cancelling falls back to the stored colour, so the return below is taken when that one was
    // never valid.
    const QColor chosen = dialog.exec() == QDialog::Accepted ? dialog.currentColor() : m_color;
    if (!chosen.isValid())
        return;
    setColor(chosen);
    emit colorChanged(chosen);
}

void ColorButton::mousePressEvent(QMouseEvent *)
{
    setFrameShadow(QFrame::Plain);
}

void ColorButton::mouseReleaseEvent(QMouseEvent *)
{
    setFrameShadow(QFrame::Raised);
    emit clicked();
}

void ColorButton::keyPressEvent(QKeyEvent *event)
{
    QLabel::keyPressEvent(event);
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)
        onChangeColor();
}

void ColorButton::paintEvent(QPaintEvent *event)
{
    // The base class paints the background and frame first; the dots and the focus frame go on
    // top.
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setPen(contrastingTextColor(m_color));
    painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop, QString(QChar(0x2026)));
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
