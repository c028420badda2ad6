#pragma once

// The characters an XML 1.0 name may hold, as the XML reader (QXmlStreamReader) and other
// common readers take them: the character classes of the fourth edition of XML 1.0, which are
// narrower than what QChar::isLetter() calls a letter (Ethiopic, Khmer or Cherokee letters are
// letters but not name characters). A character outside the Basic Multilingual Plane is never
// a name character. ':' is left out: it separates a namespace prefix from a name.

#include <QChar>

// Whether c may start a name (a letter or '_').
bool isXmlNameStartChar(QChar c);
// Whether c may stand in a name after its first character (a start character, a digit, a
// combining mark, an extender, '-' or '.').
bool isXmlNameChar(QChar c);

// The longest name, in characters, that the XML reader takes.
constexpr int MaxXmlNameLength = 4096;
