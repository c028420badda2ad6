#pragma once

// The options of one output format as a document stores them: each group reads and writes its
// own attributes of an output element. A new format's options are one group class (with the
// struct of its values beside it, a member of OutputOptions) and one line in
// outputOptionsGroups().

#include <QList>

class OutputNode;
class QDomElement;
struct OutputRecord;

class OutputOptionsGroup
{
public:
    virtual ~OutputOptionsGroup() = default;
    // Reads the group's attributes; version is the document's format version. A missing or
    // unusable value gives the group's default.
    virtual void read(const QDomElement &element, int version, OutputRecord &record) const = 0;
    virtual void write(QDomElement &element, const OutputNode &output) const = 0;

protected:
    // value, or replacement when it lies outside [low, high].
    static int inRange(int value, int low, int high, int replacement)
    {
        return value < low || value > high ? replacement : value;
    }
    template <typename Code> static QList<int> codeList(const QList<Code> &codes)
    {
        QList<int> numbers;
        numbers.reserve(codes.size());
        for (const Code code : codes)
            numbers.append(int(code));
        return numbers;
    }
};

// Every group. Each is called for every output element whatever its format, so that an item
// keeps the options of every format across a change of format.
const QList<const OutputOptionsGroup *> &outputOptionsGroups();
