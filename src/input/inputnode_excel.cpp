// Reading an input item's workbook sheet.

#include "input/inputnode.h"

#include "data/paths.h"
#include "graph/memorylimit.h"
#include "graph/runstate.h"
#include "input/excelworkbook.h"

#include <QDir>
#include <QFileInfo>

bool InputNode::readExcel(const QString &path, const QString &sheet, Dataset &dataset, double from,
                          double to)
{
    int emptyRows = 0;
    int hiddenColumns = 0;
    int hiddenRows = 0;
    QString error;
    QStringList warnings;
    // The read's progress is this item's between from and to; Stop and the memory limit end it.
    const ProgressCallback progress = [this, from, to](double fraction) {
        reportProgress(qint64(fraction * 1000), 1000, 1, from, to);
        return !stopRequested && !memoryLimitReached();
    };
    const bool ok = readExcelSheet(m_fileType, path, sheet, m_options.trimWhitespace,
                                   m_options.simplifyWhitespace, m_options.ignoreEmptyRows,
                                   m_options.ignoredRows, m_options.ignoreExcelHiddenColumns,
                                   m_options.ignoreExcelHiddenRows, dataset, &emptyRows,
                                   &hiddenColumns, &hiddenRows, &error, progress, &warnings);
    for (const QString &warning : qAsConst(warnings))
        addWarning(warning);
    if (!ok) {
        dataset.clear();
        // A reason on lines of its own ("Unable to load ..." and why) is a warning a line.
        if (error.isEmpty())
            addWarning(QStringLiteral("'%1' cannot be read").arg(path));
        else
            addWarnings(error.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        return false;
    }
    QStringList lines;
    lines << QStringLiteral("Read sheet '%1'")
                 .arg(pathWithSheet(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                                    sheet));
    if (hiddenRows > 0)
        lines << QStringLiteral("%1 hidden row(s) ignored").arg(hiddenRows);
    if (hiddenColumns > 0)
        lines << QStringLiteral("%1 hidden column(s) ignored").arg(hiddenColumns);
    if (emptyRows > 0)
        lines << QStringLiteral("%1 empty row(s) ignored").arg(emptyRows);
    addInfo(lines);
    return true;
}
