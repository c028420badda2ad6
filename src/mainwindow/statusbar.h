#pragma once

// The main window's status bar: besides the messages, a heartbeat and a progress bar while
// processing, the item status counts, the memory in use against the limit, the locale, the
// summary of the data cells selected in the item panel, buttons for six view actions and the
// feedback and introduction-video buttons where their addresses are configured.

#include "graph/node.h"

#include <QList>
#include <QStatusBar>

class NodeStatusWidget;
class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

class StatusBar : public QStatusBar
{
    Q_OBJECT

public:
    // `viewActions`: the six actions that get a tool button (locale, action pane, log pane,
    // item pane, two screens, theme). The feedback and video buttons are made only when
    // asked for; the window connects their clicked signals.
    StatusBar(const QList<QAction *> &viewActions, bool feedbackButton, bool introVideoButton,
              QWidget *parent = nullptr);

    // Shows the run's progress (0 to 100); above 99 the progress bar goes 500 ms later and
    // the memory and locale come back 600 ms later.
    void setProgress(int percentage);
    // Passes the counts (up to date, needs update, warnings, error, empty) to the widget.
    void setStatusCounts(int upToDate, int needsUpdate, int warnings, int errors, int empty);
    void clearStatusCounts();
    // Memory in use against "max_memory_usage", in red from 75 % on; shows the memory label in
    // place of a cell summary.
    void updateMemoryUsage();
    // The same figure, leaving which of memory label and cell summary shows as it is; `fresh`
    // reads the memory now rather than within the last quarter second (after a read or a
    // deletion).
    void refreshMemoryFigure(bool fresh = true);
    // The default locale as "language/country".
    void updateLocale();
    // The summary replaces memory and locale while it is not empty.
    void showSelectedCellsSummary(const QString &text);
    void updateTheme();

    NodeStatusWidget *statusCountsWidget() const { return m_statusCounts; }
    QLabel *heartBeatLabel() const { return m_heartBeatLabel; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QLabel *summaryLabel() const { return m_summaryLabel; }
    QLabel *localeLabel() const { return m_localeLabel; }
    QLabel *memoryLabel() const { return m_memoryLabel; }
    QPushButton *feedbackButton() const { return m_feedbackButton; }
    QPushButton *introVideoButton() const { return m_introVideoButton; }
    int heartBeatPhase() const { return m_heartBeatPhase; }

    // The limit that the memory figure is shown against: "max_memory_usage", or 4 GB when
    // that is not a positive number.
    static double memoryLimitGB();

public slots:
    void onHeartBeat();
    void onStatusMessageChanged(const QString &message);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *makeSpacer();
    void showIdleLabels();

    int m_heartBeatPhase = 0;
    QLabel *m_heartBeatLabel = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_summaryLabel = nullptr;
    NodeStatusWidget *m_statusCounts = nullptr;
    QLabel *m_localeLabel = nullptr;
    QWidget *m_spacer = nullptr;
    QLabel *m_memoryLabel = nullptr;
    QList<QToolButton *> m_viewButtons;
    QPushButton *m_feedbackButton = nullptr;
    QPushButton *m_introVideoButton = nullptr;
};
