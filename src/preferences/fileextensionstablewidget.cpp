/*
 * Rows pair an extension text in column 0 with a format combo box in column 1, and the whole table
 * converts to and from a map of extension to format code. setFormats() must run before rows are
 * built, because each combo box is filled from formatNames at creation and its positions are
 * translated through formatOfIndex. extensions() and validate() both read the text through
 * rowExtension(), so they agree on what counts as the same extension. Bulk changes run with the
 * table's signals blocked.
 */
#include "preferences/fileextensionstablewidget.h"

#include "data/fileformat.h"
#include "widgets/signalblocker.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSet>

#include <algorithm>

namespace
{

// The format a row had when it was loaded, kept on its combo box for rows whose format the
// side does not offer.
const char StoredFormatProperty[] = "storedFormat";

} // namespace

FileExtensionsTableWidget::FileExtensionsTableWidget(QWidget *parent) : TableWidget(parent)
{
    setDeleteKeysRemoveRows(false);
    setColumnCount(2);
    setHorizontalHeaderLabels({tr("Extension"), tr("Default Type")});
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    connect(this, &QTableWidget::itemChanged, this, &FileExtensionsTableWidget::contentChanged);
}

void FileExtensionsTableWidget::setFormats(const QList<int> &formats,
                                           const QMap<QString, int> &defaults)
{
    formatNames.clear();
    formatOfIndex.clear();
    for (int format : formats)
        formatNames << fileFormatName(format);
    std::sort(formatNames.begin(), formatNames.end());
    // Two formats with the same name give two equal entries, and both positions then map to
    // whichever of those formats comes first in the list passed in.
    for (int i = 0; i < formatNames.size(); ++i) {
        for (int format : formats) {
            if (fileFormatName(format) == formatNames.at(i)) {
                formatOfIndex.insert(i, format);
                break;
            }
        }
    }
    defaultExtensions = defaults;
}

QComboBox *FileExtensionsTableWidget::makeComboBox(int row, int index)
{
    auto *combo = new QComboBox();
    combo->addItems(formatNames);
    // Chosen before the connect below, so that filling a new row is not reported as an edit by the
    // user.
    combo->setCurrentIndex(index);
    setCellWidget(row, 1, combo);
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FileExtensionsTableWidget::contentChanged);
    return combo;
}

void FileExtensionsTableWidget::setExtensions(const QMap<QString, int> &extensions)
{
    SignalBlocker blocker;
    blocker.block(this);
    clearContents();
    setRowCount(extensions.size());
    int row = 0;
    for (auto it = extensions.constBegin(); it != extensions.constEnd(); ++it, ++row) {
        setItem(row, 0, new QTableWidgetItem(it.key()));
        const int index = comboIndexOfFormat(it.value());
        QComboBox *combo = makeComboBox(row, index);
        // An index of -1 leaves the combo box without a choice; the code is kept as a property so
        // that extensions() can give it back unchanged.
        if (index < 0)
            combo->setProperty(StoredFormatProperty, it.value());
    }
}

QMap<QString, int> FileExtensionsTableWidget::extensions() const
{
    QMap<QString, int> result;
    for (int row = 0; row < rowCount(); ++row) {
        int format = 0;
        if (auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 1))) {
            const int index = combo->currentIndex();
            // A choice made by the user wins over the stored code. Position -1 is never a key of
            // formatOfIndex, so a row without a choice falls through to the property.
            if (formatOfIndex.contains(index))
                format = formatOfIndex.value(index);
            else if (combo->property(StoredFormatProperty).isValid())
                format = combo->property(StoredFormatProperty).toInt();
        }
        result.insert(rowExtension(row), format);
    }
    return result;
}

int FileExtensionsTableWidget::comboIndexOfFormat(int format) const
{
    // QMap iterates in ascending key order, so the first match is the smallest position.
    for (auto it = formatOfIndex.constBegin(); it != formatOfIndex.constEnd(); ++it) {
        if (it.value() == format)
            return it.key();
    }
    return -1;
}

QString FileExtensionsTableWidget::rowExtension(int row) const
{
    const QTableWidgetItem *cell = item(row, 0);
    if (!cell)
        return QString();
    QString text = cell->text();
    // For example " .TXT" becomes "txt" and "tar.gz" becomes "targz".
    text.remove(QLatin1Char('.'));
    return text.toLower().trimmed();
}

bool FileExtensionsTableWidget::validate(QString &errorText) const
{
    QSet<QString> seen;
    // A row without text counts as the empty extension: one such row passes, two are reported as a
    // repeat. errorText is left alone on success.
    for (int row = 0; row < rowCount(); ++row) {
        const QString extension = rowExtension(row);
        if (seen.contains(extension)) {
            errorText = tr("Extension '%1' appears more than once").arg(extension);
            return false;
        }
        seen.insert(extension);
    }
    return true;
}

void FileExtensionsTableWidget::onAdd()
{
    {
        SignalBlocker blocker;
        blocker.block(this);
        const int row = rowCount();
        insertRow(row);
        makeComboBox(row, 0);
        setFocus();
        setCurrentCell(row, 0);
    }
    // The inner scope has ended the blocking by now, so the whole addition is announced by a
    // single contentChanged.
    updateGeometry();
    emit contentChanged();
}

void FileExtensionsTableWidget::onDel()
{
    {
        SignalBlocker blocker;
        blocker.block(this);
        const QList<int> rows = selectedRows();
        // Removal runs from the end of the list, which keeps the remaining numbers valid as long
        // as selectedRows() is ascending. With rows 1 and 3 selected, removing 1 first would turn
        // row 3 into row 2.
        for (int i = rows.size() - 1; i >= 0; --i)
            removeRow(rows.at(i));
    }
    updateGeometry();
    emit contentChanged();
}

void FileExtensionsTableWidget::onDefault()
{
    setExtensions(defaultExtensions);
}
