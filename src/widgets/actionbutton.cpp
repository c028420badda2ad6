/*
 * Pairs a main button with a help button and passes the main button's clicks and hover changes on
 * as its own signals. Tool tips flow from toolTipText() through updateToolTips() to both buttons;
 * updateTheme() repeats that and refreshes the help button's theme.
 */
#include "widgets/actionbutton.h"

#include "widgets/helpbutton.h"
#include "widgets/hoverbutton.h"
#include "widgets/widgetutils.h"

#include <QHBoxLayout>
#include <QKeySequence>

ActionButton::ActionButton(QWidget *parent, const QString &text, const QString &toolTip,
                           const QString &helpTopic, const QString &shortcut)
    : QWidget(parent), m_toolTip(toolTip), m_shortcut(shortcut),
      m_button(new HoverButton(text, this)), m_helpButton(new HelpButton(this, helpTopic))
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    layout->addWidget(m_helpButton);

    connect(m_button, &HoverButton::hoverStatusChange, this, &ActionButton::hoverStatusChange);
    connect(m_button, &QPushButton::clicked, this, [this]() { emit clicked(); });
    // During construction the virtual toolTipText() resolves to this class's version, even when a
    // subclass overrides it.
    updateTheme();
}

QString ActionButton::toolTipText()
{
    QString tip = m_toolTip;
    if (!m_shortcut.isEmpty()) {
        m_button->setShortcut(QKeySequence::fromString(m_shortcut, QKeySequence::NativeText));
        // Read back from the button, so the tip shows the sequence as it was parsed, not the raw
        // text. A tip without "%1" stays as it is, but the shortcut is set all the same.
        const QString keys = m_button->shortcut().toString(QKeySequence::NativeText);
        if (tip.contains(QLatin1String("%1")))
            tip = tip.arg(keys);
    }
    return tip + detailsHint();
}

QString ActionButton::detailsHint()
{
    return tr("<br>Click the ? button for more details.");
}

void ActionButton::setButtonEnabled(bool on)
{
    m_button->setEnabled(on);
}

void ActionButton::updateToolTips()
{
    const QString tip = toolTipText();
    m_button->setToolTip(tip);
    m_helpButton->setToolTip(tip);
}

void ActionButton::updateTheme()
{
    updateToolTips();
    m_helpButton->updateTheme();
}

QString ActionButton::buttonText() const
{
    return m_button->text();
}
