/*
 * Adds inputs that read a whole folder, and looks up which item on the canvas reads or writes a
 * given path. Adding goes in a fixed order: a wildcard and format are proposed from the folder's
 * contents, the dialog may change them through references, and only then is an item made and
 * placed. A refusal by the dialog step therefore leaves that folder without an input. The lookups
 * change nothing and return the first match or null.
 */
#include "graph/graphscene.h"

// Folder inputs, the worksheet choice of workbooks, and finding the inputs that read a file.

#include "app/application.h"
#include "app/dialoghooks.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/fileformat.h"
#include "data/folderspec.h"
#include "data/paths.h"
#include "graph/itemmakers.h"
#include "graph/node.h"
#include "graph/undohooks.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsView>
#include <QHash>
#include <QRegularExpression>

namespace
{

// Vertical distance between inputs added together, despite the name. It equals two of the canvas
// grid's 119.7 rows, so a stack that starts on a grid row stays on grid rows.
const double FolderColumnStep = 239.4;

} // namespace

// Proposes the wildcard and format of the commonest usable extension: with three csv files and two
// txt files, csv wins. Subfolders are not searched.
QPair<QString, int> GraphScene::folderInputDefaults(const QString &folder)
{
    QHash<QString, int> counts;
    QString best;
    int bestCount = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Unsorted);
    for (const QFileInfo &file : files) {
        const QString extension = file.suffix();
        if (extension.isEmpty() || optionDefaults().isInputExtensionBlocked(file.filePath()))
            continue;
        // Keys are case-sensitive, so "csv" and "CSV" are counted apart.
        counts[extension] += 1;
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // On a tie the first one met stays, and QHash iterates in no defined order, so callers
        // can't rely on which extension wins.
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    // Also reached for a folder that doesn't exist, since its listing is empty.
    if (bestCount == 0)
        return qMakePair(QStringLiteral("*.csv"), int(FormatDelimited));
    int format = optionDefaults().inputFileType(nullptr, best, NoFileFormat, false);
    if (format == NoFileFormat)
        format = FormatDelimited;
    return qMakePair(extensionWildcard(best), format);
}

int GraphScene::addFolderInputs(const QStringList &folders, QPointF point)
{
    const ItemMakers *makers = itemMakers();
    if (folders.isEmpty() || !makers)
        return 0;
    // QPointF(0, 0) is null too, so asking for the exact origin also gives the default position.
    if (point.isNull())
        point = newInputPosition();
    clearSelection();
    double offset = 0;
    int added = 0;
    for (const QString &folder : folders) {
        const QPair<QString, int> proposal = folderInputDefaults(folder);
        FolderSpec source(folder, proposal.first, QString(), false);
        int format = proposal.second;
        // Refusing one folder ends the whole loop, but inputs already placed stay and are still
        // counted and announced below.
        if (!editFolderInput(format, source))
            break;
        // The alias comes from source.folder, not from the loop's folder, because the dialog may
        // have changed it.
        placeNewInput(makers->folderInput(format, source, uniqueAlias(source.folder)),
                      QPointF(point.x(), point.y() + offset));
        offset += FolderColumnStep;
        ++added;
        if (Application *app = application())
            app->pulse();
    }
    if (added > 0) {
        // Signal and run come once after the loop, not per folder.
        emit nodesAdded();
        if (isAutoRunOn())
            run(RunChanges, false);
    }
    return added;
}

void GraphScene::addFolderInput(const QString &folder)
{
    const ItemMakers *makers = itemMakers();
    if (!makers)
        return;
    const QPair<QString, int> proposal = folderInputDefaults(folder);
    FolderSpec source(folder, proposal.first, QStringLiteral("*"), false);
    int format = proposal.second;
    if (!editFolderInput(format, source))
        return;
    // Created after the dialog, so cancelling never gets as far as an undo step.
    UndoStep step(QStringLiteral("add folder"));
    clearSelection();
    if (QFileInfo(source.folder).isDir()) {
        if (Application *app = application())
            app->setLastDataDir(source.folder);
    }
    placeNewInput(makers->folderInput(format, source, uniqueAlias(source.folder)),
                  newInputPosition());
    if (Application *app = application())
        app->pulse();
    emit nodesAdded();
    if (isAutoRunOn())
        run(RunChanges, false);
}

// --- The folder dialog and the worksheet choice ---------------------------------------

QStringList GraphScene::chooseWorkbookSheets(int format, const QString &path)
{
    // Several sheets may be chosen; each becomes its own input.
    DialogHooks *dialogs = dialogHooks();
    return dialogs ? dialogs->chooseWorkbookSheets(view(), format, path) : QStringList();
}

bool GraphScene::editFolderInput(int &format, FolderSpec &source)
{
    // Only a window asks; a run without one (the command line) adds no folder input.
    const Application *app = application();
    DialogHooks *dialogs = dialogHooks();
    // The cast fails for a plain QCoreApplication, which can't show widgets. Callers see the same
    // false as for a cancelled dialog.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) ||
        (app && app->isCommandLineRun()) || !dialogs)
        return false;
    return dialogs->editFolderInput(view(), format, source);
}

// --- Inputs that read a given file ------------------------------------------------------

Node *GraphScene::fileInputReading(const QString &path) const
{
    if (path.trimmed().isEmpty())
        return nullptr;
    for (Node *item : nodesOfType(InputItemType, false)) {
        if (item->readsFile(path))
            return item;
    }
    return nullptr;
}

Node *GraphScene::folderInputReading(const QString &path) const
{
    if (path.trimmed().isEmpty())
        return nullptr;
    for (Node *item : nodesOfType(InputItemType, false)) {
        if (item->readsFolderFile(path))
            return item;
    }
    return nullptr;
}

Node *GraphScene::itemWriting(const QString &path) const
{
    if (path.trimmed().isEmpty())
        return nullptr;
    // Outputs before charts.
    for (int type : {int(OutputItemType), int(ChartItemType)}) {
        // Every output is tried before the first chart, so an output wins if both write to the
        // path.
        for (Node *item : nodesOfType(type, false)) {
            if (item->writesTo(path))
                return item;
        }
    }
    return nullptr;
}

bool GraphScene::isInputFile(const QString &path) const
{
    return fileInputReading(path) != nullptr;
}

bool GraphScene::isFolderInputFile(const QString &path) const
{
    return folderInputReading(path) != nullptr;
}
