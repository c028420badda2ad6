// Output item: the writes whose formats are not built yet. Each fails the item with a
// warning so that nothing is skipped silently; the files that build them replace this one.

#include "output/outputnode.h"

#include "output/outputwriter.h"

bool OutputNode::writeExcelFile(const QString &, const QString &, const Dataset &,
                                const QMap<int, ExcelFormat> &, const QMap<int, QString> &)
{
    addWarning(writerNotSupportedMessage(m_fileType));
    return false;
}

void OutputNode::excelFormatsForWrite(QMap<int, ExcelFormat> &formats,
                                      QMap<int, QString> &dateFormats) const
{
    formats.clear();
    dateFormats.clear();
}

bool OutputNode::excelSheetHasColumns(const QString &, const QString &) const
{
    return false;
}
