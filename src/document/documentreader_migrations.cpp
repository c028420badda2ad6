// Option texts of older document versions brought up to date while a document is read.

#include "document/documentreader.h"

#include "data/numbertext.h"
#include "data/textutils.h"

// At most one rule applies to an option, and without a match both texts stay as stored.
// Comparisons use the decoded value, so a replacement text is encoded again before it is written
// back.
void migrateOptionOnRead(int version, const QString &transformName, QString &optionName,
                         QString &value)
{
    const QString decoded = percentDecode(value);
    if (version < 78 && transformName == QLatin1String("Random") &&
        optionName == QLatin1String("Maximum_Int")) {
        bool ok = false;
        const qlonglong n = decoded.trimmed().toLongLong(&ok);
        // A stored "100" becomes "99"; text that is not a whole number is left alone.
        if (ok)
            value = QString::number(n - 1);
        return;
    }
    // One old option became two, so the value decides the new name. "2020-3-5" gets the suffix
    // _Date and is padded to "2020-03-05"; "12" gets _Int and stays "12"; "abc" gets _Int and
    // becomes "0".
    if (version < 79 && transformName == QLatin1String("Sequence") &&
        (optionName == QLatin1String("User_Define_Minimum_Missing") ||
         optionName == QLatin1String("User_Define_Maximum_Missing"))) {
        const QDate date = textToDate(decoded, QStringLiteral("yyyy-M-d"));
        if (date.isValid()) {
            optionName += QStringLiteral("_Date");
            value = percentEncode(date.toString(QStringLiteral("yyyy-MM-dd")));
        } else {
            optionName += QStringLiteral("_Int");
            bool ok = false;
            decoded.trimmed().toLongLong(&ok);
            if (!ok)
                value = QStringLiteral("0");
        }
        return;
    }
    // Tests for exactly version 85, so the same text in older or newer documents is kept.
    if (version == 85 && transformName == QLatin1String("Split") &&
        optionName == QLatin1String("Into") && decoded == QLatin1String("One hot encoding")) {
        value = percentEncode(QStringLiteral("Multi hot encoding"));
    }
}

void migrateOptionOnApply(int version, const QString &displayName, const QString &optionName,
                          QString &value)
{
    const QString decoded = percentDecode(value);
    if (version <= 58 && displayName == QLatin1String("Split Col") &&
        optionName == QLatin1String("Delimiter_Type")) {
        // The trailing space belongs to the old texts and the comparison is exact; other delimiter
        // types pass through unchanged.
        if (decoded == QLatin1String("Text "))
            value = percentEncode(QStringLiteral("Text delimiter"));
        else if (decoded == QLatin1String("Regex "))
            value = percentEncode(QStringLiteral("Regex delimiter"));
        return;
    }
    if (version <= 67 && displayName == QLatin1String("Calculate") &&
        optionName == QLatin1String("Operation") && decoded == QLatin1String("JulianDay")) {
        value = percentEncode(QStringLiteral("DateToJulianDay"));
    }
}
