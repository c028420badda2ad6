#pragma once

// The options of one input format as a document stores them: each group reads and writes its
// own attributes of an input element. A new format's options are one group class and one line
// in inputOptionsGroups().

#include "data/enumerationsio.h"
#include "input/inputnode.h"

#include <QChar>
#include <QList>

class QDomElement;

// An input item's options as read from a document, before the item is made.
struct InputRecord {
    InputOptions options;
    int delimiter = DelimiterComma;
    QChar customDelimiter = QLatin1Char('*');
};

class InputOptionsGroup
{
public:
    virtual ~InputOptionsGroup() = default;
    // Reads the group's attributes; version is the document's format version. A missing or
    // unusable value gives the group's default.
    virtual void read(const QDomElement &element, int version, InputRecord &record) const = 0;
    virtual void write(QDomElement &element, const InputNode &input) const = 0;

protected:
    // value, or replacement when it lies outside [low, high].
    static int inRange(int value, int low, int high, int replacement)
    {
        return value < low || value > high ? replacement : value;
    }
};

// Every group. Each is called for every input element whatever its format, so that an item
// keeps the options of every format across a change of format.
const QList<const InputOptionsGroup *> &inputOptionsGroups();
