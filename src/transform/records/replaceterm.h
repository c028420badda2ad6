#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// One term of the Replace transform: a match type (ReplaceMatchType), the text or pattern
// to find and its replacement; both texts may hold column variables.
struct ReplaceTerm {
    int matchType = 0;
    QString find;
    QString replace;

    bool operator==(const ReplaceTerm &other) const
    {
        return matchType == other.matchType && find == other.find && replace == other.replace;
    }
    bool operator!=(const ReplaceTerm &other) const { return !(*this == other); }
};

// One default term.
QList<ReplaceTerm> defaultReplaceTerms();
// True when no term can change a value: Text and Exact text terms with an empty find text
// or find equal to replace, Regex terms with an empty pattern. An empty list gives true.
bool replaceTermsChangeNothing(const QList<ReplaceTerm> &terms);

// [[match type, find, replace], ...]
QVariant replaceTermsToVariant(const QList<ReplaceTerm> &terms);
// Reads the list form; items shorter than three are skipped, unknown match types become 0.
QList<ReplaceTerm> replaceTermsFromVariant(const QVariant &value);
