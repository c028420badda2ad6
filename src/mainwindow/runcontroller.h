#pragma once

#include "widgets/widgetutils.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>

class MainWindow;
class QAction;
class QKeyEvent;
class QShortcut;
enum NodeStatusIcon : int;

// The Run menu of the window: the run commands, Stop and the Auto run switch, the enabled
// state of the run actions, the lock of the window while a run is in progress, and what a run
// reports (window icon progress, status counts, completion message, row-count milestones).
//
// Created and owned by the MainWindow, which it reaches through its public accessors (the
// current scene, the panes and the status bar) and the form's run actions. The window
// connects the current scene's run signals to its slots.
class RunController : public QObject
{
    Q_OBJECT

public:
    explicit RunController(MainWindow *window);

    // True between a run's start and its end: the run actions stay as the lock left them.
    bool isRunLocked() const { return m_runLocked; }
    // A close asked for during a run goes ahead once the run has ended (true), or not (false).
    void setCloseAfterRun(bool close) { m_closeAfterRun = close; }

    // The Run menu and toolbar for Auto run on (Auto run, Stop) or off (the three run
    // actions in front of Stop).
    void arrangeRunActions(bool autoRun);
    // Counts the items per status icon (notes left out) for the status bar.
    void updateStatusCounts();
    // Refreshes the memory figure of the status bar.
    void updateMemoryDisplay();
    // The program icon with the grey overlay and the green bar of a run at `percentage`;
    // the plain icon at 0 and 100.
    static QPixmap progressPixmap(const QPixmap &icon, int percentage);
    // The second line of the row-count milestone of 10^exponent; it names only pages that
    // the program can open.
    static QString milestoneLine(int exponent);

public slots:
    void onRunEverythingAction();
    void onRunChangesAction();
    void onRunSelectedAction();
    void onRunStopAction();
    void onRunAutoToggled(bool checked);
    // Enables the run and compare actions from the items' status (not while a run holds the
    // lock).
    void onUpdateRunStatus();
    // A run's start (false) disables every action and pane but Stop; its end (true) enables
    // again what was enabled and closes the window when a close waited for the run. The
    // keyboard focus goes back where it was (the same cell of an option table, when the
    // table was filled again), or stays where a click made during the run put it (a panel
    // that kept the click), and the keys typed during the run are then handed to it, in
    // order, rather than lost on the disabled panes. A key typed during the run for New, Open,
    // Save or Save As is kept in its place among them and acts once the run is over (the document
    // is saved with what the keys typed before it changed); the status bar says so meanwhile. The
    // key for Exit closes the window as its close button does (the run is stopped, the window
    // closes once it has ended).
    void onAllowUserInteraction(bool allow);
    void onCompletedTransforms();
    void onShowProgress(int percent);
    // Selects the items showing the status icon and fits them in the view.
    void onSelectIconsOfType(NodeStatusIcon icon);

protected:
    // While the run holds the lock: keeps the keys typed in the window, and notes where the
    // last click landed.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where the focus was when the lock began; a view's current cell as well, for a view
    // whose cell widgets may be made anew meanwhile.
    struct KeptFocus {
        QPointer<QWidget> widget;
        QPointer<QWidget> view;
        int row = -1;
        int column = -1;
        // The text cursor and selection of a line edit that had it (a focus-out deselects).
        TextCursorPlace text;
    };
    void keepFocus();
    // Gives the focus back and replays the kept keys in order, keeping the keys typed while
    // they are replayed until all are through; called once the run's consequences (panels
    // filled again) are done. A kept save met while the scene is still busy (the run's end
    // lets pending events through before the scene is free) waits, with the keys after it,
    // and the handing over goes on shortly after.
    void restoreFocusAndKeys();
    // Gives the focus back where the lock found it (a cell made anew: the same cell), when it
    // moved meanwhile; forgets that place.
    void restoreKeptFocus();
    // One run with the stop request cleared before and after.
    void runScene(int mode);
    void announceRowMilestone();

    MainWindow *m_window;
    // Actions and shortcuts disabled by a run, enabled again at its end.
    QList<QPointer<QAction>> m_lockedActions;
    QList<QPointer<QShortcut>> m_lockedShortcuts;
    // A close was asked for during a run: it goes ahead once the run has ended.
    bool m_closeAfterRun = false;
    // Between a run's start and end: the run actions stay as the lock left them.
    bool m_runLocked = false;
    KeptFocus m_keptFocus;
    // Key presses and releases typed during the run, as (type, key, modifiers, text,
    // auto-repeat) copies; a press of the shortcut of an action the run holds back (Save,
    // Save As) with that action, which it asks for in its turn.
    struct KeptKey {
        int type;
        int key;
        int modifiers;
        QString text;
        bool autoRepeat;
        QPointer<QAction> action;
    };
    // The action the run holds back whose shortcut the key is (New, Open, Save, Save As,
    // Exit), when it was enabled as the run began; null otherwise.
    QAction *heldBackActionOf(const QKeyEvent *key) const;
    // Keeps a press of a held-back action's shortcut: Exit closes the window as its close
    // button does; a save waits its turn among the kept keys (once, when pressed again with no
    // other key between), and the status bar says that it will be made.
    void keepHeldBackAction(QAction *action, const QKeyEvent *key);
    QList<KeptKey> m_keptKeys;
    // Where the last click made during the run (or before the focus is back) landed, in
    // global coordinates: a panel that keeps such a click (the Verify rule tree's value
    // fields) puts the focus there as the run ends, and the kept keys follow it.
    QPoint m_keptClick;
    bool m_clickedDuringRun = false;
    // From a run's end until the focus is back: keys typed meanwhile are kept as well, so
    // that none goes to the window while no widget has the focus.
    bool m_restorePending = false;
    // While the kept keys are handed over: keys typed meanwhile are kept after them.
    bool m_handingOverKeys = false;
};
