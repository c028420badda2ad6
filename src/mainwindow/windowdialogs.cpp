/*
 * Answers the engine's questions with modal dialogs, so that the engine needs to know only the
 * DialogHooks interface. A question builds its dialog on the stack, and exec() holds the caller
 * until the user has finished. The out-of-memory message differs: it is prepared, shown and
 * released in separate calls, and the dialog is held between them.
 */
#include "mainwindow/windowdialogs.h"

#include "app/dialoghooks.h"
#include "data/fileformat.h"
#include "data/folderspec.h"
#include "views/comparedatasetsdialog.h"
#include "views/compareheadersdialog.h"
#include "widgets/balloontip.h"
#include "widgets/chooseexcelsheets.h"
#include "widgets/fileextensiontypedialog.h"
#include "widgets/inputfromfolderdialog.h"
#include "widgets/texteditdlg.h"
#include "widgets/textlabeldialog.h"

#include <QApplication>
#include <QDialog>

#include <memory>

namespace
{

class WindowDialogs : public DialogHooks
{
public:
    int askFileFormat(QWidget *parent, const QString &extension, const QList<int> &formats) override
    {
        FileExtensionTypeDialog dialog(parent, extension, formats);
        // A cancelled dialog yields NoFileFormat, which the caller has to tell apart from a real
        // choice.
        if (dialog.exec() != QDialog::Accepted)
            return NoFileFormat;
        return dialog.fileFormat();
    }

    bool confirmMultiFileOutput(QWidget *parent, const QString &text) override
    {
        // Laid over a busy cursor the caller may have set; the restore removes just this one,
        // whatever the answer.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        TextEditDlg dialog(parent, QStringLiteral("Multi file output"), text);
        const bool accepted = dialog.exec() == QDialog::Accepted;
        QApplication::restoreOverrideCursor();
        return accepted;
    }

    QStringList chooseWorkbookSheets(QWidget *parent, int format, const QString &path) override
    {
        // Several sheets may be chosen; each becomes its own input.
        return chooseExcelSheets(parent, format, path, false, QString(), QString());
    }

    bool editFolderInput(QWidget *parent, int &format, FolderSpec &source) override
    {
        InputFromFolderDialog dialog(parent, format, source, true);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Both references are written here only after acceptance.
        source = dialog.folderSpec();
        format = dialog.fileType();
        return true;
    }

    bool showTipOnce(QWidget *widget, const QString &tipKey, const QString &title,
                     const QString &text) override
    {
        // The leading colons pick the free function; the bare name would find this member, whose
        // parameters do not fit.
        return ::showTipOnce(widget, nullptr, tipKey, title, text, QString(), 20000);
    }
    void prepareOutOfMemoryMessage(const QString &title, const QString &text) override
    {
        // Built in advance because making a dialog could fail once memory has run out. A second
        // call replaces the first dialog.
        m_outOfMemoryDialog = std::make_unique<TextLabelDialog>(title, text);
    }
    bool showOutOfMemoryMessage() override
    {
        // False tells the caller that nothing was shown. A shown dialog stays prepared until it is
        // released.
        if (!m_outOfMemoryDialog)
            return false;
        m_outOfMemoryDialog->exec();
        return true;
    }
    // Needed because the static hooks object can outlive the application object, while a widget
    // must be gone before it.
    void releaseOutOfMemoryMessage() override { m_outOfMemoryDialog.reset(); }
    void compareDatasets(QWidget *parent, const QList<Node *> &items) override
    {
        CompareDatasetsDialog dialog(parent, items);
        dialog.exec();
    }
    void compareHeaders(QWidget *parent, const QList<Node *> &items) override
    {
        CompareHeadersDialog dialog(parent, items);
        dialog.exec();
    }

private:
    std::unique_ptr<TextLabelDialog> m_outOfMemoryDialog;
};

} // namespace

void installWindowDialogs()
{
    // Creating it makes no widget, so this can run before the application object exists.
    static WindowDialogs dialogs;
    setDialogHooks(&dialogs);
}
