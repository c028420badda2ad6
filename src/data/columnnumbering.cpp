#include "data/columnnumbering.h"

#include "data/dataset.h"
#include "data/numbertext.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::shared_ptr<ColumnNumbering> ColumnNumbering::fromCells(const QVector<QString> &cells,
                                                            const Progress &progress, int interval)
{
    std::shared_ptr<ColumnNumbering> numbering(new ColumnNumbering);
    // The texts are referred to in the numbering's own copy of the (shared) cells, which is
    // never written and so never detaches.
    numbering->m_cells = cells;
    if (!numbering->m_texts.build(numbering->m_cells, progress, interval))
        return nullptr;
    return numbering;
}

std::shared_ptr<ColumnNumbering> ColumnNumbering::fromLayout(const CompactColumn::Layout &layout,
                                                             int rows, const Progress &progress,
                                                             int interval)
{
    std::shared_ptr<ColumnNumbering> numbering(new ColumnNumbering);
    if (!numbering->m_texts.build(layout, rows, progress, interval))
        return nullptr;
    return numbering;
}

template <typename Read>
ColumnNumbering::Values ColumnNumbering::keptValues(bool dates, const QString &format,
                                                    const Progress &progress, int interval,
                                                    Read read) const
{
    // Reading depends on the default locale (decimal point, group separator, month names):
    // values are kept with the locale they were read in, and read again in another.
    const QLocale locale;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<Kept> &kept = dates ? m_dates : m_numbers;
    const auto keptFor = [&kept, &format]() {
        return std::find_if(kept.begin(), kept.end(),
                            [&format](const Kept &k) { return k.format == format; });
    };
    auto found = keptFor();
    if (found != kept.end() && found->locale == locale)
        return found->values;
    interval = std::max(interval, 1);
    const int distinct = m_texts.size();
    auto values = std::make_shared<std::vector<double>>(size_t(distinct));
    for (int i = 0; i < distinct; ++i) {
        if (progress && i % interval == 0 && !progress(i))
            return nullptr;
        (*values)[size_t(i)] = read(m_texts.text(i));
    }
    // A call made from within the progress may have kept values (and moved the others).
    found = keptFor();
    if (found != kept.end()) {
        found->locale = locale;
        found->values = values;
    } else {
        kept.push_back(Kept{format, locale, values});
    }
    return values;
}

ColumnNumbering::Values ColumnNumbering::numbers(const Progress &progress, int interval) const
{
    const CellNumberReader reader;
    return keptValues(false, QString(), progress, interval,
                      [&reader](const QString &text) { return cellNumberOrNaN(reader, text); });
}

ColumnNumbering::Values ColumnNumbering::julianDays(const QString &format, const Progress &progress,
                                                    int interval) const
{
    return keptValues(true, format, progress, interval, [&format](const QString &text) {
        const QDate date = textToDate(text, format);
        return date.isValid() ? double(date.toJulianDay())
                              : std::numeric_limits<double>::quiet_NaN();
    });
}

bool numberRowsByKey(const Dataset &data, const QList<ColumnIndex> &keyColumns,
                     const std::function<QString(const QString &)> &fold,
                     const DistinctTexts::Progress &progress, int &phase, RowIds &ids, int &count,
                     int interval, std::vector<std::shared_ptr<const ColumnNumbering>> *numberings)
{
    if (numberings)
        numberings->clear();
    // The first column's numbers are combined with the second's where they lie (a kept
    // numbering's, or folded ones), and copied only for a key of one column.
    std::shared_ptr<const ColumnNumbering> firstNumbering;
    RowIds firstFolded;
    const RowIds *firstIds = nullptr;
    RowIds folded;
    for (int k = 0; k < keyColumns.size(); ++k) {
        std::shared_ptr<const ColumnNumbering> numbering =
            data.columnNumbering(keyColumns.at(k), progress, interval);
        if (!numbering)
            return false;
        if (numberings)
            numberings->push_back(numbering);
        ++phase;
        int distinct = numbering->size();
        const RowIds *columnIds = &numbering->ids();
        if (fold) {
            RowIds &into = k == 0 ? firstFolded : folded;
            distinct = numbering->texts().foldedIds(fold, into);
            columnIds = &into;
        }
        if (k == 0) {
            count = distinct;
            firstIds = columnIds;
            firstNumbering = std::move(numbering);
            if (keyColumns.size() == 1)
                ids.assign(columnIds->begin(), columnIds->end());
            continue;
        }
        count = k == 1 ? combineIds(firstIds->data(), int(firstIds->size()), count,
                                    columnIds->data(), distinct, ids, progress, interval)
                       : combineIds(ids, count, columnIds->data(), distinct, progress, interval);
        if (count < 0)
            return false;
        if (k == 1) {
            firstFolded = RowIds();
            firstNumbering.reset();
        }
        ++phase;
    }
    return true;
}

bool ColumnValues::read(const Dataset &data, ColumnIndex column, const QString &dateFormat,
                        const DistinctTexts::Progress &progress, int interval)
{
    *this = ColumnValues();
    if (dateFormat.isEmpty() && !data.keepsColumnNumbering(column)) {
        RowValues rows = readNumbers(data.columnCells(column), progress, interval);
        if (int(rows.size()) != data.rowCount())
            return false;
        m_rows = std::move(rows);
        m_rowCount = int(m_rows.size());
        return true;
    }
    std::shared_ptr<const ColumnNumbering> numbering =
        data.columnNumbering(column, progress, interval);
    if (!numbering)
        return false;
    ColumnNumbering::Values values = dateFormat.isEmpty()
                                         ? numbering->numbers(progress, interval)
                                         : numbering->julianDays(dateFormat, progress, interval);
    if (!values)
        return false;
    m_ids = numbering->ids().data();
    m_rowCount = numbering->rowCount();
    m_numbering = std::move(numbering);
    m_values = std::move(values);
    return true;
}
