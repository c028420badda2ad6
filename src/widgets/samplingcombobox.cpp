/*
 * Turns a row count into a list of sample sizes, and the chosen size into row numbers. Rebuilding
 * the list reads the stored index only while the box is still empty; later changes of the choice
 * go through onSelectionChanged(), which writes the index back. Until setRowCount() has run,
 * sampleRows() returns nothing.
 */
#include "widgets/samplingcombobox.h"

#include "app/settings.h"
#include "data/numbertext.h"
#include "widgets/signalblocker.h"
#include "widgets/updateblocker.h"

#include <algorithm>

namespace
{

const char IndexKey[] = "sample_combo_index";

// The stored index; a missing or unreadable value gives the second choice.
int storedIndex()
{
    Settings *store = settings();
    if (!store)
        return 1;
    bool ok = false;
    const int index = store->cachedValue(QLatin1String(IndexKey), 1).toInt(&ok);
    return ok ? index : 1;
}

} // namespace

SamplingComboBox::SamplingComboBox(QWidget *parent) : HighlightNotLastItemCombo(parent)
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SamplingComboBox::onSelectionChanged);
}

void SamplingComboBox::setRowCount(int rows)
{
    m_rowCount = std::max(0, rows);
    SignalBlocker blocker;
    // clear() and addItem() move the current index; with signals on, onSelectionChanged() would
    // overwrite the stored choice with these passing values.
    blocker.block(this);
    UpdateBlocker updates(this);
    const int previous = count() > 0 ? currentIndex() : storedIndex();
    clear();
    for (qint64 size = 1000; size <= 10000000; size *= 10) {
        if (size < m_rowCount)
            addItem(tr("%1 rows").arg(intText(size, true)), int(size));
    }
    addItem(tr("All %1 rows").arg(intText(m_rowCount, true)), m_rowCount);
    setCurrentIndex(std::clamp(previous, 0, count() - 1));
    setEnabled(count() > 1);
}

QList<RowIndex> SamplingComboBox::sampleRows() const
{
    QList<RowIndex> rows;
    const int size = currentIndex() >= 0 ? currentData().toInt() : m_rowCount;
    if (size >= m_rowCount) {
        rows.reserve(m_rowCount);
        for (int row = 0; row < m_rowCount; ++row)
            rows.append(RowIndex(row));
        return rows;
    }
    rows.reserve(std::max(0, size));
    // With 10,000 rows and a size of 1,000, i = 1 gives 9.99, so row 9, and i = 1000 gives row
    // 9990.
    for (int i = 1; i <= size; ++i)
        rows.append(RowIndex(int(double(m_rowCount) * i / (double(size) + 1))));
    return rows;
}

void SamplingComboBox::onSelectionChanged()
{
    if (Settings *store = settings())
        store->setCachedValue(QLatin1String(IndexKey), currentIndex());
}
