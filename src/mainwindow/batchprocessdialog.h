#pragma once

// The Batch Process window: one column per alias of a taking-part input, output or chart
// item, one row per batch row, and the run that processes a fresh copy of the document for
// every combination of a row's input files (batchprocessdialog_run.cpp).

#include "document/batchrun.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QStringList>

class BatchSettings;
class ChartNode;
class GraphScene;
class InputNode;
class LogResultsWidget;
class Node;
class OutputNode;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTextStream;
class QTextEdit;
class TableWidget;

class BatchProcessDialog : public QDialog
{
    Q_OBJECT

public:
    // The scene and the settings record stay the caller's; the record gets the table back
    // when the dialog is destroyed.
    BatchProcessDialog(QWidget *parent, GraphScene *scene, BatchSettings *batchSettings,
                       const QString &documentPath);
    // Stores the table and the options (storeSettings).
    ~BatchProcessDialog() override;

    // Puts a file chooser (mode 0 read with a sheet list, 2 write), a folder chooser for the
    // input, or the fixed text "Multiple files" into the cell, replacing what it held.
    void setFileCell(int row, int column, const QString &path, int mode);
    void setFolderCell(int row, int column, InputNode *inputNode);
    void setMultipleFilesCell(int row, int column);
    // Every column at least 400 pixels wide, all stretching.
    void updateColumnWidths();
    // Writes the table and the log options into the batch settings and the check boxes and
    // geometry into the settings store.
    void storeSettings();
    // Every combination of one text per alias of the table, produced one at a time (the first
    // alias varies slowest).
    static BatchCombinations allCombinations(const BatchAliasTable &aliasTable);
    // One line to the results view and, with a log file, to the file.
    void logLine(QTextStream *stream, const QString &text, bool isError = false);

    // For tests and the window.
    TableWidget *tableWidget() const { return m_tableWidget; }
    QStringList columnAliases() const { return m_columnAliases; }
    QString cellText(int row, int column) const;
    QString resultsText() const;
    QPushButton *processButton() const { return m_processButton; }
    QPushButton *stopButton() const { return m_stopButton; }
    QComboBox *verbosityComboBox() const { return m_verbosityComboBox; }
    LogResultsWidget *logResultsWidget() const { return m_logResultsWidget; }
    QCheckBox *clearAppendCheckBox() const { return m_clearAppendCheckBox; }
    QLabel *helpLabel() const { return m_helpLabel; }
    // The progress of each row of the batch in progress (empty between batches).
    QMap<int, QProgressBar *> progressBars() const { return m_progressBars; }
    // Counts of the last batch.
    int runCount() const { return m_runs; }
    int runsWithErrors() const { return m_runsWithErrors; }
    int totalErrors() const { return m_totalErrors; }
    int totalWarnings() const { return m_totalWarnings; }

signals:
    // Emitted just before the copy of run number `run` (from 1) is processed.
    void runStarting(int run);
    // Emitted when a run has been counted; the row's progress bar shows its new value.
    void runFinished(int run);

public slots:
    void onAddRow();
    void onRemoveRows();
    void onClear();
    void onProcess();
    void onStop();
    void onVerbosityChanged();
    void onLoggingChanged();
    void onHelpRequested();
    void onUpdateButtons();
    void onPathModified();
    void onTipsToggled();
    void onSetSplitterDefaultLayout();
    void onNodeProcessed(Node *node);

protected:
    // Enter in a cell of the table ends the edit of that cell and leaves the dialog open.
    void keyPressEvent(QKeyEvent *event) override;
    // The dialog opens with the keyboard's focus shown on its first control.
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void collectItems();
    void clearCell(int row, int column);
    int columnOf(const QString &alias) const;
    // The row's alias table; rowFailed is set when some taking-part alias yielded nothing.
    BatchAliasTable rowAliasTable(int row, bool *rowFailed);
    // One run of a combination; false when Stop was pressed before it began.
    bool runCombination(int row, const BatchAliasTable &table, const QStringList &texts,
                        qint64 index, qint64 count, int verbosity, bool clearBeforeAppend);
    void finishBatch();
    // Asked before a multi-file output of the row in progress writes `targets`: when another
    // row of this batch wrote some of them, whether to replace them (asked once per pair of
    // rows). False leaves the files of the earlier row as they are.
    bool confirmRowTargets(const QStringList &targets);

    QString m_documentPath;
    GraphScene *m_scene = nullptr;
    QList<InputNode *> m_inputs;
    QList<OutputNode *> m_outputs;
    QList<ChartNode *> m_charts;
    BatchSettings *m_batchSettings = nullptr;
    QStringList m_columnAliases;
    QHash<QString, int> m_outputWriteModes;
    bool m_stopRequested = false;
    QTextStream *m_logStream = nullptr;

    QStringList m_inputAliases;
    QStringList m_outputAliases;
    QStringList m_chartAliases;
    QMap<QString, bool> m_excelAliases;
    QStringList m_infoLines;

    // State of the batch in progress.
    QMap<int, QProgressBar *> m_progressBars;
    QSet<QString> m_clearedPaths;
    QMap<QString, int> m_writeCounts;
    // The row in progress, and the row of this batch that last wrote each multi-file target.
    int m_currentRow = -1;
    QHash<QString, int> m_rowOfTarget;
    QSet<QPair<int, int>> m_replacingRowsAccepted;
    int m_runs = 0;
    int m_runsWithErrors = 0;
    int m_totalErrors = 0;
    int m_totalWarnings = 0;
    bool m_running = false;

    QLabel *m_helpLabel = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QCheckBox *m_clearAppendCheckBox = nullptr;
    QCheckBox *m_tipsCheckBox = nullptr;
    QSplitter *m_splitter = nullptr;
    TableWidget *m_tableWidget = nullptr;
    QPushButton *m_processButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QCheckBox *m_soundCheckBox = nullptr;
    QPlainTextEdit *m_logTextEdit = nullptr;
    QComboBox *m_verbosityComboBox = nullptr;
    LogResultsWidget *m_logResultsWidget = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
