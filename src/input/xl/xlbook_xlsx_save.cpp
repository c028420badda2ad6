// Saving an .xlsx workbook: a new package from the book's sheets, or the loaded package with
// its changed sheets rewritten and every other part copied as stored.

#include "input/xl/xlbook.h"
#include "input/xl/xlbook_xlsx.h"
#include "input/xl/xldeflate.h"
#include "input/xl/xlpackage.h"

#include <QSet>

#include <map>
#include <memory>

using namespace xlsx;

namespace xlsx
{

// One save of a package: a new one from the book's sheets, or the loaded one with its changed
// sheets rewritten, new sheets added, the workbook parts and styles edited and every other
// part copied as stored. The package goes straight into a temporary file beside the target,
// which replaces the target only once it is whole. Each step returns false with the refusal
// kept in the book.
class PackageSave
{
public:
    PackageSave(XlBook &book, const QString &path, const ProgressCallback &callback)
        : m_book(book), m_path(path), m_file(path), m_progress(callback, rowsOfSave(book))
    {
    }

    bool run()
    {
        QString error;
        if (!m_file.open(&error))
            return failed(error);
        m_out = std::make_unique<XlZipWriter>(m_file.device());
        if (!(m_book.m_zip ? writeEdited() : writeNew()))
            return false;
        return finish();
    }

private:
    // The rows the save writes out: every row of a new package, the changed sheets' of a
    // loaded one.
    static qint64 rowsOfSave(const XlBook &book)
    {
        qint64 rows = 0;
        for (const auto &sheet : book.m_sheets) {
            if (!book.m_zip || (sheet->loaded && sheet->isModified()))
                rows += rowsToWrite(*sheet);
        }
        return rows;
    }

    // A refusal of what the save reads (an old part that does not read) is worded as the
    // load words it; a failure of the writing names the file.
    bool refuse(const XlFailure &why) { return m_book.refuse(m_path, why); }
    bool failed(const QString &reason)
    {
        return refuse(xlWriteFailure(reason, m_file.failureError()));
    }
    // A step that failed: stopped when a stop was heard, else for the reason.
    bool failedOrStopped(const QString &reason)
    {
        return m_progress.stopped() ? refuse(xlStoppedFailure()) : failed(reason);
    }

    // A new sheet part, compressed as it is written (in the strict flavour for a strict
    // workbook); kept until the package is written. False when it failed or was stopped.
    bool writeSheet(XlSheet &sheet, const QString &part, QVector<NewRelationship> *links)
    {
        auto stream = std::make_unique<XlDeflateStream>();
        QString error;
        if (!writeNewSheet(*stream, m_book, sheet, links, m_progress, &error, m_strict))
            return failedOrStopped(error);
        m_streamed[part] = std::move(stream);
        return true;
    }

    bool writeNew()
    {
        QStringList bookRels, contentOverrides;
        QByteArray sheetsXml;
        for (int i = 0; i < m_book.sheetCount(); ++i) {
            XlSheet &sheet = *m_book.m_sheets[size_t(i)];
            const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1);
            QVector<NewRelationship> links;
            if (!writeSheet(sheet, part, &links))
                return false;
            m_out->addDeflated(part, *m_streamed[part]);
            if (!links.isEmpty())
                m_out->add(relsPartOf(part), relsXml(links));
            bookRels << QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2\" "
                                       "Target=\"worksheets/sheet%1.xml\"/>")
                            .arg(i + 1)
                            .arg(worksheetType);
            contentOverrides << QStringLiteral("<Override PartName=\"/%1\" ContentType=\"%2\"/>")
                                    .arg(part, worksheetContentType);
            sheetsXml += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                             .arg(escaped(sheet.name()))
                             .arg(i + 1)
                             .toUtf8();
        }
        addNewXlsxWorkbookParts(*m_out, m_book, bookRels, contentOverrides, sheetsXml);
        return true;
    }

    bool writeEdited()
    {
        const QStringList existing = m_book.m_zip->names();
        m_existing = QSet<QString>(existing.begin(), existing.end());
        if (!readWorkbook() || !writeSheets())
            return false;
        // The workbook, its relationships and the content types name the new sheets, the
        // styles take the new fonts and formats, and a rewritten sheet, which may have lost
        // formulas the calculation chain still lists (spreadsheet programs report that as
        // damage), has the chain dropped: they rebuild it.
        QStringList dropped;
        XlFailure failure;
        if (!m_book.editXlsxBookParts(m_newSheets, m_rewroteCells, m_progress, m_replaced,
                                      m_newParts, dropped, &failure))
            return refuse(failure);
        // An edit that would leave a part unreadable fails the save before anything is
        // written.
        for (auto it = m_replaced.cbegin(); it != m_replaced.cend(); ++it) {
            if (!checkWellFormed(it.value(), it.key(), &failure, &m_progress))
                return refuse(failure);
        }
        addParts(existing, QSet<QString>(dropped.begin(), dropped.end()));
        return true;
    }

    // The workbook's flavour and the relationship ids it uses.
    bool readWorkbook()
    {
        XlFailure failure;
        QByteArray workbook;
        if (!m_book.m_zip->read(m_book.m_workbookPart, &workbook, &failure))
            return refuse(failure);
        // Sheets added to a strict workbook are written in its flavour.
        m_strict = strictPart(workbook);
        QVector<Relationship> bookRels;
        if (!readRels(*m_book.m_zip, m_book.m_workbookPart, &bookRels, &failure))
            return refuse(failure);
        for (const Relationship &r : bookRels)
            m_usedIds.insert(r.id);
        return true;
    }

    // Changed sheets rewritten, new ones added.
    bool writeSheets()
    {
        m_nextSheetId = 1;
        for (const auto &s : m_book.m_sheets)
            m_nextSheetId = qMax(m_nextSheetId, s->sheetId + 1);
        for (auto &owned : m_book.m_sheets) {
            XlSheet &sheet = *owned;
            if (!sheet.loaded || !sheet.isModified())
                continue;
            if (sheet.partMissing)
                return refuse(xlPartFailure(
                    XlFailureKind::Damaged,
                    QStringLiteral("the sheet '%1' has no part in the package (its relationship "
                                   "or part is missing) and cannot be written into")
                        .arg(sheet.name())));
            if (sheet.partName.isEmpty()) {
                if (!addSheet(sheet))
                    return false;
                continue;
            }
            XlFailure failure;
            std::unique_ptr<XlDeflateStream> stream = m_book.rewriteXlsxSheetPart(
                sheet, m_progress, m_replaced, m_newParts, m_rewroteCells, &failure);
            if (!stream)
                return refuse(m_progress.stopped() ? xlStoppedFailure() : failure);
            m_streamed[sheet.partName] = std::move(stream);
        }
        return true;
    }

    // A sheet new to the package: a part, a relationship id and a sheet id of its own.
    bool addSheet(XlSheet &sheet)
    {
        const QString folder = partFolder(m_book.m_workbookPart);
        int n = 1;
        while (m_existing.contains(folder + QStringLiteral("worksheets/sheet%1.xml").arg(n)))
            ++n;
        sheet.partName = folder + QStringLiteral("worksheets/sheet%1.xml").arg(n);
        m_existing.insert(sheet.partName);
        QString id;
        do {
            id = QStringLiteral("rIdSheet%1").arg(m_relCounter++);
        } while (m_usedIds.contains(id));
        m_usedIds.insert(id);
        sheet.relationshipId = id;
        sheet.sheetId = m_nextSheetId++;
        QVector<NewRelationship> links;
        if (!writeSheet(sheet, sheet.partName, &links))
            return false;
        if (!links.isEmpty())
            m_replaced.insert(relsPartOf(sheet.partName), relsXml(links));
        m_newParts << sheet.partName << relsPartOf(sheet.partName);
        m_newSheets.append(
            {sheet.name(), sheet.sheetId, id, sheet.partName.mid(folder.size()), sheet.partName});
        return true;
    }

    // Every part in the package's order, rewritten, replaced or copied as stored (the
    // dropped ones left out), then the new ones.
    void addParts(const QStringList &existing, const QSet<QString> &dropped)
    {
        for (const QString &name : existing) {
            if (dropped.contains(name))
                continue;
            const auto stream = m_streamed.find(name);
            if (stream != m_streamed.end()) {
                if (!m_out->addDeflated(name, *stream->second))
                    return;
            } else if (m_replaced.contains(name)) {
                if (!m_out->add(name, m_replaced.value(name)))
                    return;
            } else if (!m_out->copy(*m_book.m_zip, name)) {
                return;
            }
        }
        for (const QString &name : qAsConst(m_newParts)) {
            if (existing.contains(name))
                continue;
            const auto stream = m_streamed.find(name);
            if (stream != m_streamed.end())
                m_out->addDeflated(name, *stream->second);
            else if (m_replaced.contains(name))
                m_out->add(name, m_replaced.value(name));
        }
    }

    // Writes the package into the file and puts it in place of the target.
    bool finish()
    {
        QString error;
        SaveProgress &progress = m_progress;
        const auto packed = [&progress](double fraction) { return progress.packed(fraction); };
        if (!m_out->finish(&error, packed)) {
            const QString reason = m_file.writeFailure();
            return failedOrStopped(reason.isEmpty() ? error : reason);
        }
        // A stop heard at the package's very end still leaves the file alone.
        if (m_progress.stopped())
            return refuse(xlStoppedFailure());
        if (!m_file.commit(&error))
            return failed(error);
        return true;
    }

    XlBook &m_book;
    const QString m_path;
    XlSaveFile m_file;
    std::unique_ptr<XlZipWriter> m_out; // once the file is open
    SaveProgress m_progress;
    // The sheet parts, compressed as their rows were written; alive until the package is.
    std::map<QString, std::unique_ptr<XlDeflateStream>> m_streamed;
    bool m_strict = false;
    // An edited package: the parts it replaces and adds, the sheets new to it.
    QSet<QString> m_existing;
    QSet<QString> m_usedIds;
    QHash<QString, QByteArray> m_replaced;
    QStringList m_newParts;
    QVector<NewSheetEntry> m_newSheets;
    bool m_rewroteCells = false;
    int m_nextSheetId = 1;
    int m_relCounter = 1;
};

} // namespace xlsx

bool XlBook::saveXlsx(const QString &path, const ProgressCallback &callback)
{
    return PackageSave(*this, path, callback).run();
}
