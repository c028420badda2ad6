#pragma once

#include <QLocale>
#include <QMap>
#include <QString>
#include <QUrl>

// Facts about the program and the machine, and the opening of web pages and mail messages
// in the user's default programs.

// Program version numbers.
constexpr int VersionMajor = 2;
constexpr int VersionMinor = 14;
constexpr int VersionPatch = 2;

// "v2.14.2".
QString versionText();
// The version numbers joined by "_" ("2_14_2"), the form used in URLs and file names.
QString versionUnderscored();
// Build date and time of this binary: "Mmm dd yyyy hh:mm:ss" (compiler form).
QString buildTimestamp();
// Host name with every "." replaced by "_".
QString computerName();
// Host name rule of computerName, on a given host name.
QString computerName(const QString &hostName);
// $USER, else $USERNAME, else empty.
QString userName();
// The machine's unique id; empty when the system has none.
QString machineId();
// Name of the operating system, with its version when one is known.
QString osNameText();
// `name` alone, or "name version" when the version is not empty and not "unknown".
QString osNameText(const QString &name, const QString &productVersion);
// Display name of every language Qt knows, each once, ordered by name.
QMap<QString, QLocale::Language> languageNames();
// Display name of every country with a locale of `language`, each once, ordered by name.
QMap<QString, QLocale::Country> countryNamesForLanguage(QLocale::Language language);
// "Language/Country", e.g. "English/United States".
QString localeDisplayName(const QLocale &locale);
// True when `locale` makes the same locale as the current default: the same language, script
// and country. QLocale's own comparison also weighs where the data came from and the number
// options, so the system's "C" locale and QLocale("C") differ there (only the second omits
// group separators); taking one for the other would change the grouping of numbers.
bool isDefaultLocale(const QLocale &locale);
// Address of the maker's support mail box (deployment configuration).
QString supportEmailAddress();
// The maker's web pages that the Help menu opens.
enum class WebPage { FAQ, Forum, Support, Newsletter, IntroVideo };
// Address of the page (deployment configuration).
QString webPageAddress(WebPage page);
// True for an address on a reserved example domain ("example", "example.com", ...): a
// placeholder that leaves its command absent.
bool isPlaceholderAddress(const QString &address);

// `address` with the query items utm_source=desktop and v=<version> added to any query
// it already has.
QUrl webPageUrl(const QString &address);
// Opens webPageUrl(address) in the default browser; false when that could not be asked.
bool openWebPage(const QString &address);
// A mailto: URL with every field percent-encoded; subject always present, body, cc and
// bcc only when not empty.
QUrl mailToUrl(const QString &to, const QString &cc, const QString &bcc, const QString &subject,
               const QString &body);
// Opens a new message in the default mail program; false when that could not be asked.
bool openMailTo(const QString &to, const QString &cc, const QString &bcc, const QString &subject,
                const QString &body);
