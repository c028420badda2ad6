// Output item: writing a workbook sheet, the column formats chosen for it and the style copy.

#include "output/outputnode.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/fileformat.h"
#include "data/paths.h"
#include "graph/runstate.h"
#include "graph/writejournal.h"
#include "input/excelworkbook.h"
#include "output/targetlock.h"

#include <QFile>
#include <QFileInfo>

namespace
{

const int xlsxMaxRows = 1048576;
const int xlsxMaxColumns = 16384;
const int xlsOutputMaxRows = 65536;
const int xlsOutputMaxColumns = 256;
// The significant digits a spreadsheet keeps of a number.
const int spreadsheetDigits = 15;

// Whether the path's extension stands for the file type: the type's own, or one the output
// extensions (the user's, else the defaults) map to it.
bool extensionMatchesType(const QString &path, int fileType)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == fileFormatExtension(fileType) ||
           optionDefaults().outputFileExtensions().value(extension, -1) == fileType;
}

} // namespace

void OutputNode::excelFormatsForWrite(QMap<int, ExcelFormat> &formats,
                                      QMap<int, QString> &dateFormats) const
{
    if (m_heldExcelFormats.held) {
        formats = m_heldExcelFormats.formats;
        dateFormats = m_heldExcelFormats.dateFormats;
        return;
    }
    formats.clear();
    dateFormats.clear();
    const Node *up = singleUpstreamNode();
    if (!up || !up->dataset())
        return;
    const Dataset &data = *up->dataset();
    const QStringList known = settings() ? optionDefaults().dateFormatList() : QStringList();
    for (int c = 0; c < data.columnCount(); ++c) {
        ExcelFormat format = excelFormatForColumn(ColumnIndex(c));
        if (format == ExcelAutomatic) {
            QString dateFormat;
            switch (data.guessColumnType(ColumnIndex(c), known, &dateFormat)) {
            case 1:
                // Codes and ids in digits (a postcode "0012", a 20-digit id) would come back
                // from number cells as other texts: such a column keeps its texts.
                format = data.holdsNumberCodes(ColumnIndex(c), spreadsheetDigits) ? ExcelText
                                                                                  : ExcelNumber;
                break;
            case 2:
                format = ExcelBoolean;
                break;
            case 3:
                format = ExcelDate;
                dateFormats.insert(c, dateFormat);
                break;
            case 4:
                format = ExcelTime;
                break;
            default:
                format = ExcelText;
            }
        } else if (format == ExcelDate) {
            QString dateFormat;
            data.guessDateFormat(ColumnIndex(c), known, &dateFormat, 50);
            dateFormats.insert(c, dateFormat);
        }
        formats.insert(c, format);
    }
    if (m_heldExcelFormats.holding) {
        m_heldExcelFormats.formats = formats;
        m_heldExcelFormats.dateFormats = dateFormats;
        m_heldExcelFormats.held = true;
    }
}

QString excelSheetWritten(const QString &sheet)
{
    return sheet.isEmpty() ? QStringLiteral("Quarrow") : sheet;
}

bool OutputNode::excelSheetHasColumns(const QString &path, const QString &sheet) const
{
    Dataset data;
    ExcelReadOptions options;
    options.fileType = m_fileType;
    options.path = path;
    options.sheet = sheet;
    ExcelReadResult read;
    if (!readExcelSheet(options, data, &read))
        return false;
    return data.columnCount() > 0;
}

bool OutputNode::writeExcelFile(const QString &path, const QString &sheet, const Dataset &dataset,
                                const QMap<int, ExcelFormat> &excelFormats,
                                const QMap<int, QString> &dateFormats)
{
    if (m_options.writeMode == WriteDisabled)
        return false;
    // Another run editing or creating the same workbook waits until this one has saved it,
    // so that neither writes over a sheet the other added. A new workbook is locked through
    // an empty file made for the lock; the save replaces it, and a write that fails removes it.
    TargetLock lock;
    QString lockError;
    bool created = false;
    if (!isRegularFileOrNew(path)) {
        addWarning(QStringLiteral("'%1' is not a regular file").arg(path));
        return false;
    }
    if (!lock.lock(path, true, &created, &lockError)) {
        addWarning(QStringLiteral("Failed to write to %1: %2").arg(path, lockError));
        return false;
    }
    // Until the save replaces it, the empty file is the run's own: a second stop signal
    // removes it too.
    struct RemoveLockFile {
        const QString &path;
        bool remove;
        int slot;
        ~RemoveLockFile()
        {
            if (remove)
                QFile::remove(path);
            unregisterDisposableFile(slot);
        }
    } removeLockFile{path, created, created ? registerDisposableFile(path) : -1};
    const bool existed = !created;
    bool sheetScope = false;
    bool append = false;
    if (m_options.writeMode == WriteOverwrite) {
        sheetScope = m_options.excel.overwriteSheet == 1;
    } else if (m_options.writeMode == WriteAppend) {
        sheetScope = append = true;
    } else if (m_options.writeMode == WriteNew && existed) {
        addInfo({QStringLiteral("Write mode='%1' and '%2' already exists")
                     .arg(writeModeName(WriteNew), path)});
        return false;
    }
    const QString sheetName = excelSheetWritten(sheet);

    // Data the format cannot hold is not written at all: a cut workbook would pass for the
    // whole dataset.
    const bool xls = m_fileType == FormatExcelXls;
    const int maxRows = xls ? xlsOutputMaxRows : xlsxMaxRows;
    const int maxColumns = xls ? xlsOutputMaxColumns : xlsxMaxColumns;
    bool ok = false;
    const bool oversize = dataset.rowCount() > maxRows || dataset.columnCount() > maxColumns;
    if (oversize) {
        addWarning(xls ? QStringLiteral("The output dataset exceeds the maximum size for an Excel "
                                        ".xls file of %1 rows x %2 columns, it may be truncated "
                                        "by Excel (the Excel .xlsx format supports larger files)")
                             .arg(maxRows)
                             .arg(maxColumns)
                       : QStringLiteral("The output dataset exceeds the maximum size for an Excel "
                                        ".xlsx file of %1 rows x %2 columns, it may be truncated "
                                        "by Excel")
                             .arg(maxRows)
                             .arg(maxColumns));
        addWarning(QStringLiteral("Nothing was written to '%1': the dataset of %2 rows x %3 "
                                  "columns does not fit in a sheet")
                       .arg(path)
                       .arg(dataset.rowCount())
                       .arg(dataset.columnCount()));
    } else {
        ExcelSheetWriteOptions write;
        write.fileType = m_fileType;
        write.path = path;
        write.sheet = sheetName;
        // The empty file made for the lock holds no workbook to edit.
        write.useExisting = sheetScope && existed;
        write.append = append;
        // Whether an appended sheet holds cells already is learnt by the write in the one
        // load it makes (which hears Stop), not by reading the sheet beforehand.
        write.writeHeader = m_options.writeHeader;
        write.headerOnlyIfEmpty = append && m_options.writeHeaderOnlyIfEmpty;
        const Application *app = application();
        write.openFileHint =
            app && app->isCommandLineRun()
                ? QStringLiteral("If this file is open in another program, close it and run the "
                                 "command again.")
                : QStringLiteral("If this file is already open, close it and click the write to "
                                 "file button in the 'Data' tab.");
        write.formats = excelFormats;
        write.dateFormats = dateFormats;
        QString error;
        ok = writeExcelSheet(write, dataset, &error, this);
        if (ok) {
            removeLockFile.remove = false;
            if (!existed)
                WriteJournal::recordCreated(path);
            if (!existed)
                addInfo({QStringLiteral("Created file '%1'").arg(path)});
            else if (append)
                addInfo({QStringLiteral("Appended sheet '%1[%2]'").arg(path, sheetName)});
            else if (sheetScope)
                addInfo({QStringLiteral("Overwrote sheet '%1[%2]'").arg(path, sheetName)});
            else
                addInfo({QStringLiteral("Overwrote file '%1'").arg(path)});
        } else if (!error.isEmpty() && existed && !extensionMatchesType(path, m_fileType)) {
            // A file of another kind where the path's extension says so (out.csv kept as an
            // Excel output): no repair in a spreadsheet program helps, the path or type does.
            addWarning(QStringLiteral("'%1' extension is '%2' but file type is %3: the file is "
                                      "not written into (change the path's extension to '.%4' "
                                      "or the file type)")
                           .arg(path, QFileInfo(path).suffix(), fileFormatName(m_fileType),
                                fileFormatExtension(m_fileType)));
        } else if (!error.isEmpty()) {
            addWarnings(error.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        } else {
            addWarning(QStringLiteral("Failed to write to %1[%2]").arg(path, sheetName));
        }
    }

    if (m_options.excel.formatsMode == ExcelFormatsAutomatic) {
        // The columns of the workbook written: a one-file-per-key write leaves its Files
        // column out of every workbook, and of this line.
        QStringList lines{QStringLiteral("Formatting=Automatic sets Excel column formats as:")};
        for (auto it = excelFormats.begin(); it != excelFormats.end(); ++it) {
            if (it.key() >= dataset.columnCount())
                continue;
            lines << QStringLiteral("%1: %2").arg(dataset.columnName(ColumnIndex(it.key())),
                                                  excelFormatName(it.value()));
        }
        lines << QStringLiteral("Set 'Formatting' option to change");
        addInfo(lines);
    }

    // The styling goes onto a workbook this write saved: after a failed or stopped write the
    // target stays as it was.
    if (m_options.excel.useStyleTemplate && ok && !oversize) {
        const QString text = m_options.excel.styleTemplatePath.trimmed();
        if (!text.isEmpty()) {
            QString templatePath = pathWithoutSheet(text);
            const QString templateSheet = sheetOfPath(text);
            bool go = true;
            if (QFileInfo(templatePath).isRelative()) {
                const QString document = currentDocumentPath();
                if (document.isEmpty()) {
                    addWarning(QStringLiteral("Relative file path for '%1', but .transform not "
                                              "saved for it to be relative to")
                                   .arg(text));
                    go = false;
                } else {
                    templatePath =
                        absolutePathFrom(templatePath, QFileInfo(document).absolutePath());
                }
            }
            if (go) {
                const int templateType =
                    QFileInfo(templatePath)
                                .suffix()
                                .compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0
                        ? FormatExcelXls
                        : FormatExcelXlsx;
                QString error;
                if (copyExcelStyle(templateType, templatePath, templateSheet, m_fileType, path,
                                   sheetName, &error)) {
                    addInfo({QStringLiteral("Copied styling from '%1[%2]'")
                                 .arg(templatePath, templateSheet)});
                } else {
                    addWarning(QStringLiteral("Unable to copy styling from '%1[%2]: %3")
                                   .arg(templatePath, templateSheet, error));
                }
            }
        }
    }
    return ok;
}
