// Output item: one file (or workbook sheet) per distinct path named in a column.

#include "output/outputnode.h"

#include "app/application.h"
#include "app/dialoghooks.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "app/windowhooks.h"
#include "data/fileformat.h"
#include "data/numbertext.h"
#include "data/paths.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace
{

// After this many warnings the row checks add no more.
constexpr int WarningLimit = 1000;

// The function-local static is built on the first call and returned by reference, so the setter
// below and writeMultipleFiles() work on the same object. Until something is set it is empty,
// which the callers test for.
OutputNode::MultiFileConfirmHook &confirmHook()
{
    static OutputNode::MultiFileConfirmHook hook;
    return hook;
}

// Held as confirmHook() holds its hook. An empty one means the targets are written without a
// further question.
OutputNode::MultiFileTargetsHook &targetsHook()
{
    static OutputNode::MultiFileTargetsHook hook;
    return hook;
}

// Shows the text in the window's read-only dialog; a run without windows goes on without
// asking.
bool confirmByDialog(const QString &text)
{
    const Application *app = application();
    DialogHooks *dialogs = dialogHooks();
    // The cast gives null for a plain QCoreApplication and for no application at all, so no widget
    // is touched there. True counts as the user's consent.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) ||
        (app && app->isCommandLineRun()) || !dialogs)
        return true;
    QWidget *parent = windowHooks() ? windowHooks()->dialogParent() : nullptr;
    return dialogs->confirmMultiFileOutput(parent, text);
}

// Gives the blocked extensions in the one form they are looked up in: lower case, without dots. A
// list " .EXE, bat,," gives the two entries "exe" and "bat"; blank entries are skipped so that an
// empty extension is not blocked by a stray comma.
QSet<QString> blockedExtensionSet()
{
    QString list;
    if (Settings *store = settings())
        list = OptionDefaults(*store).blockedOutputExtensions();
    else
        list = defaultBlockedOutputExtensions();
    QSet<QString> set;
    for (const QString &entry : list.split(QLatin1Char(','))) {
        QString e = entry.trimmed().toLower();
        e.remove(QLatin1Char('.'));
        if (!e.isEmpty())
            set.insert(e);
    }
    return set;
}

// Removes the entry of column `removed` and moves every later entry down by one.
template <typename T> QMap<int, T> withoutColumn(const QMap<int, T> &map, int removed)
{
    // With column 2 removed, the keys 0, 2 and 3 become 0 and 2: the entry of 2 is dropped and
    // that of 3 takes its place. Without the shift, formats would land one column too far right.
    QMap<int, T> result;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key() < removed)
            result.insert(it.key(), it.value());
        else if (it.key() > removed)
            result.insert(it.key() - 1, it.value());
    }
    return result;
}

// What a path cell comes to (see resolveMultiFileCell()).
enum MultiFileCellKind {
    // The one kind whose rows are written. Rows of the kinds below count as dropped and make the
    // item fail.
    MultiFileTarget,
    MultiFileEmpty,
    MultiFileNoFileName,
    MultiFileRelativeUnsaved,
    MultiFileInvalid,
    MultiFileNoFolder,
    MultiFileNoName,
    MultiFileBlocked,
    MultiFileRefusedDocument,
    MultiFileRefusedInput
};

// One resolved path text, kept for the whole row loop. The absolute and target paths stay empty
// for kinds found before the blocked-extension check, so messages for those use the trimmed cell
// text.
struct MultiFileCell {
    MultiFileCellKind kind = MultiFileTarget;
    QString cell;     // trimmed
    QString absolute; // the absolute file path
    QString target;   // the absolute file path with the sheet
    int group = -1;   // the index of the target among the targets, once its first row came
};

// What the paths of cells are checked against.
struct MultiFilePlaces {
    QSet<QString> blocked;
    QString documentPath;
    QString documentFolder;
    // The files the inputs read, refused as targets unless only new files are written.
    QStringList inputFiles;
    bool refuseInputs = true;
};

// Gathered once before the rows are read, so that resolving a cell needs no walk through the
// graph. Without a scene the list of input files stays empty.
MultiFilePlaces multiFilePlaces(int writeMode, GraphScene *scene)
{
    MultiFilePlaces places;
    places.blocked = blockedExtensionSet();
    places.documentPath = currentDocumentPath();
    places.documentFolder =
        places.documentPath.isEmpty() ? QString() : QFileInfo(places.documentPath).absolutePath();
    if (scene) {
        for (Node *node : scene->nodesOfType(InputItemType, false)) {
            auto *input = qobject_cast<IONode *>(node);
            // Sheets are cut off because the comparison is between files: writing one sheet still
            // changes the workbook an input reads.
            if (input && input->isFile())
                places.inputFiles.append(pathWithoutSheet(input->path()));
        }
    }
    places.refuseInputs = writeMode != WriteNew;
    return places;
}

// What a path cell comes to: the path checks touch the file system, so the caller works this
// out once per distinct cell text.
MultiFileCell resolveMultiFileCell(const QString &text, const MultiFilePlaces &places)
{
    // The kind starts as MultiFileTarget, so a text that passes the checks below without being
    // given another kind is a target. The first check that fails decides the kind.
    MultiFileCell result;
    result.cell = text.trimmed();
    const QString &cell = result.cell;
    if (cell.isEmpty()) {
        result.kind = MultiFileEmpty;
        return result;
    }
    // Checked on the text itself, for both separators on any platform, before the path is taken
    // apart.
    if (cell.endsWith(QLatin1Char('\\')) || cell.endsWith(QLatin1Char('/'))) {
        result.kind = MultiFileNoFileName;
        return result;
    }
    QString filePath = pathWithoutSheet(cell);
    const QString sheet = sheetOfPath(cell);
    // A relative path is taken from the folder of the open document, not from the process's
    // working folder: with the document in /data, "a.csv" becomes /data/a.csv. An unsaved document
    // has no folder to start from.
    if (QFileInfo(filePath).isRelative()) {
        if (places.documentPath.isEmpty()) {
            result.kind = MultiFileRelativeUnsaved;
            return result;
        }
        filePath = absolutePathFrom(filePath, places.documentFolder);
    }
    const QFileInfo info(filePath);
    // Still relative after the step above means that no absolute path could be made of the text.
    if (info.isRelative()) {
        result.kind = MultiFileInvalid;
    } else if (!QDir(info.absolutePath()).exists()) {
        result.kind = MultiFileNoFolder;
    } else if (info.fileName().isEmpty()) {
        result.kind = MultiFileNoName;
    } else {
        result.absolute = info.absoluteFilePath();
        // The target is put together from the absolute path, so "a.csv" and "/data/a.csv" come to
        // the same text and their rows to the same file. Two sheets of one workbook stay two
        // targets.
        result.target = pathWithSheet(result.absolute, sheet);
        if (places.blocked.contains(blockableExtension(result.absolute))) {
            result.kind = MultiFileBlocked;
        } else if (!places.documentPath.isEmpty() &&
                   isSameFile(result.absolute, places.documentPath)) {
            // Paths come from the data: the open document and the files the inputs read
            // are never written over, whatever the rows say.
            result.kind = MultiFileRefusedDocument;
        } else if (places.refuseInputs) {
            // Skipped when only new files are written, since refuseInputs is false then. One match
            // is enough to refuse the path.
            for (const QString &inputFile : places.inputFiles) {
                if (isSameFile(result.absolute, inputFile)) {
                    result.kind = MultiFileRefusedInput;
                    break;
                }
            }
        }
    }
    return result;
}

// The text asking to write the targets (noun names what a target is), and in *toWrite the
// targets that would be written.
QString multiFileConfirmText(const QStringList &targets, int writeMode, const QString &noun,
                             qint64 *toWrite)
{
    // Existence is asked of the file, not the sheet: a new sheet in a workbook already there is
    // listed as existing. Existing targets keep the order of the rows, while new ones are sorted.
    QStringList existing;
    QStringList created;
    for (int g = 0; g < targets.size(); ++g) {
        const QString &target = targets.at(g);
        if (QFileInfo::exists(pathWithoutSheet(target)))
            existing.append(target);
        else
            created.append(target);
    }
    std::sort(created.begin(), created.end());
    QString text;
    *toWrite = 0;
    if (!existing.isEmpty()) {
        const QString count = QString::number(existing.size());
        // The lists are filled in by arg() calls that take their texts together, so a "%2" inside
        // a path is left as it is and not taken for a placeholder.
        const QString list = existing.join(QLatin1Char('\n'));
        if (writeMode == WriteOverwrite) {
            text +=
                QStringLiteral("%1 existing %2 to be overwritten:\n%3\n").arg(count, noun, list);
            *toWrite += existing.size();
        } else if (writeMode == WriteAppend) {
            text +=
                QStringLiteral("%1 existing %2 to be appended to:\n%3\n").arg(count, noun, list);
            *toWrite += existing.size();
        } else if (writeMode == WriteNew) {
            // These are listed but not added to the count. With 2 existing and 3 new targets, this
            // mode counts 3, while overwriting or appending counts 5.
            text += QStringLiteral("%1 existing %2 will not be overwritten:\n%3\n")
                        .arg(count, noun, list);
        }
    }
    if (!created.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QStringLiteral("%1 new %2 to be created:\n%3\n")
                    .arg(intText(created.size(), true), noun, created.join(QLatin1Char('\n')));
        *toWrite += created.size();
    }
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    text += QStringLiteral("%1 %2 will be written").arg(intText(*toWrite, true), noun);
    return text;
}

} // namespace

// The hook is shared by all output items and takes the place of the dialog; it returns whether to
// go on. Setting an empty one brings the dialog back.
void OutputNode::setMultiFileConfirmHook(const MultiFileConfirmHook &hook)
{
    confirmHook() = hook;
}

// This hook gets the list of targets and returns whether to go on. It is asked even when the
// confirmation option is off.
void OutputNode::setMultiFileTargetsHook(const MultiFileTargetsHook &hook)
{
    targetsHook() = hook;
}

// Groups the rows by target, asks if need be, then writes one dataset per target. False means a
// cancelled or stopped run, a failed or refused target, or rows that reached no file; files
// written before that stay.
bool OutputNode::writeMultipleFiles()
{
    const Node *up = singleUpstreamNode();
    // The reference is looked up in the upstream dataset but the index is used on m_dataset, so
    // the columns of both must stand in the same order. The range check below covers an m_dataset
    // with fewer columns.
    const ColumnIndex pathColumn = up && !m_options.filesColumn.isNull()
                                       ? up->dataset()->columnIndexForRef(m_options.filesColumn)
                                       : ColumnIndex();
    if (!pathColumn.isValid() || pathColumn.value() >= m_dataset.columnCount()) {
        addWarning(QStringLiteral("No column set for 'Files column'"));
        return true;
    }

    // Group the rows by target, in order of first appearance.
    const MultiFilePlaces places = multiFilePlaces(m_options.writeMode, graphScene());
    // Runs parallel to groupRows: the rows of targets[g] are groupRows[g], so both must grow
    // together.
    QStringList targets;
    QSet<QString> blockedReported;
    bool relativeUnsavedReported = false;
    QSet<QString> refused;
    // Warnings the item already has count towards the limit. With 998 of them, two more row
    // warnings are added and the rest are left out.
    bool limitReached = warningCount() >= WarningLimit;
    bool targetFailed = false;
    const auto rowWarning = [&](const QString &text) {
        if (limitReached)
            return;
        addWarning(text);
        if (warningCount() >= WarningLimit)
            limitReached = true;
    };

    qint64 droppedRows = 0;
    // Keyed by the raw cell text, while groupOfTarget is keyed by the resolved path. Rows "a.csv",
    // "b.csv" and "a.csv " make three entries here but two targets, with the rows 0 and 2 in the
    // first and 1 in the second.
    QHash<QString, MultiFileCell> resolvedCells;
    QHash<QString, int> groupOfTarget;
    QVector<QVector<int>> groupRows;
    const int rows = m_dataset.rowCount();
    for (int r = 0; r < rows; ++r) {
        const QString &text = m_dataset.cell(RowIndex(r), pathColumn);
        auto found = resolvedCells.find(text);
        if (found == resolvedCells.end())
            found = resolvedCells.insert(text, resolveMultiFileCell(text, places));
        // A reference into the hash, so the group set below is remembered for later rows with the
        // same text.
        MultiFileCell &cell = found.value();
        if (cell.kind == MultiFileTarget) {
            if (cell.group < 0) {
                cell.group = groupOfTarget.value(cell.target, -1);
                if (cell.group < 0) {
                    cell.group = targets.size();
                    groupOfTarget.insert(cell.target, cell.group);
                    targets.append(cell.target);
                    groupRows.append(QVector<int>());
                }
            }
            groupRows[cell.group].append(r);
            continue;
        }
        // A row that reaches no file is data lost from the result, not a detail.
        ++droppedRows;
        // Past the limit the other kinds have nothing left to do once counted. The refused kinds
        // still go on to the switch, which marks the item as failed.
        if (limitReached && cell.kind != MultiFileRefusedDocument &&
            cell.kind != MultiFileRefusedInput)
            continue;
        const QString number = QString::number(r + 1);
        switch (cell.kind) {
        case MultiFileTarget:
            break;
        case MultiFileEmpty:
            rowWarning(QStringLiteral("Empty value for row %1").arg(number));
            break;
        case MultiFileNoFileName:
            rowWarning(QStringLiteral("no file name for row %1").arg(number));
            break;
        case MultiFileRelativeUnsaved:
            // The same for every such row until the document is saved: said once, with the
            // first row; the count of rows not written follows.
            if (!relativeUnsavedReported) {
                relativeUnsavedReported = true;
                rowWarning(QStringLiteral("Relative file path for '%1' at row %2, but .transform "
                                          "not saved for it to be relative to.")
                               .arg(cell.cell, number));
            }
            break;
        case MultiFileInvalid:
            rowWarning(
                QStringLiteral("File path not valid for '%1' at row %2").arg(cell.cell, number));
            break;
        case MultiFileNoFolder:
            rowWarning(
                QStringLiteral("Folder does not exist for '%1' at row %2").arg(cell.cell, number));
            break;
        case MultiFileNoName:
            rowWarning(QStringLiteral("No file name for '%1' at row %2").arg(cell.cell, number));
            break;
        case MultiFileBlocked:
            // Keyed by the file without its sheet: many rows, or several sheets of one blocked
            // workbook, give a single warning and do not use up the limit.
            if (!blockedReported.contains(cell.absolute)) {
                blockedReported.insert(cell.absolute);
                rowWarning(QStringLiteral("Extension for '%1' is blocked in "
                                          "'Preferences>Output Extensions'.")
                               .arg(cell.absolute));
            }
            break;
        case MultiFileRefusedDocument:
        case MultiFileRefusedInput:
            targetFailed = true;
            // Keyed by the target with its sheet, so two sheets of a refused workbook are reported
            // separately.
            if (!refused.contains(cell.target)) {
                refused.insert(cell.target);
                rowWarning((cell.kind == MultiFileRefusedDocument
                                ? QStringLiteral("'%1' at row %2 is the open document: not "
                                                 "written")
                                : QStringLiteral("'%1' at row %2 is a file an input reads: not "
                                                 "written"))
                               .arg(QDir::toNativeSeparators(cell.absolute), number));
            }
            break;
        }
    }

    bool result = true;
    int written = 0;
    bool go = true;
    if (m_options.confirmMultiFile && !targets.isEmpty()) {
        const QString noun =
            isExcel() ? QStringLiteral("file(s)/sheets(s)") : QStringLiteral("file(s)");
        qint64 toWrite = 0;
        const QString text = multiFileConfirmText(targets, m_options.writeMode, noun, &toWrite);
        // Comes about when only new files may be written and all targets exist. There is nothing
        // to ask, and the item ends as not successful.
        if (toWrite < 1) {
            go = false;
            result = false;
        } else {
            const bool accepted = confirmHook() ? confirmHook()(text) : confirmByDialog(text);
            if (!accepted) {
                addWarning(QStringLiteral("Output cancelled by user"));
                go = false;
                result = false;
            }
        }
    }

    // Asked after the confirmation, and not at all once that was declined or there is nothing to
    // write.
    if (go && !targets.isEmpty() && targetsHook() && !targetsHook()(targets)) {
        addWarning(QStringLiteral("Output cancelled by user"));
        go = false;
        result = false;
    }

    if (go) {
        // Worked out once from all rows, so the files share the same column formats instead of
        // each guessing from its own part. Only the maps of the file type in use are filled.
        QMap<int, ExcelFormat> excelFormats;
        QMap<int, QString> dateFormats;
        QMap<int, JsonType> jsonTypes;
        if (isExcel())
            excelFormatsForWrite(excelFormats, dateFormats);
        else if (m_fileType == FormatJson)
            jsonTypes = jsonTypesForWrite();
        // The formats are still numbered with the path column included, while the parts written
        // below lack it, so the three maps must be shifted before the loop.
        const int removed = pathColumn.value();
        excelFormats = withoutColumn(excelFormats, removed);
        dateFormats = withoutColumn(dateFormats, removed);
        jsonTypes = withoutColumn(jsonTypes, removed);
        for (int g = 0; g < targets.size(); ++g) {
            // A stop ends the item at the target it came in: the targets after it are not
            // begun, each only to be refused again.
            if (pollStopSignal()) {
                targetFailed = true;
                break;
            }
            const QString &target = targets.at(g);
            // The target's rows without the path column; the cells are shared, not copied.
            Dataset part;
            part.setColumnCount(m_dataset.columnCount() - 1);
            if (m_dataset.hasHeader()) {
                QStringList names = m_dataset.headerNames();
                // The header may hold fewer names than there are columns; then there is no name to
                // take out.
                if (removed < names.size())
                    names.removeAt(removed);
                part.setHeader(names);
            }
            for (const int r : qAsConst(groupRows[g])) {
                // A list of its own: removing the path cell leaves m_dataset as it was. Rows keep
                // their order within the target.
                QStringList cells = m_dataset.row(RowIndex(r));
                cells.removeAt(removed);
                part.appendRowOfSharedCells(std::move(cells));
            }
            if (writeFile(pathWithoutSheet(target), sheetOfPath(target), part, excelFormats,
                          dateFormats, jsonTypes))
                ++written;
            else
                targetFailed = true;
        }
    }

    if (limitReached)
        addWarning(QStringLiteral("\n...etc"));
    // Also reached after a cancelled or stopped run, so the count is reported either way.
    if (written < 1)
        addWarning(QStringLiteral("0 files written"));
    else
        addInfo({QStringLiteral("%1 file(s) written").arg(written)});
    if (droppedRows > 0) {
        addWarning(
            QStringLiteral("%1 row(s) not written to any file").arg(intText(droppedRows, true)));
        targetFailed = true;
    }
    // A target that failed or was refused fails the item, after the others were written.
    return result && !targetFailed;
}
