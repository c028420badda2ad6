#pragma once

// Cell formats and fonts of a workbook (XlBook owns them; cells refer to formats by index).

#include <QString>

// A font as the writer and the style copy use it. The raw XML of a font read from a package
// is kept so that a copy into another workbook loses nothing.
struct XlFont {
    bool bold = false;
    int color = 0; // 0 automatic, 12 blue (the indexed colours the writer uses)
    QString xml;   // the <font> element as read; empty for fonts made by the program
};

// A cell format: a number format (built-in id, or a custom code) and a font, plus the
// package's own fill, border and alignment kept as read for the style copy.
struct XlFormat {
    int numFormat = 0;     // built-in id, or a custom id whose code is numFormatCode
    QString numFormatCode; // the workbook's code for the id (a custom one, or a built-in
                           // id the workbook gives a code of its own); empty for a built-in
    int font = -1;         // index into the book's fonts, -1 for the default font
    QString fillXml;       // <fill> element as read, empty for none
    QString borderXml;     // <border> element as read, empty for none
    QString alignmentXml;  // children of the <xf> element as read (alignment, protection)

    void setNumFormat(int id)
    {
        numFormat = id;
        numFormatCode.clear();
    }
    void setFont(int index) { font = index; }
};

// True when the number format shows a date or time: a code with day, month, year, hour or
// second letters outside quotes, escapes and brackets, or, without a code, a built-in date id.
bool isDateNumberFormat(int id, const QString &code);
