// Times reading input shapes that once grew with the square of their size: XML with many
// repeated children, a long comment, many attributes or many entity uses; .xlsx rows stored
// in reverse order; workbook hyperlinks over large ranges; sparse records (each with a key of
// its own, an N x N dataset) in XML, JSON and vCard. Each shape runs at two sizes (the
// second four times the first, so linear work takes about four times as long; entity uses
// past the total cap and elements with too many attributes are refused at once). Prints one
// line per shape and size; run by hand, never by CTest.
//
// Usage: inputshapes [SHAPE ...]   (default: every shape)

#include "../tests/input/xlsxfixture.h"
#include "data/dataset.h"
#include "data/fileformat.h"
#include "input/excelworkbook.h"
#include "input/inputnode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace
{

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Outcome {
    bool ok = false;
    int rows = 0;
    int columns = 0;
};

Outcome readText(int format, const QString &path)
{
    InputNode node(format, path, QString(), QString());
    node.setHeader(true);
    node.process(false, false);
    return {node.status() == StatusDone, node.rowCount(), node.columnCount()};
}

Outcome readXlsx(const QString &path)
{
    Dataset data;
    ExcelReadOptions options;
    options.fileType = FormatExcelXlsx;
    options.path = path;
    ExcelReadResult read;
    const bool ok = readExcelSheet(options, data, &read);
    if (!ok)
        std::fprintf(stderr, "  %s\n", qPrintable(read.error));
    return {ok, data.rowCount(), data.columnCount()};
}

QByteArray repeatedChildren(int n)
{
    QByteArray xml = "<r><x><a>";
    for (int i = 0; i < n; ++i)
        xml += "<v>" + QByteArray::number(i) + "</v>";
    return xml + "</a></x></r>";
}

QByteArray longComment(int megabytes)
{
    return "<r><!--" + QByteArray(megabytes * 1000000, 'c') + "--><x><v>1</v></x></r>";
}

QByteArray manyAttributes(int n)
{
    QByteArray xml = "<r><x";
    for (int i = 0; i < n; ++i)
        xml += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    return xml + "/></r>";
}

QByteArray entityUses(int n)
{
    return "<!DOCTYPE r [<!ENTITY e \"" + QByteArray(9000, 'e') + "\">]><r><x><v>" +
           QByteArray("&e;").repeated(n) + "</v></x></r>";
}

QByteArray reverseRows(int n)
{
    QByteArray data;
    for (int r = n; r >= 1; --r) {
        const QByteArray row = QByteArray::number(r);
        data += "<row r=\"" + row + "\"><c r=\"A" + row + "\"><v>" + row + "</v></c><c r=\"B" +
                row + "\"><v>1</v></c></row>";
    }
    return xlsxfixture::worksheet(QByteArray(), data);
}

// n records of one field each, every field's name its own.
QByteArray sparseXml(int n)
{
    QByteArray xml = "<r>\n";
    for (int i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(i);
        xml += "<x><k" + k + ">value " + k + "</k" + k + "></x>\n";
    }
    return xml + "</r>\n";
}

QByteArray sparseJson(int n)
{
    QByteArray json = "[\n";
    for (int i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(i);
        json += (i > 0 ? ",\n{\"k" : "{\"k") + k + "\": \"value " + k + "\"}";
    }
    return json + "\n]\n";
}

QByteArray sparseVCard(int n)
{
    QByteArray cards;
    for (int i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(i);
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nX-K" + k + ":value " + k + "\r\nEND:VCARD\r\n";
    }
    return cards;
}

// `links` hyperlinks over A1:Z`rows` of a sheet with one cell.
QByteArray hyperlinks(int links, int rows)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"http://"
                     "schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row "
                     "r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><hyperlinks>";
    for (int i = 0; i < links; ++i)
        xml += "<hyperlink ref=\"A1:Z" + QByteArray::number(rows) + "\" location=\"S!A" +
               QByteArray::number(i + 1) + "\"/>";
    return xml + "</hyperlinks></worksheet>";
}

struct Shape {
    const char *name;
    const char *unit;
    QList<int> sizes;
    std::function<QByteArray(int)> make;
    int format;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList wanted;
    for (int i = 1; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    const QList<Shape> shapes = {
        {"xml-repeated-children", "children", {10000, 40000}, repeatedChildren, FormatXml},
        {"xml-comment", "MB", {10, 40}, longComment, FormatXml},
        {"xml-attributes", "attributes", {2500, 10000}, manyAttributes, FormatXml},
        // Past 10,000 attributes an element is refused before the parser sees it.
        {"xml-attributes-refused", "attributes", {25000, 100000}, manyAttributes, FormatXml},
        {"xml-entity-uses", "uses", {10000, 40000}, entityUses, FormatXml},
        {"xml-sparse-records", "records", {2500, 10000}, sparseXml, FormatXml},
        {"json-sparse-records", "records", {2500, 10000}, sparseJson, FormatJson},
        {"vcard-sparse-records", "records", {2500, 10000}, sparseVCard, FormatVCard},
        {"xlsx-reverse-rows", "rows", {50000, 200000}, reverseRows, FormatExcelXlsx},
        {"xlsx-hyperlinks-a1-z10000",
         "links",
         {10, 40},
         [](int n) { return hyperlinks(n, 10000); },
         FormatExcelXlsx},
    };
    QTemporaryDir dir;
    std::printf("%-28s %10s %-10s %9s %8s %8s %s\n", "shape", "size", "unit", "seconds", "rows",
                "columns", "read");
    for (const Shape &shape : shapes) {
        if (!wanted.isEmpty() && !wanted.contains(QLatin1String(shape.name)))
            continue;
        for (int size : shape.sizes) {
            const bool xlsx = shape.format == FormatExcelXlsx;
            const QString path = dir.filePath(QStringLiteral("%1-%2.%3")
                                                  .arg(QLatin1String(shape.name))
                                                  .arg(size)
                                                  .arg(fileFormatExtension(shape.format)));
            const QByteArray bytes = shape.make(size);
            const bool written = xlsx ? xlsxfixture::write(path, {{QStringLiteral("S"), bytes}})
                                      : writeFile(path, bytes);
            if (!written)
                return 1;
            QElapsedTimer clock;
            clock.start();
            const Outcome outcome = xlsx ? readXlsx(path) : readText(shape.format, path);
            std::printf("%-28s %10d %-10s %9.3f %8d %8d %s\n", shape.name, size, shape.unit,
                        clock.nsecsElapsed() / 1e9, outcome.rows, outcome.columns,
                        outcome.ok ? "ok" : "refused");
            std::fflush(stdout);
        }
    }
    return 0;
}
