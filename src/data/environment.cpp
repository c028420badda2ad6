/*
 * Describes the running program and its surroundings: version, build time, computer, user,
 * operating system and locales, and builds the web and mail links it opens. The texts are worked
 * out afresh on each call and nothing is cached. Functions that read the system pass the value to
 * an overload taking plain arguments where the formatting has rules of its own. Links are built by
 * webPageUrl and mailToUrl, and the matching open functions only hand the result to the desktop.
 */
#include "data/environment.h"

#include <QDesktopServices>
#include <QSet>
#include <QSysInfo>
#include <QUrlQuery>

namespace
{

QString envText(const char *name)
{
    // An unset variable and an empty one both come out as an empty text.
    return QString::fromUtf8(qgetenv(name));
}

// Query values go through full encoding so that "&", "=", "+" and "#" in a subject or
// body cannot end the field early or be read as a space.
QString encodedQueryValue(const QString &value)
{
    // The encoded form is plain ASCII, with other characters written as UTF-8 bytes in percent
    // form, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString versionText()
{
    return QStringLiteral("v%1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionPatch);
}

QString versionUnderscored()
{
    return QStringLiteral("%1_%2_%3").arg(VersionMajor).arg(VersionMinor).arg(VersionPatch);
}

QString buildTimestamp()
{
    // The compiler fills these in when it compiles this source file, so a build that does not
    // recompile it keeps the earlier time.
    return QStringLiteral("%1 %2").arg(QLatin1String(__DATE__), QLatin1String(__TIME__));
}

QString computerName(const QString &hostName)
{
    // The copy is needed because replace works in place; "pc.local" becomes "pc_local".
    QString name = hostName;
    return name.replace(QLatin1Char('.'), QLatin1Char('_'));
}

QString computerName()
{
    return computerName(QSysInfo::machineHostName());
}

QString userName()
{
    const QString user = envText("USER");
    // USER wins when both variables are set; an empty USER counts as unset and lets USERNAME, the
    // Windows variable, decide.
    if (!user.isEmpty())
        return user;
    return envText("USERNAME");
}

QString machineId()
{
    // Empty when Qt cannot determine an id, so callers must allow for that.
    return QString::fromLatin1(QSysInfo::machineUniqueId());
}

QString osNameText(const QString &name, const QString &productVersion)
{
    // Leaves out a version that says nothing: "Debian" with "unknown" stays "Debian", while
    // "Debian" with "12" gives "Debian 12".
    if (productVersion.isEmpty() ||
        productVersion.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0)
        return name;
    return QStringLiteral("%1 %2").arg(name, productVersion);
}

QString osNameText()
{
#ifdef Q_OS_WIN
    return osNameText(QStringLiteral("Windows"), QSysInfo::productVersion());
#else
    // The distribution's name ("debian" becomes "Debian"); the kernel's when unknown.
    QString name = QSysInfo::productType();
    if (name.isEmpty() || name.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0)
        name = QSysInfo::kernelType();
    // Makes sure there is a first character for the capitalisation below.
    if (name.isEmpty())
        name = QStringLiteral("Linux");
    name[0] = name.at(0).toUpper();
    return osNameText(name, QSysInfo::productVersion());
#endif
}

QMap<QString, QLocale::Language> languageNames()
{
    QMap<QString, QLocale::Language> names;
    QSet<int> seen;
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry);
    for (const QLocale &locale : locales) {
        // A language appears once per script and country in the locale list, so only its first
        // locale adds an entry. The map then keeps the names sorted.
        if (seen.contains(locale.language()))
            continue;
        seen.insert(locale.language());
        names.insert(QLocale::languageToString(locale.language()), locale.language());
    }
    return names;
}

QMap<QString, QLocale::Country> countryNamesForLanguage(QLocale::Language language)
{
    QMap<QString, QLocale::Country> names;
    QSet<int> seen;
    const QList<QLocale> locales =
        QLocale::matchingLocales(language, QLocale::AnyScript, QLocale::AnyCountry);
    for (const QLocale &locale : locales) {
        // One language can be listed twice for a country, as Serbian is for Serbia in Cyrillic and
        // Latin script.
        if (seen.contains(locale.country()))
            continue;
        seen.insert(locale.country());
        names.insert(QLocale::countryToString(locale.country()), locale.country());
    }
    return names;
}

QString localeDisplayName(const QLocale &locale)
{
    return QStringLiteral("%1/%2").arg(QLocale::languageToString(locale.language()),
                                       QLocale::countryToString(locale.country()));
}

bool isDefaultLocale(const QLocale &locale)
{
    // The name holds only language and country, so the script is compared as well; otherwise two
    // locales differing only in script would count as equal.
    return locale.name() == QLocale().name() && locale.script() == QLocale().script();
}

QString supportEmailAddress()
{
    // Belongs to the deployment; change it here for a build that has a support mail box.
    return QStringLiteral("support@quarrow.example");
}

QString webPageAddress(WebPage page)
{
    // Belong to the deployment; a build with a web site sets them here.
    switch (page) {
    case WebPage::FAQ:
        return QStringLiteral("https://www.quarrow.example/faq");
    case WebPage::Forum:
        return QStringLiteral("https://forum.quarrow.example/");
    case WebPage::Support:
        return QStringLiteral("https://www.quarrow.example/support");
    case WebPage::Newsletter:
        return QStringLiteral("https://www.quarrow.example/newsletter");
    case WebPage::IntroVideo:
        return QStringLiteral("https://www.quarrow.example/intro-video");
    }
    // Reached only by a value outside the cases above.
    return QString();
}

bool isPlaceholderAddress(const QString &address)
{
    // Takes the part after the last "@", or the whole text without one. This serves mail
    // addresses, for which the URL parser finds no host; a real URL replaces it below.
    QString host = address.section(QLatin1Char('@'), -1);
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.host().isEmpty())
        host = url.host();
    host = host.toLower();
    while (host.endsWith(QLatin1Char('.')) || host.endsWith(QLatin1Char('/')))
        host.chop(1);
    for (const char *domain : {"example", "example.com", "example.org", "example.net"}) {
        const QString name = QLatin1String(domain);
        if (host == name || host.endsWith(QLatin1Char('.') + name))
            return true;
    }
    // An address with no host left, such as an empty one, counts as a placeholder too.
    return host.isEmpty();
}

QUrl webPageUrl(const QString &address)
{
    QUrl url(address, QUrl::TolerantMode);
    // Starts from the address's own query, so items already there are kept and the two new ones
    // follow them.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("utm_source"), QStringLiteral("desktop"));
    query.addQueryItem(QStringLiteral("v"), versionUnderscored());
    url.setQuery(query);
    return url;
}

bool openWebPage(const QString &address)
{
    return QDesktopServices::openUrl(webPageUrl(address));
}

QUrl mailToUrl(const QString &to, const QString &cc, const QString &bcc, const QString &subject,
               const QString &body)
{
    // The "@" is restored to keep the address readable. A literal "%40" typed in the address is
    // untouched, since its "%" has already become "%25".
    QString text = QStringLiteral("mailto:") +
                   encodedQueryValue(to).replace(QLatin1String("%40"), QLatin1String("@"));
    // Written even when empty, so the later fields can all begin with "&".
    text += QStringLiteral("?subject=") + encodedQueryValue(subject);
    if (!body.isEmpty())
        text += QStringLiteral("&body=") + encodedQueryValue(body);
    if (!cc.isEmpty())
        text += QStringLiteral("&cc=") + encodedQueryValue(cc);
    if (!bcc.isEmpty())
        text += QStringLiteral("&bcc=") + encodedQueryValue(bcc);
    // The text is already encoded, so strict parsing takes it as it stands instead of trying to
    // repair it.
    return QUrl(text, QUrl::StrictMode);
}

bool openMailTo(const QString &to, const QString &cc, const QString &bcc, const QString &subject,
                const QString &body)
{
    // True means the desktop accepted the request, not that a message was sent.
    return QDesktopServices::openUrl(mailToUrl(to, cc, bcc, subject, body));
}
