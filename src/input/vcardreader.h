#pragma once

// The reader of vCard input: one row per card, one column per property name.

#include "input/inputreader.h"

#include <QList>
#include <QString>
#include <QStringList>

class VCardReader : public InputReader
{
public:
    bool read(TextBlocks &text, const InputReadContext &context) const override;

    // Reads the cards of the text into header and rows; false for an empty text.
    static bool readVCard(const QString &text, const InputReadContext &context, QStringList &header,
                          QList<QStringList> &rows);
    // A property value with the escapes \\ \, \; \n and \N decoded.
    static QString decodeValue(const QString &value);
};
