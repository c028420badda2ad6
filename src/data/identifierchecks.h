#pragma once

#include <QString>

// Checks of identifier values. Each returns 0 when the value is valid, else the code of the
// first fault found: 1 wrong length, 2 wrong check digit (for checkAsin: a character that is
// not allowed), 3 a character that is not allowed, 4 a bad ISBN-13 prefix or an unknown IBAN
// country, 5 a letter that is not upper case (checkIban with upperCaseOnly). Digits of any
// script count with their values; white space is skipped.

// An EAN-13 bar code number.
int checkEan13(const QString &text);

// A GTIN of 8, 12, 13 or 14 digits.
int checkGtin(const QString &text);

// A UPC-A number of 12 digits.
int checkUpcA(const QString &text);

// An ISBN-10 (last character may be X) or ISBN-13; hyphens are skipped.
int checkIsbn(const QString &text);

// An IBAN (ISO 13616, MOD 97-10). Without upperCaseOnly letters are upper-cased first.
int checkIban(const QString &text, bool upperCaseOnly);

// A ten-character code of ASCII letters and digits; lower case only without upperCaseOnly.
int checkAsin(const QString &text, bool upperCaseOnly);
