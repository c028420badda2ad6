#pragma once

// Minimal .xlsx packages built from literal XML for the sheet-list and folder tests.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <zip.h>

namespace xlsxfixture {

struct Sheet {
    QString name;
    // The worksheet part's XML; empty makes a chart sheet.
    QByteArray xml;
};

// A worksheet part with the given dimension (none when empty) and sheetData content.
inline QByteArray worksheet(const QByteArray& dimension, const QByteArray& data)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                     "2006/main\">";
    if (!dimension.isEmpty())
        xml += "<dimension ref=\"" + dimension + "\"/>";
    xml += "<sheetData>" + data + "</sheetData></worksheet>";
    return xml;
}

// Writes the package; false when libzip fails. Extra parts replace or add entries as given.
inline bool write(const QString& path, const QList<Sheet>& sheets,
                  const QList<QPair<QString, QByteArray>>& extra = {})
{
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QList<QPair<QString, QByteArray>> parts;
    parts << qMakePair(QStringLiteral("[Content_Types].xml"),
                       QByteArray("<?xml version=\"1.0\"?><Types xmlns=\"http://schemas."
                                  "openxmlformats.org/package/2006/content-types\"/>"));
    parts << qMakePair(QStringLiteral("_rels/.rels"),
                       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas."
                       "openxmlformats.org/package/2006/relationships\"><Relationship "
                       "Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook."
                       "xml\"/></Relationships>");
    QByteArray workbook = "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas."
                          "openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" + rel +
                          "\"><sheets>";
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas."
                      "openxmlformats.org/package/2006/relationships\">";
    for (int i = 0; i < sheets.size(); ++i) {
        const QByteArray id = "rId" + QByteArray::number(i + 1);
        const bool chart = sheets.at(i).xml.isEmpty();
        const QByteArray part = (chart ? "chartsheets/sheet" : "worksheets/sheet") +
                                QByteArray::number(i + 1) + ".xml";
        workbook += "<sheet name=\"" + sheets.at(i).name.toUtf8() + "\" sheetId=\"" +
                    QByteArray::number(i + 1) + "\" r:id=\"" + id + "\"/>";
        rels += "<Relationship Id=\"" + id + "\" Type=\"" + rel +
                (chart ? "/chartsheet" : "/worksheet") + "\" Target=\"" + part + "\"/>";
        parts << qMakePair(QStringLiteral("xl/") + QString::fromLatin1(part),
                           chart ? QByteArray("<?xml version=\"1.0\"?><chartsheet/>")
                                 : sheets.at(i).xml);
    }
    parts << qMakePair(QStringLiteral("xl/workbook.xml"), workbook + "</sheets></workbook>");
    parts << qMakePair(QStringLiteral("xl/_rels/workbook.xml.rels"), rels + "</Relationships>");
    for (const auto& part : extra) {
        bool replaced = false;
        for (auto& existing : parts) {
            if (existing.first == part.first) {
                existing.second = part.second;
                replaced = true;
            }
        }
        if (!replaced)
            parts << part;
    }

    int error = 0;
    zip_t* zip = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    QList<QByteArray> keep;
    for (const auto& part : parts) {
        keep << part.second;
        zip_source_t* source =
                zip_source_buffer(zip, keep.last().constData(), keep.last().size(), 0);
        if (!source || zip_file_add(zip, part.first.toUtf8().constData(), source,
                                    ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

} // namespace xlsxfixture
