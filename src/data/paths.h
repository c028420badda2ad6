#pragma once

#include <QString>
#include <QStringList>

// Free helpers that take file paths apart and put them together the same way everywhere.
// None of them fails: where nothing applies they return the empty text, the unchanged path
// or false. A path may carry a sheet suffix "[Sheet1]" or "[Sheet1,Sheet2]" right after it,
// which selects sheets of a workbook; "[" and "]" cannot be escaped.

// The suffix after the last "." of the file name, trimmed and in lower case; empty when the
// name has no ".". Remove a sheet suffix first: it would count as part of the extension.
QString fileExtension(const QString& path);

// "*.ext" for the trimmed extension, "*.*" when it is empty.
QString extensionWildcard(const QString& extension);

// The path up to and including its last "/"; without "/", up to and including its last "\";
// the whole path when it holds neither.
QString pathFolderPart(const QString& path);

// The last component after trailing separators ("/" or "\") are removed: "/a/b/" gives "b".
QString lastPathComponent(const QString& path);

// Appends the native separator to a non-empty path that ends in neither "/" nor "\".
void ensureTrailingSeparator(QString& path);

// The path with "[sheet]" appended, or the path alone when the sheet name is empty.
QString pathWithSheet(const QString& path, const QString& sheet);

// The path with "[a,b,...]" appended, or the path alone when the list is empty.
QString pathWithSheets(const QString& path, const QStringList& sheets);

// The text before the first "[" when the text holds both "[" and "]"; else the text.
QString pathWithoutSheet(const QString& path);

// The trimmed text between the first "[" and the first "]" (everything after the "[" when
// that "]" stands before it); empty when the text lacks either bracket.
QString sheetOfPath(const QString& path);

// The text between the brackets split on ",", every part trimmed, empty parts kept; an
// empty list when there are no brackets.
QStringList sheetListOfPath(const QString& path);

// The path trimmed and cleaned (no "." or ".." components, no doubled or trailing "/").
// This is the form in which absolute and relative paths are converted and compared; on this
// platform it adds no drive letter and keeps backslashes, which are valid in file names.
QString windowsPath(const QString& path);

// The path made absolute against the base folder. An absolute path is only cleaned; a
// relative path against an empty or relative base, and an empty path, come back cleaned.
QString absolutePathFrom(const QString& path, const QString& baseFolder);

// The path made relative to the base folder ("../in/a.csv" where it lies outside). A relative
// path, or any path against a relative or empty base, comes back cleaned.
QString relativePathFrom(const QString& path, const QString& baseFolder);

// A path that was relative to oldFolder made absolute against newFolder; used when a document
// is opened from another folder than the one it was saved in. Empty paths give the empty
// text; an empty folder or a network path ("//host/...") leaves the path unchanged.
QString rebasePath(const QString& path, const QString& oldFolder, const QString& newFolder);

// True when both paths name the same file: links are resolved for paths that exist, the
// others are compared as cleaned absolute paths.
bool isSameFile(const QString& a, const QString& b);

// True when the folder of `path` is the folder of `other` or lies below it. Compares whole
// components: "/data2/x" is not in the folder of "/data/y".
bool isInFolderOf(const QString& path, const QString& other);

// The first free path folder/base[.extension], folder/base1[.extension], ... that names no
// existing file or folder and no path in `taken`. Returns the empty text, which callers must
// report as a failure, when no free name is found within a generous number of tries.
QString uniqueFilePath(const QString& folder, const QString& baseName, const QString& extension,
                       const QStringList& taken);

// The first entry of a ";;"-separated filter list that holds "(*.ext)" for the path's
// extension, compared without regard to case; empty when none does or the path has none.
QString filterForPath(const QString& path, const QString& filters);
