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
    ExcelReadOptions options;
    options.fileType = m_fileType;
    options.path = path;
    options.sheet = sheet;
    options.trim = m_options.trimWhitespace;
    options.simplify = m_options.simplifyWhitespace;
    options.ignoreEmptyRows = m_options.ignoreEmptyRows;
    options.ignoredRows = m_options.ignoredRows;
    options.ignoreHiddenColumns = m_options.ignoreExcelHiddenColumns;
    options.ignoreHiddenRows = m_options.ignoreExcelHiddenRows;
    // The read's progress is this item's between from and to; Stop and the memory limit end it.
    options.progress = [this, from, to](double fraction) {
        reportProgress(qint64(fraction * 1000), 1000, 1, from, to);
        return !stopRequested && !memoryLimitReached();
    };
    ExcelReadResult read;
    const bool ok = readExcelSheet(options, dataset, &read);
    for (const QString &warning : qAsConst(read.warnings))
        addWarning(warning);
    if (!ok) {
        dataset.clear();
        // A reason on lines of its own ("Unable to load ..." and why) is a warning a line.
        if (read.error.isEmpty())
            addWarning(QStringLiteral("'%1' cannot be read").arg(path));
        else
            addWarnings(read.error.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        return false;
    }
    QStringList lines;
    lines << QStringLiteral("Read sheet '%1'")
                 .arg(pathWithSheet(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                                    sheet));
    if (read.hiddenRows > 0)
        lines << QStringLiteral("%1 hidden row(s) ignored").arg(read.hiddenRows);
    if (read.hiddenColumns > 0)
        lines << QStringLiteral("%1 hidden column(s) ignored").arg(read.hiddenColumns);
    if (read.emptyRows > 0)
        lines << QStringLiteral("%1 empty row(s) ignored").arg(read.emptyRows);
    addInfo(lines);
    return true;
}
