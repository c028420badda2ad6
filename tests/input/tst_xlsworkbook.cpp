// Writing a sheet again into the same workbook (either format) reuses the styles it added.
// .xls workbooks written by the layer's own BIFF8 writer and read back through the project's
// .xls reading code; writing into an existing workbook keeps the other sheets' records; hidden
// rows and columns and hyperlinks read by the layer's record code; the compound-file container
// on its own.

#include "xlsxfixture.h"

#include "data/dataset.h"
#include "data/fileformat.h"
#include "graph/runstate.h"
#include "input/excelworkbook.h"
#include "input/xl/sheetnames.h"
#include "input/xl/xlbiff.h"
#include "input/xl/xlbiffrecords.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlcompound.h"
#include "input/xl/xlpackage.h"
#include "input/xl/xlstopcheck.h"
#include "support/sheetwrite.h"
#include "support/testfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace
{

Dataset xlsTable(const QStringList &header, const QList<QStringList> &rows)
{
    Dataset d;
    d.setColumnCount(header.size());
    d.setHeader(header);
    for (const QStringList &r : rows)
        d.appendRow(r);
    return d;
}

QStringList readRows(const QString &file, const QString &sheet, QString *error,
                     bool ignoreHidden = false)
{
    Dataset d;
    QStringList rows;
    ExcelReadResult read;
    const bool ok = readExcelSheet(
        {FormatExcelXls, file, sheet, false, false, false, 0, ignoreHidden, ignoreHidden}, d,
        &read);
    if (!read.error.isEmpty())
        *error = read.error;
    if (!ok)
        return {QStringLiteral("failed: ") + *error};
    for (int i = 0; i < d.rowCount(); ++i)
        rows << d.row(RowIndex(i)).join(QLatin1Char(','));
    return rows;
}

// The records of each sheet (by name) of an .xls file: the bytes from its BOF to its EOF.
QMap<QString, QByteArray> sheetRecords(const QString &file)
{
    QMap<QString, QByteArray> sheets;
    XlCompoundEntry root;
    QString error;
    if (!readCompoundFile(fileBytes(file), &root, &error) || !root.child("Workbook"))
        return sheets;
    const QByteArray s = root.child("Workbook")->data;
    auto u16 = [&](int at) { return qFromLittleEndian<quint16>(s.constData() + at); };
    for (int at = 0; at + 4 <= s.size();) {
        const int type = u16(at), length = u16(at + 2);
        if (type == 0x000A)
            break;
        if (type == 0x0085) {
            const int start = int(qFromLittleEndian<quint32>(s.constData() + at + 4));
            const QString name = QString::fromLatin1(s.mid(at + 12, quint8(s.at(at + 10))));
            int end = start;
            while (end + 4 <= s.size() && u16(end) != 0x000A)
                end += 4 + u16(end + 2);
            sheets.insert(name, s.mid(start, end + 4 - start));
        }
        at += 4 + length;
    }
    return sheets;
}

// The data of the shared-string table's record of a workbook stream, then its CONTINUE records'.
std::vector<QByteArray> stringTableRecords(const QByteArray &stream)
{
    std::vector<QByteArray> records;
    for (int at = 0; at + 4 <= stream.size();) {
        const int type = qFromLittleEndian<quint16>(stream.constData() + at);
        const int length = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        if (type == 0x00FC || (type == 0x003C && !records.empty()))
            records.push_back(stream.mid(at + 4, length));
        else if (!records.empty())
            break;
        at += 4 + length;
    }
    return records;
}

// The pieces of the shared-string table's texts of an .xls file that end in the first half of a
// surrogate pair, its second half beginning the next record (readers that decode each record's
// characters on their own refuse such a half); -1 when the table cannot be walked.
int surrogatePairsSplit(const QString &file)
{
    XlCompoundEntry root;
    QString error;
    if (!readCompoundFile(fileBytes(file), &root, &error) || !root.child("Workbook"))
        return -1;
    const std::vector<QByteArray> records = stringTableRecords(root.child("Workbook")->data);
    if (records.empty())
        return -1;
    size_t record = 0;
    int at = 8;
    int split = 0;
    const auto byte = [&]() -> int {
        if (at >= records[record].size()) {
            if (++record >= records.size())
                return -1;
            at = 0;
        }
        return quint8(records[record].at(at++));
    };
    const quint32 unique = qFromLittleEndian<quint32>(records[0].constData() + 4);
    for (quint32 i = 0; i < unique; ++i) {
        const int low = byte();
        const int high = byte();
        const int options = byte();
        if (low < 0 || high < 0 || options < 0 || (options & 0x0C))
            return -1;
        int count = low | (high << 8);
        bool wide = options & 1;
        quint16 last = 0;
        while (count > 0) {
            if (at >= records[record].size()) {
                // The characters go on after the next record's options byte.
                if (QChar::isHighSurrogate(last))
                    ++split;
                const int again = byte();
                if (again < 0)
                    return -1;
                wide = again & 1;
                continue;
            }
            if (wide) {
                if (at + 2 > records[record].size())
                    return -1;
                last = qFromLittleEndian<quint16>(records[record].constData() + at);
                at += 2;
            } else {
                last = quint8(records[record].at(at++));
            }
            --count;
        }
    }
    return split;
}

// What python's xlrd, the .xls reader of many programs, reads of the first column of each
// sheet, compared with the texts: empty when it read them all as they are, else what it said.
QString xlrdReadsTexts(const QString &file, const QStringList &texts)
{
    QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python))
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString expected = file + QStringLiteral(".json");
    if (!writeFileBytes(expected, QJsonDocument(QJsonArray::fromStringList(texts)).toJson()))
        return QStringLiteral("the expected texts were not written");
    QProcess process;
    process.start(python, {QStringLiteral("-c"),
                           QStringLiteral("import sys, json, xlrd\n"
                                          "book = xlrd.open_workbook(sys.argv[1])\n"
                                          "sheet = book.sheet_by_index(0)\n"
                                          "read = [sheet.cell_value(r, 0) for r in "
                                          "range(sheet.nrows)]\n"
                                          "want = json.load(open(sys.argv[2], encoding='utf-8'))\n"
                                          "bad = [i for i, (a, b) in enumerate(zip(read, want)) "
                                          "if a != b]\n"
                                          "if len(read) != len(want) or bad:\n"
                                          "    print('%d texts read, %d written, first "
                                          "different: %s' % (len(read), len(want), bad[:1]))\n"),
                           file, expected});
    if (python.isEmpty() || !process.waitForStarted(60000))
        return QStringLiteral("python3 with xlrd is needed (scripts/setup installs it)");
    if (!process.waitForFinished(120000))
        return QStringLiteral("python3 did not end");
    QFile::remove(expected);
    const QString said = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    if (process.exitCode() != 0)
        return said + QString::fromUtf8(process.readAllStandardError()).right(600);
    return said;
}

// An .xls workbook at path whose sheet "S" holds `count` distinct texts of 40 characters in
// its first two columns: at 80,000 texts the string table, the sheet's records and the file
// each hold megabytes. False when the save failed.
bool saveTextsBook(const QString &path, int count)
{
    XlBook book(XlBook::Xls);
    XlSheet *sheet = book.addSheet(QStringLiteral("S"));
    for (int i = 0; sheet && i < count; ++i) {
        sheet->writeStr(i / 2, i % 2,
                        QStringLiteral("text %1 of the workbook's string table").arg(i, 6));
    }
    return sheet && book.save(path);
}

// The number of fonts and cell formats the workbook holds.
QPair<int, int> styleCounts(const QString &file, bool xls)
{
    if (!xls) {
        const QByteArray styles = xlsxfixture::readZip(file).value("xl/styles.xml").data;
        const int xfs = styles.mid(styles.indexOf("<cellXfs")).count("<xf ");
        return {styles.count("<font>") + styles.count("<font "), xfs};
    }
    XlCompoundEntry root;
    QString error;
    if (!readCompoundFile(fileBytes(file), &root, &error) || !root.child("Workbook"))
        return {-1, -1};
    const QByteArray s = root.child("Workbook")->data;
    QPair<int, int> counts{0, 0};
    for (int at = 0; at + 4 <= s.size();) {
        const int type = qFromLittleEndian<quint16>(s.constData() + at);
        if (type == 0x000A)
            break;
        counts.first += type == 0x0031;
        counts.second += type == 0x00E0;
        at += 4 + qFromLittleEndian<quint16>(s.constData() + at + 2);
    }
    return counts;
}

// The bytes of an .xls book saved at path whose sheet "S" holds 0 to 299 in its first column;
// empty when the save failed.
QByteArray numberedBook(const QString &path)
{
    XlBook book(XlBook::Xls);
    XlSheet *sheet = book.addSheet("S");
    for (int r = 0; sheet && r < 300; ++r)
        sheet->writeNum(r, 0, r);
    return sheet && book.save(path) ? fileBytes(path) : QByteArray();
}

} // namespace

class TstXlsWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QLocale::setDefault(QLocale::c());
    }

    void writeAndReadBack();
    void dateCellsOutOfRangeKeepTheirNumbers();
    void manyStringsCrossRecords();
    void splitTextsReadWhole_data();
    void splitTextsReadWhole();
    void everyLongStepHearsTheStop_data();
    void everyLongStepHearsTheStop();
    void stopAtAnyPointLeavesWorkbookAsItWas_data();
    void stopAtAnyPointLeavesWorkbookAsItWas();
    void beyondTheFormatWritesNothing_data();
    void beyondTheFormatWritesNothing();
    void sheetIntoExistingWorkbook();
    void appendKeepsOldRows();
    void hiddenRowsColumnsAndHyperlinks();
    void overlappingHyperlinks();
    void hyperlinksBoundedInTotal();
    void writingAgainReusesStyles_data();
    void writingAgainReusesStyles();
    void compoundFileRoundTrip();
    void brokenCompoundFile_data();
    void brokenCompoundFile();
    void directoryBrokenAfterItsEntries_data();
    void directoryBrokenAfterItsEntries();
    void brokenStreamChains_data();
    void brokenStreamChains();
    void damagedWorkbookIsRefused_data();
    void damagedWorkbookIsRefused();
    void appendOverFormattedEmptyCells_data();
    void appendOverFormattedEmptyCells();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Numbers in date-formatted cells that are no dates (negative, past 9999) come back as the
// numbers, with a warning, in place of a made-up date.
void TstXlsWorkbook::dateCellsOutOfRangeKeepTheirNumbers()
{
    const QString file = path("dates.xls");
    {
        XlBook book(XlBook::Xls);
        XlFormat date;
        date.setNumFormat(14);
        const int format = book.addFormat(&date);
        XlSheet *sheet = book.addSheet(QStringLiteral("D"));
        sheet->writeNum(0, 0, -5, format);
        sheet->writeNum(0, 1, 3000000, format);
        sheet->writeNum(0, 2, 45000, format);
        sheet->writeNum(0, 3, -2.5, -1);
        QVERIFY2(book.save(file), qPrintable(book.errorMessage()));
    }
    Dataset d;
    ExcelReadResult read;
    QVERIFY2(readExcelSheet({FormatExcelXls, file, "D"}, d, &read), qPrintable(read.error));
    const QStringList warnings = read.warnings;
    QCOMPARE(d.row(RowIndex(0)).join(QLatin1Char(',')),
             QStringLiteral("-5,3000000,2023-03-15,-2.5"));
    QCOMPARE(warnings,
             QStringList{QStringLiteral("Date cells whose numbers are no dates were read as the "
                                        "numbers: sheet row 1, column 1; sheet row 1, column 2")});
}

void TstXlsWorkbook::writeAndReadBack()
{
    const QString file = path("new.xls");
    // Past 8224 bytes a string goes on in a CONTINUE record: one in one-byte characters and
    // one in two-byte ones, each crossing a record boundary.
    const QString longLatin = QString(9000, QLatin1Char('a')) + QStringLiteral("é-end");
    const QString longWide = QString(5000, QChar(0x65E5)) + QStringLiteral("-end");
    const Dataset d =
        xlsTable({"text", "number", "date", "flag"}, {{"Zoë", "1234.5", "2023-03-15", "true"},
                                                      {"", "-0.000125", "", "false"},
                                                      {longLatin, "1e21", "1900-03-01", ""},
                                                      {longWide, "7", "2024-02-29", "true"}});
    const QMap<int, ExcelFormat> formats{
        {0, ExcelText}, {1, ExcelNumber}, {2, ExcelDate}, {3, ExcelBoolean}};
    const QMap<int, QString> dates{{2, "yyyy-MM-dd"}};
    QString error;
    QVERIFY2(
        writeExcelSheet(
            sheetWrite(FormatExcelXls, file, "Data").withFormats(formats).withDateFormats(dates), d,
            &error),
        qPrintable(error));
    QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXls, file, "Second").existing().header(false),
                             xlsTable({"a"}, {{"x"}}), &error),
             qPrintable(error));

    // Boolean cells read as booleans.
    QCOMPARE(readRows(file, "Data", &error),
             (QStringList{"text,number,date,flag", "Zoë,1234.5,2023-03-15,true",
                          ",-0.000125,,false", longLatin + ",1000000000000000000000,1900-03-01,",
                          longWide + ",7,2024-02-29,true"}));
    QCOMPARE(readRows(file, "2", &error), QStringList{"x"});
    XlBook book(XlBook::Xls);
    QVERIFY(book.load(file));
    QCOMPARE(book.sheetCount(), 2);
    QCOMPARE(book.getSheetName(1), QStringLiteral("Second"));
}

void TstXlsWorkbook::manyStringsCrossRecords()
{
    // Enough distinct strings for the table to span several records, with string headers
    // falling at record ends.
    QList<QStringList> rows;
    QStringList expected{"s"};
    for (int i = 0; i < 4000; ++i) {
        const QString text = (i % 3 ? QStringLiteral("v%1") : QStringLiteral("ü%1ж")).arg(i);
        rows << QStringList{text};
        expected << text;
    }
    const QString file = path("strings.xls");
    QString error;
    QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXls, file, "S"), xlsTable({"s"}, rows), &error),
             qPrintable(error));
    QCOMPARE(readRows(file, "S", &error), expected);
}

void TstXlsWorkbook::splitTextsReadWhole_data()
{
    QTest::addColumn<QStringList>("texts");
    const QString emoji = QStringLiteral("\U0001F600");
    // The table's first record holds 8,224 bytes: after its 8 and a string's 3 header bytes,
    // 4,106 characters; a CONTINUE record 4,111 after its options byte. Letters before the
    // pairs, in the same text or in texts before it, move the pairs across each boundary.
    for (int letters = 0; letters < 4; ++letters) {
        QTest::newRow(qPrintable(QStringLiteral("%1 letter(s), then 6,000 emoji").arg(letters)))
            << QStringList{QString(letters, QLatin1Char('a')) + emoji.repeated(6000)};
        QTest::newRow(qPrintable(
            QStringLiteral("a text of %1 letter(s) before 6,000 emoji").arg(letters + 1)))
            << QStringList{QString(letters + 1, QLatin1Char('b')), emoji.repeated(6000)};
    }
    QTest::newRow("5,000 emoji") << QStringList{emoji.repeated(5000)};
    QTest::newRow("16,383 emoji, across four records") << QStringList{emoji.repeated(16383)};
    QStringList shortTexts;
    for (int i = 0; i < 3000; ++i)
        shortTexts << QString::number(i) + emoji.repeated(i % 7 + 1);
    QTest::newRow("3,000 short emoji texts") << shortTexts;
    QTest::newRow("32,767 letters, in 8-bit characters")
        << QStringList{QString(32767, QLatin1Char('z'))};
    QTest::newRow("letters outside Latin-1 between the pairs")
        << QStringList{(QStringLiteral("\u0416") + emoji).repeated(7000)};
}

// A text the shared-string table splits over its records keeps each surrogate pair in one
// record, and reads back whole in Quarrow and in python's xlrd, which decodes each record's
// characters on its own.
void TstXlsWorkbook::splitTextsReadWhole()
{
    QFETCH(QStringList, texts);
    QList<QStringList> rows;
    for (const QString &text : texts)
        rows << QStringList{text};
    const QString file = path("split.xls");
    QString error;
    QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXls, file, "S").header(false),
                             xlsTable({"t"}, rows), &error),
             qPrintable(error));
    QCOMPARE(surrogatePairsSplit(file), 0);
    QCOMPARE(readRows(file, "S", &error), texts);
    const QString xlrd = xlrdReadsTexts(file, texts);
    QVERIFY2(xlrd.isEmpty(), qPrintable(xlrd));
}

// The long steps of loading and saving an .xls workbook, each on its own.
enum class XlsStep {
    SheetListRead,
    FileRead,
    StreamsGathered,
    StringTableRead,
    RecordsRead,
    StringTableWritten,
    StreamLaidOut,
    CompoundFileWritten,
    FileWritten,
};

void TstXlsWorkbook::everyLongStepHearsTheStop_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("the sheet list read") << int(XlsStep::SheetListRead);
    QTest::newRow("the file read") << int(XlsStep::FileRead);
    QTest::newRow("its streams gathered") << int(XlsStep::StreamsGathered);
    QTest::newRow("the shared-string table read") << int(XlsStep::StringTableRead);
    QTest::newRow("the workbook's records read") << int(XlsStep::RecordsRead);
    QTest::newRow("the shared-string table written") << int(XlsStep::StringTableWritten);
    QTest::newRow("the workbook stream laid out") << int(XlsStep::StreamLaidOut);
    QTest::newRow("the compound file written") << int(XlsStep::CompoundFileWritten);
    QTest::newRow("the file written") << int(XlsStep::FileWritten);
}

// Each long step of an .xls load or save asks whether to stop as it goes through megabytes of
// a workbook, and a stop asked for at its first question ends it there: not one of them runs
// to its end unheard.
void TstXlsWorkbook::everyLongStepHearsTheStop()
{
    QFETCH(int, step);
    const QString file = path("texts.xls");
    QVERIFY(saveTextsBook(file, 80000));
    const QByteArray bytes = fileBytes(file);
    XlCompoundEntry root;
    QString error;
    QVERIFY2(readCompoundFile(bytes, &root, &error), qPrintable(error));
    const QByteArray stream = root.child(QStringLiteral("Workbook"))->data;
    const std::vector<QByteArray> tableParts = stringTableRecords(stream);
    QVERIFY(tableParts.size() > 100);

    // Runs the step with a check answering `keepGoing`; true when it ran to its end.
    const auto run = [&](XlStopCheck &check) {
        switch (XlsStep(step)) {
        case XlsStep::SheetListRead: {
            QList<WorkbookSheet> sheets;
            XlFailure failure;
            const bool ok =
                readWorkbookSheets(FormatExcelXls, file, &sheets, &error, &failure,
                                   [&check](double fraction) { return check.ask(fraction); });
            return ok && sheets.size() == 1 && sheets.first().lastRow == 40000;
        }
        case XlsStep::FileRead: {
            XlCompoundEntry readRoot;
            QByteArray readStream;
            bool biff5 = false;
            XlFailure failure;
            const bool ok = readXlsWorkbookStream(file, &readRoot, &readStream, &biff5, &failure,
                                                  nullptr, &check);
            if (!ok && !check.stopped())
                qWarning() << "not stopped:" << failure.detail;
            return ok && readStream == stream;
        }
        case XlsStep::StreamsGathered: {
            XlCompoundEntry gathered;
            return readCompoundFile(bytes, &gathered, &error, nullptr, &check) &&
                   gathered.child(QStringLiteral("Workbook"))->data == stream;
        }
        case XlsStep::StringTableRead: {
            xlbiff::SharedStrings strings;
            return strings.read(tableParts, false, nullptr, &check) && strings.count() == 80000;
        }
        case XlsStep::RecordsRead: {
            XlBook book(XlBook::Xls);
            XlFailure failure;
            return readXlsWorkbook(stream, book, &failure, check) &&
                   book.getSheet(0)->lastRow() == 40000;
        }
        case XlsStep::StringTableWritten: {
            xlbiff::SharedStrings strings;
            for (int i = 0; i < 80000; ++i)
                strings.add(QStringLiteral("text %1 of the workbook's string table").arg(i, 6));
            QByteArray extSst;
            return !strings.write(0, &extSst, &check).isEmpty();
        }
        case XlsStep::StreamLaidOut: {
            XlBook book(XlBook::Xls);
            XlSheet *sheet = book.addSheet(QStringLiteral("S"));
            for (int i = 0; i < 80000; ++i)
                sheet->writeStr(i / 2, i % 2, QStringLiteral("text %1 of the string table").arg(i));
            QByteArray out;
            return writeXlsWorkbookStream(book, QByteArray(), &out, &error, &check);
        }
        case XlsStep::CompoundFileWritten:
            return writeCompoundFile(root, &check) == bytes;
        case XlsStep::FileWritten: {
            const QString copy = path("copy.xls");
            const bool ok = xlSaveBytes(copy, bytes, &error, nullptr, &check);
            // A stopped write leaves no file behind.
            return ok && fileBytes(copy) == bytes;
        }
        }
        return false;
    };

    int asked = 0;
    XlStopCheck untilTheEnd([&asked](double) { return ++asked > 0; });
    QVERIFY(run(untilTheEnd));
    QVERIFY2(asked >= 2, qPrintable(QStringLiteral("asked %1 time(s)").arg(asked)));
    QFile::remove(path("copy.xls"));
    XlStopCheck atOnce([](double) { return false; });
    QVERIFY(!run(atOnce));
    QVERIFY(atOnce.stopped());
    if (XlsStep(step) == XlsStep::FileWritten)
        QVERIFY(!QFileInfo::exists(path("copy.xls")));
}

void TstXlsWorkbook::stopAtAnyPointLeavesWorkbookAsItWas_data()
{
    QTest::addColumn<bool>("append"); // else a new sheet beside the big one
    QTest::newRow("append to the sheet of many texts") << true;
    QTest::newRow("a new sheet beside it") << false;
}

// A write into an .xls workbook of megabytes of texts asks whether to stop all through its load
// and save (far more often than for a small one), and a stop at any of those questions ends
// the write with the workbook as it was.
void TstXlsWorkbook::stopAtAnyPointLeavesWorkbookAsItWas()
{
    QFETCH(bool, append);
    const QString file = path("stops.xls");
    const auto write = [&](int stopAt, int *polls, QString *error) {
        *polls = 0;
        setStopPollHook([&]() {
            if (++*polls == stopAt)
                stopRequested = true;
        });
        const bool ok = writeExcelSheet(sheetWrite(FormatExcelXls, file, append ? "S" : "New")
                                            .existing()
                                            .appending(append)
                                            .header(false),
                                        xlsTable({"h"}, {{"1"}}), error);
        setStopPollHook({});
        stopRequested = false;
        return ok;
    };
    QString error;
    int smallPolls = 0;
    QVERIFY(saveTextsBook(file, 10));
    QVERIFY2(write(0, &smallPolls, &error), qPrintable(error));
    int polls = 0;
    QVERIFY(saveTextsBook(file, 80000));
    QVERIFY2(write(0, &polls, &error), qPrintable(error));
    QVERIFY2(polls >= smallPolls + 20,
             qPrintable(QStringLiteral("%1 against %2 polls").arg(polls).arg(smallPolls)));
    QVERIFY(saveTextsBook(file, 80000));
    const QByteArray before = fileBytes(file);
    for (const int stopAt : {1, polls / 4, polls / 2, 3 * polls / 4, polls - 1, polls}) {
        int asked = 0;
        QVERIFY(!write(stopAt, &asked, &error));
        QVERIFY2(error.startsWith("Stopped"), qPrintable(error));
        QCOMPARE(asked, stopAt);
        QVERIFY(fileBytes(file) == before);
    }
}

void TstXlsWorkbook::beyondTheFormatWritesNothing_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("size");
    QTest::newRow("65,536 rows and a header") << 65536 << 1 << "65537 more rows x 1 columns";
    QTest::newRow("257 columns") << 1 << 257 << "2 more rows x 257 columns";
}

void TstXlsWorkbook::beyondTheFormatWritesNothing()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QString, size);
    Dataset d;
    d.setColumnCount(columns);
    QStringList header;
    for (int c = 0; c < columns; ++c)
        header << QStringLiteral("c%1").arg(c);
    d.setHeader(header);
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << QStringLiteral("1");
        d.appendRow(cells);
    }
    const QString file = path("big.xls");
    QString error;
    QVERIFY(!writeExcelSheet(sheetWrite(FormatExcelXls, file, "S"), d, &error));
    QVERIFY2(error.contains(size) && error.contains("65536 rows x 256 columns"), qPrintable(error));
    QVERIFY(!QFile::exists(file));
}

void TstXlsWorkbook::sheetIntoExistingWorkbook()
{
    // A workbook written elsewhere: its other sheet keeps its records byte for byte, the
    // rewritten sheet reads the new values, and an added sheet follows.
    const QString file = path("book.xls");
    QVERIFY(QFile::copy(QStringLiteral(QUARROW_FIXTURES "/excel/small.xls"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QMap<QString, QByteArray> before = sheetRecords(file);
    QVERIFY(before.contains("Alpha"));
    QString error;
    QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXls, file, "Second").existing(),
                             xlsTable({"new"}, {{"1"}, {"two"}}), &error),
             qPrintable(error));
    QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXls, file, "Added").existing().header(false),
                             xlsTable({"z"}, {{"9"}}), &error),
             qPrintable(error));
    const QMap<QString, QByteArray> after = sheetRecords(file);
    QCOMPARE(after.keys(), (QStringList{"Added", "Alpha", "Second"}));
    QCOMPARE(after.value("Alpha"), before.value("Alpha"));
    QCOMPARE(readRows(file, "Alpha", &error),
             (QStringList{"name,when,ok", "Ann,2023-03-15,true", "Bob,1234.5,false"}));
    QCOMPARE(readRows(file, "Second", &error), (QStringList{"new", "1", "two"}));
    QCOMPARE(readRows(file, "Added", &error), QStringList{"9"});

    // A workbook that does not load is left as it was.
    const QString junk = path("junk.xls");
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();
    QVERIFY(!writeExcelSheet(sheetWrite(FormatExcelXls, junk, "S").existing(),
                             xlsTable({"a"}, {{"1"}}), &error));
    QVERIFY2(error.startsWith(
                 QStringLiteral("Unable to load Excel workbook '%1' information.").arg(junk)),
             qPrintable(error));
    QCOMPARE(fileBytes(junk), QByteArray("not a workbook"));
}

void TstXlsWorkbook::appendKeepsOldRows()
{
    const QString file = path("append.xls");
    QString error;
    QVERIFY(writeExcelSheet(sheetWrite(FormatExcelXls, file, "S"), xlsTable({"h"}, {{"a"}, {"10"}}),
                            &error));
    QVERIFY2(
        writeExcelSheet(sheetWrite(FormatExcelXls, file, "S").existing().appending().header(false),
                        xlsTable({"h"}, {{"b"}, {"11"}}), &error),
        qPrintable(error));
    QCOMPARE(readRows(file, "S", &error), (QStringList{"h", "a", "10", "b", "11"}));
}

void TstXlsWorkbook::hiddenRowsColumnsAndHyperlinks()
{
    const QString file = path("hidden.xls");
    {
        XlBook book(XlBook::Xls);
        XlSheet *sheet = book.addSheet("S");
        QVERIFY(sheet);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                sheet->writeStr(r, c, QStringLiteral("%1%2").arg(QChar('a' + c)).arg(r));
        }
        sheet->setRow(1, -1, -1, true);
        sheet->setCol(1, 1, 12, -1, true);
        sheet->addHyperlink("http://x.org/a?b=ü", 0, 0, 0, 0);
        sheet->addHyperlink("#S!C1", 2, 2, 2, 2);
        QVERIFY2(book.save(file), qPrintable(book.errorMessage()));
    }
    XlBook book(XlBook::Xls);
    QVERIFY(book.load(file));
    XlSheet *sheet = book.getSheet(0);
    QVERIFY(sheet);
    QVERIFY(sheet->rowHidden(1) && !sheet->rowHidden(0));
    QVERIFY(sheet->colHidden(1) && !sheet->colHidden(2));
    QCOMPARE(sheet->colWidth(1), 12.0);
    QString error;
    QCOMPARE(readRows(file, "S", &error, true),
             (QStringList{"a0|http://x.org/a?b=ü,c0", "a2,c2|#S!C1"}));

    // Rewriting a sheet of it keeps the hidden row flags it had, and adding a sheet keeps
    // the first one's records.
    const QByteArray kept = sheetRecords(file).value("S");
    QVERIFY(writeExcelSheet(sheetWrite(FormatExcelXls, file, "T").existing(),
                            xlsTable({"a"}, {{"1"}}), &error));
    QCOMPARE(sheetRecords(file).value("S"), kept);
}

// Links that overlap, come out of row order or reach past the used range: each cell gets the
// targets of the links covering it in the sheet's order.
void TstXlsWorkbook::overlappingHyperlinks()
{
    const QString file = path("links.xls");
    {
        XlBook book(XlBook::Xls);
        XlSheet *sheet = book.addSheet("S");
        QVERIFY(sheet);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                sheet->writeStr(r, c, QStringLiteral("%1%2").arg(QChar('a' + c)).arg(r));
        }
        sheet->addHyperlink("x", 0, 1, 0, 1);
        sheet->addHyperlink("z", 2, 2, 0, 0);
        sheet->addHyperlink("y", 1, 2, 1, 2);
        sheet->addHyperlink("w", 3, 3, 3, 3);
        QVERIFY2(book.save(file), qPrintable(book.errorMessage()));
    }
    QString error;
    QCOMPARE(readRows(file, "S", &error),
             (QStringList{"a0|x,b0|x,c0,", "a1|x,b1|x|y,c1|y,", "a2|z,b2|y,c2|y,", ",,,|w"}));
}

// Links each within the sheet's size but covering far too many cells together are refused
// before any cell is written.
void TstXlsWorkbook::hyperlinksBoundedInTotal()
{
    const QString file = path("many-links.xls");
    {
        XlBook book(XlBook::Xls);
        XlSheet *sheet = book.addSheet("S");
        QVERIFY(sheet);
        sheet->writeStr(0, 0, "a");
        for (int i = 0; i < 20; ++i)
            sheet->addHyperlink(QStringLiteral("http://x.org/%1").arg(i), 0, 65535, 0, 255);
        QVERIFY2(book.save(file), qPrintable(book.errorMessage()));
    }
    QString error;
    const QStringList rows = readRows(file, "S", &error);
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows.first().contains("covers too many cells"), qPrintable(rows.first()));
}

void TstXlsWorkbook::writingAgainReusesStyles_data()
{
    QTest::addColumn<bool>("xls");
    QTest::newRow(".xlsx") << false;
    QTest::newRow(".xls") << true;
}

void TstXlsWorkbook::writingAgainReusesStyles()
{
    QFETCH(bool, xls);
    const int type = xls ? FormatExcelXls : FormatExcelXlsx;
    const QString file = path(xls ? "styles.xls" : "styles.xlsx");
    const Dataset d = xlsTable({"a", "b", "c"}, {{"1", "2024-01-02", "http://x.org"}});
    const QMap<int, ExcelFormat> formats{{0, ExcelNumber}, {1, ExcelDate}, {2, ExcelHyperlink}};
    const QMap<int, QString> dates{{1, "yyyy-MM-dd"}};
    QString error;
    QVERIFY2(
        writeExcelSheet(sheetWrite(type, file, "S").withFormats(formats).withDateFormats(dates), d,
                        &error),
        qPrintable(error));
    QVERIFY2(writeExcelSheet(
                 sheetWrite(type, file, "S").existing().withFormats(formats).withDateFormats(dates),
                 d, &error),
             qPrintable(error));
    const QPair<int, int> once = styleCounts(file, xls);
    QVERIFY(once.first > 0 && once.second > 0);
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(writeExcelSheet(sheetWrite(type, file, "S")
                                     .existing()
                                     .appending(i == 1)
                                     .withFormats(formats)
                                     .withDateFormats(dates)
                                     .header(i == 0),
                                 d, &error),
                 qPrintable(error));
        QCOMPARE(styleCounts(file, xls), once);
    }
}

void TstXlsWorkbook::compoundFileRoundTrip()
{
    // Streams on either side of the mini-stream size, in the root and in a storage.
    XlCompoundEntry root;
    XlCompoundEntry big{"Workbook", false, {}, 0, QByteArray(70000, 'w'), {}};
    XlCompoundEntry small{"\x05SummaryInformation", false, {}, 0, QByteArray(300, 's'), {}};
    XlCompoundEntry inner{"inner", false, {}, 0, QByteArray("abc"), {}};
    XlCompoundEntry storage{"_VBA_PROJECT_CUR", true, QByteArray(16, '\x07'), 0, {}, {inner}};
    root.children = {big, small, storage};
    for (int i = 0; i < 40; ++i)
        root.children.push_back(
            {QStringLiteral("s%1").arg(i), false, {}, 0, QByteArray(i * 150, char(i)), {}});
    const QByteArray bytes = writeCompoundFile(root);
    XlCompoundEntry back;
    QString error;
    QVERIFY2(readCompoundFile(bytes, &back, &error), qPrintable(error));
    QCOMPARE(int(back.children.size()), 43);
    QCOMPARE(back.child("workbook")->data, big.data);
    QCOMPARE(back.child("\x05SummaryInformation")->data, small.data);
    QCOMPARE(back.child("s39")->data, QByteArray(39 * 150, char(39)));
    const XlCompoundEntry *vba = back.child("_VBA_PROJECT_CUR");
    QVERIFY(vba && vba->storage);
    QCOMPARE(vba->clsid, storage.clsid);
    QCOMPARE(vba->child("inner")->data, QByteArray("abc"));
}

// Overwrites four bytes of `bytes` at `at` with `value`, little-endian; nothing when they
// lie outside it.
static void patchLittleEndian(QByteArray &bytes, qsizetype at, quint32 value)
{
    uchar encoded[4];
    qToLittleEndian(value, encoded);
    if (at >= 0 && at + 4 <= bytes.size())
        bytes.replace(int(at), 4, reinterpret_cast<const char *>(encoded), 4);
}

void TstXlsWorkbook::brokenCompoundFile_data()
{
    XlCompoundEntry root;
    root.children.push_back({"Workbook", false, {}, 0, QByteArray(5000, 'w'), {}});
    const QByteArray good = writeCompoundFile(root);
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a compound file") << QByteArray(1024, 'x');
    QTest::newRow("cut short") << good.left(1536);
    const quint32 directory = qFromLittleEndian<quint32>(good.constData() + 0x30);
    // The stream's directory entry (the second) claiming a name longer than an entry holds.
    QByteArray longName = good;
    longName.replace(int(512 + qsizetype(directory) * 512 + 128 + 0x40), 2, "\x00\x10", 2);
    QTest::newRow("entry name longer than 64 bytes") << longName;
    QByteArray longRootName = good;
    longRootName.replace(int(512 + qsizetype(directory) * 512 + 0x40), 2, "\x00\x10", 2);
    QTest::newRow("root name longer than 64 bytes") << longRootName;
    QByteArray badDirectory = good;
    patchLittleEndian(badDirectory, 0x30, 0x7FFFFFF);
    QTest::newRow("directory outside the file") << badDirectory;
}

void TstXlsWorkbook::brokenCompoundFile()
{
    QFETCH(QByteArray, bytes);
    XlCompoundEntry root;
    QString error;
    QVERIFY(!readCompoundFile(bytes, &root, &error));
    QVERIFY(!error.isEmpty());
}

// A directory chain that breaks after the sector holding the entries the tree reaches (its
// next sector a sector-table sector, or itself) is read as far as it goes, with a warning, as
// other readers read it; the workbook's values are all there.
void TstXlsWorkbook::directoryBrokenAfterItsEntries_data()
{
    QTest::addColumn<int>("next"); // the directory sector's successor: -1 itself, else the FAT's
    QTest::newRow("next a sector-table sector") << 0;
    QTest::newRow("next itself") << -1;
}

void TstXlsWorkbook::directoryBrokenAfterItsEntries()
{
    QFETCH(int, next);
    QByteArray bytes = numberedBook(path("whole.xls"));
    QVERIFY(!bytes.isEmpty());
    const quint32 fat = qFromLittleEndian<quint32>(bytes.constData() + 0x4C);
    const quint32 directory = qFromLittleEndian<quint32>(bytes.constData() + 0x30);
    patchLittleEndian(bytes, 512 + qsizetype(fat) * 512 + qsizetype(directory) * 4,
                      next < 0 ? directory : fat);
    XlCompoundEntry root;
    QString error;
    QString warning;
    QVERIFY2(readCompoundFile(bytes, &root, &error, &warning), qPrintable(error));
    QVERIFY(root.child("Workbook"));
    QVERIFY2(warning.contains("directory is damaged"), qPrintable(warning));

    const QString damaged = path("damaged.xls");
    QVERIFY(writeFileBytes(damaged, bytes));
    XlBook read(XlBook::Xls);
    QVERIFY2(read.load(damaged), qPrintable(read.errorMessage()));
    QCOMPARE(read.getSheet(0)->readNum(299, 0), 299.0);
    QVERIFY2(read.readWarnings(0).join('\n').contains("directory is damaged"),
             qPrintable(read.readWarnings(0).join('\n')));
}

// Broken sector chains read as other readers read them: a workbook stream whose chain loops at
// once is read from its sectors in order, and a broken stream the reading does not need is
// passed over (and left out of a save); each with a warning naming the stream. The sectors in
// order are taken only where they are the stream's own: where they run into another stream's
// chain the stream is passed over, not read as a mix of both.
void TstXlsWorkbook::brokenStreamChains_data()
{
    QTest::addColumn<QString>("stream"); // whose chain is broken
    QTest::addColumn<int>("field");      // 0: its first sector's successor, 1: its first sector
    QTest::addColumn<int>("value");      // -1: the first sector itself, -2: its sixth sector
    QTest::addColumn<QString>("warning");
    QTest::newRow("workbook chain looping at once")
        << "Workbook" << 0 << -1
        << "the chain of the stream 'Workbook' is broken; it was read from its sectors in order";
    QTest::newRow("summary chain cut, its sectors in order")
        << "\x05SummaryInformation" << 0 << int(0xFFFFFFFF)
        << "the chain of the stream 'SummaryInformation' is broken";
    QTest::newRow("summary starting in its middle, in order into the next stream")
        << "\x05SummaryInformation" << 1 << -2
        << "the stream 'SummaryInformation' is cut or broken and was passed over";
    QTest::newRow("summary starting outside the file")
        << "\x05"
           "DocumentSummaryInformation"
        << 1 << 0x7FFFFF
        << "the stream 'DocumentSummaryInformation' is cut or broken and was passed over";
}

void TstXlsWorkbook::brokenStreamChains()
{
    QFETCH(QString, stream);
    QFETCH(int, field);
    QFETCH(int, value);
    QFETCH(QString, warning);
    XlCompoundEntry root;
    QString error;
    QVERIFY(readCompoundFile(numberedBook(path("whole.xls")), &root, &error));
    // Summary streams in sectors of their own (at least 4096 bytes), after the workbook's.
    root.children.push_back({"\x05SummaryInformation", false, {}, 0, QByteArray(5000, 's'), {}});
    root.children.push_back({"\x05"
                             "DocumentSummaryInformation",
                             false,
                             {},
                             0,
                             QByteArray(4600, 'd'),
                             {}});
    QByteArray bytes = writeCompoundFile(root);
    // The stream's directory entry: its name in UTF-16, its first sector at 0x74.
    QByteArray name;
    for (const QChar c : stream)
        name += char(c.unicode()) + QByteArray(1, '\0');
    const int entry = int(bytes.indexOf(name + QByteArray(2, '\0')));
    QVERIFY(entry > 0 && entry % 128 == 0);
    const quint32 first = qFromLittleEndian<quint32>(bytes.constData() + entry + 0x74);
    const quint32 fat = qFromLittleEndian<quint32>(bytes.constData() + 0x4C);
    QVERIFY(first < 128);
    patchLittleEndian(bytes,
                      field == 0 ? 512 + qsizetype(fat) * 512 + qsizetype(first) * 4 : entry + 0x74,
                      value == -1   ? first
                      : value == -2 ? first + 5
                                    : quint32(value));
    const QString damaged = path("damaged.xls");
    QVERIFY(writeFileBytes(damaged, bytes));

    XlBook read(XlBook::Xls);
    QVERIFY2(read.load(damaged), qPrintable(read.errorMessage()));
    QCOMPARE(read.getSheet(0)->lastRow(), 300);
    QCOMPARE(read.getSheet(0)->readNum(299, 0), 299.0);
    const QString warnings = read.readWarnings(0).join('\n');
    QVERIFY2(warnings.contains(warning), qPrintable(warnings));
    QVERIFY(!warnings.contains(QChar(5)));
    // An edit writes the file whole again, without the stream it could not read.
    XlSheet *added = read.addSheet("T");
    QVERIFY(added);
    added->writeNum(0, 0, 7);
    QVERIFY2(read.save(damaged), qPrintable(read.errorMessage()));
    XlBook again(XlBook::Xls);
    QVERIFY2(again.load(damaged), qPrintable(again.errorMessage()));
    QCOMPARE(again.getSheet(0)->readNum(299, 0), 299.0);
    QCOMPARE(again.getSheet(1)->readNum(0, 0), 7.0);
    QVERIFY2(again.readWarnings(0).isEmpty(), qPrintable(again.readWarnings(0).join('\n')));
}

void TstXlsWorkbook::damagedWorkbookIsRefused_data()
{
    QTest::addColumn<QByteArray>("stream"); // the workbook stream; empty for a shifted container
    QTest::addColumn<QString>("message");
    // A BOF record, the records given in hex, an EOF record.
    auto stream = [](const char *hex) {
        return QByteArray::fromHex("0908100000060500000000000000000000000000") +
               QByteArray::fromHex(hex) + QByteArray::fromHex("0A000000");
    };
    // A byte in front of the container shifts every header field.
    QTest::newRow("shifted container") << QByteArray() << "not a readable .xls workbook";
    // A record of the globals declaring 0x1000 bytes where 8 follow.
    QTest::newRow("record past the stream")
        << stream("0A0000100000000000000000") << "the workbook records are broken";
    // A sheet placed past the end of the stream.
    QTest::newRow("sheet past the stream")
        << stream("85000900FFFF00000000010053") << "the records of sheet 'S' are broken";
    // A sheet placed past 2 GB, beyond any stream.
    QTest::newRow("sheet past 2 GB")
        << stream("850009000000FFFF0000010053") << "the records of sheet 'S' are broken";
    // A sheet placed on a record that is no BOF (its own BOUNDSHEET record).
    QTest::newRow("sheet without its BOF")
        << stream("85000900140000000000010053") << "the records of sheet 'S' are broken";
}

void TstXlsWorkbook::damagedWorkbookIsRefused()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, message);
    QByteArray bytes;
    if (stream.isEmpty()) {
        const QString good = path("good.xls");
        XlBook written(XlBook::Xls);
        QVERIFY(written.addSheet("S"));
        QVERIFY2(written.save(good), qPrintable(written.errorMessage()));
        QFile file(good);
        QVERIFY(file.open(QIODevice::ReadOnly));
        bytes = QByteArray(1, '\x80') + file.readAll();
    } else {
        XlCompoundEntry root;
        root.children.push_back({"Workbook", false, {}, 0, stream, {}});
        bytes = writeCompoundFile(root);
    }
    const QString file = path("damaged.xls");
    QVERIFY(writeFileBytes(file, bytes));
    XlBook book(XlBook::Xls);
    QVERIFY(!book.load(file));
    QVERIFY2(book.errorMessage().contains(message), qPrintable(book.errorMessage()));
}

namespace
{

// A cell reference of one letter and a row number ("C2") as its 0-based row and column.
QPair<int, int> cellOfReference(const QString &reference)
{
    return {reference.mid(1).toInt() - 1, reference.at(0).unicode() - 'A'};
}

QString referenceOfCell(int row, int column)
{
    return QChar('A' + column) + QString::number(row + 1);
}

// Each record of the bytes: its type and data.
QList<QPair<int, QByteArray>> recordsOfBytes(const QByteArray &bytes)
{
    QList<QPair<int, QByteArray>> records;
    for (int at = 0; at + 4 <= bytes.size();) {
        const int length = xlbiff::u16(bytes, at + 2);
        records.append({xlbiff::u16(bytes, at), bytes.mid(at + 4, length)});
        at += 4 + length;
    }
    return records;
}

// An .xls workbook whose sheet "S" holds "old" in A1 (when asked) and the records `before`
// names, each row of them 30 points high: "B2" a formatted empty cell (a BLANK record), "A1:D1"
// a run of them in one record (MULBLANK), "A2 lost" a text cell whose string the table lacks,
// which a read passes over. False when it could not be written.
bool saveFormattedEmptyCells(const QString &file, bool oldValue, const QStringList &before)
{
    XlBook book(XlBook::Xls);
    XlSheet *sheet = book.addSheet(QStringLiteral("S"));
    XlFont bold;
    bold.bold = true;
    XlFormat format;
    format.setFont(book.addFont(&bold));
    const int bolded = book.addFormat(&format);
    if (oldValue)
        sheet->writeStr(0, 0, QStringLiteral("old"));
    QByteArray lost;
    for (const QString &record : before) {
        const QStringList ends = record.section(QLatin1Char(' '), 0, 0).split(QLatin1Char(':'));
        const QPair<int, int> first = cellOfReference(ends.first());
        const QPair<int, int> last = cellOfReference(ends.last());
        sheet->setRow(first.first, 30, -1, false);
        if (record.endsWith(QLatin1String(" lost"))) {
            QByteArray b;
            xlbiff::add16(b, quint16(first.first));
            xlbiff::add16(b, quint16(first.second));
            xlbiff::add16(b, 15);
            xlbiff::add32(b, 999);
            xlbiff::appendRecord(lost, xlbiff::recLabelSst, b);
            continue;
        }
        for (int c = first.second; c <= last.second; ++c)
            sheet->setCellFormat(first.first, c, bolded);
    }
    if (!book.save(file))
        return false;
    // The formatted empty cells next to each other in a row go into one record; the lost
    // texts come after the cells. The sheet is the stream's last substream: nothing after it
    // needs moving.
    XlCompoundEntry root;
    QString error;
    const QByteArray sheetBytes = sheetRecords(file).value(QStringLiteral("S"));
    if (!readCompoundFile(fileBytes(file), &root, &error) || !root.child("Workbook") ||
        !root.child("Workbook")->data.endsWith(sheetBytes))
        return false;
    QByteArray &stream = root.child("Workbook")->data;
    QByteArray rebuilt;
    const QList<QPair<int, QByteArray>> records = recordsOfBytes(sheetBytes);
    for (int i = 0; i < records.size(); ++i) {
        const int type = records[i].first;
        const QByteArray &data = records[i].second;
        if (type == xlbiff::recWindow2)
            rebuilt += lost;
        if (type != xlbiff::recBlank) {
            xlbiff::appendRecord(rebuilt, quint16(type), data);
            continue;
        }
        QByteArray run = data.left(6);
        int column = xlbiff::u16(data, 2);
        while (i + 1 < records.size() && records[i + 1].first == xlbiff::recBlank &&
               xlbiff::u16(records[i + 1].second, 0) == xlbiff::u16(data, 0) &&
               xlbiff::u16(records[i + 1].second, 2) == column + 1) {
            run += records[++i].second.mid(4, 2);
            ++column;
        }
        if (column == xlbiff::u16(data, 2)) {
            xlbiff::appendRecord(rebuilt, xlbiff::recBlank, data);
        } else {
            xlbiff::add16(run, quint16(column));
            xlbiff::appendRecord(rebuilt, xlbiff::recMulBlank, run);
        }
    }
    stream = stream.left(stream.size() - sheetBytes.size()) + rebuilt;
    return writeFileBytes(file, writeCompoundFile(root));
}

// What the cell records of the sheet "S" of an .xls file hold, one text a record in row and
// column order ("A1 text", "C1:D1 blank", "B2 number"), and what is wrong with its ROW and
// DIMENSIONS records: a row without exactly one ROW record, or whose record's columns are not
// those of its cells; a row of `tallRows` whose record lost its height of 30 points; a size
// record other than the extent of the cells.
struct WrittenCellRecords {
    QStringList records;
    QStringList faults;
};

WrittenCellRecords writtenCellRecords(const QString &file, const QSet<int> &tallRows)
{
    struct Place {
        int row;
        int first;
        int last;
        QString kind;
    };
    QVector<Place> places;
    QMap<int, QList<QByteArray>> rowRecords;
    QByteArray dimensions;
    for (const auto &record : recordsOfBytes(sheetRecords(file).value(QStringLiteral("S")))) {
        const QByteArray &d = record.second;
        const int row = xlbiff::u16(d, 0);
        const int column = xlbiff::u16(d, 2);
        switch (record.first) {
        case xlbiff::recRow:
            rowRecords[row].append(d);
            break;
        case xlbiff::recDimensions:
            dimensions = d;
            break;
        case xlbiff::recBlank:
            places.append({row, column, column, QStringLiteral("blank")});
            break;
        case xlbiff::recMulBlank:
            places.append({row, column, xlbiff::u16(d, d.size() - 2), QStringLiteral("blank")});
            break;
        case xlbiff::recLabelSst:
            places.append({row, column, column, QStringLiteral("text")});
            break;
        case xlbiff::recNumber:
            places.append({row, column, column, QStringLiteral("number")});
            break;
        default:
            break;
        }
    }
    std::stable_sort(places.begin(), places.end(), [](const Place &a, const Place &b) {
        return a.row != b.row ? a.row < b.row : a.first < b.first;
    });
    WrittenCellRecords written;
    QMap<int, QPair<int, int>> rowColumns; // first and last-plus-one
    QRect extent;
    for (const Place &p : places) {
        written.records << referenceOfCell(p.row, p.first) +
                               (p.last > p.first ? ':' + referenceOfCell(p.row, p.last) : "") +
                               ' ' + p.kind;
        auto &columns = rowColumns[p.row];
        columns = rowColumns.count(p.row) > 0 && columns.second > 0
                      ? qMakePair(qMin(columns.first, p.first), qMax(columns.second, p.last + 1))
                      : qMakePair(p.first, p.last + 1);
        extent |= QRect(QPoint(p.first, p.row), QPoint(p.last, p.row));
    }
    for (auto it = rowColumns.cbegin(); it != rowColumns.cend(); ++it) {
        const QList<QByteArray> records = rowRecords.value(it.key());
        if (records.size() != 1) {
            written.faults << QStringLiteral("row %1 has %2 ROW records")
                                  .arg(it.key() + 1)
                                  .arg(records.size());
            continue;
        }
        const QPair<int, int> said{xlbiff::u16(records[0], 2), xlbiff::u16(records[0], 4)};
        if (said != it.value()) {
            written.faults << QStringLiteral("row %1: ROW columns %2-%3, cells %4-%5")
                                  .arg(it.key() + 1)
                                  .arg(said.first)
                                  .arg(said.second)
                                  .arg(it.value().first)
                                  .arg(it.value().second);
        }
        if (tallRows.contains(it.key()) &&
            (xlbiff::u16(records[0], 6) != 600 || !(xlbiff::u32(records[0], 12) & 0x40)))
            written.faults << QStringLiteral("row %1 lost its height").arg(it.key() + 1);
    }
    const QRect said(QPoint(xlbiff::u16(dimensions, 8), int(xlbiff::u32(dimensions, 0))),
                     QPoint(xlbiff::u16(dimensions, 10) - 1, int(xlbiff::u32(dimensions, 4)) - 1));
    if (said != extent) {
        written.faults << QStringLiteral("DIMENSIONS columns %1-%2, rows %3-%4; cells columns "
                                         "%5-%6, rows %7-%8")
                              .arg(said.left())
                              .arg(said.right())
                              .arg(said.top())
                              .arg(said.bottom())
                              .arg(extent.left())
                              .arg(extent.right())
                              .arg(extent.top())
                              .arg(extent.bottom());
    }
    return written;
}

} // namespace

void TstXlsWorkbook::appendOverFormattedEmptyCells_data()
{
    QTest::addColumn<bool>("append");   // else the sheet is overwritten
    QTest::addColumn<bool>("oldValue"); // "old" in A1
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<bool>("header"); // only into a sheet that reads with no columns
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QStringList>("records"); // the written sheet's cell records
    QTest::addColumn<QStringList>("read");
    const QStringList headerAndRow{"A1 text", "B1 text", "A2 text", "B2 text"};
    QTest::newRow("the header over a BLANK")
        << true << false << QStringList{"A1"} << true << QList<QStringList>{{"x", "y"}}
        << headerAndRow << QStringList{"h1,h2", "x,y"};
    QTest::newRow("the header over a MULBLANK run of its columns")
        << true << false << QStringList{"A1:B1"} << true << QList<QStringList>{{"x", "y"}}
        << headerAndRow << QStringList{"h1,h2", "x,y"};
    QTest::newRow("the header over part of a MULBLANK run")
        << true << false << QStringList{"A1:D1"} << true << QList<QStringList>{{"x", "y"}}
        << QStringList{"A1 text", "B1 text", "C1:D1 blank", "A2 text", "B2 text"}
        << QStringList{"h1,h2", "x,y"};
    QTest::newRow("a row splitting a run around its cells")
        << true << true << QStringList{"A2:E2"} << false << QList<QStringList>{{"x", "", "z"}}
        << QStringList{"A1 text", "A2 text", "B2 blank", "C2 text", "D2:E2 blank"}
        << QStringList{"old,,", "x,,z"};
    QTest::newRow("rows over a run and a BLANK, one cell of the run left")
        << true << true << QStringList{"A2:C2", "B3"} << false
        << QList<QStringList>{{"x", "y"}, {"u", "v"}}
        << QStringList{"A1 text", "A2 text", "B2 text", "C2 blank", "A3 text", "B3 text"}
        << QStringList{"old,", "x,y", "u,v"};
    QTest::newRow("a run below the rows stays")
        << true << true << QStringList{"B4:C4"} << false << QList<QStringList>{{"x"}}
        << QStringList{"A1 text", "A2 text", "B4:C4 blank"} << QStringList{"old", "x"};
    QTest::newRow("a text cell whose string the table lacks")
        << true << true << QStringList{"A2 lost"} << false << QList<QStringList>{{"x"}}
        << QStringList{"A1 text", "A2 text"} << QStringList{"old", "x"};
    // An overwrite leaves none of the old cells.
    QTest::newRow("an overwrite over a MULBLANK run")
        << false << true << QStringList{"A1:D1", "B3"} << true << QList<QStringList>{{"x", "y"}}
        << headerAndRow << QStringList{"h1,h2", "x,y"};
}

// Rows appended onto cells the sheet holds records for but a read passes over (formatted empty
// cells, alone or in runs; a text whose string is lost) take their places: the written sheet
// holds one record a cell, what is left of a run in records of its own, one ROW record a row
// over its cells (keeping the row's height) and a size record over every cell. Quarrow and
// python's xlrd read the rows back.
void TstXlsWorkbook::appendOverFormattedEmptyCells()
{
    QFETCH(bool, append);
    QFETCH(bool, oldValue);
    QFETCH(QStringList, before);
    QFETCH(bool, header);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, records);
    QFETCH(QStringList, read);
    const QString file = path("template.xls");
    QVERIFY(saveFormattedEmptyCells(file, oldValue, before));
    QStringList names;
    for (int c = 0; c < rows.first().size(); ++c)
        names << QStringLiteral("h%1").arg(c + 1);
    QString error;
    QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXls, file, "S")
                                 .existing()
                                 .appending(append)
                                 .header(header)
                                 .headerOnlyIfEmpty(),
                             xlsTable(names, rows), &error),
             qPrintable(error));
    QSet<int> tallRows;
    for (const QString &record : before)
        tallRows << cellOfReference(record.section(QLatin1Char(' '), 0, 0)).first;
    const WrittenCellRecords written = writtenCellRecords(file, tallRows);
    QCOMPARE(written.records, records);
    QVERIFY2(written.faults.isEmpty(), qPrintable(written.faults.join(QStringLiteral("; "))));
    QCOMPARE(readRows(file, "S", &error), read);
    QStringList firstColumn;
    for (const QString &row : read)
        firstColumn << row.section(QLatin1Char(','), 0, 0);
    const QString xlrd = xlrdReadsTexts(file, firstColumn);
    QVERIFY2(xlrd.isEmpty(), qPrintable(xlrd));
}

QTEST_GUILESS_MAIN(TstXlsWorkbook)
#include "tst_xlsworkbook.moc"
