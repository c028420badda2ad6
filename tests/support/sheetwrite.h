/*
 * Collects the options of one sheet write in a chain of calls. sheetWrite() sets the file type,
 * path and sheet; each setter then changes the held options and returns the same object, and the
 * conversion hands them to the function that writes.
 */
#pragma once

// An Excel sheet write of writeExcelSheet for tests, its options named as they are set:
// sheetWrite(FormatExcelXlsx, file, "S").existing().appending(append).header(false).

#include "input/excelworkbook.h"

struct TestSheetWrite {
    ExcelSheetWriteOptions options;

    // The fields not set here keep the defaults of ExcelSheetWriteOptions until a setter changes
    // them.
    TestSheetWrite(int fileType, const QString &path, const QString &sheet)
    {
        options.fileType = fileType;
        options.path = path;
        options.sheet = sheet;
    }
    TestSheetWrite &existing(bool on = true)
    {
        options.useExisting = on;
        return *this;
    }
    TestSheetWrite &appending(bool on = true)
    {
        options.append = on;
        return *this;
    }
    TestSheetWrite &header(bool on)
    {
        options.writeHeader = on;
        return *this;
    }
    TestSheetWrite &headerOnlyIfEmpty(bool on = true)
    {
        options.headerOnlyIfEmpty = on;
        return *this;
    }
    TestSheetWrite &hint(const QString &text)
    {
        options.openFileHint = text;
        return *this;
    }
    TestSheetWrite &withFormats(const QMap<int, ExcelFormat> &formats)
    {
        options.formats = formats;
        return *this;
    }
    TestSheetWrite &withDateFormats(const QMap<int, QString> &dateFormats)
    {
        options.dateFormats = dateFormats;
        return *this;
    }
    // The reference points into this object. A chain on a temporary lasts until the end of the
    // full expression, so pass it straight to the call or copy the options.
    operator const ExcelSheetWriteOptions &() const { return options; }
};

inline TestSheetWrite sheetWrite(int fileType, const QString &path, const QString &sheet)
{
    return TestSheetWrite(fileType, path, sheet);
}
