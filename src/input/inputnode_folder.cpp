// Folder inputs: every matching file (and every matching sheet of a workbook) read with the
// item's options, checked against the schema, given its meta information and stacked.

#include "input/inputnode.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/paths.h"
#include "graph/graphscene.h"
#include "graph/memorylimit.h"
#include "graph/runstate.h"
#include "input/xl/sheetnames.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <vector>

namespace
{

QString nativeAbsolute(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Lines of one group of a header-mismatch report: at most five, then "+ n other(s)".
void appendLimited(QStringList &lines, const QStringList &group)
{
    // Five lines print in full with no closing line; six give five and "+ 1 other", eight give
    // five and "+ 3 others".
    for (int i = 0; i < group.size(); ++i) {
        if (i == 5) {
            const int rest = group.size() - 5;
            lines << QStringLiteral("  + %1 %2")
                         .arg(rest)
                         .arg(rest == 1 ? QStringLiteral("other") : QStringLiteral("others"));
            return;
        }
        lines << group.at(i);
    }
}

// The folder's path as compared: links resolved where it exists, else cleaned and absolute.
QStringList folderComponents(const QString &folder)
{
    // canonicalFilePath() gives an empty text for a path that does not exist, hence the fallback.
    // The root folder splits into an empty list, which folderWithin() takes as holding every
    // folder below it.
    const QFileInfo info(folder);
    QString path = info.exists() ? info.canonicalFilePath() : QString();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Whether the folder of inner is outer itself, or (with below) a folder under it: whole
// names compared, so /data/sales2 is not inside /data/sales, and letter case counts.
bool folderWithin(const QStringList &inner, const QStringList &outer, bool below)
{
    // The length test also keeps inner.at(i) in range below. With outer data/sales, inner
    // data/sales/2024 passes only when below is set.
    if (inner.size() < outer.size() || (!below && inner.size() != outer.size()))
        return false;
    for (int i = 0; i < outer.size(); ++i) {
        if (inner.at(i) != outer.at(i))
            return false;
    }
    return true;
}

} // namespace

bool InputNode::readsFolderFile(const QString &path) const
{
    if (!isFolder())
        return false;
    const FolderSpec source = folderSpec();
    if (source.folder.trimmed().isEmpty())
        return false;
    // The file names are matched as the folder listing matches them when it reads.
    const QFileInfo file(path);
    const QString wildcard =
        source.fileMatch.trimmed().isEmpty() ? QStringLiteral("*") : source.fileMatch.trimmed();
    // The converted pattern is anchored, so it must fit the whole name: *.csv takes A.CSV but not
    // a.csv.bak.
    const QRegularExpression names(QRegularExpression::wildcardToRegularExpression(wildcard),
                                   QRegularExpression::CaseInsensitiveOption);
    if (!names.match(file.fileName()).hasMatch())
        return false;
    // The file's folder is compared, not the file, so the answer does not depend on the file
    // existing yet.
    return folderWithin(folderComponents(file.absolutePath()),
                        folderComponents(source.dir().absolutePath()), source.recurse);
}

// One visited set serves the whole recursion, and the unreadable count starts afresh, because
// readFolder() takes it as its first count of failures.
QStringList InputNode::folderFiles(const QDir &folder, const QStringList &wildcards, bool recurse,
                                   const QSet<QString> &blocked)
{
    QSet<QString> visited;
    QStringList files;
    m_unreadableListed = 0;
    listFolderFiles(folder, wildcards, recurse, blocked, visited, files);
    return files;
}

// Lists a folder's own files by name before going down into its sub-folders, also by name. This
// order becomes the order of the rows in the stacked dataset.
void InputNode::listFolderFiles(const QDir &folder, const QStringList &wildcards, bool recurse,
                                const QSet<QString> &blocked, QSet<QString> &visited,
                                QStringList &files)
{
    const QString shown = QDir::toNativeSeparators(folder.absolutePath());
    // canonicalPath() is empty for a folder that does not exist, so this case must be dealt with
    // before the visited test.
    if (!folder.exists()) {
        addWarning(QStringLiteral("Folder '%1' not found").arg(shown));
        return;
    }
    const QFileInfo info(folder.absolutePath());
    if (!info.isReadable()) {
        addWarning(QStringLiteral("Folder '%1' is not readable").arg(shown));
        return;
    }
    // A link back to a folder already listed would repeat files or never end.
    const QString canonical = folder.canonicalPath();
    if (visited.contains(canonical))
        return;
    visited.insert(canonical);

    const QFileInfoList entries = folder.entryInfoList(wildcards, QDir::Files, QDir::Name);
    for (const QFileInfo &file : entries) {
        const QString path = nativeAbsolute(file.absoluteFilePath());
        // The order of the tests matters for the outcome: an unreadable file is counted and later
        // fails the item, while an empty or blocked one just gives a warning.
        if (!file.isReadable()) {
            addWarning(QStringLiteral("File '%1' is not readable").arg(path));
            ++m_unreadableListed;
        } else if (file.size() < 1)
            addWarning(QStringLiteral("File '%1' is 0 bytes").arg(path));
        else if (blocked.contains(blockableExtension(file.fileName())))
            addWarning(QStringLiteral("File '%1' extension blocked in 'Preferences>Input "
                                      "Extensions'")
                           .arg(path));
        else
            files << file.absoluteFilePath();
    }
    if (!recurse)
        return;
    // The wildcards are left out here because they describe file names: *.csv would hide a
    // sub-folder named 2024.
    const QFileInfoList folders =
        folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &sub : folders) {
        // A stop leaves the list incomplete, which does no harm because readFolder() tests the
        // flag again before it reads or stacks.
        if (stopRequested)
            return;
        listFolderFiles(QDir(sub.absoluteFilePath()), wildcards, true, blocked, visited, files);
    }
}

// The sheet counts for workbooks alone; for other types the caller passes an empty one.
bool InputNode::readFolderPart(const QString &path, const QString &sheet, Dataset &dataset,
                               double from, double to)
{
    if (isExcel())
        return readExcel(path, sheet, dataset, from, to);
    return readFile(path, dataset, from, to);
}

// Works in two passes: each file or sheet is first read into a part of its own, then the parts are
// stacked into m_dataset. A stop or a schema error therefore ends the read with an empty dataset,
// while a part that cannot be read lets the others go on and turns the status to Error at the end.
void InputNode::readFolder()
{
    m_filesRead = 0;
    m_sheetsRead = 0;
    m_dataset.clear();
    m_inputColumnNames.clear();
    const FolderSpec source = m_options.folderSpec;
    const QDir folder = source.dir();
    if (source.folder.trimmed().isEmpty() || !folder.exists()) {
        addWarning(QStringLiteral("Folder '%1' not found")
                       .arg(QDir::toNativeSeparators(folder.absolutePath())));
        m_status = StatusError;
        return;
    }

    const QSet<QString> blocked =
        settings() ? optionDefaults().blockedInputExtensionSet() : QSet<QString>();
    const QString fileMatch =
        source.fileMatch.trimmed().isEmpty() ? QStringLiteral("*") : source.fileMatch.trimmed();
    QStringList files = folderFiles(folder, {fileMatch}, source.recurse, blocked);
    // A file that cannot be read leaves its rows out: the item fails rather than passing on
    // a part of the folder as the whole.
    int failedParts = m_unreadableListed;
    // The files this graph writes are its results, not its sources: read back, each run
    // would add the last run's rows again.
    if (const GraphScene *scene = graphScene()) {
        // The iterator moves on only when a file is kept; erase() already returns the next one.
        for (auto it = files.begin(); it != files.end();) {
            const Node *writer = scene->itemWriting(*it);
            if (!writer) {
                ++it;
                continue;
            }
            addInfo(
                {QStringLiteral("'%1' left out: it is written by %2 (Id=%3)")
                     .arg(nativeAbsolute(*it), writer->label(), QString::number(writer->id()))});
            it = files.erase(it);
        }
    }
    onProcessed(0.0);

    // A part without invalid bytes has both indexes equal, an empty range.
    struct Part {
        Dataset data;
        QString label;
        // Its entries of m_invalidByteFiles: [firstInvalid, endInvalid).
        int firstInvalid = 0;
        int endInvalid = 0;
    };
    std::vector<Part> parts;
    const bool excel = isExcel();
    const int n = files.size();
    int filesCounted = 0;
    const QLocale locale;
    for (int i = 0; i < n && !stopRequested; ++i) {
        const QString &path = files.at(i);
        const QString shown = nativeAbsolute(path);
        if (!QFileInfo::exists(path))
            continue;
        if (blocked.contains(blockableExtension(path))) {
            addWarning(QStringLiteral("The extension for '%1' is blocked in "
                                      "'Preferences>Input Extensions'")
                           .arg(shown));
            continue;
        }
        // A single unnamed sheet lets files that are not workbooks pass once through the same loop
        // as worksheets.
        QStringList sheets{QString()};
        if (excel) {
            QList<WorkbookSheet> all;
            QString error;
            XlFailure failure;
            // An .xls workbook is read whole for its sheet list: Stop and the memory limit are
            // heard as it is.
            const auto keepReading = [this](double) {
                return !stopRequested && !memoryLimitReached();
            };
            if (!readWorkbookSheets(m_fileType, path, &all, &error, &failure, keepReading)) {
                // A user's stop leaves the loop and is reported below. A stop caused by the memory
                // limit does not set stopRequested, so the workbook counts as a failed part.
                if (failure.kind == XlFailureKind::Stopped && stopRequested)
                    break;
                // A workbook that does not open is a failed file, not one without matches.
                addWarning(QStringLiteral("'%1' cannot be read").arg(shown));
                ++failedParts;
                continue;
            }
            sheets.clear();
            for (const WorkbookSheet &sheet : qAsConst(all)) {
                // A workbook left with no sheets is neither a failure nor counted among the files
                // read.
                if (sheet.hasData() && sheetNameMatches(sheet.name, source.sheetMatch))
                    sheets << sheet.name;
            }
            if (!sheets.isEmpty())
                ++filesCounted;
        }
        // Each file gets an equal share of the progress: the second of four runs from 0.25 to 0.5.
        // The cast keeps the division from being a whole-number one.
        const double from = double(i) / n;
        const double to = double(i + 1) / n;
        for (const QString &sheet : qAsConst(sheets)) {
            if (stopRequested)
                break;
            const QString label =
                sheet.isEmpty() ? shown : QStringLiteral("%1[%2]").arg(shown, sheet);
            // Both sizes are noted before the read, so that whatever this part adds to the two
            // lists can be told apart afterwards.
            const int warningsBefore = m_warnings.size();
            const int invalidBefore = m_invalidByteFiles.size();
            Dataset data;
            if (!readFolderPart(path, sheet, data, from, to)) {
                addWarning(QStringLiteral("'%1' cannot be read").arg(label));
                ++failedParts;
                continue;
            }
            // A part without columns is skipped with a warning but not counted as failed, so it
            // does not turn the status to Error.
            if (data.hasNoColumns()) {
                addWarning(QStringLiteral("'%1' has no data").arg(label));
                continue;
            }
            addInfo(
                {QStringLiteral("Read %1 column(s) x %2 row(s)")
                     .arg(locale.toString(data.columnCount()), locale.toString(data.rowCount()))});
            // Any header value but 0 makes the first row the header here, a pending guess (2)
            // included. This has to come before the column names are taken and the schema is
            // checked.
            data.setHasHeader(m_options.header != 0);
            // parts stays empty until a part is accepted, so files that failed or had no data do
            // not use up this first-part step.
            if (parts.empty()) {
                if (m_options.header != 1 && m_options.schema.inUse)
                    addWarning(QStringLiteral("Using a schema, but 'has header' not checked"));
                // Taken before the schema and the meta information can change the columns, so
                // these are the names as read.
                m_inputColumnNames = data.columnNames();
            }
            // A schema error in one part gives up the whole folder, parts already accepted
            // included.
            if (!applySchema(data)) {
                addWarning(QStringLiteral("'%1' schema validation error").arg(label));
                m_status = StatusError;
                m_dataset.clear();
                return;
            }
            // The meta information comes after the schema check, so an added meta column is not
            // checked as one of the file's own.
            addMetaInfo(path, sheet, data);
            parts.push_back(
                {std::move(data), label, invalidBefore, int(m_invalidByteFiles.size())});
            // Puts a heading above this part's warnings: with 4 warnings before and 6 now, it goes
            // in at index 4, ahead of the two new ones.
            if (m_warnings.size() > warningsBefore)
                m_warnings.insert(warningsBefore, QStringLiteral("Read file '%1'").arg(label));
        }
    }

    if (stopRequested) {
        addWarning(QStringLiteral("Stopped by user"));
        m_status = StatusError;
        return;
    }
    if (parts.empty()) {
        // Where no file matched, the warning says so: the mask, or the folder, is the fault.
        if (files.isEmpty() && failedParts == 0) {
            addWarning(QStringLiteral("No files read: no file in '%1' matches '%2'")
                           .arg(QDir::toNativeSeparators(folder.absolutePath()), fileMatch));
        } else {
            addWarning(QStringLiteral("No files read"));
        }
        // Nothing matched is an empty result; matching files that all failed are an error.
        m_status = failedParts > 0 ? StatusError : StatusDone;
        return;
    }

    if (excel) {
        // A workbook counts once however many of its sheets matched, while each stacked sheet is a
        // part: three workbooks of two sheets give 6 sheets from 3 files.
        m_filesRead = filesCounted;
        m_sheetsRead = int(parts.size());
        addInfo({QStringLiteral("%1 sheet(s) read from %2 file(s)")
                     .arg(m_sheetsRead)
                     .arg(m_filesRead)});
    } else {
        m_filesRead = int(parts.size());
        addInfo({QStringLiteral("%1 file(s) read").arg(m_filesRead)});
    }
    // Each file's invalid bytes are looked for in the rows it gave the stacked dataset.
    const auto placeInvalidBytes = [this](const Part &part, int firstRow, int rows) {
        for (int f = part.firstInvalid; f < part.endInvalid; ++f) {
            m_invalidByteFiles[f].firstRow = firstRow;
            m_invalidByteFiles[f].rows = rows;
        }
    };
    // The row count must be taken before the next line moves the data out of the part. The first
    // part then sets the columns the others are aligned to.
    placeInvalidBytes(parts.front(), 0, parts.front().data.rowCount());
    m_dataset = std::move(parts.front().data);
    for (size_t p = 1; p < parts.size(); ++p) {
        // Read before stacking adds the rows: on top of 100 rows, a part of 40 gets firstRow 100
        // and rows 40.
        const int firstRow = m_dataset.rowCount();
        placeInvalidBytes(parts[p], firstRow, parts[p].data.rowCount());
        stackFolderPart(parts[p].data, parts[p].label);
        // Releases each part once its rows are copied; otherwise all of them would stay in memory
        // beside the growing dataset.
        parts[p].data.clear();
    }

    const QString extension = source.fileExtension();
    if (!extension.isEmpty() && settings()) {
        // An extension without a mapping gives NoFileFormat and no warning. A mismatch is only
        // pointed out and does not change the status.
        const int mapped =
            optionDefaults().inputFileExtensions().value(extension.toLower(), NoFileFormat);
        if (mapped != NoFileFormat && mapped != m_fileType) {
            addWarning(QStringLiteral("File match filter '%1' may not match data type: %2")
                           .arg(source.fileMatch, fileFormatName(m_fileType)));
        }
    }
    // The rows that could be read stay in the dataset, but the Error status keeps them from being
    // handed on downstream.
    if (failedParts > 0) {
        addWarning(QStringLiteral("%1 file(s) of the folder not read").arg(failedParts));
        m_status = StatusError;
        return;
    }
    m_status = StatusDone;
}

// Expects the first part in m_dataset and, for a meta column, that both sides already have it
// last. Without a schema, columns pair by position and differences are reported. With a schema and
// extraColumns 0, the extra columns pair by name. With other settings the columns are taken as
// applySchema() left them.
void InputNode::stackFolderPart(Dataset &part, const QString &label)
{
    Dataset &stacked = m_dataset;
    const bool meta = m_options.metaInfoPosition == MetaEveryRow;
    const Schema &schema = m_options.schema;

    if (!schema.inUse) {
        const QStringList a = stacked.columnNames();
        const QStringList b = part.columnNames();
        QStringList missing;
        QStringList renamed;
        QStringList extra;
        // Names are compared position by position: id, name against id, title, city gives a
        // difference at column 2 and an extra column 3. This only reports; the columns are still
        // stacked by position.
        for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
            if (i < a.size() && i < b.size()) {
                if (a.at(i) != b.at(i)) {
                    renamed << QStringLiteral("  Column name difference at column %1: '%2' -> "
                                              "'%3'")
                                   .arg(i + 1)
                                   .arg(a.at(i), b.at(i));
                }
            } else if (i < a.size()) {
                missing << QStringLiteral("  Missing column %1: '%2'").arg(i + 1).arg(a.at(i));
            } else {
                extra << QStringLiteral("  Extra column %1: '%2'").arg(i + 1).arg(b.at(i));
            }
        }
        if (!missing.isEmpty() || !renamed.isEmpty() || !extra.isEmpty()) {
            QStringList lines{QStringLiteral("'%1' header mismatch:").arg(label)};
            appendLimited(lines, missing);
            appendLimited(lines, renamed);
            appendLimited(lines, extra);
            addWarning(lines.join(QLatin1Char('\n')));
        }
    } else if (schema.extraColumns == 0) {
        // Columns beyond the schema's are matched by name, the meta column staying last.
        const int stackedEnd = stacked.columnCount() - (meta ? 1 : 0);
        // Example: after two schema columns, stacked has x, y and part has y, z. No x is found, so
        // a blank column goes in at index 2; y is then found at 3, and z is left at 4 for the
        // widening below to add to stacked.
        for (int p = schema.columnNames.size(); p < stackedEnd; ++p) {
            const QString name = stacked.columnName(ColumnIndex(p));
            // Worked out anew each time, because an insertion in the previous round made the part
            // wider.
            const int partEnd = part.columnCount() - (meta ? 1 : 0);
            int found = -1;
            // Columns before p are already placed, so the search starts at p. Repeated names thus
            // pair up in turn instead of matching the same column twice.
            for (int q = p; q < partEnd; ++q) {
                if (part.columnName(ColumnIndex(q)) == name) {
                    found = q;
                    break;
                }
            }
            // A missing column is filled with a blank one, placed before the meta column even when
            // the part has no extra columns left.
            if (found >= 0)
                part.moveColumn(ColumnIndex(found), ColumnIndex(p));
            else
                part.insertColumn(ColumnIndex(qMin(p, partEnd)));
        }
    }

    if (!schema.inUse || schema.extraColumns == 0) {
        // Aligned by position; a meta column stays the last column of both.
        while (part.columnCount() < stacked.columnCount()) {
            // Inserting at the last index pushes the meta column right: a, b, meta becomes a, b,
            // blank, meta.
            if (meta)
                part.insertColumn(ColumnIndex(part.columnCount() - 1));
            else
                part.addColumn();
        }
        while (stacked.columnCount() < part.columnCount()) {
            if (meta) {
                // This is the index of stacked's meta column. The part is wider, so it has a data
                // column there: a, b, meta beside a, b, c, meta inserts c at index 2.
                const int at = stacked.columnCount() - 1;
                stacked.insertColumn(ColumnIndex(at), part.columnName(ColumnIndex(at)));
            } else {
                // Taken before the column is added, when the count equals the new column's index.
                const int at = stacked.columnCount();
                stacked.addColumn();
                if (stacked.hasHeader())
                    stacked.setColumnName(ColumnIndex(at), part.columnName(ColumnIndex(at)));
            }
        }
    }

    // Rows are appended in the part's order, which the row ranges noted for files with invalid
    // bytes depend on.
    const int rows = part.rowCount();
    for (int r = 0; r < rows; ++r)
        stacked.appendRowOf(part, RowIndex(r));
}
