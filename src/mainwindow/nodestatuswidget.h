#pragma once

// The status bar's summary of the canvas: for each of five item statuses an icon button and
// the number of items in that state. The window computes the counts; clicking an icon asks
// for the items with that status to be selected.

#include "graph/node.h"

#include <QPixmap>
#include <QWidget>

class QLabel;
class QPushButton;

class NodeStatusWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NodeStatusWidget(QWidget *parent = nullptr);

    // Shows the counts: a pair is visible exactly when its count is above 0, the widget
    // exactly when any count is.
    void setCounts(int upToDate, int needsUpdate, int warnings, int errors, int empty);
    // setCounts with five zeros, which hides the widget.
    void clear();
    // "Item status: ...\nClick an icon ..." for the counts above 0.
    static QString toolTipText(int upToDate, int needsUpdate, int warnings, int errors, int empty);

    QPushButton *upToDateButton = nullptr;
    QLabel *upToDateLabel = nullptr;
    QPushButton *needsUpdateButton = nullptr;
    QLabel *needsUpdateLabel = nullptr;
    QPushButton *warningButton = nullptr;
    QLabel *warningLabel = nullptr;
    QPushButton *errorButton = nullptr;
    QLabel *errorLabel = nullptr;
    QPushButton *emptyButton = nullptr;
    QLabel *emptyLabel = nullptr;

signals:
    void selectIconsOfType(NodeStatusIcon icon);

public slots:
    void onUpToDateClicked();
    void onNeedsUpdateClicked();
    void onWarningClicked();
    void onErrorClicked();
    void onEmptyClicked();
};
