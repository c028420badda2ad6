#pragma once

// The file a chart item writes its chart to, edited as a line edit with a "…" button. The
// text may hold file-name variables; the file type is the item's own setting, not the
// extension.

#include <QString>
#include <QWidget>

class HighlightEmptyLineEdit;
class QToolButton;

class BrowseImageFileWidget : public QWidget
{
    Q_OBJECT

public:
    // Shows `path` with native separators and accepts it.
    BrowseImageFileWidget(QWidget *parent, const QString &path);

    // The line edit's text, unchanged (also while it is not yet accepted).
    QString path() const;
    // Shows the text unchanged and accepts it; emits nothing.
    void setPath(const QString &text);

    HighlightEmptyLineEdit *lineEdit() const { return m_lineEdit; }
    QToolButton *browseButton() const { return m_browseButton; }

signals:
    // The accepted text changed by typing or browsing.
    void pathChanged();

public slots:
    // The save dialog, starting at the text or at chart.png in the last output folder.
    void onBrowseClicked();
    // Accepts a typed text; an existing named file is only replaced after a question.
    void onPathEdited();

private:
    void accept();

    HighlightEmptyLineEdit *m_lineEdit = nullptr;
    QToolButton *m_browseButton = nullptr;
    QString m_path;
};
