#include "widgets/outputtargetquestion.h"

#include "app/globals.h"
#include "data/fileformat.h"
#include "data/paths.h"
#include "input/xl/sheetnames.h"

#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

namespace
{

// The sheet to write into the existing workbook `file`: the workbook's own sheets listed,
// "Quarrow" offered first; empty when cancelled.
QString chosenSheet(QWidget *parent, const QString &file, int format)
{
    const QString defaultSheet = productName();
    QStringList names{defaultSheet};
    QList<WorkbookSheet> sheets;
    if (readWorkbookSheets(format, file, &sheets, nullptr)) {
        for (const WorkbookSheet &sheet : qAsConst(sheets)) {
            if (sheet.worksheet && !names.contains(sheet.name))
                names << sheet.name;
        }
    }
    // Held by a guard: the cell that asks may go while the question is open.
    QPointer<QInputDialog> dialog = new QInputDialog(parent);
    dialog->setWindowTitle(QObject::tr("Sheet"));
    dialog->setLabelText(QObject::tr("%1 exists: the sheet is written into it.\nSheet to write:")
                             .arg(QFileInfo(file).fileName()));
    dialog->setComboBoxItems(names);
    dialog->setComboBoxEditable(true);
    dialog->setTextValue(names.first());
    // The proposed name is shown selected: Enter takes it at once. (The box's inline
    // completion would spend the first Enter on taking the selection away.)
    if (auto *box = dialog->findChild<QComboBox *>()) {
        if (QCompleter *completer = box->completer())
            completer->setCompletionMode(QCompleter::PopupCompletion);
    }
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QString sheet = dialog ? dialog->textValue().trimmed() : QString();
    delete dialog;
    return accepted ? sheet : QString();
}

} // namespace

QString confirmWriteTarget(QWidget *parent, const QString &text, const WriteTargetKind &kind)
{
    QString file;
    QString sheet;
    splitPathAndSheet(text, isExcelFormat(kind.format), &file, &sheet);
    switch (targetQuestion(text, kind)) {
    case TargetQuestion::None:
        return text;
    case TargetQuestion::Replace: {
        // Cancel is the default: a habitual Return keeps the file, which no undo brings back.
        const auto answer =
            warningMessageBox(parent,
                              QObject::tr("%1 already exists.\nDo you want to replace it?")
                                  .arg(QFileInfo(file).fileName()),
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        return answer == QMessageBox::Ok ? text : QString();
    }
    case TargetQuestion::Sheet: {
        const QString chosen = chosenSheet(parent, file, kind.format);
        if (chosen.isEmpty())
            return QString();
        return pathWithSheet(QDir::toNativeSeparators(file), chosen);
    }
    }
    return QString();
}
