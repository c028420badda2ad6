/*
 * Reads the cells of the chosen columns as integers in one base and writes them back in another.
 * execute() checks the options, copies the input and then handles one column at a time, taking the
 * base from the option or from guessBase(). The conversion itself is a function passed to
 * InPlaceRewrite, which calls it with the text of a cell and its row. That function also updates
 * counters and flags that live outside the column loop, so the warnings and the summary at the end
 * cover all chosen columns together.
 */
#include "transforms/format/transformnumbase.h"

#include "app/runstate.h"
#include "data/columnnumbering.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString FromName = QStringLiteral("From");
const QString ToName = QStringLiteral("To");
const QString NonNumericName = QStringLiteral("Non_Numeric");

// Limits how many non-integer values are quoted in the warnings; the remainder is given as a
// number.
const int ListedValues = 5;

QString plural(qint64 count, const QString &one, const QString &many)
{
    return count == 1 ? one : many;
}

} // namespace

TransformNumBase::TransformNumBase()
    : Transform(TransformDescriptor(36, QStringLiteral("Num_Base"), QStringLiteral("Num Base"),
                                    CategoryFormat)
                    .traits(TransformTrait::Advanced | TransformTrait::CanCompareChanges)
                    .leavesOutGoneColumns({ColumnsName})
                    .description(QStringLiteral(
                        "Change the number base of integer values. E.g. decimal to hexadecimal."))
                    .keywords({"base", "decimal", "octal", "binary", "hexadecimal"}))
{
}

void TransformNumBase::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    // The value 1 is not a base but stands for "Guess", and execute() tests for it by number. It
    // has to stay the minimum, because the special text is shown for the minimum value.
    addOption(new Parameter(T::Int, FromName, QStringLiteral("Base from"), 1),
              QStringLiteral("The current base. E.g. 2 for binary and 10 for denary.\n'Guess' "
                             "interprets each column based on the values in that column. \n"
                             "Values starting with 0x (e.g. 0x123) are interpreted as "
                             "hexadecimal (base 16)."),
              NotRemembered, [](Parameter &option) {
                  option.setMinimumInt(1);
                  option.setMaximumInt(32);
                  option.setSpecialValueText(QStringLiteral("Guess"));
              });
    addOption(new Parameter(T::Int, ToName, QStringLiteral("Base to"), 16),
              QStringLiteral("The required base. E.g. 16 for hexadecimal."), useUserDefaults,
              [](Parameter &option) {
                  // The target has no guess, so its range starts at the smallest real base.
                  option.setMinimumInt(2);
                  option.setMaximumInt(32);
              });
    QStringList actions;
    // The choices follow the order of nonNumericActionValues(), and execute() converts the
    // selected index back with toNonNumericAction(). The two must agree on that order.
    for (int code : nonNumericActionValues())
        actions << nonNumericActionName(code);
    addOption(new Parameter(T::Selection, NonNumericName, QStringLiteral("Non-integer"),
                            actions.first(), actions),
              QStringLiteral("What to do with non-integer values.\n(%1=not a number).")
                  .arg(QStringLiteral("NaN")),
              useUserDefaults);
}

// Each cell votes for every candidate base that can read it: "17" votes for 8, 10 and 16. For the
// cells "10", "11" and "19" the votes for 2, 8, 10 and 16 are 2, 2, 3 and 3, so the guess is 10.
// Empty cells among the rows looked at give no vote, and rows further down are not considered.
int TransformNumBase::guessBase(const Dataset &data, ColumnIndex column)
{
    static const int candidates[] = {2, 8, 10, 16};
    int votes[4] = {0, 0, 0, 0};
    const int rows = qMin(25, data.rowCount());
    ColumnTexts texts(data, column);
    for (int r = 0; r < rows; ++r) {
        // Lower case lets the prefix test below also catch "0X1F".
        const QString text = texts.text(r).trimmed().toLower();
        if (text.isEmpty())
            continue;
        bool ok = false;
        if (text.startsWith(QLatin1String("0x"))) {
            text.toLongLong(&ok, 16);
            if (ok) {
                // Index 3 is base 16 in `candidates`. The prefix settles the matter, so the cell
                // votes for that base alone.
                ++votes[3];
                continue;
            }
        }
        for (int i = 0; i < 4; ++i) {
            text.toLongLong(&ok, candidates[i]);
            if (ok)
                ++votes[i];
        }
    }
    int best = 10;
    int bestCount = 0;
    for (int i = 0; i < 4; ++i) {
        // The strict comparison keeps the earlier, smaller base on a tie. Hexadecimal wins only if
        // some cell can be read in no smaller candidate base, such as "1a" or "0x10".
        if (votes[i] > bestCount) {
            best = candidates[i];
            bestCount = votes[i];
        }
    }
    return best;
}

Dataset TransformNumBase::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *fromOption = parameter(FromName);
    const Parameter *toOption = parameter(ToName);
    const Parameter *nonNumeric = parameter(NonNumericName);
    if (!input || !columns || !fromOption || !toOption || !nonNumeric)
        return Dataset();
    // Documents are clamped on reading; a value set by code is not, and must not reach
    // the conversions, which know nothing of bases outside 2 to 36.
    const int from = fromOption->intValue();
    const int to = toOption->intValue();
    // The checks run in turn and the first problem found is the one reported. They come before the
    // copy, so a failing item returns its input untouched.
    QString problem = nonNumeric->unknownChoiceMessage();
    if (problem.isEmpty() && (from < 1 || from > 32))
        problem = QStringLiteral("Option '%1': %2 is not a base from 2 to 32")
                      .arg(fromOption->label())
                      .arg(from);
    if (problem.isEmpty() && (to < 2 || to > 32))
        problem = QStringLiteral("Option '%1': %2 is not a base from 2 to 32")
                      .arg(toOption->label())
                      .arg(to);
    if (!problem.isEmpty()) {
        failed = true;
        m_warnings << problem;
        return *input;
    }

    Dataset result = *input;
    const InPlaceRewrite chosen(columns->columnNumbers(true), result.columnCount());
    const QList<ColumnIndex> chosenColumns = chosen.columns();
    if (chosenColumns.isEmpty()) {
        m_summary = QStringLiteral("No changes");
        return result;
    }
    // A guess (1) never gets here, because the target is at least 2. A guessed base can still
    // equal the target later; the column is then rewritten in plain form, so "007" becomes "7" in
    // base 10.
    if (to == from) {
        m_warnings << QStringLiteral("'%1' and '%2' values are the same")
                          .arg(fromOption->label(), toOption->label());
        m_summary = QStringLiteral("No changes");
        return result;
    }
    const int action = toNonNumericAction(nonNumeric->selectionIndex());
    const QString replacement = nonNumericReplacement(action);
    // These counters, flags and the list are declared outside the column loop and add up over all
    // chosen columns. The quoted values are therefore the first five overall, not five per column.
    qint64 changed = 0;
    qint64 unchanged = 0;
    qint64 nonInteger = 0;
    bool negativeSeen = false;
    bool separatorSeen = false;
    QStringList listed;
    const double columnCount = chosenColumns.size();
    for (int done = 0; done < chosenColumns.size(); ++done) {
        const ColumnIndex c = chosenColumns.at(done);
        emit processed(done / columnCount);
        int base = from;
        if (from == 1) {
            // The guess must be made before run() rewrites this column, since it votes on the
            // texts as they were read.
            base = guessBase(result, c);
            m_info << QStringLiteral("Guessing base %1 for column %2 ('%3')")
                          .arg(base)
                          .arg(c.value() + 1)
                          .arg(result.columnName(c));
        }
        // Read from the arenas of a compact column and replaced whole when it changes (no
        // cell made).
        const InPlaceRewrite column({ColumnNumber(c.value() + 1)}, result.columnCount());
        column.run(result, *this, [&](const QString &text, RowIndex row, ColumnIndex) {
            bool ok = false;
            // A number outside the signed 64-bit range does not convert and is handled as a
            // non-integer, as is an empty text.
            const qint64 value = text.toLongLong(&ok, base);
            if (ok) {
                // Base 10 keeps the sign. For other bases the value is reinterpreted as unsigned
                // 64-bit, so -1 becomes "ffffffffffffffff" in base 16, while 255 becomes "ff".
                const QString written =
                    to == 10 ? QString::number(value) : QString::number(quint64(value), to);
                // The exact text is compared: "5" from base 10 to 16 is still "5" and counts as
                // unchanged.
                if (written == text)
                    ++unchanged;
                else
                    ++changed;
                if (value < 0 && to != 10)
                    negativeSeen = true;
                return written;
            }
            ++nonInteger;
            // Texts such as "1,234" or "12.5" do not read as integers; the flag adds a hint about
            // the likely cause to the warnings.
            if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('.')))
                separatorSeen = true;
            if (nonInteger <= ListedValues) {
                listed << QStringLiteral("'%1' at column '%2' row %3")
                              .arg(text, result.columnName(c), QString::number(row.value() + 1));
            }
            return action != NonNumericLeave ? replacement : text;
        });
        // Checked after each column because a stop inside run() ends only that run; without it the
        // loop would go on to the next column.
        if (stopRequested)
            return stopped(failed);
    }
    if (negativeSeen) {
        m_warnings << QStringLiteral(
                          "Negative input values are shown as unsigned when converted to base %1")
                          .arg(to);
    }
    if (separatorSeen)
        m_warnings << QStringLiteral("Input values should not contain ',' or '.' characters");
    if (nonInteger > 0) {
        m_warnings << QStringLiteral("%1 non-integer %2:")
                          .arg(nonInteger)
                          .arg(plural(nonInteger, QStringLiteral("value"),
                                      QStringLiteral("values")));
        m_warnings << listed;
        // With 8 non-integers five are quoted and the last line reads "+ 3 others"; with five or
        // fewer there is no such line.
        if (nonInteger > listed.size()) {
            const qint64 rest = nonInteger - listed.size();
            m_warnings << QStringLiteral("+ %1 %2").arg(rest).arg(
                plural(rest, QStringLiteral("other"), QStringLiteral("others")));
        }
    }
    if (changed > 0) {
        m_summary =
            QStringLiteral("%1 changed, %2 unchanged, %3 non-integer")
                .arg(intText(changed, true), intText(unchanged, true), intText(nonInteger, true));
    } else {
        m_summary = QStringLiteral("No changes");
    }
    return result;
}
