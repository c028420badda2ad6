#pragma once

#include <QList>
#include <QScrollArea>

class ActionButton;
class ActionPaneWidgets;
class Connection;
class Node;
class Transform;

// The left pane of the main window: a scroll area around the Input, Transform and Output
// sections (ActionPaneWidgets), whose signals it relays one to one.
class ActionPane : public QScrollArea
{
    Q_OBJECT

public:
    explicit ActionPane(QWidget *parent = nullptr);

    ActionPaneWidgets *content() const { return m_content; }

    void resetFilter();
    void refresh();
    void showInputTip();
    void updateTheme();
    void updateItemCounts(const QList<Node *> &items);
    void updateForSelection(const QList<Node *> &items, const QList<Connection *> &connections);
    // Forwards and repaints.
    void updateColors();
    // Gives the keyword box the focus.
    void focusFilter();
    // Anchors of the window's own one-time tips; null while absent.
    ActionButton *fileOutputButton() const;
    ActionButton *chartButton() const;

signals:
    void inputFileClicked();
    void inputFolderClicked();
    void inputClipboardClicked();
    void addedTransform(Transform *transform);
    void outputFileClicked();
    void outputChartClicked();
    void highlightTransformNodes(bool on, int transformType);

public slots:
    void onTransformNodeAddedByUser(QString internalTransformName);
    void onScrollSoVisible(QWidget *w);

protected:
    // A new font (Preferences) sizes the pane again at once, not at the next start.
    void changeEvent(QEvent *event) override;

private:
    // The pane's minimum width: its content's width and a vertical scroll bar.
    void fitWidthToContent();

    ActionPaneWidgets *m_content;
};
