// The XML name characters the writers use are those the XML reader takes: every character of
// the Basic Multilingual Plane as a name's first character and as a later one, asked of
// QXmlStreamReader itself.

#include "data/xmlnamechars.h"

#include <QXmlStreamReader>
#include <QtTest>

namespace
{

bool readsAsXml(const QString &document)
{
    QXmlStreamReader reader(document);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

} // namespace

class TstXmlNameChars : public QObject
{
    Q_OBJECT

private slots:
    void everyCharacterAsTheReaderTakesIt();
    void namesOutsideTheBasicPlane();
};

void TstXmlNameChars::everyCharacterAsTheReaderTakesIt()
{
    int starts = 0;
    for (int u = 0; u < 0x10000; ++u) {
        const QChar c(static_cast<ushort>(u));
        if (c.isSurrogate() || c == QLatin1Char(':'))
            continue;
        // White space after a name ends it: "<a />" is no name character.
        const bool space = c == QLatin1Char(' ') || c == QLatin1Char('\t') ||
                           c == QLatin1Char('\n') || c == QLatin1Char('\r');
        const QString text(c);
        const bool start = readsAsXml(QStringLiteral("<") + text + QStringLiteral("/>"));
        const bool later = !space && readsAsXml(QStringLiteral("<a") + text + QStringLiteral("/>"));
        QVERIFY2(isXmlNameStartChar(c) == start, qPrintable(QString::number(u, 16)));
        QVERIFY2(isXmlNameChar(c) == later, qPrintable(QString::number(u, 16)));
        starts += start;
    }
    QVERIFY(starts > 30000);
}

void TstXmlNameChars::namesOutsideTheBasicPlane()
{
    // Neither the reader nor the rules take a character of a surrogate pair.
    QVERIFY(!readsAsXml(QStringLiteral("<a\U0001F600/>")));
    QVERIFY(!isXmlNameChar(QChar(0xD83D)) && !isXmlNameChar(QChar(0xDE00)));
    QVERIFY(!isXmlNameStartChar(QChar(0xD83D)));
    QCOMPARE(MaxXmlNameLength, 4096);
    QVERIFY(readsAsXml(QStringLiteral("<%1/>").arg(QString(MaxXmlNameLength, QLatin1Char('a')))));
    QVERIFY(
        !readsAsXml(QStringLiteral("<%1/>").arg(QString(MaxXmlNameLength + 1, QLatin1Char('a')))));
}

QTEST_GUILESS_MAIN(TstXmlNameChars)
#include "tst_xmlnamechars.moc"
