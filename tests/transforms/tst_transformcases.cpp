// Every transform case folder under tests/fixtures/transforms/NAME/CASE/ (see
// tests/fixtures/README.md): the inputs run through the registered transform NAME with the
// case's options, and the result, status and messages are compared with the expected files.
// Each case runs twice: over plain inputs, and over the same inputs held in compact columns
// (as a reader leaves them, cut into segments), which must give the same results.

#include "support/goldenfolders.h"
#include "support/scratchsettings.h"
#include "support/testdatasets.h"
#include "support/transformfixture.h"

#include "data/enumerationsio.h"

#include <QDir>
#include <QtTest>

#include <memory>

namespace
{

// Message entries as file lines: an entry holding line breaks spans several lines.
QStringList messageLines(const QStringList &entries)
{
    return entries.isEmpty() ? QStringList() : entries.join(QLatin1Char('\n')).split('\n');
}

} // namespace

class TstTransformCases : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cases_data();
    void cases();

private:
    std::unique_ptr<ScratchSettings> m_scratch;
};

void TstTransformCases::initTestCase()
{
    // The user's stored defaults and date formats never reach a case.
    m_scratch = std::make_unique<ScratchSettings>();
    QVERIFY(m_scratch->isValid());
}

void TstTransformCases::cleanupTestCase()
{
    m_scratch.reset();
}

void TstTransformCases::cases_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("compact");
    const QList<GoldenCase> cases = goldenCases(QStringLiteral("transforms"));
    QVERIFY(!cases.isEmpty());
    for (const GoldenCase &c : cases) {
        QTest::newRow(qPrintable(c.name)) << c.group << c.path << false;
        QTest::newRow(qPrintable(c.name + QStringLiteral(", compact columns")))
            << c.group << c.path << true;
    }
}

void TstTransformCases::cases()
{
    QFETCH(QString, transform);
    QFETCH(QString, folder);
    QFETCH(bool, compact);
    const QDir dir(folder);
    QString error;

    TransformFixture fixture;
    const QStringList inputs =
        dir.entryList({QStringLiteral("input*.csv")}, QDir::Files, QDir::Name);
    QVERIFY2(!inputs.isEmpty(), "no input*.csv");
    for (const QString &input : inputs) {
        Dataset data;
        QVERIFY2(readGoldenCsv(dir.filePath(input), &data, &error), qPrintable(error));
        fixture.addInput(compact ? compactDataset(data, 2) : data);
    }
    QVERIFY2(fixture.create(transform, &error), qPrintable(error));

    GoldenOptions options;
    QVERIFY2(readGoldenOptions(dir.filePath(QStringLiteral("options.txt")), &options, &error),
             qPrintable(error));
    for (const auto &option : qAsConst(options))
        QVERIFY2(fixture.setOption(option.first, option.second, &error), qPrintable(error));

    const TransformRunResult result = fixture.run();

    const QString status = readGoldenText(dir.filePath(QStringLiteral("expected_status.txt")));
    const int expectedStatus = status.isNull() ? int(StatusDone) : goldenStatus(status);
    QVERIFY2(expectedStatus >= 0, "unknown expected_status.txt");
    QVERIFY2(result.status == expectedStatus,
             qPrintable(QStringLiteral("status %1; warnings: %2")
                            .arg(result.status)
                            .arg(result.warnings.join(QStringLiteral(" | ")))));

    const QString expected = readGoldenText(dir.filePath(QStringLiteral("expected.csv")));
    if (!expected.isNull())
        QCOMPARE(goldenCsvText(result.data), expected);
    if (dir.exists(QStringLiteral("expected_warnings.txt")))
        QCOMPARE(messageLines(result.warnings),
                 readGoldenLines(dir.filePath("expected_warnings.txt")));
    if (dir.exists(QStringLiteral("expected_info.txt")))
        QCOMPARE(messageLines(result.info), readGoldenLines(dir.filePath("expected_info.txt")));
    if (dir.exists(QStringLiteral("expected_summary.txt")))
        QCOMPARE(result.summary, readGoldenText(dir.filePath("expected_summary.txt")));
}

QTEST_MAIN(TstTransformCases)
#include "tst_transformcases.moc"
