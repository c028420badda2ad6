#pragma once

#include "data/dataset.h"
#include "data/indexes.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class BarDelegate;
class DataTableView;
class DedupeProgress;
class MultipleColumnsWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QToolButton;
class ValuesTableWidget;

// The options of a duplicate search as the transform panel hands them to the duplicates
// explorer and reads them back.
struct DedupeChoices {
    QList<ColumnNumber> columns; // 1-based, in list order
    int matchType = 0;           // 0 exact, 1 fuzzy
    int closeness = 80;          // percent
    bool caseSensitive = false;
    bool ignoreSpaces = false;
    bool ignorePunctuation = false;
};

// Which of the explorer's choices differ from what the panel passed in and so are written
// back. The closeness is compared with the fuzziness option's own value, and never written
// while exact matching is chosen.
struct DedupeWriteBack {
    bool columns = false;
    bool matchType = false;
    bool closeness = false;
    bool caseSensitive = false;
    bool ignoreSpaces = false;
    bool ignorePunctuation = false;
};
DedupeWriteBack dedupeWriteBack(const DedupeChoices &passed, int fuzzinessValue,
                                const DedupeChoices &chosen);

// "Explore Duplicates": tries columns and exact or fuzzy matching on a copy of an input
// dataset, shows every row with the added duplicate information, summaries by closeness and
// by number of duplicates, steps through the duplicate rows, and can be stopped while it
// runs. Modal; changes nothing outside itself.
class ExploreDuplicatesDialog : public QDialog
{
    Q_OBJECT

public:
    // columns: checked at first (1-based); closeness 100 means exact matching.
    ExploreDuplicatesDialog(QWidget *parent, const Dataset &input,
                            const QList<ColumnNumber> &columns, int closeness, bool caseSensitive,
                            bool ignoreSpaces, bool ignorePunctuation);
    ~ExploreDuplicatesDialog() override;

    QList<ColumnNumber> checkedColumns() const;
    int matchType() const;
    int closeness() const;
    bool caseSensitive() const;
    bool ignoreSpaces() const;
    bool ignorePunctuation() const;
    DedupeChoices choices() const;

    const Dataset &workingDataset() const { return m_working; }
    bool isRunning() const { return m_progress != nullptr; }

    // Parts for tests.
    MultipleColumnsWidget *columnsWidget() const { return m_columnsListWidget; }
    QComboBox *matchComboBox() const { return m_matchComboBox; }
    QSpinBox *fuzzySpinBox() const { return m_fuzzySpinBox; }
    QLabel *fuzzyLabel() const { return m_fuzzyLabel; }
    QToolButton *runButton() const { return m_runToolButton; }
    QToolButton *stopButton() const { return m_stopToolButton; }
    QToolButton *nextButton() const { return m_nextToolButton; }
    QToolButton *previousButton() const { return m_prevToolButton; }
    QLabel *infoLabel() const { return m_infoLabel; }
    QCheckBox *hideUncheckedColumnsCheckBox() const { return m_hideUncheckedColsCheckBox; }
    QCheckBox *hideNonDupeRowsCheckBox() const { return m_hideNonDupeRowsCheckBox; }
    DataTableView *tableView() const { return m_tableView; }
    ValuesTableWidget *percentageTable() const { return m_percentageTableWidget; }
    ValuesTableWidget *matchesTable() const { return m_matchesTableWidget; }

    // The info line's text for the counts (and time text, when finished).
    static QString foundText(int nonDupes, int dupes, const QString &timeText = QString());

signals:
    // Each run's progress object once it is made (tests stop through it too).
    void runStarted(DedupeProgress *progress);

public slots:
    void onRunTip();
    void onColumnsChanged();
    void onCurrentMatchComboChanged();
    void onNextClicked();
    void onPrevClicked();
    void onRun();
    void onStop();
    void onProcessed(double progress, int nonDupesFound, int dupesFound);
    void onPopulateTable();
    void onHideUncheckedChanged();
    void onHideNonDupeRowsChanged();

private:
    // Grows the dialog, within the screen, to show its content: every column of the list, and
    // the table's rows and columns once a run has filled it. Never shrinks it.
    void growToContent();
    void updateRunEnabling();
    void updateDataToolEnabling();

    Dataset m_input;
    Dataset m_working;
    DedupeProgress *m_progress = nullptr; // the run going on (on the run's stack), if any
    BarDelegate *m_barDelegate = nullptr;

    QSplitter *m_splitter = nullptr;
    MultipleColumnsWidget *m_columnsListWidget = nullptr;
    QComboBox *m_matchComboBox = nullptr;
    QLabel *m_fuzzyLabel = nullptr;
    QSpinBox *m_fuzzySpinBox = nullptr;
    QCheckBox *m_caseSensitiveCheckBox = nullptr;
    QCheckBox *m_ignoreSpacesCheckBox = nullptr;
    QCheckBox *m_ignorePunctuationCheckBox = nullptr;
    QToolButton *m_runToolButton = nullptr;
    QToolButton *m_stopToolButton = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_infoLabel = nullptr;
    QTabWidget *m_tabWidget = nullptr;
    QCheckBox *m_hideUncheckedColsCheckBox = nullptr;
    QCheckBox *m_hideNonDupeRowsCheckBox = nullptr;
    QToolButton *m_nextToolButton = nullptr;
    QToolButton *m_prevToolButton = nullptr;
    DataTableView *m_tableView = nullptr;
    ValuesTableWidget *m_percentageTableWidget = nullptr;
    ValuesTableWidget *m_matchesTableWidget = nullptr;
};
