#pragma once

#include "transform/transform.h"

#include <QList>
#include <QString>
#include <QStringList>

// The parsed "Lengths" text of Split Col: pieces taken from the front, an optional middle
// kept or dropped, and pieces taken from the end. A negative length skips characters.
struct SplitLengths {
    QList<int> leading;
    QList<int> trailing;
    bool keepRest = false;
    bool dropRest = false;
};

struct SplitCutter;

// Splits the values of one column at a text, a regular expression or character lengths,
// into new columns, new rows, or count, multi-hot and one-hot columns.
class TransformSplit : public Transform
{
public:
    TransformSplit();

    // "Columns", "Into", "Delimiter_Type", "Delimiter", "Lengths", "Order", "Keep_Empty",
    // "Min_New_Cols", "Max_New_Cols".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformSplit>(); }
    // Columns/Rows: parts padded and cut to the limits, then ordered; encodings: one column
    // per distinct value. An invalid pattern or unknown choice fails the item.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    QList<QPair<QString, bool>> parameterStates() const override;

    // Reads a lengths text such as "2,1,*"; `error` gets the complaint when some tokens do
    // not read (the lengths read so far are still returned).
    static SplitLengths parseLengths(const QString &text, QString *error);
    // The parts of `value` cut by `lengths`: leading parts, the rest when kept, then the
    // trailing parts; always the same number of parts.
    static QStringList splitByLengths(const QString &value, const SplitLengths &lengths);

private:
    // Pads or cuts the parts to the limits (counting the row), then orders them.
    QStringList limitedParts(QStringList parts, int minimum, int maximum, int order, bool delimited,
                             qint64 &padded, qint64 &truncated);
    Dataset splitIntoColumnsOrRows(const Dataset &data, ColumnIndex chosen,
                                   const SplitCutter &splitter, bool intoRows, int order,
                                   bool delimited, int minimum, int maximum);
    Dataset encode(const Dataset &data, ColumnIndex chosen, const SplitCutter &splitter, int mode,
                   bool delimited, int minimum, int maximum);

    // Progress of the current row, for reports from inside one row's work.
    double m_fraction = 0.0;
    // The run was stopped part way (Stop or the memory limit).
    bool m_stopped = false;
    // The split into rows passed the rows a dataset can hold.
    bool m_tooManyRows = false;
};
