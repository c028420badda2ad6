#pragma once

// Why the workbook layer refuses a workbook, carried as a value: the kind of refusal and the
// detail the reading found. xlFailureText() is the one place that words each kind into the
// user's message; no caller tells refusals apart by their text.

#include <QString>

enum class XlFailureKind {
    None,
    // The path names no file (a folder, or nothing).
    NotAFile,
    // A file of no bytes.
    Empty,
    // A compound file holding an encrypted package: what a password makes of a workbook.
    EncryptedPackage,
    // An .xls workbook stream whose records are encrypted (a FILEPASS record), which
    // spreadsheet programs open without asking when it is the format's default password.
    EncryptedRecords,
    // A workbook of another format than the one it is read as (an .xls workbook named .xlsx,
    // an .xlsx one named .xls, an OpenDocument spreadsheet): the detail is what it is, "xls",
    // "xlsx" or "ods".
    OtherFormat,
    // A workbook of Excel 2.x, 3 or 4 (a bare record stream): the detail is the version.
    UnsupportedVersion,
    // A file, sheet or part over the layer's limits (file size, cells of a sheet, a part's
    // size or what it expands to, a shared string table's count).
    TooLarge,
    // Not a readable workbook: a damaged compound file, broken records, no workbook stream;
    // an .xlsx file that is no readable package (a bad zip, two entries of one name, a local
    // header naming another part, a part cut short or failing its checksum), a package that
    // holds no workbook, a part holding a document type declaration. The detail says what
    // was found.
    Damaged,
    // A part of an .xlsx package that does not read as XML.
    NotWellFormed,
    // A part of an .xlsx package in an encoding no codec reads.
    UnsupportedEncoding,
    // A save stopped on the way (the file left as it was).
    Stopped,
    // A save that could not write the file (the detail says why), or whose edit would leave
    // a part unreadable.
    WriteFailed,
    // A sheet name a workbook does not take (the detail is the name; the problems are told by
    // XlBook::sheetNameProblems()).
    InvalidSheetName,
    // A sheet name another sheet of the workbook has in any case (the detail is the name).
    SheetNameTaken,
};

// What a refusal is about, which decides its wording: an .xls workbook, an .xlsx package as a
// whole (its file), or one part of an .xlsx package (the detail is then the reading's own
// sentence naming the part and what is wrong with it).
enum class XlFailureScope {
    Workbook,
    Package,
    Part,
};

struct XlFailure {
    XlFailureKind kind = XlFailureKind::None;
    QString detail; // what the reading found; the version for UnsupportedVersion
    XlFailureScope scope = XlFailureScope::Workbook;
    // Of a failed write: the system's error number, when it gave one.
    int systemError = 0;

    bool failed() const { return kind != XlFailureKind::None; }
};

// A refusal of an .xlsx package as a whole: the zip library's or the directory walk's reason,
// or, with no reason, a package that holds no workbook.
inline XlFailure xlPackageFailure(const QString &reason = QString())
{
    return {XlFailureKind::Damaged, reason, XlFailureScope::Package};
}

// A refusal of one part of an .xlsx package: the sentence names the part.
inline XlFailure xlPartFailure(XlFailureKind kind, const QString &sentence)
{
    return {kind, sentence, XlFailureScope::Part};
}

// A save stopped, and a save that could not write the file for the reason.
inline XlFailure xlStoppedFailure()
{
    return {XlFailureKind::Stopped, QStringLiteral("stopped")};
}
inline XlFailure xlWriteFailure(const QString &reason, int systemError = 0)
{
    return {XlFailureKind::WriteFailed, reason, XlFailureScope::Workbook, systemError};
}
// Whether the write may have failed because another program holds the file open (the file
// refused or busy), where closing it there is worth a try.
bool xlMayBeOpenElsewhere(const XlFailure &failure);

// Whether the failure is a refusal of what was read (the workbook or one of its parts), not
// of the writing or of a sheet name.
inline bool xlReadRefusal(const XlFailure &failure)
{
    switch (failure.kind) {
    case XlFailureKind::None:
    case XlFailureKind::Stopped:
    case XlFailureKind::WriteFailed:
    case XlFailureKind::InvalidSheetName:
    case XlFailureKind::SheetNameTaken:
        return false;
    default:
        return true;
    }
}

// The short reason of the failure, as a save's "Unable to write '...': reason" gives it: the
// detail, or for the kinds that carry none what they are ("the workbook is encrypted").
QString xlFailureReason(const XlFailure &failure);

// The user's message for a workbook at path refused for the failure: "'path' is not a file",
// "'path' is empty"; a save that failed or stopped "Unable to write 'path': reason"; a sheet
// name refused "Invalid sheet name 'name'" or "A sheet named 'name' already exists"; an
// encrypted workbook and one of Excel 2.x to 4 are named as such with what makes them
// readable; a damaged or
// too large .xls workbook reads "'path': not a readable .xls workbook (detail)"; an .xlsx file
// that is no readable package "'path' is not a readable .xlsx package (detail)", one without a
// workbook "'path' holds no workbook", and a refused part the sentence that names it; a file of
// another format is named for what it is (an .xls or .xlsx workbook with the file type to read
// it as, or, with writing set, to write into it as; an OpenDocument spreadsheet; a presentation
// or a word-processing document, which no sheet is read from or written into).
QString xlFailureText(const QString &path, const XlFailure &failure, bool writing = false);
