/*
 * Edits a folder, a file pattern and a sheet pattern, and can list in a table what they match
 * without reading the files in as data. onListMatches() checks the fields, locks them and hands
 * over to listFolder(), which adds rows, warnings and totals folder by folder. The listing runs in
 * the GUI thread and handles pending events at intervals, so Stop or closing the dialog can raise
 * m_stop, which the listing tests afterwards. Changing a search field clears the old matches.
 * Callers get the entries back through folderSpec() and fileType().
 */
#include "widgets/inputfromfolderdialog.h"

#include "app/busycursor.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/fileformat.h"
#include "data/numbertext.h"
#include "data/paths.h"
#include "input/xl/sheetnames.h"
#include "widgets/filedialogs.h"
#include "widgets/helptopics.h"
#include "widgets/widgetutils.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>

#include <algorithm>

namespace
{

const char InputFromFolderGeometryKey[] = "input_from_multiple_files_window_geometry";
// The column count, the indexes below, the cases of matchesColumnTitle() and the order of the
// texts in listFolder() must change together, since listFolder() reads one text for each column.
constexpr int ColumnCount = 7;
constexpr int SheetNamesColumn = 2;
constexpr int SizeColumn = 3;
// This is 10 * 1024 * 1024 bytes; a file of exactly this size gives no warning, one byte more
// does.
constexpr qint64 LargeFileBytes = 10485760;

QString matchesColumnTitle(int column)
{
    switch (column) {
    case 0:
        return QObject::tr("Folder");
    case 1:
        return QObject::tr("File name");
    case 2:
        return QObject::tr("Sheet names");
    case 3:
        return QObject::tr("Size (KB)");
    case 4:
        return QObject::tr("Created");
    case 5:
        return QObject::tr("Modified");
    default:
        return QObject::tr("Read access");
    }
}

QString sizeText(qint64 bytes)
{
    // Keeps a small file from showing as zero: 102 bytes are 0.0996 KB and give "<0.1", while 103
    // bytes are 0.1006 KB and are formatted as a number. A size of 0 also goes to the formatter.
    const double kb = double(bytes) / 1024.0;
    if (kb > 0.0 && kb < 0.1)
        return QStringLiteral("<0.1");
    return doubleText(kb, true, 1, true);
}

QString isoText(const QDateTime &time)
{
    return time.isValid() ? time.toString(Qt::ISODate) : QString();
}

} // namespace

InputFromFolderDialog::InputFromFolderDialog(QWidget *parent, int fileType,
                                             const FolderSpec &location, bool showFileType)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_givenFileType(fileType), m_showFileType(showFileType)
{
    setupUi(this);
    m_messageLabel->hide();
    m_warningsTextEdit->hide();
    m_matchesTableWidget->setColumnCount(ColumnCount);
    QStringList titles;
    for (int c = 0; c < ColumnCount; ++c)
        titles << matchesColumnTitle(c);
    m_matchesTableWidget->setHorizontalHeaderLabels(titles);
    QHeaderView *header = m_matchesTableWidget->horizontalHeader();
    header->setMinimumSectionSize(150);
    // Folder and file name share the spare width; the other columns take the width of their
    // contents.
    for (int c = 0; c < ColumnCount; ++c)
        header->setSectionResizeMode(c,
                                     c < 2 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);

    m_folderLineEdit->setText(QDir::toNativeSeparators(location.folder));
    m_filesMatchingLineEdit->setText(location.fileMatch);
    m_sheetsMatchingLineEdit->setText(location.sheetMatch.isEmpty() ? QStringLiteral("*")
                                                                    : location.sheetMatch);
    m_recurseFolderCheckBox->setChecked(location.recurse);

    QString typeTip = tr("Choose a file type.");
    for (int format : inputFileFormatValues(false)) {
        m_fileTypeCombo->addItem(fileFormatName(format), format);
        typeTip +=
            QStringLiteral("\n%1: %2").arg(fileFormatName(format), fileFormatDescription(format));
    }
    m_fileTypeCombo->setToolTip(typeTip);
    // findData() gives -1 for a type that is not in the list, which qMax turns into the first
    // entry.
    m_fileTypeCombo->setCurrentIndex(qMax(0, m_fileTypeCombo->findData(fileType)));

    // A blank pattern is built from the extension of the selected type, so this must come after
    // the combo box has been filled and set.
    if (location.fileMatch.trimmed().isEmpty()) {
        const QString extension = settings()
                                      ? optionDefaults().inputExtensionForFormat(this->fileType())
                                      : fileFormatExtension(this->fileType());
        m_filesMatchingLineEdit->setText(extensionWildcard(extension));
    }
    m_copyButton->setIcon(themedIcon(QStringLiteral("clipboard-arrow-right-circle_2@2x.png")));
    m_copyButton->setEnabled(false);
    // The combo box is not connected yet, so the tool tip, the sheet column and the sheet row are
    // set up by this direct call.
    onFileTypeChanged();

    // textEdited is emitted for typing but not for setText(), so code that fills these fields has
    // to clear the list itself, as onBrowseFolder() does.
    for (QLineEdit *edit : {static_cast<QLineEdit *>(m_folderLineEdit),
                            static_cast<QLineEdit *>(m_filesMatchingLineEdit),
                            static_cast<QLineEdit *>(m_sheetsMatchingLineEdit)})
        connect(edit, &QLineEdit::textEdited, this, [this](const QString &) { onResetList(); });
    connect(m_recurseFolderCheckBox, &QCheckBox::toggled, this, [this](bool) { onResetList(); });
    connect(m_browseFolderButton, &QToolButton::clicked, this,
            &InputFromFolderDialog::onBrowseFolder);
    connect(m_listMatchesButton, &QPushButton::clicked, this,
            &InputFromFolderDialog::onListMatches);
    connect(m_stopButton, &QPushButton::clicked, this, &InputFromFolderDialog::onStop);
    connect(m_copyButton, &QToolButton::clicked, this, [this](bool) { onCopy(); });
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this,
            &InputFromFolderDialog::onHelpRequested);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (showFileType) {
        connect(m_fileTypeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this](int) { onFileTypeChanged(); });
    } else {
        int row = -1;
        QFormLayout::ItemRole role;
        m_formLayout->getWidgetPosition(m_fileTypeCombo, &row, &role);
        if (row >= 0) {
            // takeRow() removes the row without deleting its widgets, and the two layout items it
            // returns belong to the caller. The combo box lives on hidden, because fileType()
            // still reads the type from it.
            const QFormLayout::TakeRowResult taken = m_formLayout->takeRow(row);
            delete taken.labelItem;
            delete taken.fieldItem;
        }
        m_fileTypeLabel->hide();
        m_fileTypeCombo->hide();
    }

    // With no stored value the byte array is empty, and restoreGeometry() then changes nothing.
    if (Settings *store = settings())
        restoreGeometry(
            store->cachedValue(QLatin1String(InputFromFolderGeometryKey)).toByteArray());
}

InputFromFolderDialog::~InputFromFolderDialog()
{
    // Saved on destruction, so the geometry is kept however the dialog was closed.
    if (Settings *store = settings())
        store->setCachedValue(QLatin1String(InputFromFolderGeometryKey), saveGeometry());
}

FolderSpec InputFromFolderDialog::folderSpec() const
{
    QString sheets = m_sheetsMatchingLineEdit->text().trimmed();
    // Square brackets are dropped from the pattern, so "[Sheet1]" is returned as "Sheet1".
    sheets.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return FolderSpec(m_folderLineEdit->text().trimmed(), m_filesMatchingLineEdit->text().trimmed(),
                      sheets, m_recurseFolderCheckBox->isChecked());
}

int InputFromFolderDialog::fileType() const
{
    const QVariant data = m_fileTypeCombo->currentData();
    // The data is invalid when the combo box has no current item, and delimited text is then
    // assumed.
    return data.isValid() ? data.toInt() : FormatDelimited;
}

void InputFromFolderDialog::done(int result)
{
    // A listing runs inside the event loop it hands control to: it ends at its next
    // progress point instead of filling a dialog that has closed.
    m_stop = true;
    QDialog::done(result);
}

// Takes the sheet pattern row out of the form or puts it back. Hiding the widgets alone could
// leave the gap of an empty row, so the row itself is removed. The row found is -1 when the field
// is not in the layout, which makes repeated calls with the same value harmless.
void InputFromFolderDialog::setSheetRowShown(bool shown)
{
    int row = -1;
    QFormLayout::ItemRole role;
    m_formLayout->getWidgetPosition(m_sheetsMatchingLineEdit, &row, &role);
    if (shown) {
        // Changing from one Excel type to another finds the row in place, and it must not be
        // inserted a second time.
        if (row < 0)
            m_formLayout->insertRow(2, m_sheetsMatchingLabel, m_sheetsMatchingLineEdit);
        m_sheetsMatchingLabel->show();
        m_sheetsMatchingLineEdit->show();
    } else {
        if (row >= 0) {
            // The label and the field survive takeRow() and can be inserted again later; the
            // returned layout items are not reused, so they are deleted here.
            const QFormLayout::TakeRowResult taken = m_formLayout->takeRow(row);
            delete taken.labelItem;
            delete taken.fieldItem;
        }
        m_sheetsMatchingLabel->hide();
        m_sheetsMatchingLineEdit->hide();
    }
}

void InputFromFolderDialog::onFileTypeChanged()
{
    const bool excel = isExcelFormat(fileType());
    m_listMatchesButton->setToolTip(
        excel ? tr("Click to list all currently matching Excel sheets.\nUseful for "
                   "checking matches.\nDoes not input the files.")
              : tr("Click to list all currently matching files.\nUseful for checking "
                   "matches.\nDoes not input the files."));
    m_matchesTableWidget->setColumnHidden(SheetNamesColumn, !excel);
    setSheetRowShown(excel);
}

void InputFromFolderDialog::onBrowseFolder()
{
    const QString current = m_folderLineEdit->text();
    const QString chosen = QDir::toNativeSeparators(QFileDialog::getExistingDirectory(
        this, tr("Select folder"), current, fileDialogOptions(QFileDialog::ShowDirsOnly)));
    // An empty result means the folder dialog was cancelled; in that case, or when the same folder
    // is chosen, the listed matches stay.
    if (!chosen.isEmpty() && chosen != current) {
        m_folderLineEdit->setText(chosen);
        onResetList();
    }
}

void InputFromFolderDialog::onResetList()
{
    m_matchesTableWidget->setRowCount(0);
    m_messageLabel->hide();
    m_warningsTextEdit->clear();
    m_warningsTextEdit->hide();
    m_copyButton->setEnabled(false);
    // Lets the cleared table be painted before any longer work starts.
    QCoreApplication::processEvents();
}

void InputFromFolderDialog::onStop()
{
    // Only asks for the end: the listing goes on until it next tests the flag.
    m_stop = true;
}

void InputFromFolderDialog::onHelpRequested()
{
    showHelpTopic(QStringLiteral("Input_multiple_files_into_dataset"), this);
}

QString InputFromFolderDialog::labelText(const QLabel *label) const
{
    // Gives a field's caption for use inside a message, so a label "Folder:" is quoted as
    // 'Folder'.
    QString text = label->text();
    text.remove(QLatin1Char(':'));
    return text;
}

void InputFromFolderDialog::addWarningLine(const QString &line)
{
    m_warningsTextEdit->appendPlainText(line);
    m_warningsTextEdit->show();
}

void InputFromFolderDialog::setListing(bool on)
{
    m_listing = on;
    m_stopButton->setEnabled(on);
    // Editing what is being listed would clear the table under the running listing.
    m_listMatchesButton->setEnabled(!on);
    m_folderLineEdit->setEnabled(!on);
    m_filesMatchingLineEdit->setEnabled(!on);
    m_sheetsMatchingLineEdit->setEnabled(!on);
    m_fileTypeCombo->setEnabled(!on);
    m_browseFolderButton->setEnabled(!on);
    m_recurseFolderCheckBox->setEnabled(!on);
}

// Checks the fields, then runs the whole listing before returning. An unset folder, a wildcard in
// the folder or an unset file pattern ends it with a warning; the other checks warn and let the
// listing go ahead.
void InputFromFolderDialog::onListMatches()
{
    // Events are handled during a listing, so this slot could be entered again while the first
    // call is still running.
    if (m_listing)
        return;
    BusyCursor busy;
    // The fields are read once, so the checks and the listing work on the same values.
    const FolderSpec source = folderSpec();
    const QString folderText = source.folder;
    const QString fileWildcard = source.fileMatch;
    onResetList();
    Counters counters;
    // Shows zero totals at once, so the message is also there when a check below ends the call.
    showSummary(counters);

    if (folderText.isEmpty()) {
        addWarningLine(tr("'%1' is unset").arg(labelText(m_folderLabel)));
        return;
    }
    if (folderText.contains(QLatin1Char('*')) || folderText.contains(QLatin1Char('?'))) {
        addWarningLine(
            tr("'%1' should not contain '*' or '?' wildcards").arg(labelText(m_folderLabel)));
        return;
    }
    if (fileWildcard.isEmpty()) {
        addWarningLine(tr("'%1' is unset").arg(labelText(m_filesMatchingLabel)));
        return;
    }
    if (fileWildcard.contains(QLatin1Char('\\')) || fileWildcard.contains(QLatin1Char('/'))) {
        addWarningLine(tr("'%1' should not contain '\\' or '/' characters")
                           .arg(labelText(m_filesMatchingLabel)));
    } else {
        const QString extension = source.fileExtension().toLower();
        if (!extension.isEmpty() && settings()) {
            const int mapped =
                optionDefaults().inputFileExtensions().value(extension, NoFileFormat);
            // An extension without a mapping gives no warning; one mapped to another type than the
            // selected one does, but the selected type is still used.
            if (mapped != NoFileFormat && mapped != fileType()) {
                addWarningLine(tr("File type '%1' may be incorrect for extension '%2'")
                                   .arg(fileFormatName(fileType()), extension));
            }
        }
        static const QString wildcardChars = QStringLiteral("*?[]");
        // Any one of the four characters is enough: "data.csv" gives the warning, "data?.csv" and
        // "data[12].csv" do not.
        if (std::none_of(wildcardChars.cbegin(), wildcardChars.cend(),
                         [&](QChar c) { return fileWildcard.contains(c); })) {
            addWarningLine(tr("'%1' should usually contain '*' or '?' wildcards")
                               .arg(labelText(m_filesMatchingLabel)));
        }
    }

    // done() raises the flag even when nothing is being listed; left set, it would end this
    // listing at its first test.
    m_stop = false;
    setListing(true);
    QString path = folderText;
    // QDir works with forward slashes, so "C:\data\in" is looked up as "C:/data/in", while
    // warnings keep the text as typed.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QDir folder(path);
    if (!folder.exists()) {
        addWarningLine(tr("Folder '%1' not found").arg(folderText));
    } else {
        const QSet<QString> blocked =
            settings() ? optionDefaults().blockedInputExtensionSet() : QSet<QString>();
        // One set serves the whole recursion, so a folder reached by two routes is recognised on
        // the second.
        QSet<QString> visited;
        listFolder(folder, {fileWildcard}, source.sheetMatch, source.recurse, blocked, counters,
                   visited);
    }
    // Tested before the flag is cleared below, since afterwards a stopped listing could not be
    // told from a complete one.
    if (m_stop)
        addWarningLine(tr("Stopped by user"));
    setListing(false);
    m_stop = false;
    m_copyButton->setEnabled(m_matchesTableWidget->rowCount() > 0);
    m_matchesTableWidget->resizeRowsToContents();
}

// Lists the matching files of one folder in name order, then goes down into its subfolders. The
// name filters apply to files only, so with "*.csv" a subfolder of any name is still searched.
// Rows go straight into the table, while the counters and visited folders are passed by reference
// and build up over all levels.
void InputFromFolderDialog::listFolder(const QDir &folder, const QStringList &nameFilters,
                                       const QString &sheetWildcard, bool recurse,
                                       const QSet<QString> &blocked, Counters &counters,
                                       QSet<QString> &visited)
{
    const QString shownFolder = QDir::toNativeSeparators(folder.absolutePath());
    if (!folder.exists()) {
        addWarningLine(tr("Folder '%1' not found").arg(shownFolder));
        return;
    }
    // A folder reached again through a link is not listed twice (a link to an ancestor
    // would otherwise never end).
    const QString canonical = folder.canonicalPath();
    if (visited.contains(canonical))
        return;
    // Entered before going down, so that a link inside this folder that leads back to it is
    // already known.
    visited.insert(canonical);
    ++counters.folders;
    if (!QFileInfo(folder.absolutePath()).isReadable())
        addWarningLine(tr("Folder '%1' is not readable").arg(shownFolder));

    const int type = fileType();
    const bool excel = isExcelFormat(type);
    const QFileInfoList files = folder.entryInfoList(nameFilters, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        const QString shownPath = QDir::toNativeSeparators(file.absoluteFilePath());
        const qint64 size = file.size();
        QStringList sheets;
        bool problem = false;
        if (excel) {
            QList<WorkbookSheet> all;
            if (readWorkbookSheets(type, file.absoluteFilePath(), &all, nullptr)) {
                for (const WorkbookSheet &sheet : qAsConst(all)) {
                    if (sheet.hasData() && sheetNameMatches(sheet.name, sheetWildcard))
                        sheets << sheet.name;
                }
                counters.sheets += sheets.size();
                // A workbook that was read but has no matching sheet with data gets no row, and
                // its bytes are not counted.
                if (sheets.isEmpty())
                    continue;
            } else {
                // Listed as a problem, as the folder read reports it, not left out unseen.
                if (size > 0)
                    addWarningLine(tr("'%1' cannot be read").arg(shownPath));
                problem = true;
            }
        }
        const int row = m_matchesTableWidget->rowCount();
        m_matchesTableWidget->insertRow(row);
        counters.bytes += size;
        // An empty workbook that could not be read was not warned about above, so this is its one
        // line about the contents.
        if (size == 0) {
            addWarningLine(tr("File '%1' is 0 bytes").arg(shownPath));
            problem = true;
        } else if (size > LargeFileBytes) {
            // Size alone is not a problem: the file gets a warning line, but its row keeps the
            // normal colour.
            addWarningLine(tr("File '%1' is %2KB").arg(shownPath, sizeText(size)));
        }
        const bool readable = file.isReadable();
        if (!readable) {
            addWarningLine(tr("File '%1' is not readable").arg(shownPath));
            problem = true;
        }
        // suffix() is the part after the last dot, so "a.tar.gz" is looked up as "gz". A blocked
        // file is still listed, in red.
        if (blocked.contains(file.suffix().toLower())) {
            addWarningLine(tr("File '%1' has extension blocked in 'Preferences>Input "
                              "Extensions'")
                               .arg(shownPath));
            problem = true;
        }
        // One text for each column, in column order. The creation time is empty where the file
        // system does not supply one.
        const QStringList texts{QDir::toNativeSeparators(file.absolutePath()),
                                file.fileName(),
                                sheets.join(QLatin1Char('\n')),
                                sizeText(size),
                                isoText(file.birthTime()),
                                isoText(file.lastModified()),
                                readable ? tr("Yes") : tr("No")};
        for (int c = 0; c < ColumnCount; ++c) {
            auto *item = new QTableWidgetItem(texts.at(c));
            item->setToolTip(texts.at(c));
            item->setTextAlignment(Qt::AlignTop |
                                   (c == SizeColumn ? Qt::AlignRight : Qt::AlignLeft));
            if (problem)
                item->setForeground(QColor(0xAA0000));
            m_matchesTableWidget->setItem(row, c, item);
        }
        // Excel files report progress after each row, other files when the table reaches 10, 20,
        // 30 rows and so on, counted over all folders. Handling events here is what lets a Stop
        // press or a close reach m_stop, so the flag is tested straight after.
        if (excel || (row + 1) % 10 == 0) {
            m_matchesTableWidget->resizeRowToContents(row);
            showSummary(counters);
            QCoreApplication::processEvents();
            if (m_stop) {
                showSummary(counters);
                return;
            }
        }
    }
    showSummary(counters);
    // Gives a folder with fewer rows than a progress step, or with no match at all, a chance to be
    // stopped before its subfolders are read.
    QCoreApplication::processEvents();

    if (m_stop || !recurse)
        return;
    const QFileInfoList folders =
        folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &sub : folders) {
        // A stop inside a subfolder returns here, and this test then ends the loop at each level
        // in turn.
        if (m_stop)
            return;
        listFolder(QDir(sub.absoluteFilePath()), nameFilters, sheetWildcard, true, blocked,
                   counters, visited);
    }
}

void InputFromFolderDialog::showSummary(const Counters &counters)
{
    // Picks the largest unit that gives at least 1: 1023 bytes stay in B, 1536 become 1.5 KB and
    // 1048576 become 1 MB.
    const qint64 bytes = counters.bytes;
    double number = double(bytes);
    QString unit = QStringLiteral("B");
    if (bytes > 1073741823) {
        number = double(bytes) / 1073741824.0;
        unit = QStringLiteral("GB");
    } else if (bytes > 1048575) {
        number = double(bytes) / 1048576.0;
        unit = QStringLiteral("MB");
    } else if (bytes > 1023) {
        number = double(bytes) / 1024.0;
        unit = QStringLiteral("KB");
    }
    // The sheet part is left out at zero, so it does not appear for file types without sheets.
    const QString sheets = counters.sheets >= 1
                               ? tr(" and %1 sheet(s)").arg(intText(counters.sheets, true))
                               : QString();
    // The file count is the number of table rows, so files listed as problems are included.
    QString text =
        tr("%1 file(s)%2 matched in %3 folder(s), total size %4%5")
            .arg(intText(m_matchesTableWidget->rowCount(), true), sheets,
                 intText(counters.folders, true), doubleText(number, true, 1, true), unit);
    if (m_stop)
        text += tr(" (stopped by user)");
    m_messageLabel->setText(text);
    m_messageLabel->show();
}

// Copies the table as a dataset with a header row. It goes over all columns, so the sheet names
// column is included even while it is hidden, and several sheet names stay in one cell, separated
// by line breaks.
void InputFromFolderDialog::onCopy()
{
    BusyCursor busy;
    const int rows = m_matchesTableWidget->rowCount();
    Dataset data;
    data.setColumnCount(ColumnCount);
    QStringList titles;
    for (int c = 0; c < ColumnCount; ++c)
        titles << matchesColumnTitle(c);
    data.setHeader(titles);
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c) {
            const QTableWidgetItem *item = m_matchesTableWidget->item(r, c);
            // A cell without an item becomes an empty text, which keeps the later columns of that
            // row in place.
            cells << (item ? item->text() : QString());
        }
        data.appendRow(cells);
    }
    const int format = settings() ? settings()->copyDataAs() : 0;
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data.toMimeData(format));
}
