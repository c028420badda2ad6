/*
 * Builds small .xlsx packages as in-memory lists of named parts, saves them through libzip, and
 * reads packages back for checking. There are two ways to build: workbookParts wraps sheet bodies
 * and returns a part list that the caller hands to writeZip, while write takes whole sheet parts,
 * surrounds them with the package files, applies the extra parts and saves the result itself. In
 * the other direction readZip turns a package into a map from entry name to Entry, and
 * unparsedPart goes through that map. Nothing is shared between calls. Names and strings go into
 * the XML without escaping, so a caller must pass text that is already valid there.
 */
#pragma once

// Minimal .xlsx packages for the workbook tests, made from literal XML with libzip (not with
// the program's own writer), and package checks for written workbooks.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

#include <vector>

namespace xlsxfixture
{

using Parts = QList<QPair<QString, QByteArray>>;

// Appends without looking for an existing part of that name. Two parts with the same name make
// writeZip fail, because zip_file_add refuses a name the archive already has unless it is told to
// overwrite.
inline void addPart(Parts &parts, const QString &name, const QByteArray &data)
{
    parts.append(qMakePair(name, data));
}

// The body goes between the worksheet tags unchanged, so it has to bring its own sheetData element
// and any siblings in schema order. The r prefix is declared here because a hyperlink in the body
// refers to its target with r:id.
inline QByteArray sheetXml(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
           body + "</worksheet>";
}

// Styles: 0 general, 1 short date (14), 2 custom "yyyy-mm-dd hh:mm", 3 bold text (49).
inline QByteArray stylesXml()
{
    // A cell's s attribute is the position of an xf in cellXfs, so a new style belongs at the end
    // and the count has to follow; inserting one earlier renumbers the styles after it. Formats 14
    // and 49 are built in and need no numFmt, while 164 is defined here. The doubled backslash
    // reaches the XML as a single one, which makes the hyphen after it a literal character of the
    // format code.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd "
           "hh:mm\"/></numFmts>"
           "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Arial\"/></font>"
           "<font><b/><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
           "<borders "
           "count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
           "borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
           "xfId=\"0\"/>"
           "<xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
           "applyNumberFormat=\"1\"/>"
           "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
           "applyNumberFormat=\"1\"/>"
           "<xf numFmtId=\"49\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
           "applyFont=\"1\"/>"
           "</cellXfs></styleSheet>";
}

// A workbook of the named sheets (bodies of <worksheet>), shared strings when given, and
// relationships of sheet i (hyperlink targets) when given.
inline Parts workbookParts(const QStringList &names, const QList<QByteArray> &bodies,
                           const QStringList &sharedStrings = {}, bool date1904 = false,
                           const QMap<int, QByteArray> &sheetRels = {})
{
    Parts parts;
    // The content types, the workbook and its relationships grow side by side in the loop below.
    // Their closing tags are added only at the end, because the shared strings still add a
    // relationship and a content type after the last sheet.
    QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    QByteArray book =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    // With date1904 set, serial numbers count from 1904 instead of 1900, so the same number in a
    // cell means a date 1462 days later.
    book += date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>";
    book += "<sheets>";
    QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rIdStyles\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/>";
    // Sheet i is numbered i + 1 everywhere: i = 0 gives sheetId 1, rId1 in both the workbook and
    // the relationships, and worksheets/sheet1.xml. These have to agree, or the workbook entry
    // leads to no part. Styles and strings use the ids rIdStyles and rIdStrings, which cannot
    // collide with a numbered one.
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        book += "<sheet name=\"" + names.at(i).toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" +
                n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "worksheet\" Target=\"worksheets/sheet" +
                n + ".xml\"/>";
        // PartName is absolute within the package, with a leading slash, whereas the
        // relationship's Target above is relative to xl/. Without this override the sheet would
        // fall under the plain application/xml default for its extension.
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" "
                 "ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        // value() returns an empty array past the end of the list, so a name without a body still
        // yields a worksheet element with nothing in it.
        addPart(parts, "xl/worksheets/sheet" + n + ".xml", sheetXml(bodies.value(i)));
        // The map is keyed by the zero-based sheet index while the part name is one-based: key 0
        // becomes sheet1.xml.rels. The value holds just the Relationship elements, as the
        // enclosing element is added here.
        if (sheetRels.contains(i)) {
            addPart(parts, "xl/worksheets/_rels/sheet" + n + ".xml.rels",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                        sheetRels.value(i) + "</Relationships>");
        }
    }
    // With an empty list the part, its relationship and its content type are all left out
    // together, so the package does not refer to a part it lacks.
    if (!sharedStrings.isEmpty()) {
        QByteArray sst =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
            QByteArray::number(sharedStrings.size()) + "\" uniqueCount=\"" +
            QByteArray::number(sharedStrings.size()) + "\">";
        // One entry per list element, in order and without merging equal strings, so a
        // shared-string cell with the value 2 shows the third element of the list.
        for (const QString &s : sharedStrings)
            sst += "<si><t>" + s.toUtf8() + "</t></si>";
        addPart(parts, "xl/sharedStrings.xml", sst + "</sst>");
        rels += "<Relationship Id=\"rIdStrings\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "sharedStrings\" Target=\"sharedStrings.xml\"/>";
        types += "<Override PartName=\"/xl/sharedStrings.xml\" "
                 "ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    }
    addPart(parts, "xl/workbook.xml", book + "</sheets></workbook>");
    addPart(parts, "xl/_rels/workbook.xml.rels", rels + "</Relationships>");
    addPart(parts, "xl/styles.xml", stylesXml());
    addPart(parts, "[Content_Types].xml", types + "</Types>");
    // The package's own relationships are the starting point for a reader: this one leads to
    // xl/workbook.xml, whose relationships lead on to the sheets, styles and strings.
    addPart(parts, "_rels/.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "officeDocument\" Target=\"xl/workbook.xml\"/>"
            "</Relationships>");
    return parts;
}

// Returns true when every part was added and the archive was written. For an empty list libzip
// writes no archive, so no file is left at the path.
inline bool writeZip(const QString &path, const Parts &parts)
{
    QFile::remove(path);
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return false;
    for (const auto &part : parts) {
        // The last argument, 0, leaves ownership of the bytes with the caller. libzip does not
        // copy them and reads them during zip_close, so they must stay unchanged until then;
        // taking the part list by reference and closing within this function ensures that.
        zip_source_t *src =
            zip_source_buffer(z, part.second.constData(), zip_uint64_t(part.second.size()), 0);
        // A negative index means the entry was refused, for instance because of a repeated name.
        // The flag records the name as UTF-8.
        if (!src || zip_file_add(z, part.first.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0)
            return false;
    }
    // Compression and writing happen in this call, so a full disk or an unwritable folder shows up
    // here and not when the parts are added.
    return zip_close(z) == 0;
}

struct Entry {
    // The uncompressed bytes. The compressed size and the checksum below are copied from what the
    // archive states for the entry.
    QByteArray data;
    zip_uint64_t compressedSize = 0;
    zip_uint32_t crc = 0;
};

// Every entry of a package checked by libzip's consistency check; empty when it fails.
inline QMap<QString, Entry> readZip(const QString &path)
{
    QMap<QString, Entry> entries;
    int code = 0;
    // ZIP_CHECKCONS makes the opening itself fail when the archive's headers contradict each
    // other, which callers see as an empty map.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z)
        return entries;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        Entry e;
        e.compressedSize = st.comp_size;
        e.crc = st.crc;
        // The array gets its full size before the read, since zip_fread writes straight into its
        // memory.
        e.data.resize(int(st.size));
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        // An entry that cannot be opened or comes up short discards the entries already read too,
        // so a caller gets the whole package or nothing.
        if (!f || zip_fread(f, e.data.data(), st.size) != zip_int64_t(st.size)) {
            zip_discard(z);
            return {};
        }
        zip_fclose(f);
        // The name belongs to the open archive, so it is copied into the key before the archive is
        // discarded. The map sorts by name, and the order of the entries in the file is lost.
        entries.insert(QString::fromUtf8(st.name), e);
    }
    // Nothing was changed, so the archive is released without the writing step of zip_close.
    zip_discard(z);
    return entries;
}

// Empty when every XML part parses; else the first part that does not.
inline QString unparsedPart(const QMap<QString, Entry> &entries)
{
    // Runs in key order, so the part reported is the first by name, not by position in the
    // archive. It checks that the XML is well formed, not that it follows the workbook schema.
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!it.key().endsWith(".xml") && !it.key().endsWith(".rels"))
            continue;
        QXmlStreamReader xml(it.value().data);
        // atEnd() also turns true at a parse error, so the loop ends on broken XML as well;
        // hasError() below tells the two endings apart.
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError())
            return it.key() + ": " + xml.errorString();
    }
    return QString();
}

// Packages for the sheet-list and folder tests: sheets given as whole worksheet parts, an empty
// part making a chart sheet; extra parts replace or add entries as given.
struct Sheet {
    QString name;
    QByteArray xml;
};

// A worksheet part with the given dimension (none when empty) and sheetData content.
inline QByteArray worksheet(const QByteArray &dimension, const QByteArray &data)
{
    // Unlike sheetXml, this adds the sheetData element itself, so data holds just the rows. It
    // does not declare the r prefix.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                     "2006/main\">";
    if (!dimension.isEmpty())
        xml += "<dimension ref=\"" + dimension + "\"/>";
    xml += "<sheetData>" + data + "</sheetData></worksheet>";
    return xml;
}

// The sheets become parts first, then the extra parts are laid over them, and the result is that
// of writeZip.
inline bool write(const QString &path, const QList<Sheet> &sheets, const Parts &extra = {})
{
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    Parts parts;
    // The list of content types is empty here. A test that needs real ones passes its own
    // [Content_Types].xml among the extra parts, which then replaces this one.
    addPart(parts, QStringLiteral("[Content_Types].xml"),
            "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas."
            "openxmlformats.org/package/2006/content-types\"/>");
    addPart(parts, QStringLiteral("_rels/.rels"),
            "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas."
            "openxmlformats.org/package/2006/relationships\"><Relationship "
            "Id=\"rId1\" Type=\"" +
                rel +
                "/officeDocument\" Target=\"xl/workbook."
                "xml\"/></Relationships>");
    QByteArray workbook = "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas."
                          "openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
                          rel + "\"><sheets>";
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas."
                      "openxmlformats.org/package/2006/relationships\">";
    for (int i = 0; i < sheets.size(); ++i) {
        const QByteArray id = "rId" + QByteArray::number(i + 1);
        // Both kinds share one numbering: a worksheet, a chart sheet and a worksheet become
        // worksheets/sheet1.xml, chartsheets/sheet2.xml and worksheets/sheet3.xml.
        const bool chart = sheets.at(i).xml.isEmpty();
        const QByteArray part =
            (chart ? "chartsheets/sheet" : "worksheets/sheet") + QByteArray::number(i + 1) + ".xml";
        workbook += "<sheet name=\"" + sheets.at(i).name.toUtf8() + "\" sheetId=\"" +
                    QByteArray::number(i + 1) + "\" r:id=\"" + id + "\"/>";
        // The target is relative to xl/, so the part name is used bare here and gets the xl/
        // prefix where the part is added.
        rels += "<Relationship Id=\"" + id + "\" Type=\"" + rel +
                (chart ? "/chartsheet" : "/worksheet") + "\" Target=\"" + part + "\"/>";
        addPart(parts, QStringLiteral("xl/") + QString::fromLatin1(part),
                chart ? QByteArray("<?xml version=\"1.0\"?><chartsheet/>") : sheets.at(i).xml);
    }
    addPart(parts, QStringLiteral("xl/workbook.xml"), workbook + "</sheets></workbook>");
    addPart(parts, QStringLiteral("xl/_rels/workbook.xml.rels"), rels + "</Relationships>");
    // Applied last so that an extra part can replace any generated one, including the workbook.
    // Names are compared exactly. Parts appended by this loop are searched too, so the later of
    // two extra parts with the same name wins instead of making writeZip fail on a duplicate.
    for (const auto &part : extra) {
        bool replaced = false;
        for (auto &existing : parts) {
            if (existing.first == part.first) {
                existing.second = part.second;
                replaced = true;
            }
        }
        if (!replaced)
            parts << part;
    }
    return writeZip(path, parts);
}

} // namespace xlsxfixture
