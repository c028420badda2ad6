#include "transforms/format/transformreplacemulti.h"

#include "data/dataset.h"
#include "data/enumerations.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"
#include "transform/patterncheck.h"
#include "transform/records/replaceterm.h"

#include <QHash>
#include <QRegularExpression>

#include <vector>

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString ReplaceName = QStringLiteral("Replace");
const QString CaseSensitiveName = QStringLiteral("Case_Sensitive");

// Compiled patterns kept per term: a pattern with column variables differs from row to row,
// and each distinct one is compiled once. The cache is emptied when it grows this large.
const int PatternCacheLimit = 10000;

bool hasVariables(const QString &text)
{
    return text.contains(QLatin1String("$("));
}

// One piece of a Regex replacement: literal text (column variables still in it) or a
// reference to a captured group.
struct ReplacementPiece {
    QString text;
    int group = 0; // 1 to 99 for a group reference, else 0
};

// Splits a replacement at its group references "\1" to "\99"; a second digit belongs to the
// reference when the two-digit group exists. Backslashes that start no reference stay text.
std::vector<ReplacementPiece> replacementPieces(const QString &replace, int captureCount)
{
    std::vector<ReplacementPiece> pieces;
    QString literal;
    for (int i = 0; i < replace.size(); ++i) {
        const QChar c = replace.at(i);
        if (c == QLatin1Char('\\') && i + 1 < replace.size() && replace.at(i + 1).isDigit() &&
            replace.at(i + 1).unicode() < 128) {
            int group = replace.at(i + 1).digitValue();
            int used = 1;
            if (i + 2 < replace.size() && replace.at(i + 2).unicode() < 128 &&
                replace.at(i + 2).isDigit()) {
                const int two = group * 10 + replace.at(i + 2).digitValue();
                if (two <= captureCount) {
                    group = two;
                    used = 2;
                }
            }
            if (group >= 1) {
                if (!literal.isEmpty())
                    pieces.push_back({literal, 0});
                literal.clear();
                pieces.push_back({QString(), group});
                i += used;
                continue;
            }
        }
        literal.append(c);
    }
    if (!literal.isEmpty())
        pieces.push_back({literal, 0});
    return pieces;
}

// Judged by code point: a pair (an emoji) is one character of its own category.
bool inCharacterClass(int type, uint c)
{
    switch (type) {
    case ReplaceLetters:
        return QChar::isLetter(c);
    case ReplaceDigits:
        return QChar::isDigit(c);
    case ReplacePunctuation:
        return QChar::isPunct(c);
    case ReplaceSymbols:
        return QChar::isSymbol(c);
    case ReplaceWhitespace:
        return QChar::isSpace(c);
    case ReplaceCurrency:
        return QChar::category(c) == QChar::Symbol_Currency;
    case ReplaceNonAscii:
        return c > 255;
    default:
        return false;
    }
}

// One term prepared for the run.
struct PreparedTerm {
    ReplaceTerm term;
    bool findHasVariables = false;
    bool replaceHasVariables = false;
    QRegularExpression expression;               // Regex terms whose pattern has no variables
    QHash<QString, QRegularExpression> patterns; // Regex terms with variables
};

class TermRunner
{
public:
    TermRunner(const Dataset &input, const QHash<QString, ColumnIndex> &names, bool matchCase)
        : m_input(input), m_names(names), m_matchCase(matchCase)
    {
    }

    // False with `error` set when a Regex term without variables does not compile.
    bool prepare(const QList<ReplaceTerm> &terms, QString *error)
    {
        for (const ReplaceTerm &term : terms) {
            PreparedTerm prepared;
            prepared.term = term;
            prepared.findHasVariables = hasVariables(term.find);
            prepared.replaceHasVariables = hasVariables(term.replace);
            if (term.matchType == ReplaceRegex && !term.find.isEmpty() &&
                !prepared.findHasVariables &&
                !compileCheckedPattern(term.find, options(), &prepared.expression, error)) {
                return false;
            }
            m_terms.push_back(prepared);
        }
        return true;
    }

    // The cell after every term; sets the error and returns `old` when a pattern built
    // with column variables does not compile.
    QString apply(const QString &old, RowIndex row)
    {
        QString value = old;
        for (PreparedTerm &prepared : m_terms) {
            const ReplaceTerm &term = prepared.term;
            const bool needsText = replaceMatchTypeNeedsText(term.matchType);
            if (needsText && term.find.isEmpty())
                continue;
            QString replace = term.replace;
            if (term.matchType == ReplaceRegex) {
                if (!applyRegex(prepared, row, value))
                    return old;
                continue;
            }
            if (prepared.replaceHasVariables)
                replace = m_input.substituteColumnVariables(m_names, row, term.replace);
            const QString find = prepared.findHasVariables
                                     ? m_input.substituteColumnVariables(m_names, row, term.find)
                                     : term.find;
            const Qt::CaseSensitivity cs = m_matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
            switch (term.matchType) {
            case ReplaceText:
                // A find text emptied by a variable would match between every character.
                if (!find.isEmpty())
                    value.replace(find, replace, cs);
                break;
            case ReplaceExactText:
                if (old.compare(find, cs) == 0)
                    value = replace;
                break;
            case ReplaceEmpty:
                if (value.isEmpty())
                    value = replace;
                break;
            default:
                replaceCharacters(term.matchType, replace, value);
                break;
            }
        }
        return value;
    }

    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    QRegularExpression::PatternOptions options() const
    {
        return m_matchCase ? QRegularExpression::NoPatternOption
                           : QRegularExpression::CaseInsensitiveOption;
    }

    bool applyRegex(PreparedTerm &prepared, RowIndex row, QString &value)
    {
        const ReplaceTerm &term = prepared.term;
        const QRegularExpression *expression = &prepared.expression;
        if (prepared.findHasVariables) {
            // Cell text inserted into a pattern is escaped: it is matched as it stands.
            const QString pattern =
                m_input.substituteColumnVariables(m_names, row, term.find, true);
            // A pattern emptied by a variable would match between every character.
            if (pattern.isEmpty())
                return true;
            auto it = prepared.patterns.find(pattern);
            if (it == prepared.patterns.end()) {
                QRegularExpression compiled;
                if (!compileCheckedPattern(pattern, options(), &compiled, &m_error))
                    return false;
                if (prepared.patterns.size() >= PatternCacheLimit)
                    prepared.patterns.clear();
                it = prepared.patterns.insert(pattern, compiled);
            }
            expression = &it.value();
        }
        const std::vector<ReplacementPiece> pieces =
            replacementPieces(term.replace, expression->captureCount());
        // Cell text inserted into a replacement is literal: its backslashes refer to no
        // group, because variables are substituted within the literal pieces only.
        std::vector<QString> literals;
        literals.reserve(pieces.size());
        for (const ReplacementPiece &piece : pieces) {
            literals.push_back(prepared.replaceHasVariables && piece.group == 0
                                   ? m_input.substituteColumnVariables(m_names, row, piece.text)
                                   : piece.text);
        }
        QString result;
        int last = 0;
        QRegularExpressionMatchIterator matches = expression->globalMatch(value);
        if (!matches.hasNext())
            return true;
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            result.append(value.midRef(last, match.capturedStart() - last));
            for (size_t i = 0; i < pieces.size(); ++i) {
                if (pieces[i].group > 0)
                    result.append(match.capturedRef(pieces[i].group));
                else
                    result.append(literals[i]);
            }
            last = match.capturedEnd();
        }
        result.append(value.midRef(last));
        value = result;
        return true;
    }

    static void replaceCharacters(int type, const QString &replace, QString &value)
    {
        // From the last position to the first, so inserted text is never examined again; a
        // pair (an emoji) is replaced once, as one character.
        for (int i = value.size() - 1; i >= 0; --i) {
            const bool pair =
                i >= 1 && value.at(i).isLowSurrogate() && value.at(i - 1).isHighSurrogate();
            const uint c =
                pair ? QChar::surrogateToUcs4(value.at(i - 1), value.at(i)) : value.at(i).unicode();
            if (pair)
                --i;
            if (inCharacterClass(type, c))
                value.replace(i, pair ? 2 : 1, replace);
        }
    }

    const Dataset &m_input;
    const QHash<QString, ColumnIndex> &m_names;
    const bool m_matchCase;
    std::vector<PreparedTerm> m_terms;
    QString m_error;
};

} // namespace

TransformReplaceMulti::TransformReplaceMulti()
    : Transform(TransformDescriptor(49, QStringLiteral("Replace_Multi"), QStringLiteral("Replace"),
                                    CategoryFormat)
                    .traits(TransformTrait::CanCompareChanges)
                    .leavesOutGoneColumns({ColumnsName})
                    .description(QStringLiteral("Replace/remove text in selected columns."))
                    .keywords({"replaces", "regular", "regex", "changes", "empty", "removes",
                               "find", "substitutes", "matches", "strings", "text", "letters",
                               "digits", "punctuation", "symbols", "cleanse", "with", "by"}))
{
}

void TransformReplaceMulti::createParameters(const QList<SourceItem *> &upstream,
                                             bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    addOption(new Parameter(T::ReplaceTerms, ReplaceName, QStringLiteral("Replace"),
                            replaceTermsToVariant(defaultReplaceTerms())),
              QStringLiteral("Replace terms."), NotRemembered);
    addOption(new Parameter(T::Bool, CaseSensitiveName, QStringLiteral("case sensitive"), true),
              QStringLiteral("Check for case sensitive text matching."), useUserDefaults);
}

Dataset TransformReplaceMulti::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *replace = parameter(ReplaceName);
    const Parameter *caseSensitive = parameter(CaseSensitiveName);
    if (!input || !columns || !replace || !caseSensitive)
        return Dataset();
    Dataset result = *input;
    const InPlaceRewrite rewrite(columns->columnNumbers(true), result.columnCount());
    const QList<ReplaceTerm> terms = replace->replaceTerms();
    if (!rewrite.hasColumns() || replaceTermsChangeNothing(terms)) {
        m_summary = QStringLiteral("No changes");
        return result;
    }
    const QHash<QString, ColumnIndex> names = input->columnIndexByName();
    TermRunner runner(*input, names, caseSensitive->boolValue());
    QString error;
    if (!runner.prepare(terms, &error)) {
        failed = true;
        m_warnings << error;
        return result;
    }
    const InPlaceCounts counts =
        rewrite.run(result, *this, [&runner](const QString &text, RowIndex row, ColumnIndex) {
            return runner.failed() ? text : runner.apply(text, row);
        });
    if (runner.failed()) {
        failed = true;
        m_warnings << runner.error();
        return *input;
    }
    m_summary = InPlaceRewrite::summary(counts);
    return result;
}
