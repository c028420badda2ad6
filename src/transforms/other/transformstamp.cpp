/*
 * Builds one stamp text from a format and the current time, then puts it into a copy of the
 * incoming dataset as a first row, a last row or a whole new column. execute() checks the options,
 * gets the text from stampText() and branches on the chosen position. stampText() takes the time
 * as an argument instead of reading the clock, so its date part depends only on the format and
 * that time. parameterStates() enables the column name just for the one position that uses it.
 */
#include "transforms/other/transformstamp.h"

#include "app/globals.h"
#include "data/dataset.h"
#include "data/environment.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/column/countedtext.h"

namespace
{

// Keys under which the options are added and later looked up with parameter(); the constructor
// names two of them as allowed to be empty.
const QString FormatName = QStringLiteral("Format");
const QString PositionName = QStringLiteral("Position");
const QString NameName = QStringLiteral("New_Name");

// Compared with selectionIndex(), so the order must match the choices listed in
// createParameters(): "Every row" is index 2.
enum Position { AtStart = 0, AtEnd, EveryRow };

} // namespace

TransformStamp::TransformStamp()
    : Transform(
          TransformDescriptor(63, QStringLiteral("Stamp"), QStringLiteral("Stamp"), CategoryOther)
              .traits(TransformTrait::Advanced | TransformTrait::HidesDisabledParameters)
              .mayBeEmpty({FormatName, NameName})
              .description(
                  QStringLiteral("Add time, date and other information as a new row or column."))
              .keywords({"stamps", "timestamp", "datestamp", "created"}))
{
}

void TransformStamp::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    addOption(
        new Parameter(T::Text, FormatName, QStringLiteral("Format"), "-- d/M/yyyy HH:mm:ss --"),
        QStringLiteral("The time/date stamp format, e.g. yyyy-MM-dd HH:mm:ss.\nClick the ? "
                       "button for more details."),
        useUserDefaults);
    addOption(new Parameter(T::Selection, PositionName, QStringLiteral("Position"),
                            QStringLiteral("At start"),
                            QStringList{"At start", "At end", "Every row"}),
              QStringLiteral("The position of the time/date stamp."), useUserDefaults);
    addOption(new Parameter(T::Text, NameName, QStringLiteral("New column name"), "Stamp"),
              QStringLiteral("The name for the new column."), useUserDefaults);
}

QList<QPair<QString, bool>> TransformStamp::parameterStates() const
{
    const Parameter *position = parameter(PositionName);
    if (!position || !parameter(FormatName) || !parameter(NameName))
        return {};
    return {{FormatName, true},
            {PositionName, true},
            {NameName, position->selectionIndex() == EveryRow}};
}

QString TransformStamp::stampText(const QString &format, const QDateTime &now)
{
    // Only the first "!" splits the format. "HH:mm! ok!" at five past nine gives "09:05 ok!", and
    // a "$(u)" after the "!" stays as typed because the loop below reads only the formatted part.
    const int bang = format.indexOf(QLatin1Char('!'));
    const QString dateFormat = bang < 0 ? format : format.left(bang);
    const QString literal = bang < 0 ? QString() : format.mid(bang + 1);
    // The variables go through toString() before they are replaced, which works because f, c and u
    // are not date-time codes. Replacing them first would let letters in a path or name be read as
    // codes.
    const QString formatted = dateFormat.isEmpty() ? QString() : now.toString(dateFormat);
    // One left-to-right pass: text put in (a path holding "$(u)") is never read again.
    QString stamp;
    // The order is tied to the choice made in the loop: 0 is the document path, 1 the computer
    // name, 2 the user name.
    const QString variables[] = {QStringLiteral("$(f)"), QStringLiteral("$(c)"),
                                 QStringLiteral("$(u)")};
    int at = 0;
    while (at < formatted.size()) {
        bool replaced = false;
        for (int v = 0; v < 3 && !replaced; ++v) {
            if (QStringView(formatted).mid(at).startsWith(variables[v])) {
                stamp += v == 0 ? currentDocumentPath() : v == 1 ? computerName() : userName();
                at += variables[v].size();
                replaced = true;
            }
        }
        // A "$" that begins none of the variables is copied like any other character, and the step
        // forward keeps the loop moving.
        if (!replaced)
            stamp += formatted.at(at++);
    }
    return stamp + literal;
}

Dataset TransformStamp::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Parameter *format = parameter(FormatName);
    const Parameter *position = parameter(PositionName);
    const Parameter *name = parameter(NameName);
    if (inputs.size() != 1 || !inputs.first() || !format || !position || !name)
        return Dataset();
    // A stored position that matches no choice fails the run with a warning rather than stamping
    // in some other place.
    const QString problem = unknownChoiceText(*position);
    if (!problem.isEmpty()) {
        m_warnings.append(problem);
        failed = true;
        return Dataset();
    }
    Dataset result = *inputs.first()->dataset();
    const QString stamp = stampText(format->stringValue(), QDateTime::currentDateTime());
    const int where = position->selectionIndex();
    // Without rows there is nothing for a column to fill, so "Every row" changes nothing; the
    // other two positions make the stamp the single cell of a 1 by 1 dataset.
    if (result.hasNoRows()) {
        if (where == EveryRow) {
            m_summary = QStringLiteral("No changes");
            return result;
        }
        result.resize(1, 1);
        result.setCell(RowIndex(0), ColumnIndex(0), stamp);
        m_summary = QStringLiteral("Stamp added");
        return result;
    }
    if (where == EveryRow) {
        result.addColumn();
        result.setColumnCells(result.lastColumn(), QVector<QString>(result.rowCount(), stamp));
        // The names in use are made the header first, so that naming the new column leaves the
        // others with the names they had.
        if (!result.hasHeader())
            result.setHeader(result.columnNames());
        result.setColumnName(result.lastColumn(), name->stringValue());
        m_summary = QStringLiteral("1 col added");
    } else if (where == AtEnd) {
        result.appendRow({stamp}, true);
        m_summary = QStringLiteral("1 row added");
    } else {
        result.prependRow({stamp}, true);
        m_summary = QStringLiteral("1 row added");
    }
    return result;
}
