#include "input/xl/xlfailure.h"

#include <cerrno>

namespace
{

// What the user can do about a workbook that does not read as the format says.
const QString repairHint = QStringLiteral(". Opening it in a spreadsheet program and saving it "
                                          "again may repair it");

// The message without the remedy.
QString refusalText(const QString &path, const XlFailure &failure);

} // namespace

QString xlFailureText(const QString &path, const XlFailure &failure, bool writing)
{
    // A workbook of the other Excel format can be written into as that format: the remedy is
    // the output's file type, not how it is read.
    if (writing && failure.kind == XlFailureKind::OtherFormat &&
        (failure.detail == QLatin1String("xls") || failure.detail == QLatin1String("xlsx"))) {
        return QStringLiteral("'%1' is an .%2 workbook: choose the file type Excel %3 to write "
                              "into it")
            .arg(path, failure.detail, failure.detail.toUpper());
    }
    const QString text = refusalText(path, failure);
    switch (failure.kind) {
    case XlFailureKind::Damaged:
    case XlFailureKind::NotWellFormed:
    case XlFailureKind::UnsupportedEncoding:
        return text + repairHint;
    default:
        return text;
    }
}

namespace
{

QString refusalText(const QString &path, const XlFailure &failure)
{
    switch (failure.kind) {
    case XlFailureKind::None:
        return QString();
    case XlFailureKind::NotAFile:
        return QStringLiteral("'%1' is not a file").arg(path);
    case XlFailureKind::Empty:
        return QStringLiteral("'%1' is empty").arg(path);
    case XlFailureKind::InvalidSheetName:
        return QStringLiteral("Invalid sheet name '%1'").arg(failure.detail);
    case XlFailureKind::SheetNameTaken:
        return QStringLiteral("A sheet named '%1' already exists").arg(failure.detail);
    case XlFailureKind::EncryptedPackage:
        return QStringLiteral("'%1' is encrypted (password-protected); Quarrow cannot read "
                              "encrypted workbooks: a copy saved without a password in a "
                              "spreadsheet program can be read")
            .arg(path);
    case XlFailureKind::EncryptedRecords:
        return QStringLiteral("'%1' is encrypted, even if a spreadsheet program opens it without "
                              "asking for a password (as it does for a workbook protected with "
                              "the default password); Quarrow cannot read encrypted workbooks: "
                              "a copy saved without protection can be read")
            .arg(path);
    case XlFailureKind::OtherFormat:
        if (failure.detail == QLatin1String("ods"))
            return QStringLiteral("'%1' is an OpenDocument spreadsheet: .ods is not read; a copy "
                                  "saved as .xlsx in a spreadsheet program can be read")
                .arg(path);
        if (failure.detail == QLatin1String("pptx"))
            return QStringLiteral("'%1' is a presentation (.pptx), not a workbook").arg(path);
        if (failure.detail == QLatin1String("docx"))
            return QStringLiteral("'%1' is a word-processing document (.docx), not a workbook")
                .arg(path);
        return QStringLiteral("'%1' is an .%2 workbook: read it as Excel %3")
            .arg(path, failure.detail, failure.detail.toUpper());
    case XlFailureKind::UnsupportedVersion:
        return QStringLiteral("'%1' is an Excel %2 workbook, a format Quarrow does not read: "
                              "open it in a spreadsheet program and save it as a newer Excel "
                              "workbook (.xlsx, or .xls of Excel 97 and later) to read it")
            .arg(path, failure.detail);
    case XlFailureKind::Stopped:
    case XlFailureKind::WriteFailed:
        return QStringLiteral("Unable to write '%1': %2").arg(path, xlFailureReason(failure));
    case XlFailureKind::TooLarge:
    case XlFailureKind::Damaged:
    case XlFailureKind::NotWellFormed:
    case XlFailureKind::UnsupportedEncoding:
        break;
    }
    switch (failure.scope) {
    case XlFailureScope::Workbook:
        break;
    case XlFailureScope::Package:
        if (failure.detail.isEmpty())
            return QStringLiteral("'%1' holds no workbook").arg(path);
        return QStringLiteral("'%1' is not a readable .xlsx package (%2)")
            .arg(path, failure.detail);
    case XlFailureScope::Part:
        return failure.detail;
    }
    return QStringLiteral("'%1': not a readable .xls workbook (%2)").arg(path, failure.detail);
}

} // namespace

bool xlMayBeOpenElsewhere(const XlFailure &failure)
{
    if (failure.kind != XlFailureKind::WriteFailed)
        return false;
    switch (failure.systemError) {
    case EACCES:
    case EPERM:
    case EBUSY:
    case ETXTBSY:
        return true;
    default:
        return false;
    }
}

QString xlFailureReason(const XlFailure &failure)
{
    switch (failure.kind) {
    case XlFailureKind::None:
        return QString();
    case XlFailureKind::NotAFile:
        return QStringLiteral("not a file");
    case XlFailureKind::Empty:
        return QStringLiteral("the file is empty");
    case XlFailureKind::EncryptedPackage:
        return QStringLiteral("the workbook is encrypted");
    case XlFailureKind::EncryptedRecords:
        return QStringLiteral("the workbook's records are encrypted");
    case XlFailureKind::UnsupportedVersion:
        return QStringLiteral("the workbook is in the format of Excel %1").arg(failure.detail);
    case XlFailureKind::OtherFormat:
        if (failure.detail == QLatin1String("ods"))
            return QStringLiteral("the file is an OpenDocument spreadsheet");
        if (failure.detail == QLatin1String("pptx"))
            return QStringLiteral("the file is a presentation, not a workbook");
        if (failure.detail == QLatin1String("docx"))
            return QStringLiteral("the file is a word-processing document, not a workbook");
        return QStringLiteral("the file is an .%1 workbook").arg(failure.detail);
    case XlFailureKind::WriteFailed:
        // A full disk and the file size limit are told as what they are.
        if (failure.systemError == ENOSPC || failure.systemError == EDQUOT)
            return QStringLiteral("the disk is full (%1)").arg(failure.detail);
        if (failure.systemError == EFBIG)
            return QStringLiteral("the file would pass the size limit for files (%1)")
                .arg(failure.detail);
        break;
    case XlFailureKind::Stopped:
    case XlFailureKind::TooLarge:
    case XlFailureKind::Damaged:
    case XlFailureKind::NotWellFormed:
    case XlFailureKind::UnsupportedEncoding:
    case XlFailureKind::InvalidSheetName:
    case XlFailureKind::SheetNameTaken:
        break;
    }
    if (failure.scope == XlFailureScope::Package && failure.detail.isEmpty())
        return QStringLiteral("the package holds no workbook");
    return failure.detail;
}
