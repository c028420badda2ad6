// Reading an .xlsx package into an XlBook: the package's relationships, the workbook part
// and its sheets, the shared strings and the styles. A sheet's cells are read when they are
// first asked for (xlbook_xlsx_scan.cpp).

#include "input/xl/xlbiff.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlbook_xlsx.h"
#include "input/xl/xlpackage.h"
#include "input/xl/xlstopcheck.h"
#include "input/xl/xlxmlscanner.h"

#include <QHash>

#include <memory>
#include <string>
#include <string_view>

using namespace xlsx;

namespace
{

// Follows the two true spellings of an XML boolean, compared exactly, so "TRUE" counts as false. A
// missing attribute arrives as null and is false too, which gives date1904 its default.
bool truthy(const std::string *v)
{
    return v && (*v == "1" || *v == "true");
}

} // namespace

namespace xlsx
{

// Sorts the element the scanner stands on. Read means the caller handles it; Skipped means the
// caller goes on with its next token; Failed means the scanner hit an error while passing over the
// element's content.
Foreign skipForeignElement(XlXmlScanner &xml)
{
    if (xlIsMainNs(xml.ns()))
        return Foreign::Read;
    // These two wrappers are stepped into rather than over: nothing is consumed, so the caller's
    // loop meets their children next. A Choice is not named here and falls through to the skip
    // below with all it holds, so of an AlternateContent only the Fallback's content is read and
    // nothing comes in twice.
    if (xml.ns() == XlNs::Markup && (xml.name() == "AlternateContent" || xml.name() == "Fallback"))
        return Foreign::Skipped;
    return xml.skipCurrentElement() ? Foreign::Skipped : Foreign::Failed;
}

// The trailing slash is kept, so a relative target can be appended directly: "xl/workbook.xml"
// gives "xl/". A part at the package root, or an empty name, gives an empty string.
QString partFolder(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// Part names in the result carry no leading slash, which is the form the package lookups here use.
// From "xl/worksheets/sheet1.xml" the target "../comments1.xml" joins to
// "xl/worksheets/../comments1.xml" and comes out as "xl/comments1.xml".
QString resolvedTarget(const QString &sourcePart, const QString &target)
{
    QString joined = target;
    joined.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A target that starts with a slash counts from the package root, so the source's folder is
    // not put in front; the empty first piece of the split is dropped below.
    if (!joined.startsWith(QLatin1Char('/')))
        joined = partFolder(sourcePart) + joined;
    QStringList out;
    for (const QString &piece : joined.split(QLatin1Char('/'))) {
        // A ".." with no folder left to leave is ignored, so the result cannot climb above the
        // package root.
        if (piece == QLatin1String(".."))
            out.isEmpty() ? void() : out.removeLast();
        else if (!piece.isEmpty() && piece != QLatin1String("."))
            out << piece;
    }
    return out.join(QLatin1Char('/'));
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". With no slash the index is -1, so left(0)
// is empty and mid(0) is the whole name; an empty part therefore gives "_rels/.rels", the
// package's own relationships.
QString relsPartOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
           QStringLiteral(".rels");
}

// Turns each _xHHHH_ into the one UTF-16 unit it names, in a single pass from left to right.
// Output is not scanned again: in "_x005F_x000D_" the first seven characters become "_", the scan
// goes on at "x000D_", and the result is the literal text "_x000D_".
QString decodeEscapes(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // An escape is seven characters long, so its closing underscore at i + 6 must still lie
        // inside the text.
        if (text.at(i) == QLatin1Char('_') && i + 6 < text.size() &&
            text.at(i + 1) == QLatin1Char('x') && text.at(i + 6) == QLatin1Char('_')) {
            bool ok = false;
            const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(ushort(code));
                // Six here and one from the loop's own step pass the whole escape.
                i += 6;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

// The document type declaration is asked about first, so that such a part is reported as damaged
// with that reason rather than as a general syntax error.
XlFailure scannerFailure(const XlXmlScanner &xml, const QString &part)
{
    if (xml.sawDtd())
        return xlPartFailure(XlFailureKind::Damaged,
                             QStringLiteral("the part '%1' holds a document type declaration, "
                                            "which workbooks never do")
                                 .arg(part));
    return xlPartFailure(XlFailureKind::NotWellFormed,
                         xlNotWellFormedText(part, xml.lineNumber(), xml.errorString()));
}

// Appends to rels without clearing it. A part without a relationships part is normal and succeeds
// with nothing added; on a syntax error, the entries read before it stay in the list, so callers
// must go by the return value.
bool readRels(XlZipReader &zip, const QString &part, QVector<Relationship> *rels,
              XlFailure *failure)
{
    const QString relsPart = relsPartOf(part);
    if (!zip.contains(relsPart))
        return true;
    QByteArray data;
    if (!zip.read(relsPart, &data, failure))
        return false;
    XlXmlScanner xml(std::string_view(data.constData(), size_t(data.size())));
    while (!xml.atEnd()) {
        xml.readNext();
        // Relationships of the package's namespace (or of none, as some writers leave it).
        if (xml.isStartElement() && xml.name() == "Relationship" &&
            (xml.ns() == XlNs::PackageRels || xml.ns() == XlNs::None)) {
            Relationship r;
            r.id = bytesText(xml.attribute("Id"));
            r.type = bytesText(xml.attribute("Type"));
            r.external = bytesText(xml.attribute("TargetMode")) == QLatin1String("External");
            const QString target = bytesText(xml.attribute("Target"));
            // An external target is an address outside the package and stays as written; resolving
            // it as a part name would collapse the double slash of a URL.
            r.target = r.external ? target : resolvedTarget(part, target);
            rels->append(r);
        }
    }
    if (xml.hasError()) {
        *failure = scannerFailure(xml, relsPart);
        return false;
    }
    return true;
}

} // namespace xlsx

QString xlDecodeEscapes(const QString &text)
{
    return decodeEscapes(text);
}

// Works from the package's relationships to the workbook part, then from that part's own
// relationships to the sheets, strings and styles. Types are matched by their endings, so the
// transitional and strict flavours both fit.
bool xlReadSheetList(XlZipReader &zip, XlSheetList *list, XlFailure *failure)
{
    QVector<Relationship> rootRels;
    if (!readRels(zip, QString(), &rootRels, failure))
        return false;
    // The usual place, kept when the package's relationships name no workbook.
    list->workbookPart = QStringLiteral("xl/workbook.xml");
    for (const Relationship &r : rootRels) {
        if (r.type.endsWith(QLatin1String("/officeDocument")))
            list->workbookPart = r.target;
    }
    if (!zip.contains(list->workbookPart)) {
        *failure = zip.contains(QStringLiteral("EncryptedPackage"))
                       ? XlFailure{XlFailureKind::EncryptedPackage, QString()}
                       : xlPackageFailure();
        return false;
    }
    QVector<Relationship> bookRels;
    if (!readRels(zip, list->workbookPart, &bookRels, failure))
        return false;
    QHash<QString, Relationship> relById;
    for (const Relationship &r : bookRels) {
        // A later relationship with the same id replaces the earlier one.
        relById.insert(r.id, r);
        if (r.type.endsWith(QLatin1String("/sharedStrings")))
            list->sharedStringsPart = r.target;
        else if (r.type.endsWith(QLatin1String("/styles")))
            list->stylesPart = r.target;
    }

    // The workbook: the sheets in order and the date system.
    QByteArray data;
    if (!zip.read(list->workbookPart, &data, failure))
        return false;
    XlXmlScanner xml(std::string_view(data.constData(), size_t(data.size())));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Extensions are passed over: an x15:workbookPr says nothing of the date system.
        const Foreign foreign = skipForeign(xml);
        // A failed skip also lands here; the scanner's error is reported after the loop.
        if (foreign != Foreign::Read)
            continue;
        if (xml.name() == "workbookPr") {
            list->date1904 = truthy(xml.attribute("date1904"));
        } else if (xml.name() == "sheet") {
            const Relationship rel =
                relById.value(bytesText(xml.attribute(XlNs::Relationships, "id")));
            XlSheetListEntry entry;
            entry.name = bytesText(xml.attribute("name"));
            entry.part = rel.target;
            entry.relationshipId = rel.id;
            entry.sheetId = bytesText(xml.attribute("sheetId")).toInt();
            // The kind by the relationship's type (xlMacrosheet, xlIntlMacrosheet, ...).
            const QString type = rel.type.toLower();
            // The type is in lower case by now, and "macrosheet" is matched without a slash so
            // that both "xlmacrosheet" and "xlintlmacrosheet" end with it.
            entry.kind = type.endsWith(QLatin1String("/chartsheet"))    ? XlSheetKind::ChartSheet
                         : type.endsWith(QLatin1String("/dialogsheet")) ? XlSheetKind::DialogSheet
                         : type.endsWith(QLatin1String("macrosheet"))   ? XlSheetKind::MacroSheet
                                                                        : XlSheetKind::Worksheet;
            // Dialog and macro sheets count as worksheets here; only chart sheets do not.
            entry.worksheet = entry.kind != XlSheetKind::ChartSheet;
            list->sheets.append(entry);
        }
    }
    if (xml.hasError()) {
        *failure = scannerFailure(xml, list->workbookPart);
        return false;
    }
    return true;
}

// Cells refer to a string by its position, so each si must add exactly one entry, in document
// order, even when it holds no text.
bool XlBook::readSharedStrings(XlZipReader &zip, const QString &sharedStringsPart,
                               const QString &path, const ProgressCallback &progress,
                               XlFailure *failure)
{
    const auto fail = [failure](const XlFailure &why) {
        *failure = why;
        return false;
    };
    // A table of millions of strings takes a while, and a part that compresses well expands
    // to a gigabyte: a stop is heard every megabyte inflated and every megabyte read. The
    // read holds the part and the texts read from it, up to two bytes of text a byte.
    XlStopCheck check(progress);
    // The load's progress stays at its start until the sheet's cells are read.
    check.setSpan(0.0, 0.0);
    QByteArray data;
    if (!zip.read(sharedStringsPart, &data, failure, &check, 3.0))
        return false;
    // Read once into the book's table; cells that refer to a string share its text.
    XlXmlScanner xml(std::string_view(data.constData(), size_t(data.size())));
    std::string current;
    std::string piece;
    while (!xml.atEnd()) {
        xml.readNext();
        // Errors are caught at every token, so none is left to look for after the loop.
        if (xml.hasError()) {
            return fail(scannerFailure(xml, sharedStringsPart));
        }
        if (!check.reached(xml.offset(), 0.0))
            return fail(xlStoppedFailure());
        if (xml.isStartElement()) {
            const Foreign foreign = skipForeign(xml);
            if (foreign == Foreign::Failed) {
                return fail(scannerFailure(xml, sharedStringsPart));
            }
            if (foreign == Foreign::Skipped)
                continue;
            const std::string_view name = xml.name();
            if (name == "sst") {
                const qint64 unique = bytesText(xml.attribute("uniqueCount")).toLongLong();
                // Even the shortest entry, "<si/>", takes five bytes, so a part of 4000 bytes
                // cannot hold more than 4000 / 4 + 16 = 1016 strings. Checking this first keeps a
                // false count from reserving a huge table.
                if (unique > maxSharedStrings || unique > data.size() / 4 + 16) {
                    return fail(
                        xlPartFailure(XlFailureKind::TooLarge,
                                      QStringLiteral("the shared string table of '%1' declares %2 "
                                                     "strings, more than it can hold")
                                          .arg(path)
                                          .arg(unique)));
                }
                m_strings.reserve(int(unique));
            } else if (name == "si") {
                current.clear();
            } else if (name == "rPh") {
                // Phonetic runs hold t elements of their own, which would otherwise be added to
                // the string's text.
                if (!xml.skipCurrentElement()) {
                    return fail(scannerFailure(xml, sharedStringsPart));
                }
            } else if (name == "t") {
                if (!xml.readElementText(&piece)) {
                    return fail(scannerFailure(xml, sharedStringsPart));
                }
                // A rich string has one t for each run; their bytes are joined here and checked
                // and decoded as one text at the closing si.
                current += piece;
            }
        } else if (xml.isEndElement() && xml.isMain("si")) {
            // The declared count may be absent or too low, so the limit is also held against the
            // strings really read.
            if (m_strings.size() >= maxSharedStrings) {
                return fail(
                    xlPartFailure(XlFailureKind::TooLarge,
                                  QStringLiteral("too many shared strings in '%1'").arg(path)));
            }
            if (!XlXmlScanner::validUtf8(current.data(), current.size())) {
                return fail(
                    xlPartFailure(XlFailureKind::NotWellFormed,
                                  xlNotWellFormedText(
                                      sharedStringsPart, 0,
                                      QStringLiteral("Encountered incorrectly encoded content."))));
            }
            m_strings.append(decodeEscapes(utf8Text(current.data(), qsizetype(current.size()))));
        }
    }
    return true;
}

// The sheets are only registered here, with loaded left false. The zip reader passes to the book
// as the last step, so a refused load closes it on return.
bool XlBook::loadXlsx(const QString &path, const ProgressCallback &progress)
{
    // Every refusal travels as its kind, worded in one place.
    const auto refuse = [this, &path](const XlFailure &failure) {
        return XlBook::refuse(path, failure);
    };
    auto zip = std::make_unique<XlZipReader>();
    XlFailure failure;
    if (!zip->open(path, &failure))
        return refuse(failure);
    XlSheetList list;
    if (!xlReadSheetList(*zip, &list, &failure))
        return refuse(failure);
    m_workbookPart = list.workbookPart;
    m_stylesPart = list.stylesPart;
    m_date1904 = list.date1904;
    const QString sharedStringsPart = list.sharedStringsPart;
    QByteArray data;
    for (const XlSheetListEntry &entry : list.sheets) {
        auto sheet = std::make_unique<XlSheet>(this, entry.name);
        sheet->partName = entry.part;
        sheet->relationshipId = entry.relationshipId;
        sheet->sheetId = entry.sheetId;
        // A sheet without its part does not fail the load; it is only marked.
        sheet->partMissing = entry.part.isEmpty() || !zip->contains(entry.part);
        sheet->loaded = false;
        m_sheetKinds.append(entry.kind);
        m_sheets.push_back(std::move(sheet));
    }

    // Shared strings, their number checked before the table is made.
    if (!sharedStringsPart.isEmpty() && zip->contains(sharedStringsPart) &&
        !readSharedStrings(*zip, sharedStringsPart, path, progress, &failure))
        return refuse(failure);
    // The sizes of the strings, fonts and formats are noted once each table is complete, so they
    // must be taken after the reading and before anything is added.
    m_loadedStrings = m_strings.size();

    // Styles: number formats, fonts, fills, borders and the cell formats using them.
    if (!m_stylesPart.isEmpty() && zip->contains(m_stylesPart)) {
        if (!zip->read(m_stylesPart, &data, &failure))
            return refuse(failure);
        QVector<XlFormat> xfs;
        QVector<XlFont> fonts;
        if (!readStyles(data, m_stylesPart, &xfs, &fonts, &failure))
            return refuse(failure);
        // An empty list from the styles part leaves the book's present formats in place, and
        // likewise the fonts.
        if (!xfs.isEmpty())
            m_formats = xfs;
        if (!fonts.isEmpty())
            m_fonts = fonts;
    }
    m_loadedFonts = m_fonts.size();
    m_loadedFormats = m_formats.size();
    m_loadedPath = path;
    m_zip = std::move(zip);
    return true;
}
