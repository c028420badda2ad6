#include "widgets/labelwithellipsis.h"

#include <QFontMetrics>

#include <algorithm>

LabelWithEllipsis::LabelWithEllipsis(const QString &text, QWidget *parent)
    : QLabel(text, parent), m_fullText(text)
{
}

void LabelWithEllipsis::setFullText(const QString &text)
{
    m_fullText = text;
    elide();
}

QSize LabelWithEllipsis::minimumSizeHint() const
{
    // The text shortens to fit, so layouts may make the label as narrow as they need.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void LabelWithEllipsis::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void LabelWithEllipsis::elide()
{
    const QString shown =
        fontMetrics().elidedText(m_fullText, Qt::ElideRight, std::max(0, width() - 2));
    setText(shown);
    setToolTip(shown != m_fullText ? m_fullText : QString());
}
