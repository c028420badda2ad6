// The bundled example opened from the user's copy when its own folder cannot be written.

#include "document/bundledexample.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestBundledExample : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void documentToOpen_data();
    void documentToOpen();
    void copyMadeOnceAndWritable();
    void copyThatCannotBeMade();

private:
    QString installed(const QString &name) const { return m_dir->filePath("share/" + name); }
    QString copied(const QString &name) const { return m_dir->filePath("user/" + name); }
    BundledExample example() const
    {
        return BundledExample(m_dir->filePath("share"), m_dir->filePath("user"));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestBundledExample::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath("share"));
    QVERIFY(QDir(m_dir->path()).mkpath("elsewhere"));
    QVERIFY(writeFile(installed("example.transform"), "<document/>"));
    QVERIFY(writeFile(installed("people.csv"), "name,age\n"));
    QVERIFY(writeFile(m_dir->filePath("elsewhere/mine.transform"), "<document/>"));
    // Installed read-only, as a package manager leaves them.
    for (const QString &name : {"example.transform", "people.csv"})
        QVERIFY(QFile::setPermissions(installed(name), QFileDevice::ReadOwner |
                                                           QFileDevice::ReadGroup |
                                                           QFileDevice::ReadOther));
}

void TestBundledExample::cleanup()
{
    m_dir.reset();
}

void TestBundledExample::documentToOpen_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("expected");
    QTest::newRow("example, folder read-only")
        << "share/example.transform" << false << "user/example.transform";
    QTest::newRow("example, folder writable")
        << "share/example.transform" << true << "share/example.transform";
    QTest::newRow("another document, read-only")
        << "elsewhere/mine.transform" << false << "elsewhere/mine.transform";
}

void TestBundledExample::documentToOpen()
{
    QFETCH(QString, document);
    QFETCH(bool, writable);
    QFETCH(QString, expected);
    QString error;
    const QString opened = example().documentToOpen(m_dir->filePath(document), writable, &error);
    QCOMPARE(opened, m_dir->filePath(expected));
    QVERIFY(error.isEmpty());
    // The example and its copy are known as such, so that opening them marks no change.
    QCOMPARE(example().isExampleOrCopy(opened), !document.startsWith("elsewhere/"));
    // Only a copy for a read-only example folder; the installed files never change.
    QCOMPARE(QFileInfo::exists(copied("people.csv")), expected.startsWith("user/"));
    QCOMPARE(readFile(installed("people.csv")), QByteArray("name,age\n"));
}

// The copy holds every file of the folder, writable by the user, and is made once: a later
// opening keeps what the user changed in it.
void TestBundledExample::copyMadeOnceAndWritable()
{
    const QString document = installed("example.transform");
    QString error;
    QCOMPARE(example().documentToOpen(document, false, &error), copied("example.transform"));
    QCOMPARE(readFile(copied("people.csv")), QByteArray("name,age\n"));
    QVERIFY(QFileInfo(copied("example.transform")).permissions() & QFileDevice::WriteOwner);
    QVERIFY(writeFile(copied("example.transform"), "<changed/>"));

    QCOMPARE(example().documentToOpen(document, false, &error), copied("example.transform"));
    QCOMPARE(readFile(copied("example.transform")), QByteArray("<changed/>"));
    QCOMPARE(readFile(installed("example.transform")), QByteArray("<document/>"));
}

void TestBundledExample::copyThatCannotBeMade()
{
    // A file where the copy's folder should be.
    QVERIFY(writeFile(m_dir->filePath("user"), "in the way"));
    QString error;
    QVERIFY(example().documentToOpen(installed("example.transform"), false, &error).isEmpty());
    QVERIFY2(error.contains(QDir::toNativeSeparators(m_dir->filePath("user"))), qPrintable(error));
}

QTEST_MAIN(TestBundledExample)
#include "tst_bundledexample.moc"
