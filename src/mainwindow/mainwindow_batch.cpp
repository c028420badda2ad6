/*
 * Both commands refuse to start without a scene or while it is busy, then collect what their
 * dialog needs and run it modally. The batch dialog can instead be handed to an installed handler.
 * The command line text itself is built by a free function, for which the window packs the chosen
 * options, the program path and the document's state.
 */
#include "mainwindow/mainwindow.h"

// File > Batch Process..., File > Command Line...: the checks and dialogs of
// running the document many times or without a window.

#include "app/application.h"
#include "document/batchrun.h"
#include "document/commandlinetext.h"
#include "graph/graphscene.h"
#include "input/inputnode.h"
#include "mainwindow/batchprocessdialog.h"
#include "mainwindow/commandlinedialog.h"
#include "mainwindow/documentcontroller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace
{

// Shared by all windows of the process. While it is null, the batch dialog runs modally.
void (*s_batchDialogHandler)(BatchProcessDialog *dialog) = nullptr;

} // namespace

void MainWindow::setBatchDialogHandler(void (*handler)(BatchProcessDialog *dialog))
{
    s_batchDialogHandler = handler;
}

void MainWindow::updateBatchActions()
{
    const bool hasInput = m_scene && !m_scene->nodesOfType(InputItemType, false).isEmpty();
    // The command names the document by its path, so a document that was never saved keeps this
    // disabled even when it has inputs.
    m_fileCommandLineAction->setEnabled(!documentPath().isEmpty() && hasInput);
    m_fileCommandLineAction->setVisible(true);
    m_fileBatchProcessAction->setVisible(true);
    m_fileOpenRecentAction->setVisible(true);
}

void MainWindow::onBatchProcessAction()
{
    if (!m_scene || m_scene->isBusy())
        return;
    // An empty text means that the batch run may go ahead.
    const QString problem = batchProcessCheck(m_scene);
    if (!problem.isEmpty()) {
        showDocumentMessage(problem);
        return;
    }
    BatchProcessDialog dialog(this, m_scene, m_documentController->editableBatchSettings(),
                              documentPath());
    if (s_batchDialogHandler)
        s_batchDialogHandler(&dialog);
    else
        dialog.exec();
    // The flag is only ever set here: closing the dialog without changes must not clear the mark
    // of earlier unsaved edits.
    if (dialog.isWindowModified())
        setWindowModified(true);
}

void MainWindow::onCommandLineAction()
{
    if (!m_scene || m_scene->isBusy())
        return;
    QMap<QString, QString> aliasMap;
    const QList<Node *> inputs = m_scene->nodesOfType(InputItemType, false);
    for (Node *node : inputs) {
        // Only inputs that read a file are offered. The map is keyed by alias, so of two inputs
        // with the same alias the later one's path remains.
        const auto *input = dynamic_cast<InputNode *>(node);
        if (input && input->isFile())
            aliasMap.insert(input->alias(), input->nativePath(true));
    }
    CommandLineDialog dialog(this, aliasMap);
    dialog.exec();
}

QString MainWindow::commandLineText(bool loop, const QString &loopAlias, const QString &loopFolder,
                                    const QString &loopMatching, const QString &sheetSuffix,
                                    int verbosity, bool logging, const QString &logPath,
                                    bool append, int pauseSeconds, bool terminal,
                                    QString &warnings) const
{
    // Cleared before the early return, so the caller never sees warnings from a previous call.
    warnings.clear();
    // The list is empty only when no application object exists, and then the program's path could
    // not be found either.
    if (QCoreApplication::arguments().isEmpty())
        return QString();
    CommandLineTextOptions options;
    options.loop = loop;
    options.loopAlias = loopAlias;
    options.loopFolder = loopFolder;
    options.loopMatching = loopMatching;
    options.sheetSuffix = sheetSuffix;
    options.verbosity = verbosity;
    options.logging = logging;
    options.logPath = logPath;
    options.append = append;
    options.pauseSeconds = pauseSeconds;
    options.terminal = terminal;
    // The program by its absolute path, so the command works from any folder.
    const QString program = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    // The leading colons select the free function. Without them the name would resolve to this
    // member.
    return ::commandLineText(m_scene, program, documentPath(), isWindowModified(), options,
                             &warnings);
}
