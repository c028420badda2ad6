/*
 * Lets the user pick one recently used document and keeps the window's choices in the settings
 * between openings. The constructor fills both combo boxes, then calls the date filter slot, which
 * rebuilds the list through listedPaths; that function works on paths alone and touches no widget.
 * Each rebuild selects the top row and brings the OK button up to date. The caller must read
 * selectedPath while the dialog still exists, because it looks into the list widget. Both combo
 * choices are saved as list positions, so the order of the entries is part of what is stored.
 */
#include "mainwindow/openrecentdialog.h"

#include "app/application.h"
#include "app/settings.h"
#include "data/enumerationsui.h"
#include "data/paths.h"
#include "widgets/widgetutils.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

const char *const FilterKey = "open_recent_filter";
const char *const OpenRecentGeometryKey = "open_recent_window_geometry";
const int DefaultWidths[3] = {250, 350, 200};

// Relative paths are resolved against the program folder, not the working directory. An empty
// path, as when no document is open, comes back empty and so equals no existing file.
QString absoluteFromProgramFolder(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isRelative())
        return path;
    return QDir::toNativeSeparators(absolutePathFrom(path, Application::programFolder()));
}

// The suffix is the column index from 0 to 2, so Location is kept under open_recent_col_width_1.
// The constructor and the destructor share this key.
QString widthKey(int column)
{
    return QStringLiteral("open_recent_col_width_%1").arg(column);
}

} // namespace

OpenRecentDialog::OpenRecentDialog(QWidget *parent, const QStringList &recentPaths,
                                   const QString &currentPath)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_recentPaths(recentPaths), m_currentPath(currentPath)
{
    setObjectName(QStringLiteral("OpenRecentDialog"));
    // Qt shows [*] as an asterisk only while the window is marked as modified, otherwise as
    // nothing.
    setWindowTitle(tr("Open Recent[*]"));
    // A starting size only; the geometry restored at the end of the constructor can replace it.
    resize(800, 400);
    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    outer->addLayout(column);

    m_listView = new QTreeWidget(this);
    m_listView->setObjectName(QStringLiteral("m_listView"));
    m_listView->setAlternatingRowColors(true);
    m_listView->setRootIsDecorated(false);
    m_listView->setUniformRowHeights(true);
    m_listView->setItemsExpandable(false);
    m_listView->setAllColumnsShowFocus(true);
    m_listView->setExpandsOnDoubleClick(false);
    m_listView->setHeaderLabels({tr("Name"), tr("Location"), tr("Last Modified")});
    m_listView->setToolTip(tr("Double click on a file to open. Or select and click 'OK'.\n\n"
                              "Click on a column heading to sort."));
    column->addWidget(m_listView);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new QLabel(tr("Show:"), this));
    m_lastModifiedCombo = new QComboBox(this);
    // The entries are added further down, which still counts for the width because it is measured
    // at the first show.
    m_lastModifiedCombo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    m_lastModifiedCombo->setToolTip(tr("Filter files by how long ago they were last modified"));
    row->addWidget(m_lastModifiedCombo);
    row->addSpacerItem(new QSpacerItem(5, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *startLabel = new QLabel(tr("At start-up:"), this);
    m_startOpenComboBox = new QComboBox(this);
    m_startOpenComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    m_startOpenComboBox->setToolTip(tr("File opening behavior at start-up."));
    startLabel->setBuddy(m_startOpenComboBox);
    row->addWidget(startLabel);
    row->addWidget(m_startOpenComboBox);
    column->addLayout(row);

    // Must exist before the first call of onChangeDateFilter, which ends by setting the state of
    // the OK button.
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    column->addWidget(m_buttonBox);
    setTabOrder(m_listView, m_lastModifiedCombo);
    setTabOrder(m_lastModifiedCombo, m_startOpenComboBox);

    installWheelFocusFilter(m_lastModifiedCombo);
    installWheelFocusFilter(m_startOpenComboBox);
    m_buttonBox->button(QDialogButtonBox::Ok)->setToolTip(tr("Open selected file."));

    Settings *store = settings();
    const QList<int> filters = openRecentFilterValues();
    for (int code : filters)
        m_lastModifiedCombo->addItem(openRecentFilterName(code));
    // Set before the signal is connected, so the list is filled once, by the direct call below.
    // The position is later handed to listedPaths as the filter code, so the entries have to stand
    // in the order of their codes.
    m_lastModifiedCombo->setCurrentIndex(
        store ? store->cachedValue(QLatin1String(FilterKey), 0).toInt() : 0);
    const QList<int> starts = openAtStartValues();
    for (int code : starts)
        m_startOpenComboBox->addItem(openAtStartName(code, true));
    // The position is the stored value here too; without settings the third entry is chosen.
    m_startOpenComboBox->setCurrentIndex(store ? store->openPreviousAtStart() : 2);

    m_listView->setSortingEnabled(true);
    onChangeDateFilter();
    for (int i = 0; i < 3; ++i) {
        const int width =
            store ? store->value(widthKey(i), DefaultWidths[i]).toInt() : DefaultWidths[i];
        m_listView->setColumnWidth(i, width);
    }

    connect(m_listView, &QTreeWidget::itemSelectionChanged, this,
            &OpenRecentDialog::updateButtonStatus);
    connect(m_listView, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(m_lastModifiedCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OpenRecentDialog::onChangeDateFilter);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateButtonStatus();
    restoreWidgetGeometry(this, QLatin1String(OpenRecentGeometryKey));
}

OpenRecentDialog::~OpenRecentDialog()
{
    // The combo boxes and the list can still be read here, as QWidget deletes its children only
    // after this body has run.
    if (Settings *store = settings()) {
        store->setOpenPreviousAtStart(m_startOpenComboBox->currentIndex());
        store->setCachedValue(QLatin1String(FilterKey), m_lastModifiedCombo->currentIndex());
        for (int i = 0; i < 3; ++i)
            store->setValue(widthKey(i), m_listView->columnWidth(i));
    }
    saveWidgetGeometry(this, QLatin1String(OpenRecentGeometryKey));
}

QString OpenRecentDialog::selectedPath() const
{
    const QList<QTreeWidgetItem *> selected = m_listView->selectedItems();
    // Column 1 holds the full path, while column 0 has just the file name.
    return selected.isEmpty() ? QString() : selected.first()->text(1);
}

QStringList OpenRecentDialog::listedPaths(const QStringList &recentPaths,
                                          const QString &currentPath, int filter,
                                          const QDateTime &now)
{
    const QString current = absoluteFromProgramFolder(currentPath);
    QStringList listed;
    QSet<QString> keys;
    for (const QString &recent : recentPaths) {
        const QString path = absoluteFromProgramFolder(recent);
        const QString key = path.trimmed().toLower();
        const QFileInfo info(path);
        if (!info.exists() || path == current || keys.contains(key))
            continue;
        // daysTo counts midnights passed, not spans of 24 hours: a file saved at 23:59 is one day
        // old two minutes later. With the 7-day filter, a file from 1 March still shows on 8 March
        // and drops out on the 9th. A modification time in the future gives a negative count and
        // passes both limits.
        const qint64 days = info.lastModified().daysTo(now);
        const bool shown = filter == RecentAll || (filter == RecentLast30Days && days <= 30) ||
                           (filter == RecentLast7Days && days <= 7);
        if (!shown)
            continue;
        // Recorded only for a path that is listed, so the first spelling met is the one shown.
        keys.insert(key);
        listed << path;
    }
    return listed;
}

void OpenRecentDialog::onChangeDateFilter()
{
    m_listView->clear();
    const QIcon icon = themedIcon(QStringLiteral("document-corner@2x.png"));
    const QStringList paths =
        listedPaths(m_recentPaths, m_currentPath, m_lastModifiedCombo->currentIndex());
    for (const QString &path : paths) {
        const QFileInfo info(path);
        auto *item = new QTreeWidgetItem(m_listView);
        item->setIcon(0, icon);
        item->setText(0, QDir::toNativeSeparators(info.fileName()));
        item->setText(1, QDir::toNativeSeparators(info.absoluteFilePath()));
        // Rows sort by their text, and ISO dates run from year down to second at fixed width, so
        // text order is also time order.
        item->setText(2, info.lastModified().toString(Qt::ISODate));
    }
    // Goes back to newest first after each filter change, whatever column the user had sorted by,
    // so row 0 below is the newest file.
    m_listView->sortItems(2, Qt::DescendingOrder);
    if (QTreeWidgetItem *first = m_listView->topLevelItem(0)) {
        m_listView->setCurrentItem(first);
        first->setSelected(true);
    }
    // Called directly because the constructor's first fill happens before the selection signal is
    // connected; an empty list leaves OK disabled.
    updateButtonStatus();
}

void OpenRecentDialog::updateButtonStatus()
{
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!m_listView->selectedItems().isEmpty());
}
