#pragma once

#include <QWidget>

class HelpButton;
class HoverButton;

// An entry of the action pane: a push button and, beside it, a question-mark button that
// opens the entry's help topic. Both carry the same tool tip, which names the shortcut when
// there is one and ends with a hint about the question mark.
class ActionButton : public QWidget
{
    Q_OBJECT

public:
    // `toolTip` may hold "%1" for the shortcut; `shortcut` is a key sequence in text form or
    // empty.
    ActionButton(QWidget *parent, const QString &text, const QString &toolTip,
                 const QString &helpTopic, const QString &shortcut = QString());

    // The tool tip of both buttons. Sets the main button's shortcut when there is one.
    // A subclass that overrides it calls updateToolTips() at the end of its constructor.
    virtual QString toolTipText();
    // "<br>Click the ? button for more details."
    static QString detailsHint();

    // Enables or disables the main button only.
    void setButtonEnabled(bool on);
    // Sets toolTipText() on both buttons again.
    void updateToolTips();
    // updateToolTips() and the themed help icon.
    void updateTheme();
    QString buttonText() const;
    HoverButton *button() const { return m_button; }
    HelpButton *helpButton() const { return m_helpButton; }

signals:
    void clicked();
    void hoverStatusChange(bool on);

protected:
    QString m_toolTip;
    QString m_shortcut;

private:
    HoverButton *m_button;
    HelpButton *m_helpButton;
};
