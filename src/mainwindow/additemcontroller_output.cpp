#include "mainwindow/additemcontroller.h"

// To File: the output proposed for the selected item, the checks of the chosen file against
// the blocked extensions and the inputs of the graph, and the warning about files that more
// than one output writes.

#include "app/application.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/fileformat.h"
#include "data/paths.h"
#include "document/commandlinerun.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "input/inputnode.h"
#include "mainwindow/mainwindow.h"
#include "output/outputnode.h"
#include "widgets/filedialogs.h"
#include "widgets/outputtargetquestion.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <array>

namespace
{

QString (*s_outputFileChooser)(const QString &proposal) = nullptr;
bool (*s_outputQuestionAnswer)(const QString &question) = nullptr;

} // namespace

void AddItemController::setOutputFileChooser(QString (*chooser)(const QString &proposal))
{
    s_outputFileChooser = chooser;
}

void AddItemController::setOutputQuestionAnswer(bool (*answer)(const QString &question))
{
    s_outputQuestionAnswer = answer;
}

AddItemController::OutputFileCheck
AddItemController::checkOutputFile(const GraphScene *scene, const QString &path,
                                   const QString &blockedExtensions, QString *message)
{
    const QString shown = QDir::toNativeSeparators(path);
    QString text;
    OutputFileCheck check = OutputFileAccepted;
    if (OptionDefaults::isExtensionListed(path, blockedExtensions)) {
        text = tr("The extension for this file is blocked in 'Preferences>Output "
                  "Extensions':\n%1")
                   .arg(shown);
        check = OutputFileBlocked;
    } else if (const Node *input = inputReadingFile(scene, path)) {
        // The run never writes over an input's file, so such an output could only fail.
        text = tr("Outputting to '%1' is not possible: Input '%2' reads that file, and "
                  "%3 never writes an output over the file of an input. Choose another file.")
                   .arg(shown, input->label(), productName());
        check = OutputFileReadByInput;
    } else if (folderInputReadingFile(scene, path)) {
        text = tr("Outputting to '%1' (which %2 is also inputting from) could cause issues. Are "
                  "you sure you want to do that?")
                   .arg(shown, productName());
        check = OutputFileReadByFolderInput;
    }
    if (message)
        *message = text;
    return check;
}

namespace
{

// The selected items per kind: input, transform, output, note, chart.
std::array<int, 5> selectedKindCounts(const GraphScene &scene)
{
    std::array<int, 5> counts = {};
    const QList<Node *> selected = scene.nodes(true);
    for (const Node *item : selected) {
        const int kind = item->type() - InputItemType;
        if (kind >= 0 && kind < 5)
            ++counts[size_t(kind)];
    }
    return counts;
}

} // namespace

void AddItemController::onOutputDataToChart()
{
    if (!scene() || scene()->isBusy())
        return;
    const std::array<int, 5> counts = selectedKindCounts(*scene());
    // A selected note would leave the scene without its one source item: refuse it too.
    if (!isSingleSourceSelection(counts[0], counts[1], counts[2], counts[4]) || counts[3] != 0) {
        QString text = tr("To add a chart you need to first select a single transform or input "
                          "item in the Center pane");
        if (counts[2] > 0)
            text += tr(" (you have selected an Output item)");
        else if (counts[4] > 0)
            text += tr(" (you have selected a Chart item)");
        m_window->showDocumentMessage(text + QLatin1Char('.'), false);
        return;
    }
    scene()->addChart();
}

void AddItemController::onOutputDataToFile()
{
    if (!scene() || scene()->isBusy())
        return;
    const std::array<int, 5> counts = selectedKindCounts(*scene());
    if (!isSingleSourceSelection(counts[0], counts[1], counts[2], counts[4]) || counts[3] != 0) {
        m_window->showDocumentMessage(
            tr("To add an output you need to first select a single transform "
               "or input item in the Center pane."),
            false);
        return;
    }

    Application *app = application();
    Settings *store = settings();
    const QString folder =
        app && !app->lastOutputDataDir().isEmpty() ? app->lastOutputDataDir() : QDir::homePath();
    QString extension = store ? store->defaultOutputExtension() : QString();
    if (extension.isEmpty())
        extension = QStringLiteral("csv");
    QString start = proposeOutputPath(scene(), folder, extension);
    if (start.isEmpty()) {
        // Every numbered name is taken: the dialog opens in the folder without a name rather
        // than on a file that is already written or read.
        m_window->showDocumentMessage(
            tr("No free file name starting with 'output' was found in '%1'. "
               "Choose a name for the new output.")
                .arg(QDir::toNativeSeparators(folder)),
            false);
        start = folder;
    }

    QString path;
    if (s_outputFileChooser) {
        path = s_outputFileChooser(start);
    } else {
        const QString filters = store ? OptionDefaults(*store).outputFileDialogFilter() : QString();
        QString selectedFilter = filterForPath(start, filters);
        // The dialog asks nothing: the target question below is the one every road asks.
        path = chooseSaveFileName(m_window, tr("Output"), start, filters, &selectedFilter,
                                  QFileDialog::DontConfirmOverwrite);
    }
    if (path.isEmpty() || !scene() || scene()->isBusy())
        return;
    path = QFileInfo(path).absoluteFilePath();
    // A sheet typed after the file name ("book.xlsx[Monthly]") names that sheet of that
    // workbook, as it does in the File box: the extension, the checks and the file are the
    // workbook's.
    const QString typedSheet = sheetOfPath(path);
    path = pathWithoutSheet(path);

    QString message;
    const OutputFileCheck check = checkOutputFile(
        scene(), path, store ? OptionDefaults(*store).blockedOutputExtensions() : QString(),
        &message);
    if (check == OutputFileBlocked) {
        m_window->showDocumentMessage(message, false);
        return;
    }
    if (app)
        app->setLastOutputDataDir(path);
    if (store && !fileExtension(path).isEmpty())
        store->setDefaultOutputExtension(fileExtension(path).toLower());
    if (check == OutputFileReadByInput) {
        m_window->showDocumentMessage(message, false);
        return;
    }
    if (check == OutputFileReadByFolderInput) {
        const bool ok =
            s_outputQuestionAnswer
                ? s_outputQuestionAnswer(message)
                : warningMessageBox(m_window, message, QMessageBox::Ok | QMessageBox::Cancel,
                                    QMessageBox::Cancel) == QMessageBox::Ok;
        if (!ok)
            return;
    }

    int format = FormatDelimited;
    if (store) {
        // A cancelled "Set Default File Type" adds no output (and registers no extension).
        const bool ask = !m_window->isCommandLineMode();
        format = OptionDefaults(*store).outputFileTypeForPath(
            m_window, path, ask ? NoFileFormat : FormatDelimited, ask);
    }
    if (format == NoFileFormat || !scene() || scene()->isBusy())
        return;
    const bool workbook = isExcelFormat(format);
    // An existing file is replaced only when the user says so; an existing workbook gets the
    // sheet the user names written into it.
    const QString target = confirmWriteTarget(
        m_window, workbook ? pathWithSheet(path, typedSheet) : path, newOutputTargetKind(format));
    if (target.isNull() || !scene() || scene()->isBusy())
        return;
    QString file;
    QString sheet;
    splitPathAndSheet(target, workbook, &file, &sheet);
    // The scene opens the one undo step "add output" and connects the new item to the
    // selected one.
    scene()->addOutput(file, format, sheet);
    warnOverwrittenOutputs();
}

void AddItemController::warnOverwrittenOutputs()
{
    if (!scene())
        return;
    const QMap<QString, int> overwritten = CommandLineRun::outputPathWriteCounts(scene());
    if (overwritten.isEmpty())
        return;
    QStringList lines;
    for (auto it = overwritten.cbegin(); it != overwritten.cend(); ++it)
        lines << tr("Overwrote '%1' %2 times").arg(it.key()).arg(it.value());
    m_window->showDocumentMessage(
        tr("The following files are overwritten more than once, which could "
           "cause unpredictable results:\n\n%1")
            .arg(lines.join(QLatin1Char('\n'))),
        false);
}

QString AddItemController::proposeOutputPath(const GraphScene *scene, const QString &folder,
                                             const QString &extension)
{
    const auto proposalIn = [scene, &extension](const QString &place) {
        QStringList taken;
        if (scene) {
            for (Node *node : scene->nodesOfType(OutputItemType, false)) {
                if (auto *output = qobject_cast<OutputNode *>(node))
                    taken << QDir(place).absoluteFilePath(output->path());
            }
        }
        return uniqueFilePath(place, QStringLiteral("output"), extension, taken);
    };
    // A file that a folder input would read next time is a poor first choice (the run would
    // read its own output): the proposal moves up to the first folder no input reads.
    const QString proposal = proposalIn(folder);
    QDir place(folder);
    QString candidate = proposal;
    while (!candidate.isEmpty() && folderInputReadingFile(scene, candidate) && place.cdUp())
        candidate = proposalIn(place.path());
    return candidate.isEmpty() || folderInputReadingFile(scene, candidate) ? proposal : candidate;
}

Node *AddItemController::inputReadingFile(const GraphScene *scene, const QString &path)
{
    return scene ? scene->fileInputReading(path) : nullptr;
}

Node *AddItemController::folderInputReadingFile(const GraphScene *scene, const QString &path)
{
    return scene ? scene->folderInputReading(path) : nullptr;
}
