#pragma once

// A file location edited as a line edit with a "…" button: the data file of an input (read
// mode) or output (write mode), as the batch table's cells use it. For workbooks the text
// may carry a sheet name, a list of names or a wildcard in square brackets.

#include "graph/writetarget.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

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
    // Write mode: how the output writes its file, for the question a chosen file asks
    // (confirmWriteTarget: replace an existing file, or the sheet to write into an existing
    // workbook). A typed path whose extension names another format is asked about as that
    // format.
    // `kind` is asked at each choice, so that it follows the output's later changes; without
    // one the target is a text file that a write replaces.
    void setWriteTarget(std::function<WriteTargetKind()> kind) { m_target = std::move(kind); }
    WriteTargetKind writeTarget() const { return m_target ? m_target() : WriteTargetKind(); }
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

protected:
    // A file dropped on the line edit is taken as if typed there, with the same checks.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Accepts the line edit's text; emits pathChanged() when it differs from the last one.
    void accept();
    void warnBlocked(const QString &file);
    // Write mode: the target question for `text`; the accepted text, or null when declined.
    QString confirmedTarget(const QString &text);

    HighlightEmptyLineEdit *m_lineEdit = nullptr;
    QToolButton *m_browseButton = nullptr;
    int m_mode = ReadMode;
    bool m_multiSheet = false;
    std::function<WriteTargetKind()> m_target;
    QString m_path;
    // Set when the last check refused the typed text.
    bool m_refused = false;
};
