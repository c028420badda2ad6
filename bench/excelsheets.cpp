// Reads every worksheet of a workbook as an input item reads it and prints each as one JSON
// line: {"sheet": name, "rows": [[cell, ...], ...], "warnings": [...]} or {"sheet": name,
// "error": text}; a workbook whose sheets cannot be listed gives one {"error": text} line.
// With --edit it first writes a small dataset into the workbook as the Excel output does:
// "add" into a new sheet named "QuarrowAdded", "append" below the first worksheet's rows,
// "overwrite" in place of the first worksheet's cells. scripts/excel-differential compares
// what it prints with other readers; run by hand, never by CTest.
//
// Usage: excelsheets [--edit add|append|overwrite] WORKBOOK

#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "input/excelworkbook.h"
#include "input/xl/sheetnames.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace
{

void printLine(const QJsonObject &object)
{
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

// The rows the edit writes: a text, a number and a date (yyyy-MM-dd) column, no header.
Dataset editRows()
{
    const QList<QStringList> rows{{"alpha", "1.5", "2024-02-29"},
                                  {QStringLiteral("béta ü"), "-3", "1999-12-31"},
                                  {"x", "42", "2000-01-01"}};
    Dataset dataset;
    dataset.resize(rows.size(), 3);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 3; ++c)
            dataset.setCell(RowIndex(r), ColumnIndex(c), rows[r][c]);
    }
    return dataset;
}

bool edit(int fileType, const QString &path, const QString &mode, const QString &firstSheet)
{
    const bool add = mode == QLatin1String("add");
    const QMap<int, ExcelFormat> formats{{0, ExcelText}, {1, ExcelNumber}, {2, ExcelDate}};
    const QMap<int, QString> dateFormats{{2, QStringLiteral("yyyy-MM-dd")}};
    QString error;
    ExcelSheetWriteOptions write;
    write.fileType = fileType;
    write.path = path;
    write.sheet = add ? QStringLiteral("QuarrowAdded") : firstSheet;
    write.useExisting = true;
    write.append = mode == QLatin1String("append");
    write.writeHeader = false;
    write.formats = formats;
    write.dateFormats = dateFormats;
    const bool ok = writeExcelSheet(write, editRows(), &error);
    if (!ok)
        printLine({{"edit", mode}, {"error", error}});
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString mode;
    if (args.size() == 3 && args.first() == QLatin1String("--edit")) {
        mode = args.at(1);
        args = args.mid(2);
    }
    if (args.size() != 1 ||
        (!mode.isEmpty() && mode != QLatin1String("add") && mode != QLatin1String("append") &&
         mode != QLatin1String("overwrite"))) {
        std::fprintf(stderr, "usage: excelsheets [--edit add|append|overwrite] WORKBOOK\n");
        return 2;
    }
    const QString path = args.first();
    const int fileType =
        QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0
            ? FormatExcelXls
            : FormatExcelXlsx;
    QList<WorkbookSheet> sheets;
    QString error;
    if (!readWorkbookSheets(fileType, path, &sheets, &error)) {
        printLine({{"error", error}});
        return 1;
    }
    QString firstSheet;
    for (const WorkbookSheet &sheet : qAsConst(sheets)) {
        if (sheet.worksheet && firstSheet.isEmpty())
            firstSheet = sheet.name;
    }
    if (!mode.isEmpty()) {
        if (firstSheet.isEmpty() && mode != QLatin1String("add"))
            return 0;
        if (!edit(fileType, path, mode, firstSheet))
            return 1;
        sheets.clear();
        if (!readWorkbookSheets(fileType, path, &sheets, &error)) {
            printLine({{"error", error}});
            return 1;
        }
    }
    for (const WorkbookSheet &sheet : qAsConst(sheets)) {
        if (!sheet.worksheet)
            continue;
        Dataset dataset;
        ExcelReadResult read;
        if (!readExcelSheet({fileType, path, sheet.name}, dataset, &read)) {
            printLine({{"sheet", sheet.name}, {"error", read.error}});
            continue;
        }
        const QStringList &warnings = read.warnings;
        QJsonArray rows;
        for (int r = 0; r < dataset.rowCount(); ++r)
            rows.append(QJsonArray::fromStringList(dataset.row(RowIndex(r))));
        printLine({{"sheet", sheet.name},
                   {"rows", rows},
                   {"warnings", QJsonArray::fromStringList(warnings)}});
    }
    return 0;
}
