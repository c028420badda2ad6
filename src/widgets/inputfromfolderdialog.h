#pragma once

// Sets up a folder input: folder, file wildcard, sheet wildcard, sub-folders and file type,
// with a listing of what currently matches and warnings about files that would cause
// trouble. The listing only looks; it reads no data.

#include "data/folderspec.h"

#include "ui_inputfromfolderdialog.h"

#include <QDialog>
#include <QSet>
#include <QStringList>

class QDir;

class InputFromFolderDialog : public QDialog, public Ui::InputFromFolderDialog
{
    Q_OBJECT

public:
    // Filled from the location; showFileType false leaves out the type row and keeps the
    // given type. Restores the geometry stored by the last dialog.
    InputFromFolderDialog(QWidget *parent, int fileType, const FolderSpec &location,
                          bool showFileType);
    // Stores the geometry.
    ~InputFromFolderDialog() override;

    // The texts trimmed, the sheet wildcard without "[" and "]", and the sub-folders box.
    FolderSpec folderSpec() const;
    // The chosen file type (a FileFormat code).
    int fileType() const;
    // True while a listing runs.
    bool isListing() const { return m_listing; }

    // Ends a running listing before the dialog closes.
    void done(int result) override;

public slots:
    void onBrowseFolder();
    void onListMatches();
    void onResetList();
    void onStop();
    void onCopy();
    void onFileTypeChanged();
    void onHelpRequested();

private:
    struct Counters {
        int sheets = 0;
        qint64 bytes = 0;
        int folders = 0;
    };

    void listFolder(const QDir &folder, const QStringList &nameFilters,
                    const QString &sheetWildcard, bool recurse, const QSet<QString> &blocked,
                    Counters &counters, QSet<QString> &visited);
    void showSummary(const Counters &counters);
    void addWarningLine(const QString &line);
    void setListing(bool on);
    void setSheetRowShown(bool shown);
    QString labelText(const QLabel *label) const;

    bool m_stop = false;
    bool m_listing = false;
    int m_givenFileType = 0;
    bool m_showFileType = true;
};
