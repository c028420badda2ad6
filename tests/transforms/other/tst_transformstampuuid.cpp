/*
 * Checks three transforms at their edges: the text and placing of a stamp, the form and uniqueness
 * of UUIDs, and transposing with a missing header, missing rows or a stop request. The stamp text
 * is tested on its own with a given time, then through execute on stub sources. Two tests change
 * global state, the window hooks and the stop flag, and must put it back before their first check.
 * The UUID test repeats its work on string and compact storage, since the new column has to follow
 * the storage of its source.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "app/windowhooks.h"
#include "data/dataset.h"
#include "data/environment.h"
#include "graph/runstate.h"
#include "transform/parameter.h"
#include "transforms/other/transformstamp.h"
#include "transforms/other/transformtranspose.h"
#include "transforms/other/transformuuid.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace
{

// A main window whose document lies in a folder named like a variable.
class PathHooks : public WindowHooks
{
public:
    // Only documentPath matters to the test; the other overrides are inert answers that make the
    // class complete.
    bool isAutoRunChecked() const override { return false; }
    // Both variables in the path would be replaced if the inserted path were scanned again.
    QString documentPath() const override { return QStringLiteral("/data/$(u)/$(c).transform"); }
    void clearAllItemData() override {}
    bool saveAutoRecoveryFile() override { return false; }
    QWidget *dialogParent() override { return nullptr; }
};

} // namespace

class TstTransformStampUuid : public QObject
{
    Q_OBJECT

private slots:
    void stampText_data();
    void stampText();
    void stampPathIsNotScannedAgain();
    void stampAtEndMatchesClock();
    void stampPositions_data();
    void stampPositions();
    void uuidForms_data();
    void uuidForms();
    void transposeEdges();
};

void TstTransformStampUuid::stampText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // Asked from the machine at run time, so the expected text fits whichever account runs the
    // test.
    const QString user = userName();
    // The first '!' ends the part that is read as a date format, and what follows is copied
    // unchanged without the mark. Here "yyyy" becomes 2021, while the d in "_done" is not taken
    // for a day.
    QTest::newRow("literal after the mark") << "yyyy!_done"
                                            << "2021_done";
    QTest::newRow("codes") << "d/M/yyyy HH:mm"
                           << "4/3/2021 05:06";
    // The same variable on both sides of the mark: the left one is replaced, the right one stays
    // as typed.
    QTest::newRow("user before the mark only") << "$(u)!$(u)" << user + "$(u)";
    QTest::newRow("computer") << "$(c)" << computerName();
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("mark alone") << "!x"
                                << "x";
}

void TstTransformStampUuid::stampText()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    // A fixed time, 4 March 2021, keeps the expected texts constant. Day and month differ, so
    // swapping them would show.
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7));
    QCOMPARE(TransformStamp::stampText(format, when), expected);
}

void TstTransformStampUuid::stampPathIsNotScannedAgain()
{
    PathHooks hooks;
    setWindowHooks(&hooks);
    // The quotes mark "in" as literal text, as in Qt date formats. No date code is left in the
    // format, so the current time has no effect on the result.
    const QString stamp =
        TransformStamp::stampText(QStringLiteral("'in' $(f) $(u)"), QDateTime::currentDateTime());
    // Reset before the check, because a failing QCOMPARE returns at once and would leave the
    // global pointer on a local object that is gone.
    setWindowHooks(nullptr);
    QCOMPARE(stamp, QStringLiteral("in /data/$(u)/$(c).transform ") + userName());
}

void TstTransformStampUuid::stampAtEndMatchesClock()
{
    StubItem node(makeDataset({{"1", "2"}}, {"A", "B"}));
    TransformStamp stamp;
    stamp.createParameters({&node}, false);
    stamp.parameter("Format")->setValue(QStringLiteral("yyyy-MM-dd!_done"));
    stamp.parameter("Position")->setValue(QStringLiteral("At end"));
    // The date is taken before and after the run, since midnight may pass in between; the stamp
    // may match either one.
    const QString before = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    bool failed = true;
    const Dataset result = stamp.execute({&node}, failed);
    const QString after = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QVERIFY(!failed);
    QCOMPARE(result.rowCount(), 2);
    const QString cell = result.cell(RowIndex(1), ColumnIndex(0));
    QVERIFY2(cell == before + "_done" || cell == after + "_done", qPrintable(cell));
    // The added row is as wide as the source, with the stamp in the first column and the rest
    // empty.
    QCOMPARE(result.cell(RowIndex(1), ColumnIndex(1)), QString());
    QCOMPARE(stamp.summary(), QStringLiteral("1 row added"));
}

void TstTransformStampUuid::stampPositions_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("withRows");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("summary");
    // The expected rows are written with '|' between cells, so "S|" is a stamp followed by an
    // empty cell.
    QTest::newRow("at start") << "At start" << true << "Stamp" << QStringList{"S|", "1|2"}
                              << QStringList{"A", "B"} << "1 row added";
    // A new column without a name is listed by its position, here 3.
    QTest::newRow("every row, unnamed") << "Every row" << true << "" << QStringList{"1|2|S"}
                                        << QStringList{"A", "B", "3"} << "1 col added";
    // Without rows there is nothing to stamp, so not even the column is added.
    QTest::newRow("every row, no rows") << "Every row" << false << "Stamp" << QStringList{}
                                        << QStringList{"A", "B"} << "No changes";
    // A new row is possible without existing ones, but the result then has only the first column,
    // A, holding the stamp.
    QTest::newRow("at end, no rows")
        << "At end" << false << "Stamp" << QStringList{"S"} << QStringList{"A"} << "Stamp added";
}

void TstTransformStampUuid::stampPositions()
{
    QFETCH(QString, position);
    QFETCH(bool, withRows);
    QFETCH(QString, newName);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, names);
    QFETCH(QString, summary);
    StubItem node(
        makeDataset(withRows ? QList<QStringList>{{"1", "2"}} : QList<QStringList>{}, {"A", "B"}));
    TransformStamp stamp;
    stamp.createParameters({&node}, false);
    // Nothing stands before the mark, so the stamp is the constant text S whatever the time.
    stamp.parameter("Format")->setValue(QStringLiteral("!S"));
    stamp.parameter("Position")->setValue(position);
    stamp.parameter("New_Name")->setValue(newName);
    bool failed = true;
    const Dataset result = stamp.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(rowTexts(result), rows);
    QCOMPARE(result.columnNames(), names);
    QCOMPARE(stamp.summary(), summary);
}

void TstTransformStampUuid::uuidForms_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("pattern");
    // The form of a random (version 4) UUID: the third group starts with 4 and the fourth with 8,
    // 9, a or b.
    const QString group = QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                         "[0-9a-f]{12}");
    QTest::newRow("standard") << "Standard"
                              << "\\{" + group + "\\}";
    QTest::newRow("without braces") << "Without braces" << group;
    // The same 32 digits run together: 8 + 4 before the version digit, 3 after it, then the
    // variant digit and 3 + 12 more.
    QTest::newRow("without braces or dashes") << "Without braces or dashes"
                                              << "[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}";
}

void TstTransformStampUuid::uuidForms()
{
    QFETCH(QString, format);
    QFETCH(QString, pattern);
    QList<QStringList> rows;
    for (int r = 0; r < 200; ++r)
        rows << QStringList{QString::number(r)};
    // On an input held as strings and on one as read (compact columns), whose new column is
    // compact too.
    for (const bool compact : {false, true}) {
        StubItem node(compact ? compactDataset(makeDataset(rows), 64) : makeDataset(rows));
        TransformUUID uuid;
        uuid.createParameters({&node}, false);
        uuid.parameter("Format")->setValue(format);
        bool failed = true;
        const Dataset result = uuid.execute({&node}, failed);
        QVERIFY(!failed);
        CompactColumn::Layout layout;
        QCOMPARE(result.compactColumns().size(), compact ? 2 : 0);
        // The size check above ensures that index 1 exists in the compact case; for strings the
        // first operand is true and the empty list is not touched.
        QVERIFY(!compact || result.compactColumns().at(1)->layout(&layout));
        // Anchored, so extra characters such as unwanted braces fail instead of being skipped.
        const QRegularExpression shape(QRegularExpression::anchoredPattern(pattern));
        const QStringList values = columnOf(result, 1);
        for (const QString &value : values)
            QVERIFY2(shape.match(value).hasMatch(), qPrintable(value));
        // A set drops duplicates, so equal sizes mean that all 200 identifiers differ.
        QCOMPARE(QSet<QString>(values.cbegin(), values.cend()).size(), values.size());
        QCOMPARE(result.columnNames(), (QStringList{"1", "UUID"}));
        QCOMPARE(uuid.summary(), QStringLiteral("1 col added"));
        // A second run makes new identifiers.
        const Dataset again = uuid.execute({&node}, failed);
        QVERIFY(columnOf(again, 1).first() != values.first());
    }
}

void TstTransformStampUuid::transposeEdges()
{
    TransformTranspose transpose;
    StubItem named(makeDataset({}, {"A", "B", "C"}));
    // The parameters are created once, and the same object then runs on each source in turn, so no
    // run may rely on what an earlier one left behind.
    transpose.createParameters({&named}, false);
    bool failed = true;
    // A header without rows: one column listing the names.
    Dataset result = transpose.execute({&named}, failed);
    QCOMPARE(rowTexts(result), (QStringList{"A", "B", "C"}));
    // The names have become cells, so the result has no header of its own.
    QVERIFY(!result.hasHeader());
    // Neither header nor rows: empty.
    StubItem empty{Dataset()};
    result = transpose.execute({&empty}, failed);
    QCOMPARE(result.columnCount(), 0);
    QCOMPARE(transpose.summary(), QStringLiteral("Transposed"));
    // Without a header the rows swap alone.
    StubItem plain(makeDataset({{"1", "2"}, {"3", "4"}}));
    result = transpose.execute({&plain}, failed);
    QCOMPARE(rowTexts(result), (QStringList{"1|3", "2|4"}));
    QVERIFY(!result.hasHeader());
    // A stop during the work (one column per source row can grow for long) is an error.
    stopRequested = true;
    result = transpose.execute({&plain}, failed);
    // The flag is global and is cleared before the checks; a failing check returns early and would
    // otherwise leave it set.
    stopRequested = false;
    QVERIFY(failed);
    // An unfinished result is dropped as a whole, not handed on in part.
    QCOMPARE(result.columnCount(), 0);
    QCOMPARE(transpose.warnings(), QStringList{"Stopped before the result was complete"});
}

QTEST_MAIN(TstTransformStampUuid)
#include "tst_transformstampuuid.moc"
