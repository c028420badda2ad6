/*
 * Takes paths apart, puts them together, converts them between absolute and relative, and compares
 * them. The sheet helpers share one scan for a trailing "[...]", which asks the disk only after
 * the text tests pass. Conversions are pure text work on the cleaned form, while comparisons
 * resolve links first and fall back to cleaned text for what does not exist yet. No state is kept
 * between calls, but answers that look at the disk can change from one call to the next.
 */
#include "data/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

namespace
{

// How many numbered names uniqueFilePath tries before it gives up.
constexpr int maxUniqueTries = 10000;

// Where the "[" of a trailing "[...]" stands; -1 when the text does not end in one.
int trailingBracketStart(const QString &path)
{
    if (!path.endsWith(QLatin1Char(']')))
        return -1;
    // The search starts at the character before the closing "]". For "b.xls[S1]" it gives 5; a
    // lone "]" gives -1.
    return path.lastIndexOf(QLatin1Char('['), -2);
}

bool isWorkbookExtension(const QString &extension)
{
    // A case-sensitive prefix test, so the extension must already be in lower case, as
    // fileExtension returns it. It accepts "xls", "xlsx" and "xlsm" alike.
    return extension.startsWith(QLatin1String("xls"));
}

// Where the sheet suffix starts (see hasSheetSuffix); -1 when there is none.
int sheetSuffixStart(const QString &path, bool requireWorkbookExtension)
{
    const int open = trailingBracketStart(path);
    if (open < 0)
        return -1;
    if (requireWorkbookExtension && !isWorkbookExtension(fileExtension(path.left(open))))
        return -1;
    // Asked last, so that a path without brackets costs no disk access. An existing file whose own
    // name ends in brackets stays a plain path.
    if (QFileInfo::exists(path))
        return -1;
    return open;
}

// The text inside the sheet suffix, untrimmed.
QString sheetText(const QString &path)
{
    const int open = sheetSuffixStart(path, true);
    if (open < 0)
        return QString();
    // The 2 stands for the two brackets: "b.xls[S1]" has 9 characters and open is 5, so 9 - 5 - 2
    // = 2 characters are taken.
    return path.mid(open + 1, path.size() - open - 2);
}

QString resolvedFolder(const QString &folder)
{
    const QString cleaned = QDir::cleanPath(folder);
    // canonicalFilePath is empty for a folder that does not exist; the cleaned text then stands in
    // for it.
    const QString canonical = QFileInfo(cleaned).canonicalFilePath();
    return canonical.isEmpty() ? cleaned : canonical;
}

// The folder part of a path (as QFileInfo::absolutePath sees it), cleaned, links resolved.
QString comparableFolder(const QString &path)
{
    return resolvedFolder(QFileInfo(path).absolutePath());
}

// The form in which paths are compared: links resolved where the path exists; for a file not
// yet written, its folder resolved and the name appended.
QString comparablePath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // Only the folder can have links to resolve here: where /in links to /data, a new "/in/a.csv"
    // becomes "/data/a.csv".
    const QFileInfo cleaned(QDir::cleanPath(info.absoluteFilePath()));
    QString folder = resolvedFolder(cleaned.absolutePath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + cleaned.fileName();
}

bool isNetworkPath(const QString &path)
{
    return path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\"));
}

} // namespace

QString fileExtension(const QString &path)
{
    return QFileInfo(path).suffix().trimmed().toLower();
}

QString blockableExtension(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    // Dots and blanks are removed in whatever order they are mixed: "x.exe. ." shrinks to "x.exe".
    // A name made only of them ends up empty, which the first test must catch before at() reads a
    // last character.
    while (!name.isEmpty() &&
           (name.endsWith(QLatin1Char('.')) || name.at(name.size() - 1).isSpace()))
        name.chop(1);
    return QFileInfo(name).suffix().trimmed().toLower();
}

QString extensionWildcard(const QString &extension)
{
    const QString ext = extension.trimmed();
    if (ext.isEmpty())
        return QStringLiteral("*.*");
    return QStringLiteral("*.") + ext;
}

QString pathFolderPart(const QString &path)
{
    // A backslash counts only when there is no "/" at all: "/a/b\c" gives "/a/".
    int i = path.lastIndexOf(QLatin1Char('/'));
    if (i < 0)
        i = path.lastIndexOf(QLatin1Char('\\'));
    if (i < 0)
        return path;
    return path.left(i + 1);
}

QString lastPathComponent(const QString &path)
{
    QString p = path;
    while (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    return QFileInfo(p).fileName();
}

void ensureTrailingSeparator(QString &path)
{
    // An empty path stays empty, since a separator alone would name the root folder.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QDir::separator();
}

QString pathWithSheet(const QString &path, const QString &sheet)
{
    if (sheet.isEmpty())
        return path;
    return path + QLatin1Char('[') + sheet + QLatin1Char(']');
}

QString pathWithSheets(const QString &path, const QStringList &sheets)
{
    // A list holding one empty name is not empty: it appends "[]", which sheetListOfPath reads
    // back as one empty name.
    if (sheets.isEmpty())
        return path;
    return path + QLatin1Char('[') + sheets.join(QLatin1Char(',')) + QLatin1Char(']');
}

bool hasSheetSuffix(const QString &path)
{
    return sheetSuffixStart(path, true) >= 0;
}

QString pathWithoutSheet(const QString &path)
{
    const int open = sheetSuffixStart(path, true);
    return open < 0 ? path : path.left(open);
}

QString sheetOfPath(const QString &path)
{
    return sheetText(path).trimmed();
}

QStringList sheetListOfPath(const QString &path)
{
    // sheetText is empty both without a suffix and for "[]", and splitting an empty text gives one
    // empty entry. This test keeps the two cases apart.
    if (!hasSheetSuffix(path))
        return QStringList();
    QStringList sheets = sheetText(path).split(QLatin1Char(','));
    for (QString &sheet : sheets)
        sheet = sheet.trimmed();
    return sheets;
}

void splitPathAndSheet(const QString &text, bool workbook, QString *path, QString *sheet)
{
    // The caller knows the format, so the extension is not asked for: "b.dat[S1]" splits into
    // "b.dat" and "S1".
    const int open = workbook ? sheetSuffixStart(text, false) : -1;
    // Either output may be null. The path output must not be the same string as text, which is
    // read again for the sheet after this assignment.
    if (path)
        *path = open < 0 ? text : text.left(open);
    if (sheet)
        *sheet = open < 0 ? QString() : text.mid(open + 1, text.size() - open - 2).trimmed();
}

QString windowsPath(const QString &path)
{
    // Trimmed before the callers test for an absolute path, because a leading blank would make
    // "/a" look relative.
    const QString p = path.trimmed();
    if (p.isEmpty())
        return p;
    return QDir::cleanPath(p);
}

QString absolutePathFrom(const QString &path, const QString &baseFolder)
{
    const QString p = windowsPath(path);
    if (!QDir::isRelativePath(p))
        return p;
    const QString base = windowsPath(baseFolder);
    // An empty path counts as relative and would otherwise turn into the base folder itself.
    if (p.isEmpty() || !QDir::isAbsolutePath(base))
        return p;
    // Joining leaves ".." in place and the cleaning folds it: "../in/a.csv" against "/x/out"
    // becomes "/x/in/a.csv".
    return windowsPath(QDir(base).absoluteFilePath(p));
}

QString relativePathFrom(const QString &path, const QString &baseFolder)
{
    const QString p = windowsPath(path);
    if (QDir::isRelativePath(p))
        return p;
    const QString base = windowsPath(baseFolder);
    if (!QDir::isAbsolutePath(base))
        return p;
    return windowsPath(QDir(base).relativeFilePath(p));
}

QString rebasePath(const QString &path, const QString &oldFolder, const QString &newFolder)
{
    if (path.isEmpty())
        return QString();
    // The network test needs the path as given, since cleaning would fold its leading "//" into
    // one "/".
    if (oldFolder.isEmpty() || newFolder.isEmpty() || isNetworkPath(path))
        return path;
    // "/old/sub/a.csv" moved from "/old" to "/new" passes through "sub/a.csv" to "/new/sub/a.csv".
    // A path that is already relative is simply joined to newFolder.
    return absolutePathFrom(relativePathFrom(path, oldFolder), newFolder);
}

bool isSameFile(const QString &a, const QString &b)
{
    // Two empty paths name no file at all, so they are not "the same file".
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return false;
    if (comparablePath(a) == comparablePath(b))
        return true;
    struct stat first;
    struct stat second;
    // Reached when the resolved names differ, which still leaves hard links: two names for one
    // inode. If either path cannot be examined, they count as different.
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool isStillAt(const QFileDevice &file, const QString &path)
{
    struct stat open;
    struct stat named;
    // fstat asks about the open file itself and stat about whatever the name leads to now. A file
    // that is not open has no valid handle and gives false.
    if (file.handle() < 0 || ::fstat(file.handle(), &open) != 0 ||
        ::stat(QFile::encodeName(path).constData(), &named) != 0)
        return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool isRegularFileOrNew(const QString &path)
{
    // A path that cannot be examined (missing, or a folder on the way that cannot be
    // searched) is left to the open, which reports why it fails.
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return true;
    return S_ISREG(info.st_mode);
}

bool isInFolderOf(const QString &path, const QString &other)
{
    if (path.trimmed().isEmpty() || other.trimmed().isEmpty())
        return false;
    // Links are resolved in the folder but not in the last component: a link in /a to a file in /b
    // counts as lying in /a.
    const QString folder = comparableFolder(path);
    QString parent = comparableFolder(other);
    if (folder == parent)
        return true;
    // Added only after the equality test, which needs both folders in the same form. The root
    // already ends in "/".
    if (!parent.endsWith(QLatin1Char('/')))
        parent += QLatin1Char('/');
    return folder.startsWith(parent);
}

QString uniqueFilePath(const QString &folder, const QString &baseName, const QString &extension,
                       const QStringList &taken)
{
    QString dir = QDir::cleanPath(QDir(folder).absolutePath());
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;

    // Kept in comparable form, so that a taken path spelled differently or reached through a
    // linked folder still matches.
    QSet<QString> takenSet;
    for (const QString &t : taken) {
        if (!t.trimmed().isEmpty())
            takenSet.insert(comparablePath(t));
    }

    // Tries "out.csv", then "out1.csv" up to "out9999.csv".
    for (int n = 0; n < maxUniqueTries; ++n) {
        const QString name = n == 0 ? baseName : baseName + QString::number(n);
        const QString candidate = dir + name + suffix;
        const QFileInfo info(candidate);
        // A dangling link does not "exist", but writing to it would create its target.
        if (info.exists() || info.isSymLink())
            continue;
        if (takenSet.contains(comparablePath(candidate)))
            continue;
        // Nothing is created or reserved: the same call gives the same name again until the file
        // exists or the name is added to taken.
        return candidate;
    }
    return QString();
}

QString filterForPath(const QString &path, const QString &filters)
{
    const QString ext = fileExtension(path);
    if (ext.isEmpty())
        return QString();
    // The parentheses make the match exact: "(*.xls)" is not found in "(*.xlsx)". An entry listing
    // several patterns in one pair of parentheses does not match either.
    const QString pattern = QStringLiteral("(*.") + ext + QLatin1Char(')');
    const QStringList entries = filters.split(QStringLiteral(";;"));
    for (const QString &entry : entries) {
        if (entry.contains(pattern, Qt::CaseInsensitive))
            return entry;
    }
    return QString();
}
