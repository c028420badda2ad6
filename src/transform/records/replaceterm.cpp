/*
 * Supplies the default replace terms, detects term lists that cannot alter a value, and converts
 * terms to and from variant lists of three items each.
 */
#include "transform/records/replaceterm.h"

#include "data/enumerations.h"

QList<ReplaceTerm> defaultReplaceTerms()
{
    return {ReplaceTerm()};
}

bool replaceTermsChangeNothing(const QList<ReplaceTerm> &terms)
{
    for (const ReplaceTerm &term : terms) {
        switch (term.matchType) {
        case ReplaceText:
        case ReplaceExactText:
            if (!term.find.isEmpty() && term.find != term.replace)
                return false;
            break;
        // Equal texts do not make a regex term idle: the pattern "a." with the replacement "a."
        // turns "ab" into "a.".
        case ReplaceRegex:
            if (!term.find.isEmpty())
                return false;
            break;
        // A match type not handled above counts as changing something, so that its term is never
        // passed over as idle.
        default:
            return false;
        }
    }
    return true;
}

QVariant replaceTermsToVariant(const QList<ReplaceTerm> &terms)
{
    QVariantList list;
    list.reserve(terms.size());
    for (const ReplaceTerm &term : terms)
        list.append(QVariant(QVariantList{term.matchType, term.find, term.replace}));
    return list;
}

QList<ReplaceTerm> replaceTermsFromVariant(const QVariant &value)
{
    QList<ReplaceTerm> terms;
    const QVariantList items = value.toList();
    for (const QVariant &item : items) {
        const QVariantList parts = item.toList();
        if (parts.size() < 3)
            continue;
        ReplaceTerm term;
        // The stored number goes through toReplaceMatchType() because it can be any integer.
        term.matchType = toReplaceMatchType(parts.at(0).toInt());
        term.find = parts.at(1).toString();
        term.replace = parts.at(2).toString();
        terms.append(term);
    }
    return terms;
}
