/*
 * Turns a workbook path into the sheet names to import. The file is checked, its sheets are read
 * and those without data are dropped; a failure at any of these stages warns and returns an empty
 * list. One remaining sheet is returned at once, and several are settled by the current sheet when
 * no dialog may open, else by a dialog. The dialogs deal in labels while the caller gets names, so
 * two parallel lists carry the choice back.
 */
#include "widgets/chooseexcelsheets.h"

#include "app/application.h"
#include "app/busycursor.h"
#include "app/globals.h"
#include "input/xl/sheetnames.h"
#include "widgets/excelworksheetdialog.h"
#include "widgets/excelworksheetsdialog.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace
{

// The cast gives null when the running instance is a plain QCoreApplication, under which no widget
// may be created. A null application() does not count as a command-line run.
bool mayAsk()
{
    const Application *app = application();
    return qobject_cast<QApplication *>(QCoreApplication::instance()) &&
           !(app && app->isCommandLineRun());
}

void warn(QWidget *parent, const QString &text)
{
    if (mayAsk())
        warningMessageBox(parent, text);
    else
        qWarning().noquote() << text;
}

} // namespace

QStringList chooseExcelSheets(QWidget *parent, int fileType, const QString &path, bool oneSheet,
                              const QString &labelSuffix, const QString &currentSheet)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists()) {
        warn(parent, QObject::tr("File '%1' not found.").arg(shown));
        return {};
    }
    if (info.size() == 0) {
        warn(parent, QObject::tr("Unable to open Excel document '%1' as size is 0.").arg(shown));
        return {};
    }
    QList<WorkbookSheet> sheets;
    QString error;
    bool loaded = false;
    {
        // The block destroys the BusyCursor before any message box or dialog below opens.
        BusyCursor busy;
        loaded = readWorkbookSheets(fileType, path, &sheets, &error);
    }
    if (!loaded) {
        if (!error.isEmpty())
            qDebug().noquote() << QStringLiteral("Error=") + error;
        QString text = QObject::tr("Unable to get sheets from '%1'.").arg(shown);
        if (!error.isEmpty())
            text += QObject::tr("\nError: %1").arg(error);
        warn(parent, text);
        return {};
    }

    // labels[i] and names[i] stand for the same sheet, so the two lists must be appended to
    // together.
    QStringList labels;
    QStringList names;
    for (const WorkbookSheet &sheet : qAsConst(sheets)) {
        if (!sheet.hasData())
            continue;
        labels << sheet.label();
        names << sheet.name;
    }
    if (labels.isEmpty()) {
        warn(parent, QObject::tr("Can't import any sheets. The spreadsheet may be empty or the "
                                 "sheets might be too large to import - check you don't have "
                                 "thousands of empty rows or columns."));
        return {};
    }
    if (labels.size() == 1)
        return names;
    if (!mayAsk()) {
        // Only sheets with data are searched, so a current sheet that is empty gives -1 and
        // nothing is chosen here.
        const int index = currentSheet.isEmpty() ? -1 : names.indexOf(currentSheet);
        return index >= 0 ? QStringList{names.at(index)} : QStringList();
    }

    QStringList chosen;
    if (oneSheet) {
        const int index = currentSheet.isEmpty() ? -1 : names.indexOf(currentSheet);
        ExcelWorksheetDialog dialog(parent, labels, labelSuffix, index);
        if (dialog.exec() == QDialog::Accepted)
            chosen << dialog.selectedSheet();
    } else {
        ExcelWorksheetsDialog dialog(parent, labels, labelSuffix);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.checkedSheets();
    }
    QStringList result;
    for (const QString &label : qAsConst(chosen)) {
        // Maps the label back to its name by position; a label that is not found is left out.
        const int index = labels.indexOf(label);
        if (index >= 0)
            result << names.at(index);
    }
    return result;
}
