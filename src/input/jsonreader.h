#pragma once

// The reader of JSON input: one document (an object, or an array of records) or JSON lines
// (one object per line), laid out as rows through the data tree.

#include "input/inputreader.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class ReadRowCollector;

class JsonReader : public InputReader
{
public:
    bool read(TextBlocks &text, const InputReadContext &context) const override;

    // Reads the UTF-8 text into header and rows; false with a warning after a failure.
    static bool readJson(const QByteArray &json, const InputReadContext &context,
                         QStringList &header, ReadRowCollector &rows);

private:
    static bool readJsonLines(const QByteArray &json, const InputReadContext &context,
                              QStringList &header, ReadRowCollector &rows);
};
