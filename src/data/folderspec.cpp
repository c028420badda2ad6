/*
 * Converts between a one-line location text and the folder, wildcards and recursion flag of a
 * search. fromText peels the text from its end; toText trims the parts and joins them again. The
 * folder is stored as given, and dir() and lastFolderName() both pass it through searchedFolder at
 * each call, so they read its backslashes alike.
 */
#include "data/folderspec.h"

#include "data/paths.h"

#include <QFileInfo>

#include <algorithm>

namespace
{

// The folder as it is searched: see FolderSpec::dir.
QString searchedFolder(const QString &folder)
{
    // The disk is asked only when the folder holds a backslash, so the result can change once such
    // a folder appears or goes.
    if (!folder.contains(QLatin1Char('\\')) || QFileInfo(folder).isDir())
        return folder;
    QString forward = folder;
    forward.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return forward;
}

} // namespace

FolderSpec::FolderSpec(const QString &folder, const QString &fileMatch, const QString &sheetMatch,
                       bool recurse)
    : folder(folder), fileMatch(fileMatch), sheetMatch(sheetMatch), recurse(recurse)
{
}

FolderSpec FolderSpec::fromText(const QString &text, bool workbook)
{
    FolderSpec location;
    QString s = text.trimmed();
    if (s.endsWith(QLatin1Char('+'))) {
        location.recurse = true;
        s.chop(1);
    }
    const int open = s.indexOf(QLatin1Char('['));
    const int close = s.lastIndexOf(QLatin1Char(']'));
    if (workbook && open >= 0 && close >= 0 && open < close) {
        location.sheetMatch = s.mid(open + 1, close - open - 1);
        s = s.left(open);
    }
    const int i = std::max(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\')));
    if (i >= 0) {
        location.folder = s.left(i);
        location.fileMatch = s.mid(i + 1);
    } else {
        location.fileMatch = s;
    }
    return location;
}

QString FolderSpec::toText(bool includeSheet) const
{
    QString text = folder.trimmed();
    ensureTrailingSeparator(text);
    // Converted before the file wildcard is added, which therefore keeps its characters.
    text = QDir::toNativeSeparators(text);
    text += fileMatch.trimmed();
    const QString sheet = sheetMatch.trimmed();
    if (includeSheet && !sheet.isEmpty())
        text += QLatin1Char('[') + sheet + QLatin1Char(']');
    if (recurse)
        text += QLatin1Char('+');
    return text;
}

bool FolderSpec::operator==(const FolderSpec &other) const
{
    // Folders compare as text, so "a/b" and "a\b" differ even where dir() reads them alike.
    return folder == other.folder && fileMatch == other.fileMatch &&
           sheetMatch == other.sheetMatch && recurse == other.recurse;
}

bool FolderSpec::operator!=(const FolderSpec &other) const
{
    return !(*this == other);
}

void FolderSpec::clear()
{
    *this = FolderSpec();
}

QDir FolderSpec::dir() const
{
    return QDir(searchedFolder(folder));
}

QString FolderSpec::fileExtension() const
{
    if (fileMatch.isEmpty())
        return QString();
    return QFileInfo(fileMatch).suffix();
}

QString FolderSpec::lastFolderName() const
{
    if (folder.isEmpty())
        return QString();
    return lastPathComponent(searchedFolder(folder));
}
