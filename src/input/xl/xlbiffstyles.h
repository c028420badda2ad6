#pragma once

// The styles of an .xls workbook as its writer keeps them: the file's fonts, number formats and
// cell formats, and the ones the written cells need, each distinct one added once. Used by
// xlbiff.cpp only.

#include "input/xl/xlbiffrecords.h"
#include "input/xl/xlbook.h"

#include <QHash>
#include <QMap>
#include <QPair>

#include <vector>

namespace xlbiff
{

inline QByteArray fontRecord(bool bold, quint16 color)
{
    QByteArray b;
    add16(b, defaultFontHeight);
    add16(b, 0);
    add16(b, color);
    add16(b, bold ? 700 : 400);
    add16(b, 0);
    add8(b, 0);
    add8(b, 0);
    add8(b, 0);
    add8(b, 0);
    b.append(shortUnicodeString(QStringLiteral("Arial")));
    return b;
}

inline QByteArray xfRecord(quint16 font, quint16 format, bool style, quint8 used)
{
    QByteArray b;
    add16(b, font);
    add16(b, format);
    add16(b, style ? 0xFFF5 : 0x0001); // locked; a style has no parent
    add8(b, 0x20);                     // bottom aligned
    add8(b, 0);
    add8(b, 0);
    add8(b, used);
    add32(b, 0);
    add32(b, 0);
    add16(b, 0x20C0); // automatic pattern colours
    return b;
}

// The workbook's fonts, number formats and cell formats: those of the file and the ones the
// written cells need, each distinct one added once.
class StyleTable
{
public:
    void readGlobals(const std::vector<Record> &globals)
    {
        for (const Record &r : globals) {
            if (r.type == recFont) {
                if (m_fontCount++ == 0)
                    m_baseFont = r.data;
                m_oldFonts.push_back(r.data);
            } else if (r.type == recXf) {
                // The plain cell format: the first cell (not style) format showing General
                // on the first font. The first cell format is usually that one, but some
                // workbooks give it a date or another number format.
                if (m_defaultXf < 0 && !(u16(r.data, 4) & 0x0004) && u16(r.data, 2) == 0 &&
                    u16(r.data, 0) == 0)
                    m_defaultXf = m_xfCount;
                ++m_xfCount;
                m_oldXfs.push_back(r.data);
            } else if (r.type == recFormat) {
                const int id = u16(r.data, 0);
                const QString code = readUnicodeString(r.data, 2, false);
                m_formatIds.insert(code, id);
                m_nextFormat = qMax(m_nextFormat, id + 1);
                if (id < 164)
                    m_redefined.insert(id, code);
            }
        }
        if (generalShowsDates())
            m_defaultXf = -1;
        if (m_baseFont.isEmpty())
            m_baseFont = fontRecord(false, 0x7FFF);
    }

    int xfFor(XlBook &book, int modelFormat)
    {
        const XlFormat *format = book.format(modelFormat);
        if (!format)
            return defaultXf();
        int numFormat = format->numFormat;
        QString code = format->numFormatCode;
        // A workbook may give a built-in format id a code of its own (some give General's
        // id a date): where that changes whether the cell shows a date, the built-in's code
        // is written as a format of its own.
        if (code.isEmpty() && m_redefined.contains(numFormat)) {
            const QString builtIn = builtInCode(numFormat);
            if (!builtIn.isEmpty() && isDateNumberFormat(164, m_redefined.value(numFormat)) !=
                                          isDateNumberFormat(numFormat, QString()))
                code = builtIn;
        }
        if (!code.isEmpty()) {
            numFormat = formatIdOf(code);
        } else if (numFormat < 0 || numFormat > 163) {
            numFormat = 0;
        }
        const int font = fontFor(book.font(format->font));
        if (numFormat == 0 && font == 0)
            return defaultXf();
        return xfOf(numFormat, font);
    }

    const std::vector<Record> &newFonts() const { return m_newFonts; }
    const std::vector<Record> &newFormats() const { return m_newFormats; }
    const std::vector<Record> &newXfs() const { return m_newXfs; }

private:
    // The code of a built-in number format the writer uses, or empty.
    static QString builtInCode(int id)
    {
        switch (id) {
        case 0:
            return QStringLiteral("General");
        case 14:
            return QStringLiteral("m/d/yy");
        case 21:
            return QStringLiteral("h:mm:ss");
        case 49:
            return QStringLiteral("@");
        default:
            return QString();
        }
    }

    // The id of a number format code: the workbook's, or a new format.
    int formatIdOf(const QString &code)
    {
        auto it = m_formatIds.find(code);
        if (it == m_formatIds.end()) {
            QByteArray b;
            add16(b, quint16(m_nextFormat));
            const bool high = needsHighBytes(code);
            add16(b, quint16(code.size()));
            add8(b, high ? 1 : 0);
            addChars(b, code, high);
            m_newFormats.push_back(Record{recFormat, b});
            it = m_formatIds.insert(code, m_nextFormat++);
        }
        return it.value();
    }

    // Whether the workbook gives General's id a code that shows dates.
    bool generalShowsDates() const
    {
        return m_redefined.contains(0) && isDateNumberFormat(164, m_redefined.value(0));
    }

    // The plain cell format, added when the workbook has none.
    int defaultXf()
    {
        if (m_defaultXf < 0)
            m_defaultXf = xfOf(generalShowsDates() ? formatIdOf(builtInCode(0)) : 0, 0);
        return m_defaultXf;
    }

    // The cell format of the number format and font: one of the workbook's, or a new one.
    int xfOf(int numFormat, int font)
    {
        const QPair<int, int> key(numFormat, font);
        auto it = m_xfs.find(key);
        if (it == m_xfs.end()) {
            // A format the workbook already has (written by an earlier run) is used again.
            const QByteArray b = xfRecord(quint16(font), quint16(numFormat), false, 0x0C);
            const auto old = std::find(m_oldXfs.begin(), m_oldXfs.end(), b);
            if (old != m_oldXfs.end()) {
                it = m_xfs.insert(key, int(old - m_oldXfs.begin()));
            } else {
                m_newXfs.push_back(Record{recXf, b});
                it = m_xfs.insert(key, m_xfCount + int(m_newXfs.size()) - 1);
            }
        }
        return it.value();
    }

    int fontFor(const XlFont *font)
    {
        if (!font || (!font->bold && font->color == 0))
            return 0;
        const QPair<bool, int> key(font->bold, font->color);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            // The workbook's first font with the weight and colour changed.
            QByteArray b = m_baseFont;
            if (b.size() >= 8) {
                qToLittleEndian(quint16(font->color > 0 ? font->color : 0x7FFF), b.data() + 4);
                qToLittleEndian(quint16(font->bold ? 700 : 400), b.data() + 6);
            }
            const auto old = std::find(m_oldFonts.begin(), m_oldFonts.end(), b);
            int record = int(old - m_oldFonts.begin());
            if (old == m_oldFonts.end()) {
                m_newFonts.push_back(Record{recFont, b});
                record = m_fontCount + int(m_newFonts.size()) - 1;
            }
            it = m_fonts.insert(key, record < 4 ? record : record + 1); // index 4 is never used
        }
        return it.value();
    }

    int m_fontCount = 0;
    int m_xfCount = 0;
    int m_defaultXf = -1;
    int m_nextFormat = 164;
    QByteArray m_baseFont;
    std::vector<QByteArray> m_oldFonts;
    std::vector<QByteArray> m_oldXfs;
    QHash<QString, int> m_formatIds;
    QHash<int, QString> m_redefined; // built-in ids the workbook gives codes of its own
    QMap<QPair<bool, int>, int> m_fonts;
    QMap<QPair<int, int>, int> m_xfs;
    std::vector<Record> m_newFonts;
    std::vector<Record> m_newFormats;
    std::vector<Record> m_newXfs;
};

} // namespace xlbiff
