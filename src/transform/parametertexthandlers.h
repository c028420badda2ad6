#pragma once

// The document text of each option kind, read and written by the kind itself: the rows of
// the option-kind table (parameterkinds.cpp) point here. Private to src/transform.

#include <QString>
#include <QStringList>

#include <functional>

class Parameter;

// A stop asked for (Stop, a stop signal), looked at every 65,536 fields of a long list.
bool documentTextStopAskedAt(int field);

// The per-kind readers and writers; a friend of Parameter.
struct ParameterTextHandlers {
    // Readers take the document text as it stands (fields still percent-encoded) and the
    // document's format version, and change only the value (and the messages of the resolve).
    static void readSingleColumn(Parameter &o, const QString &text, int version);
    static void readColumnList(Parameter &o, const QString &text, int version);
    static void readSortColumns(Parameter &o, const QString &text, int version);
    static void readFilterColumns(Parameter &o, const QString &text, int version);
    static void readBool(Parameter &o, const QString &text, int version);
    static void readSelection(Parameter &o, const QString &text, int version);
    static void readText(Parameter &o, const QString &text, int version);
    static void readInt(Parameter &o, const QString &text, int version);
    static void readChar(Parameter &o, const QString &text, int version);
    static void readIf(Parameter &o, const QString &text, int version);
    static void readRenameColumns(Parameter &o, const QString &text, int version);
    static void readSplitRows(Parameter &o, const QString &text, int version);
    static void readUnique(Parameter &o, const QString &text, int version);
    static void readReplaceTerms(Parameter &o, const QString &text, int version);
    static void readReal(Parameter &o, const QString &text, int version);
    static void readVerifyRules(Parameter &o, const QString &text, int version);
    static void readDate(Parameter &o, const QString &text, int version);
    static void readLocale(Parameter &o, const QString &text, int version);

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

private:
    // The decoded fields of a multi-field text; false (the resolve marked as stopped) when a
    // stop was asked for while they were read.
    static bool fieldsOf(Parameter &o, const QString &text, QStringList *fields);
    // Each decoded field of a column list, walked without a list of the fields; false (the
    // resolve marked as stopped, the value left as it was) when a stop came first.
    static bool walkColumnList(Parameter &o, const QString &text,
                               const std::function<void(const QString &)> &take);
    // "'%1': '%2' is not a valid value" among the resolve's warnings: the text does not read
    // as a value of the kind, so the option keeps its value.
    static void notReadable(Parameter &o, const QString &field);
};
