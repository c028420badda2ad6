#pragma once

// Writing a dataset as JSON or XML through a tree of nodes shaped by the column names: a
// name with dots such as address.city becomes an object (element) address with a member
// (child element) city.

#include "data/enumerationsio.h"
#include "output/outputwriter.h"

#include <QMap>
#include <QString>
#include <QStringList>

class DataTreeNode;

// The text with '"', "/" and "\" escaped, \b \t \n \f \r for those characters and \u00XX
// for the other control characters, so that the output always parses as JSON, and U+FEFF as
// \ufeff (a reader may take it for a byte order mark and drop it where a text starts with it);
// a lone surrogate, which no encoding holds, becomes U+FFFD.
QString jsonEscape(const QString &text);

// The text XML-escaped without the characters XML 1.0 forbids (UnwritableRule::Xml: the C0
// controls but tab, LF and CR, U+FFFE and U+FFFF left out, a lone surrogate as U+FFFD); for a
// name (forValue false) leading "!" removed and spaces turned into "-"; a value's CR is written
// "&#13;", which a reader gives back as CR. dropped (may be null)
// counts the characters left out or replaced.
QString xmlName(const QString &text, bool forValue, int *dropped = nullptr);

// A well-formed XML name for an element or attribute: leading "!" removed, spaces turned
// into "-", every other character that cannot stand in a name (markup, punctuation, ':',
// control characters, letters outside the XML 1.0 name classes of data/xmlnamechars.h) turned
// into "_", and "_" put in front of a name that does not start with a letter or "_" or that
// starts with the reserved "xml" in any case (an empty name gives "_"). The output item warns
// about such column names.
QString xmlTagName(const QString &text);

// True when the encoding name holds "utf" in any case.
bool isUtfCodec(const QString &encoding);

// An array of one object per row, the columns laid out by NestedLayout (data/nestednames.h):
// message (may be null) gets a warning naming each column whose name a reader would read
// back as another (NestedLayout::readBackMessages). Objects nested deeper than the JSON reader
// reads fail the write (error set) before anything is written. options.jsonTypes maps a column
// index to its JsonType (absent: String); a Boolean or Number value that does not fit its type is
// written null, counted in options.issueCount and described in options.issues (the first five). An
// empty Raw data value is null. A lone surrogate is written as U+FFFD, and message then gets a
// warning that counts them. Empty values are left out with the item's remove empty option.
bool writeJson(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
               const WriteProgress &progress, QString *message = nullptr, QString *error = nullptr);

// The XML declaration, the comment ("--" broken up), then the root element (the item's root
// path, dotted for nested elements) holding one element per row (its row path likewise); the
// columns are laid out by NestedLayout (data/nestednames.h), "_" leaves as attributes, a value
// beside child elements as the element's text before them, and message (may be null) gets the
// warnings of NestedLayout::readBackMessages: each column a reader would read back under
// another name, the columns it adds for elements that hold others and the order it gives.
// A name longer than the XML reader takes, or elements nested deeper than it reads, fail the
// write (error set) before anything is written. The item's text
// above and below the root is written around the root start tag. Characters XML forbids are
// left out (see xmlName); message then gets a warning that counts them and names the first
// cell holding one.
bool writeXml(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
              const WriteProgress &progress, QString *message = nullptr, QString *error = nullptr);

// One element and its subtree; above and below are written around its start tag when it
// has no attributes. dropped (may be null) counts the forbidden characters left out.
void writeXmlNode(QTextStream &stream, const DataTreeNode *node, int indentWidth,
                  const QString &terminator, const QString &above, const QString &below,
                  int *dropped = nullptr);

// The writers behind the table of writers.
class JsonWriter : public OutputWriter
{
public:
    bool write(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
               const WriteProgress &progress, QString *message, QString *error) const override;
};

class XmlWriter : public OutputWriter
{
public:
    bool write(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
               const WriteProgress &progress, QString *message, QString *error) const override;
};
