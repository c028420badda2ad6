/*
 * Draws a rounded line edit with a search icon and a hint painted over it and a real tool button
 * for clearing. updateStyle() loads the pixmaps and works out m_radius, and painting and resizing
 * place their parts from these same values, so the constructor runs it last, once the button
 * exists. Every change of text, typed or set by the program, reaches the button through
 * textChanged.
 */
#include "widgets/filteredit.h"

#include "widgets/widgetutils.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

FilterEdit::FilterEdit(QWidget *parent, const QString &hintText, bool smallSize)
    : QLineEdit(parent), m_hintText(hintText), m_smallSize(smallSize),
      m_clearButton(new QToolButton(this))
{
    m_clearButton->setObjectName(QStringLiteral("filterClearButton"));
    m_clearButton->setCursor(Qt::ArrowCursor);
    m_clearButton->setAutoFillBackground(false);
    m_clearButton->setToolTip(tr("Clear"));
    m_clearButton->hide();
    connect(m_clearButton, &QToolButton::clicked, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, this, &FilterEdit::updateCloseButton);

    QSizePolicy policy = sizePolicy();
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    // Set before updateStyle(), which measures the box by its size hints; the attribute has an
    // effect on macOS only.
    if (m_smallSize)
        setAttribute(Qt::WA_MacSmallSize);
    updateStyle();
}

void FilterEdit::setHintText(const QString &hintText)
{
    m_hintText = hintText;
    update();
}

void FilterEdit::updateStyle()
{
    m_searchPixmap = themedPixmap(QStringLiteral("search.png"));
    m_clearPixmap = themedPixmap(QStringLiteral("search_cancel.png"));

    m_clearButton->setIcon(QIcon(m_clearPixmap));
    m_clearButton->setIconSize(m_clearPixmap.size());
    m_clearButton->setMaximumSize(m_clearPixmap.size());
    m_clearButton->setStyleSheet(QStringLiteral("QToolButton{ border: none; padding: 0px; "
                                                "height: %1px; width: %2px; margin: 0px; }")
                                     .arg(m_clearPixmap.height())
                                     .arg(m_clearPixmap.width()));

    // Half the height makes round ends: a hint of 24 gives radius 11. With icons 16 wide the
    // padding is then 27 on both sides, which keeps the text clear of the search icon and the
    // button.
    m_radius = std::max(0, sizeHint().height() / 2 - 1);
    const bool dark = isDarkUiTheme();
    const QString background = dark ? QStringLiteral("#201F1F") : QStringLiteral("white");
    const QString border = dark ? QStringLiteral("#201F1F") : QStringLiteral("gray");
    setStyleSheet(QStringLiteral("QLineEdit{ padding-left: %1px;padding-right: %2px;"
                                 "background-color: %3;border-width: 1px;border-style: solid;"
                                 "border-color: %4;border-radius: %5px; }")
                      .arg(m_searchPixmap.width() + m_radius)
                      .arg(m_clearPixmap.width() + m_radius)
                      .arg(background, border)
                      .arg(m_radius));

    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int buttonHeight = m_clearButton->sizeHint().height();
    const QSize minimum = minimumSizeHint();
    // Leaves room for the button, the frame on both sides and 2 spare pixels: a button 16 high
    // with a frame of 1 needs at least 20.
    setMinimumSize(std::max(minimum.width(), buttonHeight + 2 * frame + 2),
                   std::max(minimum.height(), buttonHeight + 2 * frame + 2));
    update();
}

void FilterEdit::updateCloseButton(const QString &text)
{
    m_clearButton->setVisible(!text.isEmpty());
}

void FilterEdit::keyPressEvent(QKeyEvent *event)
{
    // The base class handles the key first; clear() then emits textChanged for a box that held
    // text, which also hides the button.
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape)
        clear();
}

void FilterEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(m_radius - 4, (height() - m_searchPixmap.height()) / 2, m_searchPixmap);
    // The hint is only painted and never becomes part of text(), so a filter reading the box sees
    // it as empty.
    if (text().isEmpty() && !hasFocus() && !m_hintText.isEmpty()) {
        painter.setPen(Qt::darkGray);
        const QRect area = rect().adjusted(m_searchPixmap.width() + m_radius + 2, 0, 0, 0);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, m_hintText);
    }
}

void FilterEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // The button lies within the right padding: at width 200, radius 11 and a pixmap 16 wide it
    // starts at 199 - 11 - 16 + 6 = 178.
    m_clearButton->move(rect().right() - m_radius - m_clearPixmap.width() + 6,
                        (rect().bottom() - m_clearPixmap.height() + 1) / 2);
}
