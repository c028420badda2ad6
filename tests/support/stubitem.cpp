/*
 * Runs a fake source or step through beginProcessing(), onProcessed() and endProcessing(), with
 * the outcome steered by the item's public switches. A source takes its rows from m_data once that
 * has been filled, else it generates numbers; a step copies the dataset of its first upstream
 * node. The order list and the call counter are static, so all instances share them and they grow
 * until a test clears them.
 */
#include "stubitem.h"

#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "graph/runstate.h"

#include <QColor>

namespace
{

const QString StubLabel = QStringLiteral("stub");

} // namespace

StubItem::StubItem(int id)
    : IONode(MediumFile, id, FormatDelimited, QString(), QString(), QString(), QString(),
             DelimiterComma, QLatin1Char(','), QStringLiteral("UTF-8")),
      m_label(StubLabel)
{
}

StubItem::StubItem(const Dataset &data, int id)
    : IONode(MediumFile, id, FormatDelimited, QString(), QString(), QString(), QString(),
             DelimiterComma, QLatin1Char(','), QStringLiteral("UTF-8")),
      m_label(StubLabel)
{
    setData(data);
}

StubItem::StubItem(const QString &label, bool source, int id)
    : IONode(MediumFile, id, FormatDelimited, QString(), label, QString(), QString(),
             DelimiterComma, QLatin1Char(','), QStringLiteral("UTF-8")),
      m_label(label), m_source(source)
{
}

StubItem::StubItem(const QString &path, const QString &alias, const Dataset &data)
    : IONode(MediumFile, -1, FormatDelimited, QString(), alias, path, QString(), DelimiterComma,
             QLatin1Char(','), QStringLiteral("UTF-8")),
      m_label(path)
{
    // Fills only the stored copy: unlike with setData(), the item's own dataset gets these rows
    // when process() runs.
    m_data = data;
    m_hasData = true;
}

QStringList &StubItem::processedOrder()
{
    static QStringList order;
    return order;
}

int &StubItem::processCalls()
{
    static int calls = 0;
    return calls;
}

void StubItem::setData(const Dataset &data)
{
    m_data = data;
    m_hasData = true;
    *dataset() = data;
    // Must follow the assignment above, which replaces the columns together with any stamps they
    // had.
    stampColumnRefs();
}

void StubItem::setData(const QStringList &header, const QList<QStringList> &rows)
{
    Dataset data;
    // Without a header the first row sets the width: no header and a first row of "a", "b" gives 2
    // columns, and no header and no rows gives 0.
    data.setColumnCount(header.isEmpty() && !rows.isEmpty() ? rows.first().size() : header.size());
    for (const QStringList &row : rows)
        data.appendRow(row, true);
    if (!header.isEmpty())
        data.setHeader(header);
    setData(data);
}

ColumnRef StubItem::ref(int index) const
{
    return dataset()->columnRef(ColumnIndex(index));
}

int StubItem::type() const
{
    return m_source ? InputItemType : TransformItemType;
}

// The copy keeps the id, so it is the same item to code that goes by ids. The failure and stop
// switches, the callback and workCount start at their defaults.
Node *StubItem::clone()
{
    auto *copy = new StubItem(m_label, m_source, id());
    copy->m_hasData = m_hasData;
    copy->m_data = m_data;
    copy->rows = rows;
    copy->setPos(pos());
    return copy;
}

QColor StubItem::borderColor(bool) const
{
    return Qt::black;
}

QColor StubItem::boxColor(bool) const
{
    return Qt::white;
}

QColor StubItem::textColor(bool) const
{
    return Qt::black;
}

bool StubItem::isReadyToProcess() const
{
    return m_source || allUpstreamDone();
}

int StubItem::maxInputs() const
{
    return m_source ? 0 : 2147483647;
}

QList<PropertyRow> StubItem::propertyRows(bool)
{
    return {propertyRow(QStringLiteral("Option ") + m_label, QStringLiteral("x"))};
}

QString StubItem::statusText() const
{
    return status() == StatusError ? QStringLiteral("Failed") : QStringLiteral("Done");
}

void StubItem::process(bool propagate, bool releaseUpstreamData)
{
    // Counted before the stop check, so a call that returns at once still counts.
    ++processCalls();
    if (stopRequested)
        return;
    // An item that is already done skips the work but still passes processing on below, so
    // processCalls() can exceed the sum of the workCount values.
    if (status() != StatusDone && isReadyToProcess()) {
        beginProcessing();
        ++workCount;
        processedOrder().append(m_label);
        if (stopDuringWork)
            stopRequested = true;
        if (duringWork)
            duringWork(this);
        // Read after duringWork, so the callback can still make this very run fail. failNext is
        // not reset here: the item keeps failing until the test clears it.
        const bool ok = !failNext;
        if (!ok) {
            addWarning(QStringLiteral("failed on purpose"));
        } else if (m_source && m_hasData) {
            m_dataset = m_data;
            stampColumnRefs();
        } else if (m_source) {
            // Starts from an empty dataset so that a second run does not add to the first; rows =
            // 2 gives one column holding "0" and "1".
            m_dataset = Dataset();
            m_dataset.setColumnCount(1);
            for (int r = 0; r < rows; ++r)
                m_dataset.appendRow({QString::number(r)});
        } else if (!upstreamNodes(false).isEmpty()) {
            m_dataset = *upstreamNodes(true).first()->dataset();
        }
        onProcessed(0.5);
        endProcessing(ok);
        if (releaseUpstreamData)
            Node::releaseUpstreamData();
    }
    // Reached after work that failed as well as after work that was skipped; only the stop check
    // at the top prevents it.
    if (propagate)
        passOnProcessing(releaseUpstreamData);
}
