#pragma once

// The Command Line window: the shell command that runs the current document without a
// window, shaped by its controls (loop over a folder, pause, terminal or shell-script form,
// verbosity, log file), its warnings, and a button that copies it.

#include <QDialog>
#include <QMap>
#include <QString>

class LogResultsWidget;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;
class QWidget;

class CommandLineDialog : public QDialog
{
    Q_OBJECT

public:
    // aliasMap: the alias of every single-file input to its native path with the sheet in
    // brackets (a copy is kept).
    CommandLineDialog(QWidget *parent, const QMap<QString, QString> &aliasMap);
    // Stores the geometry.
    ~CommandLineDialog() override;

    QString sheetSuffix() const { return m_sheetSuffix; }
    QString commandText() const;
    QString warningsText() const;

    QCheckBox *loopCheckBox() const { return m_loopCheckBox; }
    QComboBox *loopAliasComboBox() const { return m_loopAliasComboBox; }
    QLineEdit *loopFolderLineEdit() const { return m_loopFolderLineEdit; }
    QLineEdit *loopMatchingLineEdit() const { return m_loopMatchingLineEdit; }
    QSpinBox *pauseSpinBox() const { return m_pauseSpinBox; }
    QComboBox *formatComboBox() const { return m_formatComboBox; }
    QComboBox *verbosityComboBox() const { return m_verbosityComboBox; }
    LogResultsWidget *logResultsWidget() const { return m_logResultsWidget; }
    QLabel *warningsLabel() const { return m_warningsLabel; }
    QFormLayout *formLayout() const { return m_formLayout; }

public slots:
    void onCopy();
    void onHelpRequested();
    void onLoopChanged();
    void onLoopAliasChanged();
    void onLoopFolderChanged();
    void onLoopFolderBrowse();
    void onLoopMatchingChanged();
    void onFormatChanged();
    void onPauseChanged();
    void onLogChanged();

private:
    void buildForm();
    void updateCommandText();
    void updateLoopRows();
    void updateLogVisibility();

    QMap<QString, QString> m_aliasMap;
    QString m_sheetSuffix;

    QLabel *m_label = nullptr;
    QFormLayout *m_formLayout = nullptr;
    QCheckBox *m_loopCheckBox = nullptr;
    QWidget *m_loopWidgets[7] = {};
    QComboBox *m_loopAliasComboBox = nullptr;
    QLineEdit *m_loopFolderLineEdit = nullptr;
    QToolButton *m_loopFolderBrowseButton = nullptr;
    QLineEdit *m_loopMatchingLineEdit = nullptr;
    QLabel *m_pauseLabel = nullptr;
    QSpinBox *m_pauseSpinBox = nullptr;
    QLabel *m_formatLabel = nullptr;
    QComboBox *m_formatComboBox = nullptr;
    QComboBox *m_verbosityComboBox = nullptr;
    LogResultsWidget *m_logResultsWidget = nullptr;
    QPlainTextEdit *m_plainTextEdit = nullptr;
    QLabel *m_warningsLabel = nullptr;
    QPlainTextEdit *m_warningsPlainTextEdit = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
