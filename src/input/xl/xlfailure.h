#pragma once

// Why the workbook layer refuses a workbook, carried as a value: the kind of refusal and the
// detail the reading found. xlFailureText() is the one place that words each kind into the
// user's message; no caller tells refusals apart by their text.

#include <QString>

enum class XlFailureKind {
    None,
    // A compound file holding an encrypted package: what a password makes of a workbook.
    EncryptedPackage,
    // An .xls workbook stream whose records are encrypted (a FILEPASS record), which
    // spreadsheet programs open without asking when it is the format's default password.
    EncryptedRecords,
    // A workbook of Excel 2.x, 3 or 4 (a bare record stream): the detail is the version.
    UnsupportedVersion,
    // A file or sheet over the layer's limits (file size, cells of a sheet).
    TooLarge,
    // Not a readable .xls workbook: a damaged compound file, broken records, no workbook
    // stream. The detail says what was found.
    Damaged,
};

struct XlFailure {
    XlFailureKind kind = XlFailureKind::None;
    QString detail; // what the reading found; the version for UnsupportedVersion

    bool failed() const { return kind != XlFailureKind::None; }
};

// The short reason of the failure, as a save's "Unable to write '...': reason" gives it: the
// detail, or for the kinds that carry none what they are ("the workbook is encrypted").
QString xlFailureReason(const XlFailure &failure);

// The user's message for a workbook at path refused for the failure: an encrypted workbook
// and one of Excel 2.x to 4 are named as such with what makes them readable; a damaged or
// too large one reads "'path': not a readable .xls workbook (detail)".
QString xlFailureText(const QString &path, const XlFailure &failure);
