#pragma once

// The value readers and writers of the ".transform" document format: attributes and child
// values of DOM elements, percent-encoded, with their defaults. The document reader and
// writer use them, and so do the option groups of inputs and outputs, which read and write
// their own attributes; the element and attribute names are in data/documentkeys.h.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class QDomDocument;
class QDomElement;

// --- Value readers -------------------------------------------------------------------------
// Every reader takes the default when the attribute is missing; the number readers also when
// its text is not a number. Texts are percent-decoded.

// The attribute percent-decoded; the default (decoded too) when it is missing.
QString readTextAttribute(const QDomElement &element, const QString &name,
                          const QString &defaultText = QString());
// The attribute exactly as stored (option texts and column references).
QString readRawAttribute(const QDomElement &element, const QString &name,
                         const QString &defaultText = QString());
int readIntAttribute(const QDomElement &element, const QString &name, int defaultValue);
// True for any number other than 0.
bool readBoolAttribute(const QDomElement &element, const QString &name, bool defaultValue);
// Non-finite numbers (nan, inf) read as the default.
double readDoubleAttribute(const QDomElement &element, const QString &name, double defaultValue);
// The first character of the decoded text; the default when empty.
QChar readCharAttribute(const QDomElement &element, const QString &name, QChar defaultChar);
// An opaque colour; fewer than three parts give an invalid colour, a missing attribute the
// default.
QColor readColorAttribute(const QDomElement &element, const QString &name,
                          const QColor &defaultColor);
// Split on U+001F (or "^" when the value holds none), every item decoded; a missing or empty
// value gives an empty list.
QStringList readTextListAttribute(const QDomElement &element, const QString &name);
// As a text list; items that are not numbers are dropped.
QList<int> readIntListAttribute(const QDomElement &element, const QString &name);
// Exactly two finite numbers (U+001F or "^" between them); otherwise the default.
QPointF readPointAttribute(const QDomElement &element, const QString &name,
                           const QPointF &defaultPoint);
// The attribute is there with a non-empty value.
bool hasAttributeText(const QDomElement &element, const QString &name);
// The first child element with the tag; a null element when there is none.
QDomElement childElementByTag(const QDomElement &parent, const QString &tag);
// The child's "value" decoded; the default when the child or its attribute is missing.
QString readChildValue(const QDomElement &parent, const QString &tag,
                       const QString &defaultText = QString());
// The child's "value" as an int: the default when missing, 0 when not a number.
int readChildIntValue(const QDomElement &parent, const QString &tag, int defaultValue);

// --- Value writers -------------------------------------------------------------------------

// Shortest decimal text that reads back to the same double ("0.1", "1234567.89", "1e+06").
QString realToText(double value);
// A new empty document whose document type has the given name (the product word for every
// document and clipboard text).
QDomDocument newDomDocument(const QString &doctypeName);
// Appends <name value="..."/> to parent with the percent-encoded text; no "value" attribute
// when the text is empty.
void appendValueElement(QDomDocument &document, QDomElement &parent, const QString &name,
                        const QString &text);
// As appendValueElement with the decimal number (the attribute is always there).
void appendIntValueElement(QDomDocument &document, QDomElement &parent, const QString &name,
                           int number);
// With skipIfEmpty an empty text sets nothing; with encode the text is percent-encoded,
// else written as it stands (texts made of encoded pieces already).
void writeTextAttribute(QDomElement &element, const QString &name, const QString &text,
                        bool skipIfEmpty = true, bool encode = true);
// Decimal; also for enumerations.
void writeIntAttribute(QDomElement &element, const QString &name, int value);
// "1" or "0".
void writeBoolAttribute(QDomElement &element, const QString &name, bool value);
// realToText, percent-encoded ("1e%2B06").
void writeDoubleAttribute(QDomElement &element, const QString &name, double value);
// Red, green and blue joined by U+001F, percent-encoded; nothing for an invalid colour.
void writeColorAttribute(QDomElement &element, const QString &name, const QColor &color);
// Items percent-encoded and joined by U+001F; nothing when the joined text is empty (no
// items, or one empty item).
void writeTextListAttribute(QDomElement &element, const QString &name, const QStringList &list);
// Decimal numbers joined by U+001F; nothing for an empty list.
void writeIntListAttribute(QDomElement &element, const QString &name, const QList<int> &list);
// x and y as reals, each percent-encoded, joined by U+001F.
void writePointAttribute(QDomElement &element, const QString &name, const QPointF &point);
// As writePointAttribute joined by "^" (the older "pos" form).
void writeCaretPointAttribute(QDomElement &element, const QString &name, const QPointF &point);
// One character percent-encoded; a null character is written "%00".
void writeCharAttribute(QDomElement &element, const QString &name, QChar c);

// Paths stored in documents, turned into this platform's form: trimmed, backslashes become
// "/", a drive letter before the first separator ("C:\data") is dropped, and a network path
// ("\\host\share") keeps its two leading separators. Never fails.
QString normalizeWindowsPath(const QString &path);
