#pragma once

#include <QObject>
#include <QPointF>
#include <QRect>
#include <QTransform>

class GraphScene;
class MainWindow;

// The window's view state: the zoom of the canvas (kept across undo and redo), the canvas
// display settings of the View menu, the timing profile, showing and hiding the panes and the
// toolbar through the splitters, two-screen mode and the window's geometry at start.
//
// Created and owned by the MainWindow, which it reaches through its public accessors (the
// panes, the splitters, the current scene and the form's View actions). The window wires the
// View actions, the splitters and the panes' size signals to it.
class ViewStateController : public QObject
{
    Q_OBJECT

public:
    explicit ViewStateController(MainWindow *window);

    // Zoom and visible centre of the canvas, kept across undo and redo.
    struct ViewState {
        bool autoFit = true;
        QTransform transform;
        QPointF centre;
    };
    ViewState saveViewState() const;
    // A view that the user zoomed stays where it was; an automatically fitted one fits anew.
    void restoreViewState(const ViewState &state);

    // The canvas display settings (comments, changes, warnings, tool tip level) into the View
    // menu.
    void applyViewSettings();
    // Shows the window with its stored geometry and state, else centred or maximised.
    void showWithGeometry();
    // The geometry of a 1400 x 900 window centred in `available`; null when the area is at
    // most 1400 x 900 (the window is then maximised).
    static QRect centredGeometry(const QRect &available);
    // Each processed item shows its share of the total processing time as a timing bar.
    void updateTimingProfile();
    // Every item hides its timing bar.
    void hideTimingBars();

public slots:
    void onZoomToFitToggled(bool checked);
    void onZoomIn();
    void onZoomOut();
    void onZoomSelected();
    // The scale changed: the zoom actions follow what the view can still do.
    void onZoomButtonClicked();
    void onMagnifyUnderCursor(bool checked);
    void onViewTimingProfileToggled(bool checked);
    void onShowCommentsToggled(bool checked);
    void onShowChangesToggled(bool checked);
    void onShowWarningsToggled(bool checked);
    void onShowCenterToolTipsDetailedToggled(bool checked);
    void onShowCenterToolTipsBriefToggled(bool checked);
    void onShowCenterToolTipsOffToggled(bool checked);
    void onToolBarVisibilityToggled(bool checked);
    void onToolBarVisibilityChanged();
    void onActionPaneVisibilityToggled(bool checked);
    void onItemPaneVisibilityToggled(bool checked);
    void onLogPaneVisibilityToggled(bool checked);
    // A handle of the main splitter moved: the pane actions follow the panes' widths.
    void onHSplitterMoved(int pos, int index);
    void onLogPaneSizeChanged();
    void onItemPaneClosed();
    // Two-screen mode is offered only while a second screen is attached.
    void onEnableTwoScreenMode();
    void onTwoScreenModeToggled(bool checked);

private:
    // Moves a window started by New Window off the stored geometry it shares with the first.
    void placeApartFromFirst();
    // The window's current scene (undo and redo replace it).
    GraphScene *scene() const;

    MainWindow *m_window;
};
