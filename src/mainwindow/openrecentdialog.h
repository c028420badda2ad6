#pragma once

// The Open Recent window: the recent ".transform" documents that still exist, newest first,
// narrowed by age, with the choice of what the program opens at start-up.

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QDialogButtonBox;
class QTreeWidget;

class OpenRecentDialog : public QDialog
{
    Q_OBJECT

public:
    // recentPaths: newest first, relative ones taken against the program folder;
    // currentPath: the open document, left out of the list (empty at start-up).
    OpenRecentDialog(QWidget *parent, const QStringList &recentPaths, const QString &currentPath);
    // Stores the filter, the start-up choice, the column widths and the geometry, whether the
    // dialog was accepted or not.
    ~OpenRecentDialog() override;

    // The Location of the first selected row; empty when none is selected.
    QString selectedPath() const;

    // The absolute paths the list shows for an OpenRecentFilter code at `now`, in the callers'
    // order: existing files only, not the current one, one per path compared trimmed and in
    // lower case, modified at most 30 (filter 1) or 7 (filter 2) days before now.
    static QStringList listedPaths(const QStringList &recentPaths, const QString &currentPath,
                                   int filter, const QDateTime &now = QDateTime::currentDateTime());

    QTreeWidget *listView() const { return m_listView; }
    QComboBox *lastModifiedCombo() const { return m_lastModifiedCombo; }
    QComboBox *startOpenComboBox() const { return m_startOpenComboBox; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }

public slots:
    void updateButtonStatus();
    void onChangeDateFilter();

private:
    QStringList m_recentPaths;
    QString m_currentPath;
    QTreeWidget *m_listView = nullptr;
    QComboBox *m_lastModifiedCombo = nullptr;
    QComboBox *m_startOpenComboBox = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
