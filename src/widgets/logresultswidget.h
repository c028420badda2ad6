#pragma once

// One row of controls choosing whether a run writes a log file, where, and whether an
// existing one is overwritten or appended to (the Command Line and Batch Process dialogs).

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

class LogResultsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LogResultsWidget(QWidget *parent = nullptr);

    // Fills the row. An empty logPath proposes "<document folder>/<base name>_log_{datetime}.txt"
    // (or QRW_log_{datetime}.txt in the remembered document folder without a document).
    // Emits nothing.
    void setup(bool enabled, const QString &logPath, const QString &documentPath, bool append);
    bool isLoggingEnabled() const;
    // The path as typed (variables not expanded).
    QString logFilePath() const;
    bool isAppend() const;

    QCheckBox *logCheckBox() const { return m_logCheckBox; }
    QLineEdit *logLineEdit() const { return m_logLineEdit; }
    QComboBox *logModeComboBox() const { return m_logModeComboBox; }

signals:
    // Any change the user makes to the row.
    void changed();

public slots:
    void onToggleLogging();
    void onEditLogFile();
    void onBrowseLogFile();
    void onModeChangeLogFile();

private:
    void updateEnabled();

    QCheckBox *m_logCheckBox = nullptr;
    QLineEdit *m_logLineEdit = nullptr;
    QToolButton *m_logBrowseButton = nullptr;
    QComboBox *m_logModeComboBox = nullptr;
    QString m_baseToolTip;
};
