#pragma once

#include <QLabel>

// A label that shortens its text with an ellipsis at the right to fit its width, showing the
// full text as tool tip while it is shortened. It can be made narrower than its text.
class LabelWithEllipsis : public QLabel
{
public:
    LabelWithEllipsis(const QString &text, QWidget *parent = nullptr);

    QString fullText() const { return m_fullText; }
    void setFullText(const QString &text);
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_fullText;
};
