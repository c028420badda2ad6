#pragma once

#include <QPointer>
#include <QToolButton>

class Node;

// The small question-mark button that opens a help topic: a fixed topic, or the topic of a
// canvas item asked at click time (the item is not owned; once it is gone the button does
// nothing).
class HelpButton : public QToolButton
{
    Q_OBJECT

public:
    HelpButton(QWidget *parent, const QString &topic);
    HelpButton(QWidget *parent, Node *node);

    // The topic a click opens now; empty when there is none.
    QString topic() const;
    // Reloads the themed question-mark icon.
    void updateTheme();

public slots:
    void onClicked();

private:
    void construct();

    QString m_helpTopic;
    QPointer<Node> m_node;
};
