#include "graph/graphscene.h"

// Folder inputs, the worksheet choice of workbooks, and finding the inputs that read a file.

#include "app/application.h"
#include "app/dialoghooks.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "charts/chartnode.h"
#include "data/fileformat.h"
#include "data/folderspec.h"
#include "data/paths.h"
#include "graph/undohooks.h"
#include "input/inputnode.h"
#include "output/outputnode.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsView>
#include <QHash>
#include <QRegularExpression>

namespace
{

const double FolderColumnStep = 239.4;

} // namespace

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
        counts[extension] += 1;
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    if (bestCount == 0)
        return qMakePair(QStringLiteral("*.csv"), int(FormatDelimited));
    int format = optionDefaults().inputFileType(nullptr, best, NoFileFormat, false);
    if (format == NoFileFormat)
        format = FormatDelimited;
    return qMakePair(extensionWildcard(best), format);
}

int GraphScene::addFolderInputs(const QStringList &folders, QPointF point)
{
    if (folders.isEmpty())
        return 0;
    if (point.isNull())
        point = newInputPosition();
    clearSelection();
    double offset = 0;
    int added = 0;
    for (const QString &folder : folders) {
        const QPair<QString, int> proposal = folderInputDefaults(folder);
        FolderSpec source(folder, proposal.first, QString(), false);
        int format = proposal.second;
        if (!editFolderInput(format, source))
            break;
        auto *input = new InputNode(format, source, uniqueAlias(source.folder));
        input->applyDefaultOptions();
        placeNewInput(input, QPointF(point.x(), point.y() + offset));
        offset += FolderColumnStep;
        ++added;
        if (Application *app = application())
            app->pulse();
    }
    if (added > 0) {
        emit nodesAdded();
        if (isAutoRunOn())
            run(RunChanges, false);
    }
    return added;
}

void GraphScene::addFolderInput(const QString &folder)
{
    const QPair<QString, int> proposal = folderInputDefaults(folder);
    FolderSpec source(folder, proposal.first, QStringLiteral("*"), false);
    int format = proposal.second;
    if (!editFolderInput(format, source))
        return;
    UndoStep step(QStringLiteral("add folder"));
    clearSelection();
    if (QFileInfo(source.folder).isDir()) {
        if (Application *app = application())
            app->setLastDataDir(source.folder);
    }
    auto *input = new InputNode(format, source, uniqueAlias(source.folder));
    input->applyDefaultOptions();
    placeNewInput(input, newInputPosition());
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
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) ||
        (app && app->isCommandLineRun()) || !dialogs)
        return false;
    return dialogs->editFolderInput(view(), format, source);
}

// --- Inputs that read a given file ------------------------------------------------------

namespace
{

// The folder's path as compared: links resolved where it exists, else cleaned and absolute.
QStringList folderComponents(const QString &folder)
{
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
    if (inner.size() < outer.size() || (!below && inner.size() != outer.size()))
        return false;
    for (int i = 0; i < outer.size(); ++i) {
        if (inner.at(i) != outer.at(i))
            return false;
    }
    return true;
}

} // namespace

Node *GraphScene::fileInputReading(const QString &path) const
{
    if (path.trimmed().isEmpty())
        return nullptr;
    for (InputNode *input : inputNodes(false)) {
        // The same test as the run's refusal to write over an input's file: a workbook
        // input reads the file before its sheet suffix.
        if (input->isFile() && !input->path().isEmpty() &&
            isSameFile(pathWithoutSheet(input->path()), path))
            return input;
    }
    return nullptr;
}

Node *GraphScene::folderInputReading(const QString &path) const
{
    if (path.trimmed().isEmpty())
        return nullptr;
    const QFileInfo file(path);
    const QStringList fileFolder = folderComponents(file.absolutePath());
    for (InputNode *input : inputNodes(false)) {
        if (!input->isFolder())
            continue;
        const FolderSpec source = input->folderSpec();
        if (source.folder.trimmed().isEmpty())
            continue;
        // The file names are matched as the folder listing matches them when it reads.
        const QString wildcard =
            source.fileMatch.trimmed().isEmpty() ? QStringLiteral("*") : source.fileMatch.trimmed();
        const QRegularExpression names(QRegularExpression::wildcardToRegularExpression(wildcard),
                                       QRegularExpression::CaseInsensitiveOption);
        if (!names.match(file.fileName()).hasMatch())
            continue;
        if (folderWithin(fileFolder, folderComponents(source.dir().absolutePath()), source.recurse))
            return input;
    }
    return nullptr;
}

Node *GraphScene::itemWriting(const QString &path) const
{
    if (path.trimmed().isEmpty())
        return nullptr;
    for (OutputNode *output : outputNodes(false)) {
        if (output->writeMode() == WriteDisabled)
            continue;
        QString file = output->path();
        QString sheet = output->sheet();
        output->expandPathVariables(file, sheet);
        if (isSameFile(file, path))
            return output;
        // The files of one file per value are known from the last run.
        for (const QString &written : output->writtenFiles()) {
            if (isSameFile(written, path))
                return output;
        }
    }
    for (ChartNode *chart : chartNodes(false)) {
        if (!chart->writesFile())
            continue;
        QString file = chart->path();
        chart->expandPathVariables(file);
        if (isSameFile(file, path))
            return chart;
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
