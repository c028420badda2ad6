#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class ItemWidget;
class Node;
class QFont;
class QVBoxLayout;

// The right-hand pane: shows the panel of the one selected canvas item and owns the
// processing-delay timer, so that edits in the panel are processed once the user pauses for
// "processing_delay" seconds. Keeps the tab chosen in one panel for the next.
class ItemPane : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MinimumWidth = 510;

    explicit ItemPane(QWidget *parent = nullptr);
    ~ItemPane() override;

    // Exactly one item shows its panel; any other number removes it.
    void setSelectedItems(const QList<Node *> &items);
    // Replaces the panel by the item's (none for an item of no known kind).
    void showItem(Node *item);
    // Processes pending edits (when the timer runs) and removes the panel.
    void clearItemWidget();
    // Reports waiting edits of the panel and, when the timer runs, processes at once:
    // called before the document is saved or asked about, and before undo.
    void flushPendingEdits();
    // Writes the panel's waiting edits and drops its pending processing without running it:
    // the window is about to replace the scene (Undo, Redo), whose own timer processes it.
    void settleBeforeSceneChange();
    virtual void refreshItem(Node *item);
    void nodeParameterChanged(Node *item);
    void updateTheme();
    void updateRunButtonTips();
    void refreshHeaderColours();
    void setDataFont(const QFont &font);
    void enterFullscreen();
    void leaveFullscreen();
    // False without a panel; otherwise the panel shows its item's help (when it has some).
    bool showPanelHelp();
    QString selectedCellsSummary() const;
    void resizeDataColumns();

    ItemWidget *itemWidget() const;
    QTimer *processingTimer() { return &m_timer; }
    QString lastTabName() const { return m_lastTabName; }
    // The timer's interval: "processing_delay" seconds in whole milliseconds.
    static int processingDelayMs();

signals:
    void nodeStatusChanged();
    void nodeCommentChanged(Node *node);
    void closed();
    void selectedDataCellsChanged();
    void changeNeedsSave();
    // Asks the window for the warning about outputs that write the same file.
    void warnOverwritingOutputMoreThanOnce();

public slots:
    void onFullScreenReleased(ItemWidget *widget);
    void onWarnOverwritingOutputMoreThanOnce();
    void onProcessChanges();
    void onFlushTimer();
    void onRestartTimer();
    void onStopTimer();
    void onRestartTimerIfActive();
    void onItemCurrentTabChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    // A panel that shows or hides controls (the data filter's row) asks for its width again.
    bool event(QEvent *event) override;
    // Asks for the width the shown panel needs at the current font (never less than the
    // usual width).
    // With `fresh` (a new panel, a new font) the width the panel needs now; otherwise the
    // width only grows while the same panel is edited, so that the pane does not change its
    // width back and forth (moving the controls under the mouse) as rows come and go.
    void updateMinimumWidth(bool fresh = false);

private:
    void removePanel();

    QVBoxLayout *m_layout = nullptr;
    QPointer<ItemWidget> m_itemWidget;
    QTimer m_timer;
    QString m_lastTabName;
};
