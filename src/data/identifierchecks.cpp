/*
 * Checks product, book and bank account numbers typed as text and returns 0 when one passes,
 * otherwise a small code for the first failure found. Each check first filters the characters,
 * skipping white space, then tests the length and, except for checkAsin, a checksum. The EAN, UPC
 * and GTIN checks share collectDigits and checkDigit and differ in weights and lengths. Codes are
 * not uniform: 2 is a failed checksum elsewhere but a refused character in checkAsin.
 */
#include "data/identifierchecks.h"

#include <QHash>
#include <QVector>

namespace
{

// Reads the digits of text, skipping white space; false when another character occurs.
bool collectDigits(const QString &text, QVector<int> &digits)
{
    // On a refused character the digits read so far stay in the list, so callers must drop it when
    // this returns false.
    for (const QChar c : text) {
        if (c.isDigit())
            digits.append(c.digitValue());
        else if (!c.isSpace())
            return false;
    }
    return true;
}

// The check digit over all but the last digit, weighting from the left with first, other,
// first, ...
int checkDigit(const QVector<int> &digits, int first, int other)
{
    int sum = 0;
    for (int i = 0; i + 1 < digits.size(); ++i)
        sum += digits.at(i) * (i % 2 == 0 ? first : other);
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten. For 4006381333931
    // with weights 1 and 3 the sum is 89, which gives 1, the last digit.
    return (10 - sum % 10) % 10;
}

int checkDigitList(const QString &text, int length, int first, int other)
{
    QVector<int> digits;
    if (!collectDigits(text, digits))
        return 3;
    // This test must precede digits.last(), which needs a list that is not empty.
    if (digits.size() != length)
        return 1;
    return checkDigit(digits, first, other) == digits.last() ? 0 : 2;
}

const QHash<QString, int> &ibanLengths()
{
    static const QHash<QString, int> lengths = {
        {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16},
        {"BG", 22}, {"BH", 22}, {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22},
        {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DJ", 27}, {"DK", 18}, {"DO", 28}, {"EE", 20},
        {"EG", 29}, {"ES", 24}, {"FI", 18}, {"FK", 18}, {"FO", 18}, {"FR", 27}, {"GB", 22},
        {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27}, {"GT", 28}, {"HN", 28}, {"HR", 21},
        {"HU", 28}, {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26}, {"IT", 27}, {"JO", 30},
        {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21}, {"LT", 20}, {"LU", 20},
        {"LV", 21}, {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MN", 20},
        {"MR", 27}, {"MT", 31}, {"MU", 30}, {"NI", 28}, {"NL", 18}, {"NO", 15}, {"OM", 23},
        {"PK", 24}, {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22},
        {"RU", 33}, {"SA", 24}, {"SC", 31}, {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24},
        {"SM", 27}, {"SO", 23}, {"ST", 25}, {"SV", 28}, {"TL", 23}, {"TN", 24}, {"TR", 26},
        {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20}, {"YE", 30},
    };
    return lengths;
}

bool isAsciiUpper(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

} // namespace

int checkEan13(const QString &text)
{
    return checkDigitList(text, 13, 1, 3);
}

int checkUpcA(const QString &text)
{
    return checkDigitList(text, 12, 3, 1);
}

int checkGtin(const QString &text)
{
    QVector<int> digits;
    if (!collectDigits(text, digits))
        return 3;
    const int n = digits.size();
    if (n != 8 && n != 12 && n != 13 && n != 14)
        return 1;
    // Zeros in front add nothing to the sum but bring each length to 14 places, so the digit
    // before the check digit always has weight 3. 96385074 gets six zeros, sums to 86 and needs
    // the check digit 4.
    digits.insert(0, 14 - n, 0);
    return checkDigit(digits, 3, 1) == digits.last() ? 0 : 2;
}

int checkIsbn(const QString &text)
{
    QVector<int> values;
    // Hyphens are skipped here, unlike in the digit-only checks. An X counts as 10 only after nine
    // values; anywhere else it is refused.
    for (const QChar c : text) {
        if (c.isDigit())
            values.append(c.digitValue());
        else if (c == QLatin1Char('-') || c.isSpace())
            continue;
        else if ((c == QLatin1Char('x') || c == QLatin1Char('X')) && values.size() == 9)
            values.append(10);
        else
            return 3;
    }

    if (values.size() == 10) {
        int sum = 0;
        for (int i = 0; i < 10; ++i)
            sum += values.at(i) * (10 - i);
        // The sum includes the check digit, so it must divide by 11: 0306406152 gives 132, which
        // is 12 times 11.
        return sum % 11 == 0 ? 0 : 2;
    }
    if (values.size() == 13) {
        // An X is accepted only as the tenth value, which cannot be part of an ISBN-13.
        if (values.at(9) == 10)
            return 3;
        if (values.at(0) != 9 || values.at(1) != 7 || (values.at(2) != 8 && values.at(2) != 9))
            return 4;
        int sum = 0;
        for (int i = 0; i < 13; ++i)
            sum += values.at(i) * (i % 2 == 0 ? 1 : 3);
        return sum % 10 == 0 ? 0 : 2;
    }
    return 1;
}

int checkIban(const QString &text, bool upperCaseOnly)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (const QChar c : text) {
        if (c.isDigit()) {
            cleaned.append(c);
        } else if (c.isLetter()) {
            if (upperCaseOnly) {
                // Letters without case are not upper case either, so they also end here with 5.
                if (!c.isUpper())
                    return 5;
                cleaned.append(c);
            } else {
                cleaned.append(c.toUpper());
            }
        } else if (!c.isSpace()) {
            return 3;
        }
    }

    // Too short for a country code; empty text ends here too.
    if (cleaned.size() < 2)
        return 1;
    // The country comes before the length because the expected length depends on it.
    const auto it = ibanLengths().constFind(cleaned.left(2));
    if (it == ibanLengths().constEnd())
        return 4;
    if (cleaned.size() != it.value())
        return 1;

    // The country code and check digits move to the end before the remainder is taken.
    const QString rearranged = cleaned.mid(4) + cleaned.left(4);
    int remainder = 0;
    for (const QChar c : rearranged) {
        if (c.isDigit()) {
            remainder = (remainder * 10 + c.digitValue()) % 97;
        } else if (isAsciiUpper(c)) {
            const int value = c.unicode() - 'A' + 10;
            // A letter stands for two decimal digits, A as 10 to Z as 35, hence the factor 100.
            // From remainder 5, a B gives 511 and leaves 26. Reducing at each step keeps the value
            // far within an int, however long the number.
            remainder = (remainder * 100 + value) % 97;
        } else {
            // Letters of other alphabets pass the cleaning but have no value in the check.
            return 3;
        }
    }
    return remainder == 1 ? 0 : 2;
}

int checkAsin(const QString &text, bool upperCaseOnly)
{
    int count = 0;
    for (const QChar c : text) {
        if (c.isDigit()) {
            ++count;
        } else if (c.isLetter()) {
            const bool lower = c >= QLatin1Char('a') && c <= QLatin1Char('z');
            // Letters outside A to Z and a to z are refused in both modes.
            if (!isAsciiUpper(c) && (upperCaseOnly || !lower))
                return 2;
            ++count;
        } else if (!c.isSpace()) {
            return 2;
        }
    }
    // There is no checksum, so any ten accepted characters pass.
    return count == 10 ? 0 : 1;
}
