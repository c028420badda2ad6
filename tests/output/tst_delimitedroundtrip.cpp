// Delimited text written and read back, checked against Python's csv module as an
// independent implementation: random cells with quotes, delimiters, CR and LF, tabs, blanks
// and characters outside the BMP must survive our writer -> Python's reader, Python's writer
// -> our reader, and our writer -> our reader unchanged.

#include "app/settings.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "graph/runstate.h"
#include "input/inputnode.h"
#include "output/delimitedwriter.h"
#include "support/testfiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <memory>

namespace
{

using Rows = QList<QStringList>;

// Reads argv[1] (ours) with csv.reader and saves its rows as JSON in argv[2]; writes the rows
// of the JSON file argv[3] with csv.writer (CR LF) to argv[4].
const char *const PythonScript = R"(
import csv, json, sys
ours, read_json, rows_json, theirs = sys.argv[1:5]
with open(ours, newline='', encoding='utf-8') as f:
    read = list(csv.reader(f, strict=True))
with open(read_json, 'w', encoding='utf-8') as f:
    json.dump(read, f)
with open(rows_json, encoding='utf-8') as f:
    rows = json.load(f)
with open(theirs, 'w', newline='', encoding='utf-8') as f:
    csv.writer(f, lineterminator='\r\n').writerows(rows)
)";

// Cells made of pieces that matter to quoting and to trimming; about one in four is empty.
Rows randomRows(quint32 seed, int rowCount, int columns)
{
    // Pieces are appended whole, so the two UTF-16 units of U+1F600 stay together and no cell
    // holds half a pair, which UTF-8 could not carry. CR and LF also occur apart, and a lone quote
    // can land next to a doubled one.
    const QStringList pieces{"a",  "Z",  "7",    " ",      "\t",     ",",          "\"",
                             "\r", "\n", "\r\n", "\u00E9", "\u20AC", "\U0001F600", "\"\""};
    // The same seed gives the same rows on each run, so a failure can be repeated.
    QRandomGenerator random(seed);
    Rows rows;
    for (int r = 0; r < rowCount; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c) {
            QString cell;
            // bounded(4) gives 0 to 3; on 0 the cell stays empty.
            if (random.bounded(4) != 0) {
                // One to six pieces; with pieces of at most two UTF-16 units, a cell has at most
                // 12.
                const int n = 1 + random.bounded(6);
                for (int i = 0; i < n; ++i)
                    cell += pieces.at(random.bounded(pieces.size()));
            }
            row << cell;
        }
        rows << row;
    }
    return rows;
}

// The rows go to Python as JSON, not as delimited text, so what its writer is given does not
// depend on the code under test.
QByteArray rowsJson(const Rows &rows)
{
    QJsonArray array;
    for (const QStringList &row : rows)
        array.append(QJsonArray::fromStringList(row));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Text that does not parse gives an empty array and so no rows, which then fails the comparison.
Rows rowsFromJson(const QByteArray &json)
{
    Rows rows;
    const QJsonArray array = QJsonDocument::fromJson(json).array();
    for (const QJsonValue &row : array) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

Rows datasetRows(const Dataset &data)
{
    Rows rows;
    for (int r = 0; r < data.rowCount(); ++r)
        rows << data.row(RowIndex(r));
    return rows;
}

} // namespace

// Each data row makes one set of random rows and sends it through three paths, with Python run
// once to do both of its halves. The files share one temporary directory.
class TstDelimitedRoundTrip : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir and so destroyed before it, while the directory is still there. The
    // global settings pointer refers to this object without owning it.
    std::unique_ptr<Settings> m_settings;

    // The rows our reader takes from the file: comma, quoted, nothing trimmed or skipped.
    Rows readBack(const QString &path)
    {
        InputNode node(FormatDelimited, path, QString(), QString());
        node.setHeader(false);
        node.setDelimiter(DelimiterComma);
        node.setEncoding(QStringLiteral("UTF-8"));
        node.setQuoting(InputQuotingQuoted);
        node.setTrimWhitespace(false);
        node.setSimplifyWhitespace(false);
        node.setIgnoreEmptyRows(false);
        node.process(false, false);
        // A failed read comes back as one row with a telling cell, so the comparison with the 300
        // source rows fails and shows why.
        if (node.status() != StatusDone)
            return {{QStringLiteral("read failed")}};
        return datasetRows(*node.dataset());
    }

private slots:
    void initTestCase()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<Settings>(m_dir->filePath("quarrow.ini"));
        setStandaloneSettings(m_settings.get());
    }

    // Takes the global pointer back before m_settings is destroyed with the test object.
    void cleanupTestCase() { setStandaloneSettings(nullptr); }

    // Qt Test calls this before each data row, so no graph state is carried from one to the next.
    void init() { resetGraphGlobals(); }

    // The one-column case matters because a lone empty cell would otherwise be an empty line; the
    // line ending varies because cells hold CR and LF of their own.
    void againstPythonCsv_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("quoting");
        QTest::addColumn<int>("lineEnding");
        QTest::newRow("one column, as needed, CR LF")
            << quint32(1) << 1 << int(OutputQuotingAsNeeded) << int(LineEndingWindows);
        QTest::newRow("three columns, as needed, LF")
            << quint32(2) << 3 << int(OutputQuotingAsNeeded) << int(LineEndingUnix);
        QTest::newRow("two columns, always, CR LF")
            << quint32(3) << 2 << int(OutputQuotingAlways) << int(LineEndingWindows);
    }

    void againstPythonCsv()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QFAIL("python3 is not installed (scripts/setup installs it)");
        QFETCH(quint32, seed);
        QFETCH(int, columns);
        QFETCH(int, quoting);
        QFETCH(int, lineEnding);

        const Rows rows = randomRows(seed, 300, columns);
        Dataset data;
        data.setColumnCount(columns);
        for (const QStringList &row : rows)
            data.appendRow(row);
        // Checks the dataset before any file is involved, so a later mismatch comes from writing
        // or reading.
        QCOMPARE(datasetRows(data), rows);

        const QString ours = m_dir->filePath(QStringLiteral("ours.csv"));
        const QString readJson = m_dir->filePath(QStringLiteral("read.json"));
        const QString sourceJson = m_dir->filePath(QStringLiteral("rows.json"));
        const QString theirs = m_dir->filePath(QStringLiteral("theirs.csv"));
        {
            // The inner scope destroys the stream and then the file, which flushes and closes it
            // before Python opens it.
            QFile file(ours);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QTextStream stream(&file);
            // No byte order mark, since Python's utf-8 codec would leave it in the first cell, and
            // no header line, since it would count as a row.
            QVERIFY(writeDelimited(stream, data, false, QStringLiteral("UTF-8"), DelimiterComma,
                                   QChar(), quoting, lineEnding, false, nullptr, nullptr));
        }
        QVERIFY(writeFileBytes(sourceJson, rowsJson(rows)));

        QProcess process;
        // With -c, sys.argv[0] is "-c" itself, so the four paths are argv[1] to argv[4], in the
        // order the script unpacks them.
        process.start(python, {QStringLiteral("-c"), QString::fromUtf8(PythonScript), ours,
                               readJson, sourceJson, theirs});
        // Also false when Python could not be started or takes over 30 seconds.
        QVERIFY(process.waitForFinished(30000));
        // The exit code means something only after a normal exit. An uncaught exception, such as a
        // strict csv.reader error, makes it non-zero, and the traceback becomes the failure text.
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 process.readAllStandardError().constData());

        QCOMPARE(rowsFromJson(fileBytes(readJson)), rows); // our writer, their reader
        QCOMPARE(readBack(theirs), rows);                  // their writer, our reader
        QCOMPARE(readBack(ours), rows);                    // our writer, our reader
    }
};

QTEST_GUILESS_MAIN(TstDelimitedRoundTrip)
#include "tst_delimitedroundtrip.moc"
