// A program of the engine alone: it links quarrow_engine and Qt, never the window library, so
// that the build fails to link as soon as engine code comes to need a window symbol. It runs
// a small document through the command-line run the way the program does with "-cli".

#include "app/application.h"
#include "app/dialoghooks.h"
#include "charts/chartplot.h"
#include "document/commandlinerun.h"
#include "transform/transform.h"
#include "transforms/registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace
{

QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One file input (alias "in") and one output (alias "out"), both delimited, with an optional
// transform between them.
QByteArray documentText(const QString &inputPath, const QString &outputPath,
                        const QString &transformName)
{
    QString text = QStringLiteral("<!DOCTYPE Quarrow>\n<root>\n<meta><version value=\"86\"/>"
                                  "<auto_run_on value=\"1\"/></meta>\n<inputs>\n");
    text += QStringLiteral("<input medium=\"0\" id=\"1\" header=\"1\" path=\"%1\" "
                           "file_type=\"0\" alias=\"in\" delimiter=\"1\" pos_v12=\"0&#31;0\"/>\n")
                .arg(encoded(inputPath));
    text += QStringLiteral("</inputs>\n<transforms>\n");
    if (!transformName.isEmpty())
        text += QStringLiteral("<transform id=\"2\" name=\"%1\" pos_v12=\"150&#31;0\"/>\n")
                    .arg(transformName);
    text += QStringLiteral("</transforms>\n<outputs>\n");
    text += QStringLiteral("<output id=\"10\" path=\"%1\" file_type=\"0\" alias=\"out\" "
                           "enable_output=\"1\" delimiter=\"1\" pos_v12=\"300&#31;0\"/>\n")
                .arg(encoded(outputPath));
    const int upstream = transformName.isEmpty() ? 1 : 2;
    QString connections;
    if (!transformName.isEmpty())
        connections += QStringLiteral("<connection start_id=\"1\" end_id=\"2\"/>\n");
    connections += QStringLiteral("<connection start_id=\"%1\" end_id=\"10\"/>\n").arg(upstream);
    text += QStringLiteral("</outputs>\n<charts/>\n<notes/>\n<connections>\n%1</connections>\n"
                           "</root>\n")
                .arg(connections);
    return text.toUtf8();
}

} // namespace

class TestEngineOnly : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void nothingOfTheWindowIsInstalled();
    void applicationBuildsTheRegistry();
    void commandLineRunWritesTheOutput_data();
    void commandLineRunWritesTheOutput();
    void missingDocumentAborts();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    std::unique_ptr<Application> m_app;
};

void TestEngineOnly::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The settings go to a "quarrow.ini" of the program folder the test chooses.
    QVERIFY(writeFile(path(QStringLiteral("quarrow.ini")), QByteArray()));
    static int argc = 2;
    static char name[] = "tst_engineonly";
    static char cli[] = "-cli";
    static char *argv[] = {name, cli, nullptr};
    m_app = std::make_unique<Application>(argc, argv, m_dir.path());
    m_app->setTransformCatalog(makeTransformRegistry());
    QVERIFY(m_app->isCommandLineRun());
}

void TestEngineOnly::cleanupTestCase()
{
    m_app.reset();
}

void TestEngineOnly::nothingOfTheWindowIsInstalled()
{
    QVERIFY(!dialogHooks());
    QVERIFY(!chartPlotFactory());
}

void TestEngineOnly::applicationBuildsTheRegistry()
{
    QVERIFY(m_app->transformPrototypes().size() > 50);
    for (const char *name : {"Sort", "Filter", "Join", "Calculate"}) {
        Transform *prototype = m_app->transformPrototype(QString::fromLatin1(name));
        QVERIFY2(prototype, name);
        QCOMPARE(prototype->name(), QString::fromLatin1(name));
    }
}

void TestEngineOnly::commandLineRunWritesTheOutput_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // Delimited outputs start with a byte order mark by default.
    QTest::newRow("copy") << QString() << QByteArray("name,n\nb,2\na,1\n")
                          << QByteArray("\xEF\xBB\xBFname,n\nb,2\na,1\n");
    QTest::newRow("transpose") << QStringLiteral("Transpose") << QByteArray("name,n\nb,2\na,1\n")
                               << QByteArray("\xEF\xBB\xBF"
                                             "1,2,3\nname,b,a\nn,2,1\n");
}

void TestEngineOnly::commandLineRunWritesTheOutput()
{
    QFETCH(QString, transform);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);

    // The document names files that do not exist; the overrides point it at the real ones,
    // as "-file in=... -file out=..." do.
    const QString document = path(QStringLiteral("run.transform"));
    QVERIFY(writeFile(document, documentText(QStringLiteral("/nowhere/in.csv"),
                                             QStringLiteral("/nowhere/out.csv"), transform)));
    const QString inputPath = path(QStringLiteral("in.csv"));
    const QString outputPath = path(QStringLiteral("out.csv"));
    QFile::remove(outputPath);
    QVERIFY(writeFile(inputPath, input));

    CommandLineRunOptions options;
    options.documentPath = document;
    options.aliasOverrides =
        QStringList{QStringLiteral("in=") + inputPath, QStringLiteral("out=") + outputPath};
    CommandLineRun run(options);
    QCOMPARE(run.exec(), int(CommandLineRun::ExitDone));
    QCOMPARE(run.errors(), 0);
    QByteArray written = readFile(outputPath);
    written.replace("\r\n", "\n");
    QCOMPARE(written, expected);
}

void TestEngineOnly::missingDocumentAborts()
{
    CommandLineRunOptions options;
    options.documentPath = path(QStringLiteral("absent.transform"));
    CommandLineRun run(options);
    QCOMPARE(run.exec(), int(CommandLineRun::ExitAborted));
}

QTEST_APPLESS_MAIN(TestEngineOnly)
#include "tst_engineonly.moc"
