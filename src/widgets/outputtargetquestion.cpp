#include "widgets/outputtargetquestion.h"

#include "app/globals.h"
#include "data/fileformat.h"
#include "data/paths.h"
#include "input/xl/sheetnames.h"

#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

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
    bool ok = false;
    const QString sheet =
        QInputDialog::getItem(parent, QObject::tr("Sheet"),
                              QObject::tr("%1 exists: the sheet is written into it.\n"
                                          "Sheet to write:")
                                  .arg(QFileInfo(file).fileName()),
                              names, 0, true, &ok)
            .trimmed();
    return ok ? sheet : QString();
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
        const auto answer =
            warningMessageBox(parent,
                              QObject::tr("%1 already exists.\nDo you want to replace it?")
                                  .arg(QFileInfo(file).fileName()),
                              QMessageBox::Ok | QMessageBox::Cancel);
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
