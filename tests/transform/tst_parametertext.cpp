#include "data/enumerationsio.h"
#include "support/stubitem.h"
#include "transform/optioncheck.h"
#include "transform/parameter.h"
#include "transform/records/columnrename.h"
#include "transform/records/filterterms.h"
#include "transform/records/ifrules.h"
#include "transform/records/replaceterm.h"
#include "transform/records/sortcolumn.h"
#include "transform/records/splitrowsspec.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/records/verifycatalogue.h"
#include "transform/records/verifyrule.h"

#include <QtTest>

#include <memory>

namespace T = ParameterType;

namespace
{
const QString US(QChar(0x1F));
}

class TstParameterText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // The next test's data is made from the source's four columns.
    void cleanup() { init(); }
    void writtenText_data();
    void writtenText();
    void textKeptWhileSourceNarrowed_data() { writtenText_data(); }
    void textKeptWhileSourceNarrowed();
    void heldCopyWritesTheOriginalsText_data() { writtenText_data(); }
    void heldCopyWritesTheOriginalsText();
    void readText_data();
    void readText();
    void sortLevelsOutOfRange_data();
    void sortLevelsOutOfRange();
    void conditionColumnsOutOfRange_data();
    void conditionColumnsOutOfRange();
    void verifyRulesRoundTrip();
    void columnOptionsWithoutSource();
    void pendingTextWrittenBack();
    void olderTextWrittenInTodaysMeaning_data();
    void olderTextWrittenInTodaysMeaning();
    void resolvePending();
    void lastResolvedTextKept();
    void pendingJudgedByStoredText_data();
    void pendingJudgedByStoredText();

private:
    Parameter option(int type, const QVariant &value) const;
    std::unique_ptr<StubItem> m_source; // columns A, B, C, D, up to date
};

void TstParameterText::initTestCase()
{
    m_source.reset(new StubItem);
    m_source->setData({"A", "B", "C", "D"}, {{"1", "2", "3", "4"}});
    m_source->setStatus(StatusDone, false);
}

void TstParameterText::init()
{
    if (m_source->dataset()->columnCount() != 4)
        m_source->setData({"A", "B", "C", "D"}, {{"1", "2", "3", "4"}});
    m_source->setStatus(StatusDone, false);
}

Parameter TstParameterText::option(int type, const QVariant &value) const
{
    Parameter p(type, QStringLiteral("Option"), QStringLiteral("Option"), m_source.get());
    p.setChoices(QStringList{"first", "second", "a^b"});
    p.setValue(value);
    return p;
}

// Each value is written as the expected text, and that text read into a fresh option of the
// same source gives the same text again.
void TstParameterText::writtenText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    const ColumnRef a = m_source->ref(0), b = m_source->ref(1), c = m_source->ref(2),
                    d = m_source->ref(3);
    QTest::newRow("single column") << int(T::SingleColumn) << c.toVariant() << "3";
    QTest::newRow("single column none") << int(T::SingleColumn) << QVariant() << "0";
    QTest::newRow("column list in stored order")
        << int(T::MultipleColumns) << ColumnRef::listToVariant({c, ColumnRef(999, 1), a})
        << "3" + US + "1";
    QTest::newRow("sort directions")
        << int(T::SortColumns) << sortColumnsToVariant({{c, true}, {a, false}}) << "3" + US + "-1";

    FilterTerms filter;
    filter.terms.append(ColumnCondition(b, CompareEqual, "a b"));
    QTest::newRow("filter term encoded") << int(T::FilterColumns) << filterTermsToVariant(filter)
                                         << "1" + US + "1" + US + "2" + US + "1" + US + "a%20b";

    IfRules rules;
    IfClause clause;
    clause.conditions.append(ColumnCondition(b, CompareEqual, "x"));
    clause.thenValue = "y y";
    rules.clauses.append(clause);
    rules.elseValue = "z";
    QTest::newRow("if rules")
        << int(T::If) << ifRulesToVariant(rules)
        << QStringList{"*StartIf*", "2", "1", "x", "*EndIf*", "y%20y", "z"}.join(US);

    QTest::newRow("rename second of four")
        << int(T::RenameColumns) << columnRenamesToVariant({{b, "New B"}})
        << QStringList{"%2ANORENAME%2A", "New%20B", "%2ANORENAME%2A", "%2ANORENAME%2A"}.join(US);

    SplitRowsSpec split;
    split.mode = 2;
    split.times = 3;
    split.every = 2;
    split.startColumn = b;
    split.matchValue = "v w";
    QTest::newRow("split rows") << int(T::SplitRows) << splitRowsSpecToVariant(split)
                                << QStringList{"2", "3", "2", "2", "1", "v%20w"}.join(US);
    QTest::newRow("unique per source column")
        << int(T::Unique) << uniqueColumnOptionsToVariant({{d, 0}})
        << QStringList{"1", "1", "1", "0"}.join(US);
    // Field texts holding the separators themselves stay whole.
    QTest::newRow("replace terms with separators inside")
        << int(T::ReplaceTerms) << replaceTermsToVariant({{1, "a^", "b" + US}})
        << "1" + US + "a%5E" + US + "b%1F";

    QTest::newRow("bool") << int(T::Bool) << QVariant(true) << "1";
    QTest::newRow("selection") << int(T::Selection) << QVariant("a^b") << "a%5Eb";
    QTest::newRow("selection not offered") << int(T::Selection) << QVariant("x") << "first";
    QTest::newRow("text") << int(T::Text) << QVariant(QString::fromUtf8("Grüße ^ 50%"))
                          << "Gr%C3%BC%C3%9Fe%20%5E%2050%25";
    QTest::newRow("int") << int(T::Int) << QVariant(-5) << "-5";
    QTest::newRow("char") << int(T::Char) << QVariant(QChar(',')) << "%2C";
    QTest::newRow("null char") << int(T::Char) << QVariant(QChar(0)) << "%00";
    // Reals keep every digit that matters.
    QTest::newRow("real") << int(T::Real) << QVariant(1234567.89) << "1234567.89";
    QTest::newRow("real exponent") << int(T::Real) << QVariant(1e6) << "1e%2B06";
    QTest::newRow("real tenth") << int(T::Real) << QVariant(0.1) << "0.1";
    QTest::newRow("real negative") << int(T::Real) << QVariant(-0.5) << "-0.5";
    QTest::newRow("date") << int(T::Date) << QVariant(QDate(2024, 2, 29)) << "2024-02-29";
    QTest::newRow("invalid date") << int(T::Date) << QVariant(QDate()) << "2000-01-01";
    QTest::newRow("locale") << int(T::Locale)
                            << QVariant::fromValue(QLocale(QLocale::French, QLocale::Canada))
                            << "fr-CA";
    QTest::newRow("label") << int(T::Label) << QVariant("shown") << "";
}

void TstParameterText::writtenText()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, text);

    const Parameter written = option(type, value);
    QCOMPARE(written.toString(), text);

    Parameter read = option(type, QVariant());
    read.fromString(text, 86);
    QCOMPARE(read.toString(), text);
}

// A copy of the option that holds its text as a load would (an undo state, a paste, a
// duplicate) writes the text the option writes, and reads back to the same value and text.
void TstParameterText::heldCopyWritesTheOriginalsText()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, text);

    const Parameter original = option(type, value);
    std::unique_ptr<Parameter> copy(original.clone());
    copy->columnText().holdDocumentText(*copy);
    QCOMPARE(copy->toString(), text);
    if (copy->hasPendingText())
        QVERIFY(copy->resolvePendingText().resolved());
    QCOMPARE(copy->value(), original.value());
    QCOMPARE(copy->toString(), text);
}

// The source loses every column but the first (an edit upstream): each value still writes a
// text that names every column it holds, at the places they had: read once the source has
// them again, it is the text written with every column there.
void TstParameterText::textKeptWhileSourceNarrowed()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, text);

    const Parameter written = option(type, value);
    Dataset narrowed;
    narrowed.setColumnCount(1);
    narrowed.setHeader({"A"});
    narrowed.appendRow({"1"});
    narrowed.setColumnRefs({m_source->ref(0)});
    m_source->setData(narrowed);
    m_source->setStatus(StatusDone, false);
    const QString kept = written.toString();
    init();
    Parameter read = option(type, QVariant());
    read.fromString(kept, 86);
    QCOMPARE(read.toString(), text);
}

// Reading: texts that keep the value, older forms and version migrations.
void TstParameterText::readText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("version");
    QTest::addColumn<QVariant>("after");

    const ColumnRef a = m_source->ref(0), c = m_source->ref(2);
    QTest::newRow("single column 0 clears")
        << int(T::SingleColumn) << c.toVariant() << "0" << 86 << QVariant();
    QTest::newRow("single column empty keeps")
        << int(T::SingleColumn) << c.toVariant() << "" << 86 << c.toVariant();
    QTest::newRow("bool 2") << int(T::Bool) << QVariant(0) << "2" << 86 << QVariant(1);
    QTest::newRow("bool text keeps") << int(T::Bool) << QVariant(0) << "yes" << 86 << QVariant(0);
    QTest::newRow("int not clamped") << int(T::Int) << QVariant(1) << "-7" << 86 << QVariant(-7);
    QTest::newRow("int text keeps") << int(T::Int) << QVariant(1) << "abc" << 86 << QVariant(1);
    QTest::newRow("real six digits")
        << int(T::Real) << QVariant(0.0) << "1.23457e%2B06" << 86 << QVariant(1234570.0);
    QTest::newRow("real nan keeps")
        << int(T::Real) << QVariant(2.0) << "nan" << 86 << QVariant(2.0);
    QTest::newRow("date bad keeps") << int(T::Date) << QVariant(QDate(2020, 1, 2)) << "2020-13-01"
                                    << 86 << QVariant(QDate(2020, 1, 2));
    QTest::newRow("date trimmed") << int(T::Date) << QVariant() << "%202021-05-06%20" << 86
                                  << QVariant(QDate(2021, 5, 6));
    QTest::newRow("char empty") << int(T::Char) << QVariant(QChar('x')) << "" << 86
                                << QVariant(QChar(0));
    // One-field texts are never split, so an unencoded "^" stays in the value.
    QTest::newRow("text keeps caret")
        << int(T::Text) << QVariant() << "a^b" << 86 << QVariant("a^b");
    QTest::newRow("columns, older caret form")
        << int(T::MultipleColumns) << QVariant() << "3^1" << 40 << ColumnRef::listToVariant({c, a});
    QTest::newRow("columns out of range dropped")
        << int(T::MultipleColumns) << QVariant() << "9" + US + "x" + US + "1" << 86
        << ColumnRef::listToVariant({a});

    FilterTerms migrated;
    migrated.terms.append(ColumnCondition(a, 19, "v"));
    FilterTerms kept;
    kept.terms.append(ColumnCondition(a, 14, "v"));
    const QString filterText = QStringList{"1", "1", "1", "14", "v"}.join(US);
    QTest::newRow("filter operator before 57") << int(T::FilterColumns) << QVariant() << filterText
                                               << 56 << filterTermsToVariant(migrated);
    QTest::newRow("filter operator from 57")
        << int(T::FilterColumns) << QVariant() << filterText << 57 << filterTermsToVariant(kept);
    FilterTerms dropped;
    dropped.keep = false;
    QTest::newRow("filter unknown operator dropped")
        << int(T::FilterColumns) << QVariant() << QStringList{"0", "1", "1", "25", "v"}.join(US)
        << 86 << filterTermsToVariant(dropped);

    // A clause without its "*EndIf*" is dropped; re-encoded markers read the same.
    IfRules ifRules;
    IfClause clause;
    clause.conditions.append(ColumnCondition(a, 20, "p"));
    clause.thenValue = "t";
    ifRules.clauses.append(clause);
    ifRules.elseValue = "e";
    QTest::newRow("if encoded markers, broken clause") << int(T::If) << QVariant()
                                                       << QStringList{"%2AStartIf%2A",
                                                                      "1",
                                                                      "15",
                                                                      "p",
                                                                      "%2AEndIf%2A",
                                                                      "t",
                                                                      "*StartIf*",
                                                                      "1",
                                                                      "1",
                                                                      "q",
                                                                      "e"}
                                                              .join(US)
                                                       << 50 << ifRulesToVariant(ifRules);

    QTest::newRow("split rows short gives default")
        << int(T::SplitRows) << QVariant() << "2" + US + "3" << 86
        << splitRowsSpecToVariant(SplitRowsSpec());
    QTest::newRow("replace partial group ignored")
        << int(T::ReplaceTerms) << QVariant() << QStringList{"99", "f", "r", "1"}.join(US) << 86
        << replaceTermsToVariant({{0, "f", "r"}});
    QTest::newRow("rename beyond source ignored")
        << int(T::RenameColumns) << QVariant()
        << QStringList{"N", "*NORENAME*", "", "", "Extra"}.join(US) << 86
        << columnRenamesToVariant({{a, "N"}, {m_source->ref(2), ""}, {m_source->ref(3), ""}});
}

void TstParameterText::readText()
{
    QFETCH(int, type);
    QFETCH(QVariant, before);
    QFETCH(QString, text);
    QFETCH(int, version);
    QFETCH(QVariant, after);

    Parameter p = option(type, before);
    p.fromString(text, version);
    QCOMPARE(p.value(), after);
}

void TstParameterText::sortLevelsOutOfRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("warning");
    // The lowest int has no column number (its magnitude is no int): not readable, as the
    // number one past the largest int is.
    QTest::newRow("lowest int") << "-2147483648"
                                << "'Option': '-2147483648' is not a valid value";
    QTest::newRow("past the largest int") << "2147483648"
                                          << "'Option': '2147483648' is not a valid value";
    QTest::newRow("a column the input lacks") << "-99"
                                              << "";
}

void TstParameterText::sortLevelsOutOfRange()
{
    QFETCH(QString, text);
    QFETCH(QString, warning);
    Parameter sort = option(T::SortColumns, QVariant());
    sort.fromString(text, 86);
    QStringList warnings;
    QStringList info;
    sort.takeResolveMessages(warnings, info);
    QCOMPARE(warnings.join('|'), warning);
    QVERIFY(sort.sortColumns().isEmpty());
    QVERIFY(!documentTextColumnNumbers(T::SortColumns, text).contains(0));
}

void TstParameterText::conditionColumnsOutOfRange_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("warning");
    for (const int type : {int(T::FilterColumns), int(T::If)}) {
        const QString kind = type == T::FilterColumns ? "filter term" : "if condition";
        const auto row = [&kind](const char *what) -> QTestData & {
            return QTest::newRow(qPrintable(kind + ", " + what));
        };
        // A column number that does not fit is refused, never read as any column (0).
        row("past the largest int") << type << "2147483648"
                                    << "'Option': '2147483648' is not a valid value";
        row("below 0") << type << "-1"
                       << "'Option': '-1' is not a valid value";
        row("lowest int") << type << "-2147483648"
                          << "'Option': '-2147483648' is not a valid value";
        row("no number") << type << "x"
                         << "'Option': 'x' is not a valid value";
        // What the old reading decided right stays: 0 and an empty field are any column, a
        // column number is that column.
        row("any column") << type << "0"
                          << "";
        row("empty field") << type << ""
                           << "";
        row("a column of the input") << type << "2"
                                     << "";
    }
}

// A condition whose column field is no column number is refused with the option's warning and
// left out; any column stays for 0 and an empty field only.
void TstParameterText::conditionColumnsOutOfRange()
{
    QFETCH(int, type);
    QFETCH(QString, column);
    QFETCH(QString, warning);
    const QString text =
        type == T::FilterColumns
            ? QStringList{"1", "1", column, "1", "v"}.join(US)
            : QStringList{"*StartIf*", column, "1", "v", "*EndIf*", "t", "e"}.join(US);
    Parameter p = option(type, QVariant());
    p.fromString(text, 86);
    QStringList warnings;
    QStringList info;
    p.takeResolveMessages(warnings, info);
    QCOMPARE(warnings.join('|'), warning);
    QList<ColumnCondition> conditions;
    if (type == T::FilterColumns) {
        conditions = p.filterTerms().terms;
    } else {
        for (const IfClause &clause : p.ifRules().clauses)
            conditions += clause.conditions;
    }
    const bool any = column.isEmpty() || column == "0";
    QCOMPARE(conditions.size(), warning.isEmpty() ? 1 : 0);
    if (warning.isEmpty())
        QCOMPARE(conditions.first().column(), any ? ColumnRef() : m_source->ref(1));
    QCOMPARE(documentTextColumnNumbers(type, text),
             any || !warning.isEmpty() ? QList<int>() : QList<int>{2});
}

void TstParameterText::verifyRulesRoundTrip()
{
    int realRule = -1;
    for (int code = 0; code <= 53 && realRule < 0; ++code) {
        if (verifyColumnRuleValueKind(code) == VerifyValueReal)
            realRule = code;
    }
    QVERIFY(realRule >= 0);

    VerifyRuleSet rules;
    rules.setDatasetRule(1, verifyDatasetRuleDefaultValue(1), VerifyError, true);
    const ColumnRef c = m_source->ref(2);
    rules.setColumnType(c, VerifyColumnReal);
    rules.addColumnRule(c, realRule, 1234567.89, VerifyWarning, true);
    rules.addColumnRule(m_source->ref(0), 0, QStringLiteral("A b^c"), VerifyInformation, false);

    const Parameter written = option(T::VerifyRules, verifyRulesToVariant(rules));
    const QString text = written.toString();
    QVERIFY(text.contains("1234567.89"));

    Parameter read = option(T::VerifyRules, QVariant());
    read.fromString(text, 86);
    QCOMPARE(read.verifyRules(), rules);
    QCOMPARE(read.toString(), text);

    // A rule announcing more fields than are left ends the reading; what came before stays.
    Parameter truncated = option(T::VerifyRules, QVariant());
    truncated.fromString(text.left(text.lastIndexOf(US)), 86);
    QCOMPARE(truncated.verifyRules().datasetRules(), rules.datasetRules());
}

void TstParameterText::columnOptionsWithoutSource()
{
    Parameter sort(T::SortColumns, "S", "s", QVariant());
    sort.setValue(sortColumnsToVariant({{m_source->ref(0), true}}));
    QCOMPARE(sort.toString(), QString());
    Parameter single(T::SingleColumn, "S", "s", QVariant());
    single.setValue(m_source->ref(0).toVariant());
    QCOMPARE(single.toString(), QStringLiteral("0"));
    // Split rows always has its six fields.
    Parameter split(T::SplitRows, "S", "s", QVariant());
    QCOMPARE(split.toString().split(US).size(), 6);
}

void TstParameterText::pendingTextWrittenBack()
{
    // Pending fields are written in today's form: each re-encoded as the kind's writer
    // encodes it, joined by U+001F; the If's markers are written as they are, however the
    // text had them.
    const QStringList today{"*StartIf*", "1", "1", "a%20b", "*EndIf*", "t", "e"};
    for (const QStringList &pendingFields :
         {today, QStringList{"%2AStartIf%2A", "1", "1", "a%20b", "%2AEndIf%2A", "t", "e"}}) {
        Parameter ifOption = option(T::If, QVariant());
        ifOption.setPendingText(pendingFields.join(US), 86);
        QCOMPARE(ifOption.toString(), today.join(US));
    }
    // A value that reads as a marker is a value where it stands, and stays encoded.
    Parameter markerValues = option(T::If, QVariant());
    const QStringList values{"*StartIf*",     "1",          "1", "%2AEndIf%2A", "*EndIf*",
                             "%2AStartIf%2A", "%2AEndIf%2A"};
    markerValues.setPendingText(values.join(US), 86);
    QCOMPARE(markerValues.toString(), values.join(US));

    // An older "^" list becomes a U+001F list, so it reads the same in a current document.
    Parameter columns = option(T::MultipleColumns, QVariant());
    columns.setPendingText("3^1", 40);
    QCOMPARE(columns.toString(), "3" + US + "1");

    Parameter text = option(T::Text, QVariant());
    text.setPendingText("x^y%20z", 40);
    QCOMPARE(text.toString(), QStringLiteral("x%5Ey%20z"));
}

void TstParameterText::olderTextWrittenInTodaysMeaning_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("today");
    // Operators 14 and 15 meant what 19 and 20 mean before format 57.
    QTest::newRow("filter, old") << int(T::FilterColumns) << "1^0^2^14^x^9^15^y" << 56
                                 << "1^0^2^19^x^9^20^y";
    QTest::newRow("filter, today")
        << int(T::FilterColumns) << "1^0^2^14^x^9^15^y" << 57 << "1^0^2^14^x^9^15^y";
    QTest::newRow("if, old") << int(T::If)
                             << "*StartIf*^2^15^x^9^14^y^*EndIf*^t^*StartIf*^1^0^z^*EndIf*^u^e"
                             << 56
                             << "*StartIf*^2^20^x^9^19^y^*EndIf*^t^*StartIf*^1^0^z^*EndIf*^u^e";
}

void TstParameterText::olderTextWrittenInTodaysMeaning()
{
    // A text of an older format written back as read (still pending, or kept after a resolve
    // that lost column 9) goes into a document of today's format: it must mean there what it
    // meant in its own.
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, version);
    QFETCH(QString, today);
    const QStringList expected = Parameter::documentTextFields(today);
    Parameter pending = option(type, QVariant());
    m_source->setStatus(StatusToDo, false);
    pending.setPendingText(text, version);
    QCOMPARE(Parameter::documentTextFields(pending.toString()), expected);
    m_source->setStatus(StatusDone, false);
    const OptionResolve outcome = pending.resolvePendingText();
    QVERIFY(outcome.resolved());
    QCOMPARE(outcome.lostColumns, QStringList{QStringLiteral("column 9")});
    QVERIFY(!outcome.exact);
    QCOMPARE(Parameter::documentTextFields(pending.toString()), expected);
    // Read again for a later run, it reads as it did.
    const QVariant value = pending.value();
    QVERIFY(pending.columnText().rereadInexactText(pending));
    QVERIFY(pending.resolvePendingText().resolved());
    QCOMPARE(pending.value(), value);
}

void TstParameterText::resolvePending()
{
    const QString text = "3" + US + "1";

    Parameter waiting = option(T::MultipleColumns, QVariant());
    waiting.setPendingText(text, 86);
    m_source->setStatus(StatusToDo, false);
    QCOMPARE(waiting.resolvePendingText().state, OptionResolve::Waiting);
    QVERIFY(waiting.hasPendingText());

    m_source->setStatus(StatusDone, false);
    const OptionResolve outcome = waiting.resolvePendingText();
    QCOMPARE(outcome.state, OptionResolve::Resolved);
    QVERIFY(outcome.exact && outcome.lostColumns.isEmpty() && outcome.warnings.isEmpty());
    QVERIFY(!waiting.hasPendingText());
    QCOMPARE(waiting.resolvePendingText().state, OptionResolve::NothingPending);
    QCOMPARE(waiting.columnText().pendingVersion(), 86);
    QCOMPARE(waiting.columnRefs(), (QList<ColumnRef>{m_source->ref(2), m_source->ref(0)}));

    // A source in Error whose rows are passed on (a Verify that found Error fails) resolves
    // the text as its rows reach the items below; one that passes nothing keeps it waiting.
    Parameter belowError = option(T::SortColumns, QVariant());
    belowError.setPendingText("-4", 86);
    m_source->setStatus(StatusError, false);
    belowError.resolvePendingText();
    QVERIFY(belowError.hasPendingText());
    m_source->passesOnError = true;
    belowError.resolvePendingText();
    m_source->passesOnError = false;
    QVERIFY(!belowError.hasPendingText());
    QCOMPARE(belowError.sortColumns(), (QList<SortColumn>{SortColumn{m_source->ref(3), false}}));
    m_source->setStatus(StatusDone, false);

    // A column option without a source keeps its text until it has one.
    Parameter disconnected(T::MultipleColumns, "M", "m", QVariant());
    disconnected.setPendingText(text, 86);
    disconnected.resolvePendingText();
    QVERIFY(disconnected.hasPendingText());
    QCOMPARE(disconnected.toString(), text);

    // Other options need no source.
    Parameter number(T::Int, "I", "i", 0);
    number.setPendingText("42", 86);
    number.resolvePendingText();
    QVERIFY(!number.hasPendingText());
    QCOMPARE(number.intValue(), 42);
}

void TstParameterText::lastResolvedTextKept()
{
    Parameter column = option(T::SingleColumn, m_source->ref(2).toVariant());
    QCOMPARE(column.toString(), QStringLiteral("3"));

    // The source loses its data (failed read, undo with Auto run off): the text stays.
    *m_source->dataset() = Dataset();
    m_source->setStatus(StatusToDo, false);
    QCOMPARE(column.toString(), QStringLiteral("3"));

    // A value changed since then is written from the value.
    column.setValue(QVariant());
    QCOMPARE(column.toString(), QStringLiteral("0"));

    // A resolved pending text is the last text that resolved.
    init();
    Parameter sort = option(T::SortColumns, QVariant());
    sort.setPendingText("4" + US + "-2", 86);
    sort.resolvePendingText();
    QVERIFY(!sort.hasPendingText());
    *m_source->dataset() = Dataset();
    m_source->setStatus(StatusError, false);
    QCOMPARE(sort.toString(), "4" + US + "-2");
}

void TstParameterText::pendingJudgedByStoredText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("unset");
    QTest::newRow("one column") << int(T::SingleColumn) << "7" << false;
    QTest::newRow("one column, none") << int(T::SingleColumn) << "0" << true;
    QTest::newRow("columns") << int(T::MultipleColumns) << "4" << false;
    QTest::newRow("columns, none") << int(T::MultipleColumns) << "" << true;
    QTest::newRow("sort levels") << int(T::SortColumns) << "-6" << false;
    QTest::newRow("pivot levels") << int(T::PivotColumns) << "2" << false;
    QTest::newRow("filter term") << int(T::FilterColumns) << "1^0^5^1^x" << false;
    QTest::newRow("if clause") << int(T::If) << "*StartIf*^5^1^x^*EndIf*^yes^no" << false;
    QTest::newRow("split from column") << int(T::SplitRows) << "2^1^2^5^0^" << false;
    QTest::newRow("unique key") << int(T::Unique) << "1^1^0" << false;
    QTest::newRow("script") << int(T::Script) << "return 1;" << false;
}

void TstParameterText::pendingJudgedByStoredText()
{
    // Document text waiting for its source is set or not by what it stores, not by the
    // default value it hides (the source here has not run, and names columns 1 to 4 only).
    QFETCH(int, type);
    QFETCH(QString, stored);
    QFETCH(bool, unset);
    m_source->setStatus(StatusToDo, false);
    Parameter pending = option(type, QVariant());
    pending.setPendingText(stored, 86);
    QCOMPARE(pending.isUnset(), unset);
    QVERIFY(pending.hasPendingText());
}

QTEST_GUILESS_MAIN(TstParameterText)
#include "tst_parametertext.moc"
