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
                     const DistinctTexts::Progress &progress, int &phase, std::vector<int> &ids,
                     int &count, int interval,
                     std::vector<std::shared_ptr<const ColumnNumbering>> *numberings)
{
    if (numberings)
        numberings->clear();
    RowIds folded;
    for (int k = 0; k < keyColumns.size(); ++k) {
        const std::shared_ptr<const ColumnNumbering> numbering =
            data.columnNumbering(keyColumns.at(k), progress, interval);
        if (!numbering)
            return false;
        if (numberings)
            numberings->push_back(numbering);
        ++phase;
        int distinct = numbering->size();
        const RowIds *columnIds = &numbering->ids();
        if (fold) {
            distinct = numbering->texts().foldedIds(fold, folded);
            columnIds = &folded;
        }
        if (k == 0) {
            ids.assign(columnIds->begin(), columnIds->end());
            count = distinct;
            continue;
        }
        count = combineIds(ids, count, columnIds->data(), distinct, progress, interval);
        if (count < 0)
            return false;
        ++phase;
    }
    return true;
}

namespace
{

// values[id] for every row's id.
std::vector<double> valuesOfRows(const ColumnNumbering &numbering,
                                 const std::vector<double> &values)
{
    const RowIds &ids = numbering.ids();
    std::vector<double> rows;
    rows.reserve(ids.size());
    for (const int id : ids)
        rows.push_back(values[size_t(id)]);
    return rows;
}

} // namespace

std::vector<double> readColumnNumbers(const Dataset &data, ColumnIndex column,
                                      const DistinctTexts::Progress &progress, int interval)
{
    if (!data.keepsColumnNumbering(column))
        return readNumbers(data.columnCells(column), progress, interval);
    const std::shared_ptr<const ColumnNumbering> numbering =
        data.columnNumbering(column, progress, interval);
    if (!numbering)
        return {};
    const ColumnNumbering::Values numbers = numbering->numbers(progress, interval);
    if (!numbers)
        return {};
    return valuesOfRows(*numbering, *numbers);
}

std::vector<double> readColumnJulianDays(const Dataset &data, ColumnIndex column,
                                         const QString &format,
                                         const DistinctTexts::Progress &progress, int interval)
{
    const std::shared_ptr<const ColumnNumbering> numbering =
        data.columnNumbering(column, progress, interval);
    if (!numbering)
        return {};
    const ColumnNumbering::Values days = numbering->julianDays(format, progress, interval);
    if (!days)
        return {};
    return valuesOfRows(*numbering, *days);
}
