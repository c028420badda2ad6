#pragma once

// The Find Items tool window: finds canvas items by words in their names, ids, comments,
// option values, column names or data, selects all matches or steps through them.

#include "graph/graphscene.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class FilterEdit;
class GraphPane;
class Node;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;

class FindItemsDialog : public QWidget
{
    Q_OBJECT

public:
    // A tool window deleted when closed; its widgets and geometry come from the settings
    // and go back there when it is destroyed. `scene` may be null.
    FindItemsDialog(QWidget *parent, GraphScene *scene);
    ~FindItemsDialog() override;

    // The scene searched from now on (the window's scene is replaced by undo, redo, New and
    // Open). A deleted scene is never used: searching without a scene finds nothing.
    void setScene(GraphScene *scene);
    GraphScene *scene() const { return m_scene; }
    // The view that zooms onto the selection when "zoom selected" is checked; may be null.
    void setGraphPane(GraphPane *pane);

    // The search text trimmed and split on spaces, empty parts dropped.
    QStringList searchWords() const;
    // The words quoted and joined by AND (all) or OR (any), then " IN " and the checked
    // places joined by " OR ".
    QString searchDescription() const;
    // GraphScene::findItems with the window's choices; canvas order, top to bottom.
    QList<Node *> matchingItems() const;
    // Selects the next (forward) or previous match after the one selected, wrapping.
    void selectNeighbour(bool forward);
    // Styles the search field for the theme in force.
    void updateTheme();

    FilterEdit *findLineEdit() const { return m_findLineEdit; }
    QComboBox *matchingComboBox() const { return m_matchingComboBox; }
    QLabel *resultsLabel() const { return m_resultsLabel; }
    QPushButton *selectAllButton() const { return m_selectAllButton; }
    QPushButton *selectNextButton() const { return m_selectNextButton; }
    QPushButton *selectPrevButton() const { return m_selectPrevButton; }
    // The place boxes (names, ids, comments, option values, column names, data values) and
    // the kind boxes (inputs, transforms, outputs, charts, notes) in that order.
    QList<QCheckBox *> placeBoxes() const { return m_places; }
    QList<QCheckBox *> kindBoxes() const { return m_kinds; }
    QCheckBox *zoomSelectedCheckBox() const { return m_zoomSelectedCheckBox; }
    QCheckBox *caseSensitiveCheckBox() const { return m_caseSensitiveCheckBox; }

public slots:
    void onSelectAll();
    void onSelectNext();
    void onSelectPrev();
    void onUpdateButtons();

private:
    void buildForm();
    void readSettings();
    void writeSettings();
    void zoomIfAsked();

    QPointer<GraphScene> m_scene;
    QPointer<GraphPane> m_graphPane;
    FilterEdit *m_findLineEdit = nullptr;
    QComboBox *m_matchingComboBox = nullptr;
    QList<QCheckBox *> m_places;
    QList<QCheckBox *> m_kinds;
    QCheckBox *m_zoomSelectedCheckBox = nullptr;
    QCheckBox *m_caseSensitiveCheckBox = nullptr;
    QLabel *m_resultsLabel = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QPushButton *m_selectAllButton = nullptr;
    QPushButton *m_selectNextButton = nullptr;
    QPushButton *m_selectPrevButton = nullptr;
};
