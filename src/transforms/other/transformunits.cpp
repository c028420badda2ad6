/*
 * Converts numbers between two units of one dimension by passing through a common reference unit,
 * using a factor and an offset per unit. Each dimension has its own pair of "From" and "To"
 * options, whose keys are built from the dimension id; parameterStates() and execute() both pick
 * the pair by the chosen index. execute() rejects unknown choices and units before any cell is
 * touched, then lets InPlaceRewrite visit the chosen columns while a callback converts each text.
 * Texts that are no numbers stay as they are and are reported in the warnings.
 */
#include "transforms/other/transformunits.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"
#include "transforms/other/unitcatalogue.h"

#include <algorithm>

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString DimensionName = QStringLiteral("Dimension");

} // namespace

TransformUnits::TransformUnits()
    : Transform(
          TransformDescriptor(73, QStringLiteral("Units"), QStringLiteral("Units"), CategoryOther)
              .traits(TransformTrait::Advanced | TransformTrait::CanCompareChanges |
                      TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({ColumnsName})
              .description(QStringLiteral(
                  "Change units of time, length, temperature etc in selected columns."))
              .keywords({"units",     "converter", "conversions", "scientific",   "si",
                         "imperial",  "times",     "lengths",     "temperatures", "angles",
                         "areas",     "energy",    "masses",      "weights",      "power",
                         "pressures", "velocity",  "speed",       "volumes",      "to",
                         "from",      "dimensions"}))
{
}

// The keys must come out the same in createParameters(), parameterStates() and execute(), which is
// why they are built only here and in unitsToKey(). Dimension 3 gives "UnitsFrom3".
QString TransformUnits::unitsFromKey(int dimension)
{
    return QStringLiteral("UnitsFrom%1").arg(dimension);
}

QString TransformUnits::unitsToKey(int dimension)
{
    return QStringLiteral("UnitsTo%1").arg(dimension);
}

void TransformUnits::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    QStringList dimensions;
    // The names go in unsorted, in the order of the ids. Elsewhere the selection index is used
    // directly as the dimension id, so unitDimensions() has to list 0, 1, 2 and so on in that
    // order.
    for (int id : unitDimensions())
        dimensions << unitDimensionName(id);
    addOption(new Parameter(T::Selection, DimensionName, QStringLiteral("Dimension"),
                            unitDimensionName(UnitTime), dimensions),
              QStringLiteral("Select the dimension for the units."), useUserDefaults);
    for (int id : unitDimensions()) {
        const QStringList names = unitNames(id);
        // Only the choices are sorted; the default stays the first unit as the catalogue lists it.
        // Sorting is harmless to execute(), which reads the unit by its text and not by its index.
        // names.first() needs at least one unit in each dimension.
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end());
        addOption(new Parameter(T::Selection, unitsFromKey(id), QStringLiteral("From"),
                                names.first(), sorted),
                  QStringLiteral("Units from."), useUserDefaults);
        addOption(new Parameter(T::Selection, unitsToKey(id), QStringLiteral("To"), names.first(),
                                sorted),
                  QStringLiteral("Units to."), useUserDefaults);
    }
}

QList<QPair<QString, bool>> TransformUnits::parameterStates() const
{
    const Parameter *dimension = parameter(DimensionName);
    if (!dimension)
        return {};
    // An index compared with ids, which relies on the order described in createParameters().
    const int chosen = dimension->selectionIndex();
    QList<QPair<QString, bool>> states;
    for (int id : unitDimensions()) {
        states << qMakePair(unitsFromKey(id), id == chosen);
        states << qMakePair(unitsToKey(id), id == chosen);
    }
    return states;
}

Dataset TransformUnits::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *dimension = parameter(DimensionName);
    if (!columns || !dimension)
        return Dataset();
    Dataset result = *input;
    // The index serves as the dimension id in the keys of the unit pair.
    const int d = dimension->selectionIndex();
    const Parameter *from = parameter(unitsFromKey(d));
    const Parameter *to = parameter(unitsToKey(d));
    if (!from || !to)
        return result;
    // A stored dimension or unit that names nothing cannot be honoured: converting with
    // the option's previous choice instead would give wrong numbers without a word.
    for (const Parameter *choice : {dimension, from, to}) {
        const QString problem = choice->unknownChoiceMessage();
        if (!problem.isEmpty()) {
            // A failed run still returns the copy of the input, with no cell converted.
            failed = true;
            m_warnings << problem;
            return result;
        }
    }
    const QString fromName = from->selectionText();
    const QString toName = to->selectionText();
    // Equal units are caught here, so cells are not rewritten by a calculation that could only
    // change their rounding or number format.
    if (fromName == toName) {
        m_summary = QStringLiteral("No changes");
        return result;
    }
    const QMap<QString, QPair<double, double>> &units = unitMap();
    for (const QString &name : {fromName, toName}) {
        const auto found = units.constFind(name);
        // A zero factor counts as a missing unit: the source factor is a divisor below, and a zero
        // target factor would turn every number into the bare offset.
        if (found == units.constEnd() || found.value().first == 0) {
            failed = true;
            m_warnings << QStringLiteral("Unit '%1' is not in the unit catalogue").arg(name);
            return result;
        }
    }
    // The factor is how many of the unit make one reference unit, and the offset is added after
    // scaling.
    const double factorA = units.value(fromName).first;
    const double offsetA = units.value(fromName).second;
    const double factorB = units.value(toName).first;
    const double offsetB = units.value(toName).second;

    qint64 nonNumeric = 0;
    QStringList examples;
    const InPlaceRewrite rewrite(columns->columnNumbers(true), input->columnCount());
    const InPlaceCounts counts =
        rewrite.run(result, *this, [&](const QString &text, RowIndex row, ColumnIndex column) {
            bool ok = false;
            const double x = textToDouble(text, false, false, &ok);
            if (!ok) {
                ++nonNumeric;
                // Just the first five are quoted, which keeps the warning short however many cells
                // fail, while the count goes on.
                if (nonNumeric <= 5) {
                    examples << QStringLiteral("'%1' at column '%2' row %3")
                                    .arg(text, input->columnName(column))
                                    .arg(row.value() + 1);
                }
                return text;
            }
            // The first half undoes the source unit's offset and factor to reach the reference
            // unit, the second half applies the target's. With factors 1 and 1.8 and offsets 0 and
            // 32, 100 becomes 100 / 1 * 1.8 + 32 = 212.
            const double y = ((x - offsetA) / factorA) * factorB + offsetB;
            return doubleText(y, false, -1, true);
        });
    // Cells left as they were because they are no numbers are not "unchanged" values.
    const qint64 unchanged = counts.unchanged - nonNumeric;
    if (nonNumeric > 0) {
        m_warnings << QStringLiteral("%1 non-numeric %2:")
                          .arg(nonNumeric)
                          .arg(nonNumeric == 1 ? QStringLiteral("value")
                                               : QStringLiteral("values"));
        m_warnings << examples;
        // Eight non-numeric values show five examples and then "+ 3 others"; with five or fewer no
        // such line is added.
        if (nonNumeric > examples.size()) {
            const qint64 others = nonNumeric - examples.size();
            m_warnings << QStringLiteral("+ %1 %2").arg(others).arg(
                others == 1 ? QStringLiteral("other") : QStringLiteral("others"));
        }
    }
    // When nothing changed the summary says so even if some values were non-numeric; the warnings
    // above still report those.
    if (counts.changed > 0) {
        m_summary = QStringLiteral("%1 changed, %2 unchanged, %3 non-numeric")
                        .arg(intText(counts.changed, true), intText(unchanged, true),
                             intText(nonNumeric, true));
    } else {
        m_summary = QStringLiteral("No changes");
    }
    return result;
}
