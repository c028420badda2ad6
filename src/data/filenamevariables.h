#pragma once

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

// Variables in braces that output, chart and log paths may hold, replaced when the file is
// written: "{date}", "{time}", "{version}", "{computername}", ... and, for each input alias,
// parts of the path of the file that input reads ("{alias}", "{alias.fname}", ...).
// Variables match exactly and with case; any other text, stray braces included, stays.
// Expansion is one left-to-right pass: text that a variable inserted (a folder named
// "{date}", say) is never scanned again.

QString dateVariable();              // "{date}"
QString timeVariable();              // "{time}"
QString dateTimeVariable();          // "{datetime}"
QString versionVariable();           // "{version}"
QString transformFileNameVariable(); // "{transformfname}"

QString aliasVariable(const QString &alias);           // "{alias}"
QString aliasFileNameVariable(const QString &alias);   // "{alias.fname}"
QString aliasFolderVariable(const QString &alias);     // "{alias.folder}"
QString aliasLastFolderVariable(const QString &alias); // "{alias.lastfolder}"
QString aliasExtensionVariable(const QString &alias);  // "{alias.ext}"
QString aliasSheetVariable(const QString &alias);      // "{alias.sheet}"

// Replaces the global variables in `text`. `documentPath` is the current document's path
// (empty for an unsaved document, which makes "{transformfname}" empty). The clock, host and
// user names are read only when a variable needs them; the clock is read once per call, so
// "{date}" and "{time}" in one text describe the same moment.
void expandGlobalVariables(const QString &documentPath, QString &text);
// The same with a given current time.
void expandGlobalVariables(const QString &documentPath, QString &text, const QDateTime &now);

// Replaces the variables of every alias of `inputPaths` (alias -> the input's current file,
// with its sheet suffix "[sheet]" where it has one) and the global variables in `path`, and
// in `sheet` when it is not empty. The lastfolder variable is not replaced in `sheet`.
void expandFileNameVariables(const QString &documentPath, const QHash<QString, QString> &inputPaths,
                             QString &path, QString &sheet);
// The same with a given current time.
void expandFileNameVariables(const QString &documentPath, const QHash<QString, QString> &inputPaths,
                             QString &path, QString &sheet, const QDateTime &now);

// Help text listing the variables of the first aliases (then "etc...") and the date, time
// and datetime variables; each line begins with "\n  ". `excelAliases` tells which aliases
// read an Excel workbook (they also get the sheet variable).
QString fileNameVariablesHelp(const QStringList &aliases, const QMap<QString, bool> &excelAliases);
