#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QWidget>

class ActionButton;
class CollapsibleHeaderLabel;
class Connection;
class DelayedFilterEdit;
class HighlightUncheckedCheckBox;
class Node;
class QComboBox;
class QVBoxLayout;
class Transform;
class TransformButton;

// The content of the left action pane: the Input, Transform and Output sections under
// collapsible headers. The buttons only emit signals; the main window makes the items.
//
// The transform section narrows its list by category or usage history, by the "show
// advanced" box and by keywords. The usage history ("recent_transforms_added",
// "all_transforms_added_count") is read at construction and written at destruction.
class ActionPaneWidgets : public QWidget
{
    Q_OBJECT

public:
    // History entries of the category combo: -1 to -5 last used, -6 to -10 most used.
    static constexpr int MaxRecentTransforms = 30;

    explicit ActionPaneWidgets(QWidget *parent = nullptr);
    // Stores the usage history and the "show advanced" state.
    ~ActionPaneWidgets() override;

    void addInputSection();
    // One button per prototype that is not hidden, in the given (registry) order.
    void addTransformSection(const QList<Transform *> &prototypes);
    void addOutputSection();
    void addEndSpacer();
    CollapsibleHeaderLabel *addHeader(const QString &text, const QColor &box,
                                      const QColor &textColor, const QColor &border);

    // Applies the visibility rule to the whole pane.
    void refresh();
    // Counts the input and transform items of the canvas, refreshes, and the first time an
    // input stands alone shows the "How To Add Transforms" guide.
    void updateItemCounts(const QList<Node *> &items);
    // Enables the buttons that can apply to the selection (when "gray_left_pane_buttons" is
    // on) and offers the transform tips.
    void updateForSelection(const QList<Node *> &items, const QList<Connection *> &connections);
    void showInputTip();
    void updateColors();
    void updateTheme();

    // Records one transform item added by the user.
    void recordTransformAdded(const QString &name);
    // Recomputes the last and most used sets for the combo's code; true when either changed.
    bool recomputeHistorySets();
    // Adds and removes the history entries of the combo as the history allows.
    void updateHistoryItems(QComboBox *combo);
    // 10, 15, 20, 25 or 30 for a history code; 0 for any other code.
    static int historyCount(int code);
    // The keyword text as words: lower case, "," and "-" separate, other punctuation dropped.
    static QStringList keywordWords(const QString &text);
    // Back to "All transforms" (a history entry stays chosen) and an empty keyword box;
    // does not refresh.
    void resetFilter();

    HighlightUncheckedCheckBox *advancedCheckBox() const { return m_showAdvancedCheckBox; }
    QComboBox *categoryCombo() const { return m_categoryCombo; }
    DelayedFilterEdit *filterEdit() const { return m_filterEdit; }
    CollapsibleHeaderLabel *transformHeader() const { return m_transformHeader; }
    CollapsibleHeaderLabel *outputHeader() const { return m_outputHeader; }
    const QList<TransformButton *> &transformButtons() const { return m_transformButtons; }
    TransformButton *transformButton(const QString &name) const;
    ActionButton *fromFileButton() const { return m_fromFileButton; }
    ActionButton *fromClipboardButton() const { return m_fromClipboardButton; }
    ActionButton *toFileButton() const { return m_toFileButton; }
    ActionButton *toChartButton() const { return m_toChartButton; }
    const QStringList &recentTransforms() const { return m_recentTransforms; }
    const QMap<QString, int> &useCounts() const { return m_useCounts; }
    const QSet<QString> &lastUsedSet() const { return m_lastUsedSet; }
    const QSet<QString> &mostUsedSet() const { return m_mostUsedSet; }

signals:
    void inputFileClicked();
    void inputFolderClicked();
    void inputClipboardClicked();
    void outputFileClicked();
    void outputChartClicked();
    void scrollSoVisible(QWidget *w);
    // The prototype of the clicked button; the receiver makes the item.
    void addedTransform(Transform *transform);
    void highlightTransformNodes(bool on, int transformType);

public slots:
    void onTransformButtonClicked();
    // Enter in the keyword box adds the first transform it shows (the best match).
    void onFilterReturnPressed();
    void onCategoryChanged();
    void onAdvancedChanged();
    void onMatchTextChanged();
    void onHoverStatusChange(bool on);

private:
    // Puts the button of the transform named `typed` (keyword words joined by spaces; empty
    // for none) first among the transform buttons, the others in registry order.
    void placeExactMatchFirst(const QString &typed);
    void createCategoryCombo();
    void createFilterRow();
    int currentCode() const;
    ActionButton *addButton(CollapsibleHeaderLabel *header, const QString &label,
                            const QString &shortcut, const QString &topic, const QString &toolTip,
                            void (ActionPaneWidgets::*signal)());

    QVBoxLayout *m_mainLayout = nullptr;
    CollapsibleHeaderLabel *m_inputHeader = nullptr;
    ActionButton *m_fromFileButton = nullptr;
    ActionButton *m_fromFolderButton = nullptr;
    ActionButton *m_fromClipboardButton = nullptr;
    CollapsibleHeaderLabel *m_transformHeader = nullptr;
    QVBoxLayout *m_transformControlsLayout = nullptr;
    QComboBox *m_categoryCombo = nullptr;
    HighlightUncheckedCheckBox *m_showAdvancedCheckBox = nullptr;
    DelayedFilterEdit *m_filterEdit = nullptr;
    QList<TransformButton *> m_transformButtons;
    CollapsibleHeaderLabel *m_outputHeader = nullptr;
    ActionButton *m_toFileButton = nullptr;
    ActionButton *m_toChartButton = nullptr;
    int m_inputCount = 0;
    int m_transformCount = 0;
    QStringList m_recentTransforms;
    QSet<QString> m_lastUsedSet;
    QMap<QString, int> m_useCounts;
    QSet<QString> m_mostUsedSet;
};
