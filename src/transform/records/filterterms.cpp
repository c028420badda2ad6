#include "transform/records/filterterms.h"

#include "data/dataset.h"

FilterTerms FilterTerms::defaultTerms()
{
    FilterTerms terms;
    terms.terms.append(ColumnCondition());
    return terms;
}

bool FilterTerms::isDefault() const
{
    return *this == defaultTerms();
}

QSet<ColumnIndex> FilterTerms::referencedColumns(const Dataset &data) const
{
    QSet<ColumnIndex> columns;
    for (const ColumnCondition &term : terms) {
        if (term.column().isNull()) {
            for (int c = 0; c < data.columnCount(); ++c)
                columns.insert(ColumnIndex(c));
            break;
        }
        const ColumnIndex column = data.columnIndexForRef(term.column());
        if (column.isValid())
            columns.insert(column);
    }
    return columns;
}

template <typename Test>
bool FilterTerms::evaluate(const Dataset &data, RowIndex row,
                           const QMap<ColumnIndex, QString> &dateFormats, Test test) const
{
    bool anyActive = false;
    bool result = false;
    for (const ColumnCondition &term : terms) {
        if (term.value().isEmpty() && !compareOperatorAllowsEmptyValue(term.compareOperator()))
            continue;
        anyActive = true;
        int first = 0;
        int last = -1;
        if (term.column().isNull()) {
            last = data.columnCount() - 1;
        } else {
            const ColumnIndex column = data.columnIndexForRef(term.column());
            if (column.isValid())
                first = last = column.value();
        }
        bool satisfied = false;
        for (int c = first; c <= last && !satisfied; ++c) {
            const ColumnIndex column(c);
            satisfied = test(term, data.cell(row, column), dateFormats.value(column));
        }
        if (matchAny && satisfied) {
            result = true;
            break;
        }
        if (!matchAny && !satisfied) {
            result = false;
            break;
        }
        if (!matchAny)
            result = true;
    }
    if (!anyActive)
        return true;
    return keep ? result : !result;
}

bool FilterTerms::rowPasses(const Dataset &data,
                            const QHash<QString, ColumnIndex> &columnIndexByName, RowIndex row,
                            const QMap<ColumnIndex, QString> &dateFormats, bool caseSensitive) const
{
    return evaluate(data, row, dateFormats,
                    [&](const ColumnCondition &term, const QString &cell, const QString &format) {
                        return term.matches(data, columnIndexByName, row, cell, format,
                                            caseSensitive);
                    });
}

bool FilterTerms::rowPassesCached(const Dataset &data,
                                  const QHash<QString, ColumnIndex> &columnIndexByName,
                                  RowIndex row, const QMap<ColumnIndex, QString> &dateFormats,
                                  bool caseSensitive) const
{
    return evaluate(data, row, dateFormats,
                    [&](const ColumnCondition &term, const QString &cell, const QString &format) {
                        return term.matchesCached(data, columnIndexByName, row, cell, format,
                                                  caseSensitive);
                    });
}

QVariant filterTermsToVariant(const FilterTerms &terms)
{
    QVariantList list{terms.keep, terms.matchAny};
    for (const ColumnCondition &term : terms.terms)
        list.append(QVariant(
            QVariantList{term.column().toVariant(), int(term.compareOperator()), term.value()}));
    return list;
}

FilterTerms filterTermsFromVariant(const QVariant &value)
{
    FilterTerms terms;
    const QVariantList items = value.toList();
    if (items.size() < 2)
        return terms;
    terms.keep = items.at(0).toBool();
    terms.matchAny = items.at(1).toBool();
    for (int i = 2; i < items.size(); ++i) {
        const QVariantList parts = items.at(i).toList();
        if (parts.size() < 3)
            continue;
        terms.terms.append(ColumnCondition(ColumnRef::fromVariant(parts.at(0)), parts.at(1).toInt(),
                                           parts.at(2).toString()));
    }
    return terms;
}
