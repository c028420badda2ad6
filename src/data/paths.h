#pragma once

#include <QString>
#include <QStringList>

class QFileDevice;

// Free helpers that take file paths apart and put them together the same way everywhere.
// None of them fails: where nothing applies they return the empty text, the unchanged path
// or false. A workbook path may carry a sheet suffix "[Sheet1]" or "[Sheet1,Sheet2]" at its
// end, which selects sheets; "[" and "]" cannot be escaped, but sheet names never hold them.
// Brackets elsewhere belong to the file name: "report[2024].csv" is a plain path, and so is
// any text that names an existing file as it stands.

// The suffix after the last "." of the file name, trimmed and in lower case; empty when the
// name has no ".". Remove a sheet suffix first: it would count as part of the extension.
QString fileExtension(const QString &path);
// The extension that blocked-extension lists compare: that of the file name with its trailing
// dots and blanks removed ("x.exe." and "x.exe " give "exe"), trimmed and in lower case.
QString blockableExtension(const QString &path);

// "*.ext" for the trimmed extension, "*.*" when it is empty.
QString extensionWildcard(const QString &extension);

// The path up to and including its last "/"; without "/", up to and including its last "\";
// the whole path when it holds neither.
QString pathFolderPart(const QString &path);

// The last component after trailing separators ("/" or "\") are removed: "/a/b/" gives "b".
QString lastPathComponent(const QString &path);

// Appends the native separator to a non-empty path that ends in neither "/" nor "\".
void ensureTrailingSeparator(QString &path);

// The path with "[sheet]" appended, or the path alone when the sheet name is empty.
QString pathWithSheet(const QString &path, const QString &sheet);

// The path with "[a,b,...]" appended, or the path alone when the list is empty.
QString pathWithSheets(const QString &path, const QStringList &sheets);

// True when the text ends in a sheet suffix: it ends in "]" after a "[", the text before
// that "[" has a workbook extension ("xls", "xlsx", ...) and the whole text names no
// existing file.
bool hasSheetSuffix(const QString &path);

// The text before the sheet suffix; the whole text when it has none.
QString pathWithoutSheet(const QString &path);

// The trimmed text inside the sheet suffix; empty when there is none.
QString sheetOfPath(const QString &path);

// The text inside the sheet suffix split on ",", every part trimmed, empty parts kept; an
// empty list when there is no suffix.
QStringList sheetListOfPath(const QString &path);

// Splits a path typed for an item of known format. For a workbook, a trailing "[...]" is the
// sheet (trimmed) unless the whole text names an existing file, whatever the extension; for
// any other format the whole text is the path and the sheet is empty.
void splitPathAndSheet(const QString &text, bool workbook, QString *path, QString *sheet);

// The path trimmed and cleaned (no "." or ".." components, no doubled or trailing "/").
// This is the form in which absolute and relative paths are converted and compared; on this
// platform it adds no drive letter and keeps backslashes, which are valid in file names.
QString windowsPath(const QString &path);

// The path made absolute against the base folder. An absolute path is only cleaned; a
// relative path against an empty or relative base, and an empty path, come back cleaned.
QString absolutePathFrom(const QString &path, const QString &baseFolder);

// The path made relative to the base folder ("../in/a.csv" where it lies outside). A relative
// path, or any path against a relative or empty base, comes back cleaned.
QString relativePathFrom(const QString &path, const QString &baseFolder);

// A path that was relative to oldFolder made absolute against newFolder; used when a document
// is opened from another folder than the one it was saved in. Empty paths give the empty
// text; an empty folder or a network path ("//host/...") leaves the path unchanged.
QString rebasePath(const QString &path, const QString &oldFolder, const QString &newFolder);

// True when both paths name the same file: links are resolved for paths that exist, the
// others are compared as cleaned absolute paths; two existing paths on the same device and
// inode (hard links) are the same file too.
bool isSameFile(const QString &a, const QString &b);

// True while `path` still names the file that `file` has open (same device and inode): false
// once the file was deleted, renamed or replaced by another one at that path.
bool isStillAt(const QFileDevice &file, const QString &path);

// False when the path names a folder, a device, a named pipe or a socket (links followed):
// a write must neither replace nor block on those. True for a regular file, and for a path
// that names nothing that can be examined (a new file), whose open reports any failure.
bool isRegularFileOrNew(const QString &path);

// True when the folder of `path` is the folder of `other` or lies below it. Compares whole
// components: "/data2/x" is not in the folder of "/data/y".
bool isInFolderOf(const QString &path, const QString &other);

// The first free path folder/base[.extension], folder/base1[.extension], ... that names no
// existing file or folder and no path in `taken`. Returns the empty text, which callers must
// report as a failure, when no free name is found within a generous number of tries.
QString uniqueFilePath(const QString &folder, const QString &baseName, const QString &extension,
                       const QStringList &taken);

// The first entry of a ";;"-separated filter list that holds "(*.ext)" for the path's
// extension, compared without regard to case; empty when none does or the path has none.
QString filterForPath(const QString &path, const QString &filters);
