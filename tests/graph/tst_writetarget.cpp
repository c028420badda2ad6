// What choosing a file as an output's target asks first, by format, write mode and scope: the
// one rule every road that sets a target (the add-output dialog, the File box, a batch row, a
// write mode, scope or format change) puts to the user.

#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "graph/writetarget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(TargetQuestion)

class TstWriteTarget : public QObject
{
    Q_OBJECT

private slots:
    void targetQuestionTable_data();
    void targetQuestionTable();
};

void TstWriteTarget::targetQuestionTable_data()
{
    QTest::addColumn<QString>("target"); // a name in the test's folder, with a sheet part
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("scope");
    QTest::addColumn<TargetQuestion>("question");
    const int csv = FormatDelimited;
    const int xlsx = FormatExcelXlsx;
    const int xls = FormatExcelXls;
    using Q = TargetQuestion;
    QTest::newRow("new file") << "new.csv" << csv << int(WriteOverwrite) << 1 << Q::None;
    QTest::newRow("existing file") << "taken.csv" << csv << int(WriteOverwrite) << 1 << Q::Replace;
    QTest::newRow("existing file, New mode")
        << "taken.csv" << csv << int(WriteNew) << 1 << Q::Replace;
    QTest::newRow("existing file, disabled")
        << "taken.csv" << csv << int(WriteDisabled) << 1 << Q::None;
    QTest::newRow("path with variables")
        << "{in}.csv" << csv << int(WriteOverwrite) << 1 << Q::None;
    QTest::newRow("a folder") << "folder" << csv << int(WriteOverwrite) << 1 << Q::None;
    QTest::newRow("empty path") << "" << csv << int(WriteOverwrite) << 1 << Q::None;
    QTest::newRow("new workbook") << "new.xlsx" << xlsx << int(WriteOverwrite) << 1 << Q::None;
    QTest::newRow("workbook by sheet, none named")
        << "book.xlsx" << xlsx << int(WriteOverwrite) << 1 << Q::Sheet;
    QTest::newRow("workbook by sheet, sheet named")
        << "book.xlsx[Data]" << xlsx << int(WriteOverwrite) << 1 << Q::None;
    QTest::newRow("workbook appended, none named")
        << "book.xlsx" << xlsx << int(WriteAppend) << 0 << Q::Sheet;
    QTest::newRow("xls by sheet, none named")
        << "book.xls" << xls << int(WriteOverwrite) << 1 << Q::Sheet;
    QTest::newRow("whole workbook replaced")
        << "book.xlsx[Data]" << xlsx << int(WriteOverwrite) << 0 << Q::Replace;
    QTest::newRow("workbook disabled") << "book.xlsx" << xlsx << int(WriteDisabled) << 1 << Q::None;
    QTest::newRow("workbook only if new")
        << "book.xlsx" << xlsx << int(WriteNew) << 1 << Q::Replace;
}

void TstWriteTarget::targetQuestionTable()
{
    QFETCH(QString, target);
    QFETCH(int, format);
    QFETCH(int, mode);
    QFETCH(int, scope);
    QFETCH(TargetQuestion, question);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only that a file is there counts, not what it holds.
    for (const char *name : {"taken.csv", "book.xlsx", "book.xls"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    WriteTargetKind kind;
    kind.format = format;
    kind.writeMode = mode;
    kind.overwriteScope = scope;
    const QString text = target.isEmpty() ? QString() : dir.filePath(target);
    QCOMPARE(targetQuestion(text, kind), question);
}

QTEST_MAIN(TstWriteTarget)
#include "tst_writetarget.moc"
