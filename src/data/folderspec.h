#pragma once

#include <QDir>
#include <QString>

// Which files of a folder an input or a batch run reads: the folder, a wildcard for the file
// names, a wildcard for the sheet names of workbooks and whether sub-folders are searched.
// Its one-line text form is folder/filewildcard[sheetwildcard]+ ("+" for sub-folders).
class FolderSpec
{
public:
    // Empty texts, no recursion.
    FolderSpec() = default;
    // From its parts, stored unchanged.
    FolderSpec(const QString &folder, const QString &fileMatch, const QString &sheetMatch,
               bool recurse);

    // Parses the text form; never fails (a text without separator is all file wildcard).
    // Only for workbooks is a "[...]" after the file wildcard the sheet wildcard; for other
    // formats brackets belong to the file wildcard ("day[0-9].csv").
    static FolderSpec fromText(const QString &text, bool workbook = true);
    // The text form; the sheet wildcard is written only with includeSheet (workbook inputs).
    // An empty folder writes no separator, so a default value gives the empty text.
    QString toText(bool includeSheet) const;

    bool operator==(const FolderSpec &other) const;
    bool operator!=(const FolderSpec &other) const;

    // Empties the three texts and clears the recursion flag.
    void clear();

    // The folder to search. A folder that does not exist as typed is read with its
    // backslashes turned into "/", so Windows-style folders from documents still open,
    // while an existing folder whose name holds a backslash is kept as it is.
    QDir dir() const;
    // Suffix of the file wildcard after its last dot ("csv" for *.csv, empty for *).
    QString fileExtension() const;
    // Name of the folder itself (of the folder as dir() reads it); empty when it is empty.
    QString lastFolderName() const;

    QString folder;
    QString fileMatch;
    QString sheetMatch;
    bool recurse = false;
};
