#pragma once

#include <QString>

// The example documents installed with the program live in a folder that a normal user cannot
// write (<prefix>/share/quarrow/examples): run there, their outputs would fail. The window
// opens such an example from a copy of the whole folder in the user's data folder instead;
// the copy is made once, and the installed files are only ever read.
class BundledExample
{
public:
    // `examplesFolder` holds the installed examples, `copyFolder` is where their copy goes.
    BundledExample(const QString &examplesFolder, const QString &copyFolder);

    // True when `documentPath` is a file of the examples folder.
    bool contains(const QString &documentPath) const;

    // True when `documentPath` is a file of the examples folder or of the user's copy of it.
    // Such a document was written for another folder: finding its files beside it is no
    // change of the user's.
    bool isExampleOrCopy(const QString &documentPath) const;

    // The document the window should open for `documentPath`: the path itself unless it is
    // an example and `folderWritable` is false; then the same file in the copy, which is made
    // (every file of the examples folder, writable by the user) when it does not exist yet.
    // An existing copy is used as it is, so the user's changes to it stay. Empty with
    // `error` set when the copy cannot be made.
    QString documentToOpen(const QString &documentPath, bool folderWritable, QString *error) const;

    // The installed examples folder and the user's copy of it for this program.
    static BundledExample forProgram();
    // True when the user can create files in `folder`.
    static bool folderWritable(const QString &folder);

private:
    QString m_examplesFolder;
    QString m_copyFolder;
};
