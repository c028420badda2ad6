#pragma once

// A file location edited as a line edit with a "…" button: the data file of an input (read
// mode) or output (write mode), as the batch table's cells use it. For workbooks the text
// may carry a sheet name, a list of names or a wildcard in square brackets.

#include <QString>
#include <QStringList>
#include <QWidget>

class HighlightEmptyLineEdit;
class QToolButton;

class BrowseFileWidget : public QWidget
{
    Q_OBJECT

public:
    enum Mode { ReadMode = 0, WriteMode = 1 };

    // Shows `path` with native separators; `multiSheet` lets read mode take a sheet list.
    BrowseFileWidget(QWidget *parent, const QString &path, int mode, bool multiSheet);

    int mode() const { return m_mode; }
    bool isMultiSheet() const { return m_multiSheet; }
    // The text; without keepSheet the bracketed sheet part is cut off.
    QString path(bool keepSheet) const;
    // The trimmed text inside the brackets; empty when none.
    QString sheetName() const;
    // The bracketed text split on ",", each entry trimmed.
    QStringList sheetNames() const;
    // Shows the text unchanged and accepts it; emits nothing.
    void setPath(const QString &text);
    HighlightEmptyLineEdit *lineEdit() const { return m_lineEdit; }
    // Write mode: the target is a workbook (the output's type is an Excel one). A workbook is
    // edited, not replaced: an existing one is not asked about replacing, and without a sheet
    // part the sheet to write is asked for first.
    void setWritesWorkbook(bool workbook) { m_writesWorkbook = workbook; }
    bool writesWorkbook() const { return m_writesWorkbook; }
    // Runs the checks of a typed edit that was not confirmed yet (pathChanged() when they
    // accept it). True when the line edit now shows the accepted path; a refused text is
    // replaced by the accepted path and false is returned.
    bool finishEditing();

signals:
    // The accepted text changed by typing or browsing.
    void pathChanged();

public slots:
    void onBrowseClicked();
    void onPathEdited();

private:
    // Accepts the line edit's text; emits pathChanged() when it differs from the last one.
    void accept();
    void warnBlocked(const QString &file);
    // Write mode into an existing workbook named without a sheet: asks for the sheet (the
    // workbook's own listed, "Quarrow" offered first) and returns the text with it; empty
    // when cancelled.
    QString withChosenSheet(const QString &file);

    HighlightEmptyLineEdit *m_lineEdit = nullptr;
    QToolButton *m_browseButton = nullptr;
    int m_mode = ReadMode;
    bool m_multiSheet = false;
    bool m_writesWorkbook = false;
    QString m_path;
    // Set when the last check refused the typed text.
    bool m_refused = false;
};
