/*
 * Checks the texts that describe the program and its host, the language and country maps, and the
 * mail and web links. Functions that read the machine are mostly tested through arguments or
 * changed environment variables, so the expected text doesn't depend on where the test runs. The
 * link tests compare the complete encoded address and then, for mail, read fields back out of it.
 * The version number is written into several expected strings here and has to be raised in them
 * together.
 */
#include "data/environment.h"

#include <QUrlQuery>
#include <QtTest>

class TestEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void versionAndHost();
    void userName_data();
    void userName();
    void osNameText_data();
    void osNameText();
    void countriesOfGerman();
    void languagesAreUnique();
    void mailTo_data();
    void mailTo();
    void webPageKeepsExistingQuery();
};

void TestEnvironment::versionAndHost()
{
    QCOMPARE(versionText(), QStringLiteral("v2.14.2"));
    QCOMPARE(versionUnderscored(), QStringLiteral("2_14_2"));
    QCOMPARE(computerName(QStringLiteral("pc.example.local")), QStringLiteral("pc_example_local"));
    // Only the shape is checked, because the value changes with the build. The day may be padded
    // with a space, as in "Mar  7 2024 09:05:04".
    QVERIFY(
        QRegularExpression(QStringLiteral("^[A-Z][a-z]{2} [ 0-9]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d$"))
            .match(buildTimestamp())
            .hasMatch());
    QCOMPARE(localeDisplayName(QLocale(QLocale::English, QLocale::UnitedStates)),
             QStringLiteral("English/United States"));
}

void TestEnvironment::userName_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("userName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("USER wins") << QByteArray("ann") << QByteArray("jo") << "ann";
    // A null QByteArray stands for a variable that isn't set, which userName() tells apart by
    // isNull().
    QTest::newRow("USERNAME when USER unset") << QByteArray() << QByteArray("jo") << "jo";
    QTest::newRow("both unset") << QByteArray() << QByteArray() << "";
    QTest::newRow("UTF-8") << QByteArray("j\xc3\xb6rg") << QByteArray() << "j\u00f6rg";
}

void TestEnvironment::userName()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, userName);
    QFETCH(QString, expected);
    const QByteArray savedUser = qgetenv("USER");
    const QByteArray savedUserName = qgetenv("USERNAME");
    user.isNull() ? qunsetenv("USER") : qputenv("USER", user);
    userName.isNull() ? qunsetenv("USERNAME") : qputenv("USERNAME", userName);
    // The result is stored first and compared last: a failing QCOMPARE returns at once and would
    // skip the two lines that put the variables back. The :: reaches the free function past both
    // the slot and the local variable of that name.
    const QString result = ::userName();
    qputenv("USER", savedUser);
    qputenv("USERNAME", savedUserName);
    QCOMPARE(result, expected);
}

void TestEnvironment::osNameText_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("version") << "10"
                             << "Windows 10";
    // An empty version and the word "Unknown" are both left out, along with the space before them.
    QTest::newRow("empty") << ""
                           << "Windows";
    QTest::newRow("unknown") << "Unknown"
                             << "Windows";
}

void TestEnvironment::osNameText()
{
    QFETCH(QString, version);
    QFETCH(QString, expected);
    QCOMPARE(::osNameText(QStringLiteral("Windows"), version), expected);
    QVERIFY(!::osNameText().isEmpty());
}

void TestEnvironment::countriesOfGerman()
{
    const QMap<QString, QLocale::Country> countries = countryNamesForLanguage(QLocale::German);
    QCOMPARE(countries.value(QStringLiteral("Germany")), QLocale::Germany);
    QCOMPARE(countries.value(QStringLiteral("Austria")), QLocale::Austria);
    QCOMPARE(countries.value(QStringLiteral("Switzerland")), QLocale::Switzerland);
    QVERIFY(!countries.contains(QStringLiteral("France")));
    const QList<QLocale::Country> codes = countries.values();
    // A set drops duplicates, so equal sizes mean that no country is listed under two names.
    QCOMPARE(QSet<QLocale::Country>(codes.begin(), codes.end()).size(), codes.size());
}

void TestEnvironment::languagesAreUnique()
{
    const QMap<QString, QLocale::Language> languages = languageNames();
    QCOMPARE(languages.value(QStringLiteral("German")), QLocale::German);
    // A lower bound is used because the number of languages depends on the Qt version.
    QVERIFY(languages.size() > 100);
    const QList<QLocale::Language> codes = languages.values();
    QCOMPARE(QSet<QLocale::Language>(codes.begin(), codes.end()).size(), codes.size());
}

void TestEnvironment::mailTo_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("cc");
    QTest::addColumn<QString>("bcc");
    QTest::addColumn<QString>("expected");
    QTest::newRow("subject only") << "Feedback"
                                  << ""
                                  << ""
                                  << ""
                                  << "mailto:help@example.com?subject=Feedback";
    // The subject is written even when empty, while an empty body, cc or bcc is left out.
    QTest::newRow("empty subject kept") << ""
                                        << ""
                                        << ""
                                        << ""
                                        << "mailto:help@example.com?subject=";
    QTest::newRow("all fields in order")
        << "S"
        << "B"
        << "c@example.com"
        << "d@example.com"
        << "mailto:help@example.com?subject=S&body=B&cc=c%40example.com&bcc=d%40example.com";
    // Characters with a meaning in a query must be escaped, or an & in the subject would start a
    // new field. The body "1+1 #2", newline, "%" becomes 1%2B1%20%232%0A%25.
    QTest::newRow("delimiters encoded")
        << "a&b=c"
        << "1+1 #2\n%"
        << ""
        << ""
        << "mailto:help@example.com?subject=a%26b%3Dc&body=1%2B1%20%232%0A%25";
}

void TestEnvironment::mailTo()
{
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QString, cc);
    QFETCH(QString, bcc);
    QFETCH(QString, expected);
    // The arguments come in the order cc, bcc, subject, body, unlike the columns. As they are all
    // strings, a mix-up would still compile.
    const QUrl url = mailToUrl(QStringLiteral("help@example.com"), cc, bcc, subject, body);
    QVERIFY(url.isValid());
    QCOMPARE(QString::fromLatin1(url.toEncoded()), expected);
    // Every field reads back as it was given.
    const QUrlQuery query(url);
    // FullyDecoded is needed because the default decoding can leave some escapes, such as %25, in
    // place.
    QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), subject);
    QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded), body);
}

void TestEnvironment::webPageKeepsExistingQuery()
{
    QCOMPARE(webPageUrl(QStringLiteral("https://example.com/faq")).toString(),
             QStringLiteral("https://example.com/faq?utm_source=desktop&v=2_14_2"));
    // A query that is already there stays in front, and the added items are joined with & instead
    // of a second question mark.
    QCOMPARE(webPageUrl(QStringLiteral("https://example.com/page?id=3")).toString(),
             QStringLiteral("https://example.com/page?id=3&utm_source=desktop&v=2_14_2"));
}

QTEST_GUILESS_MAIN(TestEnvironment)
#include "tst_environment.moc"
