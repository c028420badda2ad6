#pragma once

// Writing a dataset as a YAML sequence of mappings or as vCard 3.0 records, and the keys both
// (and the Markdown header) take from the dataset.

#include "output/outputwriter.h"

#include <QString>
#include <QStringList>

class EncodingCheck;

// Dataset::columnNames, or "value1", "value2", ... for a dataset without header.
QStringList headerKeys(const Dataset &dataset);

// One cell as a YAML scalar that reads back as the same (trimmed) text: plain where that is
// safe (canonical numbers such as 30 or -2.5 included), else single-quoted ("'" doubled), or
// double-quoted with escapes when it holds line breaks, other control characters, U+FFFE or
// U+FFFF, or characters the encoding (encodable, may be null) cannot hold. An empty cell is ''
// (nothing at all would read as null). A lone surrogate becomes U+FFFD, counted in *changed
// (may be null).
QString yamlQuote(const QString &text, int *changed = nullptr,
                  const EncodingCheck *encodable = nullptr);

// One document: "#" and the comment (every comment line starts with "#"), "---", then per
// row "-" and one "key: value" line per column indented by indentWidth spaces (a key of more
// than 1024 characters as the explicit "? key" with ": value" below it). message (may
// be null) gets a warning that counts the characters changed (see yamlQuote; what YAML does
// not take is left out of the comment).
bool writeYaml(QTextStream &stream, const Dataset &dataset, bool byteOrderMark,
               const QString &encoding, int indentWidth, const QString &comment, int lineEnding,
               const WriteProgress &progress, QString *error = nullptr, QString *message = nullptr);

// One vCard 3.0 record per row, one "NAME:value" property per column. Values are trimmed and
// escaped as vCard 3.0 asks: "\\", "\;", "\," and "\n" for every line break. NUL is left
// out and a lone surrogate written as U+FFFD; message (may be null) then gets a warning that
// counts them. Each column's name is written so that the vCard reader reads it back as a
// column of its own (no line starting with white space, no second column of one name); message
// then names every column read back under another name.
bool writeVCard(QTextStream &stream, const Dataset &dataset, bool byteOrderMark,
                const QString &encoding, int lineEnding, const WriteProgress &progress,
                QString *error = nullptr, QString *message = nullptr);

// The writers behind the table of writers.
class YamlWriter : public OutputWriter
{
public:
    bool write(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
               const WriteProgress &progress, QString *message, QString *error) const override;
};

class VCardWriter : public OutputWriter
{
public:
    bool write(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
               const WriteProgress &progress, QString *message, QString *error) const override;
};
