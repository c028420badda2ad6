#include "widgets/helpbutton.h"

#include "graph/node.h"
#include "widgets/helptopics.h"
#include "widgets/widgetutils.h"

HelpButton::HelpButton(QWidget *parent, const QString &topic)
    : QToolButton(parent), m_helpTopic(topic)
{
    construct();
}

HelpButton::HelpButton(QWidget *parent, Node *node) : QToolButton(parent), m_node(node)
{
    construct();
}

void HelpButton::construct()
{
    setAutoRaise(true);
    // Not a Tab stop: a pane holds one beside every button, and F1 opens the same help from
    // the keyboard.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    updateTheme();
    connect(this, &QToolButton::clicked, this, &HelpButton::onClicked);
}

QString HelpButton::topic() const
{
    if (m_node)
        return m_node->helpTopic();
    return m_helpTopic;
}

void HelpButton::updateTheme()
{
    setIcon(themedIcon(QStringLiteral("question-mark-button@2x.png")));
}

void HelpButton::onClicked()
{
    const QString helpTopic = topic();
    if (!helpTopic.isEmpty())
        showHelpTopic(helpTopic, this);
}
