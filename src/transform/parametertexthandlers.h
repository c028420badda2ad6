#pragma once

// The document text of each option kind, read and written by the kind itself: the rows of
// the option-kind table (parameterkinds.cpp) point here. Private to src/transform.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ColumnRef;
class Parameter;

// A stop asked for (Stop, a stop signal), looked at every 65,536 fields of a long list.
bool documentTextStopAskedAt(int field);

// The per-kind readers and writers; a friend of Parameter.
struct ParameterTextHandlers {
    // Readers take the document text as it stands (fields still percent-encoded) and the
    // document's format version, and change only the value (and the messages of the resolve).
    // False when a stop asked for while a long list was read cut the reading short: the value
    // is then left as it was.
    static bool readSingleColumn(Parameter &o, const QString &text, int version);
    static bool readColumnList(Parameter &o, const QString &text, int version);
    static bool readSortColumns(Parameter &o, const QString &text, int version);
    static bool readFilterColumns(Parameter &o, const QString &text, int version);
    static bool readBool(Parameter &o, const QString &text, int version);
    static bool readSelection(Parameter &o, const QString &text, int version);
    static bool readText(Parameter &o, const QString &text, int version);
    static bool readInt(Parameter &o, const QString &text, int version);
    static bool readChar(Parameter &o, const QString &text, int version);
    static bool readIf(Parameter &o, const QString &text, int version);
    static bool readRenameColumns(Parameter &o, const QString &text, int version);
    static bool readSplitRows(Parameter &o, const QString &text, int version);
    static bool readUnique(Parameter &o, const QString &text, int version);
    static bool readReplaceTerms(Parameter &o, const QString &text, int version);
    static bool readReal(Parameter &o, const QString &text, int version);
    static bool readVerifyRules(Parameter &o, const QString &text, int version);
    static bool readDate(Parameter &o, const QString &text, int version);
    static bool readLocale(Parameter &o, const QString &text, int version);
    static bool readColumnCodes(Parameter &o, const QString &text, int version);

    // Writers give the fields of the value's text, each percent-encoded; columns as 1-based
    // numbers in the source item's current dataset.
    static QStringList writeSingleColumn(const Parameter &o);
    static QStringList writeColumnList(const Parameter &o);
    static QStringList writeSortColumns(const Parameter &o);
    static QStringList writeFilterColumns(const Parameter &o);
    static QStringList writeBool(const Parameter &o);
    static QStringList writeSelection(const Parameter &o);
    static QStringList writeText(const Parameter &o);
    static QStringList writeInt(const Parameter &o);
    static QStringList writeChar(const Parameter &o);
    static QStringList writeIf(const Parameter &o);
    static QStringList writeRenameColumns(const Parameter &o);
    static QStringList writeSplitRows(const Parameter &o);
    static QStringList writeUnique(const Parameter &o);
    static QStringList writeReplaceTerms(const Parameter &o);
    static QStringList writeReal(const Parameter &o);
    static QStringList writeVerifyRules(const Parameter &o);
    static QStringList writeDate(const Parameter &o);
    static QStringList writeLocale(const Parameter &o);
    static QStringList writeColumnCodes(const Parameter &o);

    // The column numbers each kind's text names (DocumentTextColumns), read by the same
    // layout as the readers above.
    static QList<int> columnsOfSingleColumn(const QString &text);
    static QList<int> columnsOfColumnList(const QString &text);
    static QList<int> columnsOfFilterColumns(const QString &text);
    static QList<int> columnsOfIf(const QString &text);
    static QList<int> columnsOfRenameColumns(const QString &text);
    static QList<int> columnsOfSplitRows(const QString &text);
    static QList<int> columnsOfUnique(const QString &text);
    static QList<int> columnsOfVerifyRules(const QString &text);
    static QList<int> columnsOfColumnCodes(const QString &text);

    // The fields of a text of an older document format (decoded) in today's meaning: the
    // kinds whose readers depend on the format version (DocumentTextUpgrade).
    static void upgradeFilterColumns(QStringList &fields, int version);
    static void upgradeIf(QStringList &fields, int version);

    // The decoded fields of a text of the kind, encoded as its writer writes them and joined
    // by U+001F: every field percent-encoded, but the If's markers, which stand as they are.
    static QString encodedText(int type, const QStringList &fields);

private:
    // The decoded fields of a multi-field text; false when a stop was asked for while they
    // were read.
    static bool fieldsOf(const QString &text, QStringList *fields);
    // Each decoded field of a column list, walked without a list of the fields; false when a
    // stop came first.
    static bool walkColumnList(const QString &text,
                               const std::function<void(const QString &)> &take);
    // The fields of a text of a code per column (Unique, column codes): the code of each
    // column the text has a field for (the source's, and those it lacks now at their places),
    // `none` for a column without one.
    static QStringList writeCodePerColumn(const Parameter &o, int none);
    // The column numbers of such a text whose codes `namesColumn` takes.
    static QList<int> columnsWithCodes(const QString &text,
                                       const std::function<bool(int code)> &namesColumn);
    // "'%1': '%2' is not a valid value" among the resolve's warnings: the text does not read
    // as a value of the kind, so the option keeps its value.
    static void notReadable(Parameter &o, const QString &field);
    // The column of a condition's field (a Filter term, an If condition): null for any column
    // (0 or an empty field). False, with notReadable's warning, for a field that is no column
    // number: the condition is left out, never read as one on any column.
    static bool readConditionColumn(Parameter &o, const QString &field, ColumnRef *column);
};
