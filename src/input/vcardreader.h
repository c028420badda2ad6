#pragma once

// The reader of vCard input: one row per card, one column per property name. A property
// repeated in one card goes to a numbered column of its own (TEL, TEL.1, TEL.2 ...), as
// repeated elements do in XML input; vCard 2.1 quoted-printable values are decoded, their soft
// line breaks joined up to the next line that starts a property. BEGIN, END and VERSION are
// matched without regard to case.

#include "input/inputreader.h"

#include <QString>
#include <QStringList>

class ReadRowCollector;

class VCardReader : public InputReader
{
public:
    bool read(TextBlocks &text, const InputReadContext &context) const override;
    // Writers fold at 75 bytes, inside a multi-byte character too.
    bool unfoldsLines() const override { return true; }

    // Reads the cards of the text into header and rows (one row per card, as wide as the
    // header was at its end); false for an empty text.
    static bool readVCard(const QString &text, const InputReadContext &context, QStringList &header,
                          ReadRowCollector &rows);
    // A property value with the escapes \\ \, \; \: \n and \N decoded ("\:" as writers
    // that escape colons write it).
    static QString decodeValue(const QString &value);
    // A quoted-printable value (=XX for a byte, soft line breaks already joined) decoded with
    // the charset (UTF-8 when empty or unknown); invalid is set when the bytes are not valid
    // in the charset.
    // When the property name (with its parameters) marks a quoted-printable value: removes
    // that mark and the CHARSET parameter from name, sets charset and returns true.
    static bool takeQuotedPrintable(QString &name, QByteArray *charset);
    static QString decodeQuotedPrintable(const QString &value, const QByteArray &charset,
                                         bool *invalid = nullptr);
};
