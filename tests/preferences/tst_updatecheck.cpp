// The update check: the due rule, the query, the reading of the service's answer, and the
// GET against a local HTTPS server whose test certificate only this test trusts.

#include "app/settings.h"
#include "data/environment.h"
#include "preferences/httploader.h"
#include "preferences/updatecheck.h"

#include "support/scratchsettings.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QUrlQuery>
#include <QtTest>

namespace
{

// QUARROW_FIXTURES must be defined by the build as a string literal, since it is joined to
// "/update/" at compile time. The trailing slash lets readFixture() append a bare file name.
const QString FixtureFolder = QStringLiteral(QUARROW_FIXTURES "/update/");

// A file that cannot be opened gives an empty array, not an error. For the certificate and key
// this leads to null objects, which start() turns into a false result.
QByteArray readFixture(const QString &name)
{
    QFile file(FixtureFolder + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A one-page HTTPS server on 127.0.0.1: answers every GET with `body`, or never answers
// (`silent`), and records the request targets it saw.
class TestHttpsServer : public QTcpServer
{
public:
    TestHttpsServer()
        : m_certificate(readFixture(QStringLiteral("test-server.crt"))),
          m_key(readFixture(QStringLiteral("test-server.key")), QSsl::Rsa)
    {
    }

    // Loading problems from the constructor surface here, so callers check this result before
    // anything else. No port is given to listen(), so the system picks a free one and address() is
    // only meaningful after a successful start.
    bool start()
    {
        return !m_certificate.isNull() && !m_key.isNull() && listen(QHostAddress::LocalHost);
    }
    QString address(const QString &path = QStringLiteral("/updates")) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
    QSslCertificate certificate() const { return m_certificate; }

    // These fields are read when a complete request has arrived, so a test may set them after
    // start(). The server has no thread of its own: it answers only while the code under test runs
    // the event loop.
    QByteArray body;
    QByteArray contentType = "text/xml";
    QByteArray status = "200 OK";
    bool silent = false;
    // Holds path and query as sent, for example "/updates?f=m". An empty list means that no
    // request got through the TLS handshake.
    QStringList targets;

protected:
    // Takes over the raw descriptor so that the connection can be wrapped in a TLS socket. Nothing
    // is queued as a pending connection; the lambdas below serve the socket until it disconnects.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Certificate and key have to be in place before startServerEncryption(), because the
        // handshake presents them to the client.
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        // The buffer lives on the heap because both lambdas use it after this function has
        // returned. The disconnected handler frees it, and uses deleteLater() for the socket
        // because that socket is still emitting the signal.
        auto *request = new QByteArray;
        connect(socket, &QSslSocket::disconnected, socket, [socket, request]() {
            delete request;
            socket->deleteLater();
        });
        connect(socket, &QSslSocket::readyRead, this, [this, socket, request]() {
            // A request may arrive in several pieces, so they are collected until the blank line
            // that ends the headers. A GET has no body, so that is also the end of the request.
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n"))
                return;
            // Splitting "GET /updates?f=m HTTP/1.1" at spaces puts the target at index 1. It is
            // recorded before the silent check, so a test can tell an unanswered request from one
            // that never came.
            targets << QString::fromLatin1(request->split(' ').value(1));
            if (silent)
                return;
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + contentType +
                          "\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n\r\n");
            socket->write(body);
            // Closes only after the pending bytes have been written, so the body is not cut short.
            socket->disconnectFromHost();
        });
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// Builds the smallest answer the tests need. The two-argument arg() replaces both markers in one
// pass, so sequences such as %3A or %2F in the url are left alone. Nothing is XML-escaped, so
// callers pass text that is valid inside an attribute.
QByteArray answer(const QString &version, const QString &url)
{
    return QStringLiteral("<?xml version=\"1.0\"?><updates><windows><latest version=\"%1\" "
                          "url=\"%2\"/></windows></updates>")
        .arg(version, url)
        .toUtf8();
}

} // namespace

// Qt Test runs the private slots in declaration order and calls each _data slot to fill the table
// for its namesake. Network tests change the process-wide TLS default through
// trustTestCertificate(), and cleanup() restores it from the copy taken in initTestCase().
class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void intervalDaysOfCodes_data();
    void intervalDaysOfCodes();
    void dueRule_data();
    void dueRule();
    void queryKeys_data();
    void queryKeys();
    void requestTextSortsAndEncodes();
    void answers_data();
    void answers();
    void messages();
    void settingDefaultsToNoService();

    void getFromLocalServer();
    void answerOtherThan200IsRefused_data();
    void answerOtherThan200IsRefused();
    void plainHttpIsRefused();
    void untrustedCertificateIsRefused();
    void lateAnswerGivesUpWithoutHanging();
    void oversizedAnswerIsDropped();
    void checkWithoutAddressDoesNothing();
    void checkTellsTheUser_data();
    void checkTellsTheUser();

private:
    void trustTestCertificate(bool trust);
    QSslConfiguration m_systemConfiguration;
};

// A skip here skips the whole test case, including the tests that need no network.
void TestUpdateCheck::initTestCase()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("this Qt has no TLS support");
    m_systemConfiguration = QSslConfiguration::defaultConfiguration();
}

// Runs after every test function and every data row, also after a failed one, so trust in the test
// certificate does not leak into the next test.
void TestUpdateCheck::cleanup()
{
    QSslConfiguration::setDefaultConfiguration(m_systemConfiguration);
}

// Starts from the saved system configuration and not from the current default, so repeated calls
// do not pile up certificates and passing false really removes the trust. It must be called before
// the request is made.
void TestUpdateCheck::trustTestCertificate(bool trust)
{
    QSslConfiguration configuration = m_systemConfiguration;
    if (trust) {
        const QSslCertificate certificate(readFixture(QStringLiteral("test-server.crt")));
        configuration.setCaCertificates(configuration.caCertificates() << certificate);
    }
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void TestUpdateCheck::intervalDaysOfCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("days");
    QTest::newRow("daily") << 0 << 1;
    QTest::newRow("weekly") << 1 << 7;
    QTest::newRow("monthly") << 2 << 30;
    // "Never" and an unknown code both map to 0 days, so the day count alone cannot tell them
    // apart. The due rule does: code 3 is never due there, while code 7 is due at every start.
    QTest::newRow("never") << 3 << 0;
    QTest::newRow("unknown") << 9 << 0;
    QTest::newRow("negative") << -1 << 0;
}

void TestUpdateCheck::intervalDaysOfCodes()
{
    QFETCH(int, code);
    QFETCH(int, days);
    QCOMPARE(intervalDays(code), days);
}

// The interval column holds the code, not days: 1 means weekly. The rows sit on both sides of each
// limit, such as 6 and 7 days for weekly.
void TestUpdateCheck::dueRule_data()
{
    QTest::addColumn<int>("sessions");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("daysAgo"); // -1: never checked
    QTest::addColumn<bool>("due");
    // The first session is never due, even though no check has been made yet; the next row differs
    // only in the session count.
    QTest::newRow("first session") << 1 << 1 << -1 << false;
    QTest::newRow("second session, never checked") << 2 << 1 << -1 << true;
    QTest::newRow("never interval") << 50 << 3 << -1 << false;
    QTest::newRow("weekly, 6 days ago") << 2 << 1 << 6 << false;
    QTest::newRow("weekly, 7 days ago") << 2 << 1 << 7 << true;
    QTest::newRow("daily, today") << 5 << 0 << 0 << false;
    QTest::newRow("daily, yesterday") << 5 << 0 << 1 << true;
    QTest::newRow("unknown code checks every start") << 5 << 7 << 0 << true;
}

void TestUpdateCheck::dueRule()
{
    QFETCH(int, sessions);
    QFETCH(int, interval);
    QFETCH(int, daysAgo);
    QFETCH(bool, due);
    // The date is passed in, so the result does not depend on the clock. With daysAgo 7 the last
    // check falls on 2026-12-06; a null date stands for no check so far.
    const QDate today(2026, 12, 13);
    const QDate last = daysAgo < 0 ? QDate() : today.addDays(-daysAgo);
    QCOMPARE(isAutoUpdateCheckDue(sessions, interval, last, today), due);
}

// The f value is "m" for a check on demand, whatever the interval, and otherwise the interval in
// days as text, so code 2 gives "30".
void TestUpdateCheck::queryKeys_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("f");
    QTest::newRow("on demand") << false << 1 << "m";
    QTest::newRow("automatic, default weekly") << true << 1 << "7";
    QTest::newRow("automatic, monthly") << true << 2 << "30";
}

void TestUpdateCheck::queryKeys()
{
    QFETCH(bool, automatic);
    QFETCH(int, interval);
    QFETCH(QString, f);
    const QString id = QStringLiteral("4c4c4544-0042-3510-8052-b4c04f4d4e31");
    const QMap<QString, QString> query = updateCheckQuery(automatic, interval, 12, id);
    // QMap returns its keys sorted, so this compares the complete key set in a fixed order; an
    // added or missing key fails.
    QCOMPARE(query.keys(), QStringList({"f", "m", "p", "s", "v"}));
    QCOMPARE(query.value("f"), f);
    QCOMPARE(query.value("s"), QStringLiteral("12"));
    // The running version is written out here, in the answer rows and in the message texts. All of
    // them depend on it and have to change together with it.
    QCOMPARE(query.value("v"), QStringLiteral("2.14.2"));
    QCOMPARE(query.value("p"), osNameText());
    // The machine id only travels hashed: 64 hexadecimal digits, stable, not the id.
    const QString m = query.value("m");
    QCOMPARE(m.size(), 64);
    QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(m).hasMatch());
    QVERIFY(!m.contains(id));
    QCOMPARE(m, hashedMachineId(id));
    QVERIFY(hashedMachineId(id + "x") != m);
    // The value must also differ from a bare SHA-256 of the id, so simplifying hashedMachineId()
    // to that fails here. Both sides are lower-case hex, so the comparison is not decided by
    // letter case.
    QVERIFY(m != QString::fromLatin1(
                     QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex()));
}

// The keys go in as v, p, f and come out as f, p, v. A space becomes %20 and not a plus sign, a
// slash becomes %2F, and an empty query adds no question mark.
void TestUpdateCheck::requestTextSortsAndEncodes()
{
    QMap<QString, QString> query;
    query.insert("v", "2.14.2");
    query.insert("p", "Debian GNU/Linux 12");
    query.insert("f", "m");
    QCOMPARE(HttpLoader::requestText("https://h/u", query),
             QStringLiteral("https://h/u?f=m&p=Debian%20GNU%2FLinux%2012&v=2.14.2"));
    QCOMPARE(HttpLoader::requestText("https://h/u", {}), QStringLiteral("https://h/u"));
}

void TestUpdateCheck::answers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("version");

    const QString page = QStringLiteral("https://updates.example.org/download");
    // Converts the bytes to the QString column and keeps the enum as int, which spares the table a
    // registered metatype for UpdateAnswer's kind.
    auto row = [](const char *name, const QByteArray &text, int kind, const QString &version) {
        QTest::newRow(name) << QString::fromUtf8(text) << kind << version;
    };
    row("same version", answer("2.14.2", page), UpdateAnswer::Latest, "2.14.2");
    // Parts are compared as numbers: as text, "2.14.10" would sort before "2.14.2".
    row("patch 10 is newer than 2", answer("2.14.10", page), UpdateAnswer::Newer, "2.14.10");
    row("major newer", answer("3.0.0", page), UpdateAnswer::Newer, "3.0.0");
    row("older", answer("2.13.99", page), UpdateAnswer::Older, "2.13.99");
    row("percent-encoded", answer("2.15.0", "https%3A%2F%2Fupdates.example.org%2Fd"),
        UpdateAnswer::Newer, "2.15.0");
    row("two parts", answer("2.14", page), UpdateAnswer::Unusable, "");
    row("not numbers", answer("2.x.1", page), UpdateAnswer::Unusable, "");
    row("no url", answer("3.0.0", ""), UpdateAnswer::Unusable, "");
    row("http url", answer("3.0.0", "http://updates.example.org/d"), UpdateAnswer::Unusable, "");
    // The download page must be on the host of the service address that answers() passes in; a
    // valid https url elsewhere makes the whole answer unusable.
    row("other host", answer("3.0.0", "https://elsewhere.example.net/d"), UpdateAnswer::Unusable,
        "");
    // Well-formed XML without the wanted element is Unusable, whereas text that does not parse is
    // Malformed. The user sees a different message for each.
    row("no latest element", "<u><windows/></u>", UpdateAnswer::Unusable, "");
    row("empty", "", UpdateAnswer::NoAnswer, "");
    row("not xml", "<html><body>Oops", UpdateAnswer::Malformed, "");
    // Apart from the declaration this would be a usable newer version, so the row shows that the
    // document type alone causes the refusal.
    row("document type declaration",
        "<?xml version=\"1.0\"?><!DOCTYPE u [<!ENTITY a \"aaaa\">]><u><windows><latest "
        "version=\"3.0.0\" url=\"https://updates.example.org/d\"/></windows></u>",
        UpdateAnswer::Malformed, "");
    // The padding is a comment after the root element, which is still well-formed XML, so only the
    // length (a little over 71680 characters) can make this fail.
    row("oversized", answer("3.0.0", page) + "<!--" + QByteArray(70 * 1024, 'x') + "-->",
        UpdateAnswer::Malformed, "");
}

void TestUpdateCheck::answers()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, version);
    const UpdateAnswer result =
        evaluateUpdateAnswer(text, QStringLiteral("https://updates.example.org/updates"));
    QCOMPARE(int(result.kind), kind);
    QCOMPARE(result.version, version);
    // A url is handed on only with a usable version; in the other cases it must be empty, so no
    // caller can open a rejected page.
    if (kind == UpdateAnswer::Newer || kind == UpdateAnswer::Older || kind == UpdateAnswer::Latest)
        QVERIFY(result.url.startsWith("https://updates.example.org/"));
    else
        QVERIFY(result.url.isEmpty());
}

void TestUpdateCheck::messages()
{
    const QString service = QStringLiteral("https://updates.example.org/updates");
    // A default-constructed answer already reports a failure, with the connection advice. That
    // text shows the service address cut to its root, "/updates" becoming "/". The same object is
    // then reused, so each step sets only what changes.
    UpdateAnswer answer;
    QCOMPARE(updateAnswerMessage(answer, service),
             QStringLiteral("Unable to retrieve updates information. Please ensure you have a "
                            "working Internet connection and your firewall is not blocking "
                            "Quarrow. You can check for updates manually at:\n"
                            "https://updates.example.org/"));
    answer.kind = UpdateAnswer::Malformed;
    QCOMPARE(updateAnswerMessage(answer, service),
             QStringLiteral("Unable to retrieve update information."));
    answer.kind = UpdateAnswer::Unusable;
    QCOMPARE(updateAnswerMessage(answer, service),
             QStringLiteral("Unable to retrieve latest version information."));
    answer.kind = UpdateAnswer::Older;
    answer.version = QStringLiteral("2.13.99");
    QCOMPARE(updateAnswerMessage(answer, service),
             QStringLiteral("You are using v2.14.2. The latest production version is v2.13.99."));
    answer.kind = UpdateAnswer::Newer;
    answer.version = QStringLiteral("3.0.0");
    QCOMPARE(updateAnswerMessage(answer, service),
             QStringLiteral("New version available!\nYou are using v2.14.2.\nThe latest "
                            "production version is v3.0.0.\nClick \"OK\" to go to the download "
                            "page and find out more."));
}

void TestUpdateCheck::settingDefaultsToNoService()
{
    ScratchSettings scratch;
    QVERIFY(scratch.settings().updateCheckUrl().isEmpty());
    // The surrounding spaces are there on purpose: the stored address must come back trimmed.
    scratch.settings().setUpdateCheckUrl(QStringLiteral(" https://u.example.org/x "));
    QCOMPARE(scratch.settings().updateCheckUrl(), QStringLiteral("https://u.example.org/x"));
}

void TestUpdateCheck::getFromLocalServer()
{
    TestHttpsServer server;
    QVERIFY(server.start());
    trustTestCertificate(true);
    server.body = answer("3.0.0", "https://127.0.0.1/download");

    const QMap<QString, QString> query = updateCheckQuery(false, 1, 3, QStringLiteral("id-1"));
    const QString text = HttpLoader::getText(server.address(), query, 5);
    QCOMPARE(text.toUtf8(), server.body);
    QCOMPARE(server.targets.size(), 1);
    // The recorded target has no scheme or host, but QUrl still parses it as a relative url and
    // yields its query.
    const QUrlQuery sent(QUrl(server.targets.first()).query());
    QCOMPARE(sent.queryItemValue("f"), QStringLiteral("m"));
    QCOMPARE(sent.queryItemValue("m"), hashedMachineId(QStringLiteral("id-1")));
    QCOMPARE(sent.queryItemValue("s"), QStringLiteral("3"));

    // The service address carries a port and the download url does not, yet the answer is
    // accepted: the host is what has to match.
    const UpdateAnswer result = evaluateUpdateAnswer(text, server.address());
    QCOMPARE(int(result.kind), int(UpdateAnswer::Newer));
}

void TestUpdateCheck::answerOtherThan200IsRefused_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::newRow("moved permanently") << QByteArray("301 Moved Permanently");
    QTest::newRow("found") << QByteArray("302 Found");
    QTest::newRow("created") << QByteArray("201 Created");
}

// A body that comes with any status but 200 is not the service's answer, even when it reads
// like one: the check fails.
void TestUpdateCheck::answerOtherThan200IsRefused()
{
    QFETCH(QByteArray, status);
    TestHttpsServer server;
    QVERIFY(server.start());
    trustTestCertificate(true);
    server.status = status;
    server.body = answer("3.0.0", "https://127.0.0.1/download");
    // ignoreMessage() also works as a check, because the test fails if the expected warning does
    // not appear. It has to be registered before the call that logs; left(3) turns "301 Moved
    // Permanently" into "301".
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression("Couldn't download url, HTTP status " + status.left(3)));
    QVERIFY(HttpLoader::getText(server.address(), {}, 5).isEmpty());
    // Exactly one request shows that the loader neither retried nor asked again after a 301 or
    // 302.
    QCOMPARE(server.targets.size(), 1);
}

void TestUpdateCheck::plainHttpIsRefused()
{
    TestHttpsServer server;
    QVERIFY(server.start());
    server.body = answer("3.0.0", "https://127.0.0.1/download");
    // The warning is the real proof here: a plain request sent to this TLS port would fail the
    // handshake and leave targets empty too.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("https address is needed"));
    const QString address = QStringLiteral("http://127.0.0.1:%1/updates").arg(server.serverPort());
    QVERIFY(HttpLoader::getText(address, {}, 5).isEmpty());
    QVERIFY(server.targets.isEmpty());
}

void TestUpdateCheck::untrustedCertificateIsRefused()
{
    TestHttpsServer server;
    QVERIFY(server.start());
    trustTestCertificate(false);
    server.body = answer("3.0.0", "https://127.0.0.1/download");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Couldn't download url, error code"));
    QVERIFY(HttpLoader::getText(server.address(), {}, 5).isEmpty());
    // The client breaks off during the handshake, so the query with its values is not sent to a
    // server it does not trust.
    QVERIFY(server.targets.isEmpty());
}

void TestUpdateCheck::lateAnswerGivesUpWithoutHanging()
{
    TestHttpsServer server;
    QVERIFY(server.start());
    trustTestCertificate(true);
    server.silent = true;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no answer within"));
    QVERIFY(HttpLoader::getText(server.address(), {}, 1).isEmpty());
    // One recorded target shows that connection and request succeeded, so it was the wait for the
    // answer that ran out.
    QCOMPARE(server.targets.size(), 1);
}

void TestUpdateCheck::oversizedAnswerIsDropped()
{
    TestHttpsServer server;
    QVERIFY(server.start());
    trustTestCertificate(true);
    // Spaces after the root element keep the XML valid, so only the size of over 2 MiB leads to
    // the drop. This limit belongs to the loader and is separate from the one that the 70 KiB row
    // in answers_data() exercises.
    server.body = answer("3.0.0", "https://127.0.0.1/download") + QByteArray(2 * 1024 * 1024, ' ');
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("larger than"));
    QVERIFY(HttpLoader::getText(server.address(), {}, 5).isEmpty());
}

void TestUpdateCheck::checkWithoutAddressDoesNothing()
{
    ScratchSettings scratch;
    checkForUpdates(nullptr, false);
    // Without a service nothing is asked, so no check is recorded.
    QVERIFY(!scratch.settings().lastUpdatedCheck().isValid());
}

// An empty box column means that no message box may appear and the notice window is expected
// instead.
void TestUpdateCheck::checkTellsTheUser_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("box");
    QTest::newRow("older") << "2.13.99"
                           << "https://127.0.0.1/d"
                           << "You are using v2.14.2. The latest production version is v2.13.99.";
    QTest::newRow("http page") << "3.0.0"
                               << "http://127.0.0.1/d"
                               << "Unable to retrieve latest version information.";
    QTest::newRow("latest: a notice, no box") << "2.14.2"
                                              << "https://127.0.0.1/d"
                                              << "";
}

void TestUpdateCheck::checkTellsTheUser()
{
    QFETCH(QString, version);
    QFETCH(QString, url);
    QFETCH(QString, box);
    ScratchSettings scratch;
    TestHttpsServer server;
    QVERIFY(server.start());
    trustTestCertificate(true);
    server.body = answer(version, url);
    // The port is known only once the server listens, so the address is stored after start() and
    // before the check reads it.
    scratch.settings().setUpdateCheckUrl(server.address());

    QStringList texts;
    QTimer poller;
    // A modal box blocks inside checkForUpdates() in its own event loop, so only a timer firing in
    // that loop can read and close it; without it the test would hang. Cancel avoids the OK path
    // that leads to the download page. The list is declared before the timer and so outlives it.
    connect(&poller, &QTimer::timeout, [&texts]() {
        if (auto *b = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            texts << b->text();
            b->done(QMessageBox::Cancel);
        }
    });
    poller.start(20);
    QWidget parent;
    checkForUpdates(&parent, true);
    // The check counts as made even when the answer is unusable, as in the "http page" row.
    QCOMPARE(scratch.settings().lastUpdatedCheck(), QDate::currentDate());
    QCOMPARE(server.targets.size(), 1);
    // An automatic check with untouched settings sends the weekly interval, hence 7.
    QVERIFY(server.targets.first().contains("f=7"));
    if (!box.isEmpty()) {
        QCOMPARE(texts, QStringList(box));
        return;
    }
    QVERIFY(texts.isEmpty());
    // The notice does not block: checkForUpdates() has returned while it is still open as a child
    // of the parent widget, where it is found by object name.
    auto *notice = parent.findChild<CheckUpdatesDlg *>(QStringLiteral("latestVersionNotice"));
    QVERIFY(notice);
    QCOMPARE(notice->m_label->text(),
             QStringLiteral("You are using v2.14.2. This is the latest production version."));
    // The notice closes by itself while events keep flowing.
    QTRY_VERIFY_WITH_TIMEOUT(!parent.findChild<CheckUpdatesDlg *>(), 10000);
}

// The tests open widgets, so the generated main() has to create a QApplication. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
