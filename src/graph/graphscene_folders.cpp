#include "graph/graphscene.h"

// Folder inputs and the worksheet choice of workbooks. The folder dialog and the worksheet
// chooser are wired in chooseWorkbookSheets() and editFolderInput() below; until they exist
// the workbooks and folders given are reported once per call and nothing is added for them.

#include "app/application.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/fileformat.h"
#include "data/folderspec.h"
#include "data/paths.h"
#include "graph/undohooks.h"
#include "input/inputnode.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace
{

const double ColumnStep = 239.4;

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
        offset += ColumnStep;
        ++added;
        if (Application *app = application())
            app->pulse();
    }
    reportInputsNotOffered();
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
    if (!editFolderInput(format, source)) {
        reportInputsNotOffered();
        return;
    }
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

// --- Waiting for the folder dialog and the worksheet chooser ------------------------------

QStringList GraphScene::chooseWorkbookSheets(int format, const QString &path)
{
    Q_UNUSED(format)
    m_workbooksNotOffered << QDir::toNativeSeparators(path);
    return {};
}

bool GraphScene::editFolderInput(int &format, FolderSpec &source)
{
    Q_UNUSED(format)
    m_foldersNotOffered << QDir::toNativeSeparators(source.folder);
    return false;
}

void GraphScene::reportInputsNotOffered()
{
    if (!m_workbooksNotOffered.isEmpty()) {
        emit showWarningMessage(
            tr("Excel workbooks cannot be added yet, because choosing their worksheets is not "
               "available in this version. Not added:\n%1")
                .arg(m_workbooksNotOffered.join(QLatin1Char('\n'))));
    }
    if (!m_foldersNotOffered.isEmpty()) {
        emit showWarningMessage(
            tr("Folder inputs are not available in this version yet. Not added:\n%1")
                .arg(m_foldersNotOffered.join(QLatin1Char('\n'))));
    }
    m_workbooksNotOffered.clear();
    m_foldersNotOffered.clear();
}
