/*
 * Exercises Parameter, the typed option of a transform: its typed getters and limits, its column
 * lookups, and the texts and states derived from its value. A stored column is a reference that is
 * looked up in the source's dataset at the moment of the call, so many tests set a value, change
 * the dataset and then ask again. The options get the fixture's source as a raw pointer, and
 * init() replaces that source before each test. The global stop flag, the poll hook and the
 * default locale lie outside the fixture, so init() does not renew them.
 */
#include "app/runstate.h"
#include "support/stubitem.h"
#include "transform/parameter.h"
#include "transform/records/columnrename.h"
#include "transform/records/filterterms.h"
#include "transform/records/ifrules.h"
#include "transform/records/replaceterm.h"
#include "transform/records/sortcolumn.h"
#include "transform/records/splitrowsspec.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/records/verifyrule.h"

#include <QtTest>

#include <memory>

namespace T = ParameterType;

class TstParameter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the tests through the slot list and runs them in the order declared here.
    // init() and the slots ending in _data are not tests themselves: a _data slot fills the table
    // for the test of the same name, which then runs once per row.
    void init();
    void typedGetters();
    void selection_data();
    void selection();
    void setValueDoesNotClamp();
    void bounded();
    void perTypeProperties();
    void sourceConstructorResets();
    void columnsWithoutSource();
    void columnRefAtBounds();
    void columnNumbersFollowDataset();
    void fillingColumns();
    void renamedColumnNames();
    void cloneKeepsEverything();
    void summary_data();
    void summary();
    void summaryOfColumns();
    void pendingSummary();
    void stopLeavesLongListPending();
    void unset_data();
    void unset();
    void unsetColumns();
    void ruleSetColumnsMoveTogether();

private:
    // Owned here and handed to options as a raw pointer, so an option must not be used after the
    // next init(), which deletes the item it points to.
    std::unique_ptr<StubItem> m_source; // columns A, B, C, D
};

// Runs before every test and every data row. A new item is built instead of the old one being
// refilled, because several tests remove columns from the dataset or change the item's status.
void TstParameter::init()
{
    m_source.reset(new StubItem);
    m_source->setData({"A", "B", "C", "D"}, {{"1", "2", "3", "4"}});
}

void TstParameter::typedGetters()
{
    Parameter date(T::Date, "D", "d");
    QCOMPARE(date.dateValue(), QDate(2000, 1, 1));
    // An invalid date can be set, but the getter answers with the same 2000-01-01 that an option
    // without a value gives, so callers do not meet an invalid QDate.
    date.setValue(QDate());
    QCOMPARE(date.dateValue(), QDate(2000, 1, 1));
    date.setValue(QDate(2020, 2, 29));
    QCOMPARE(date.dateValue(), QDate(2020, 2, 29));

    Parameter locale(T::Locale, "L", "l");
    QCOMPARE(locale.localeValue(), QLocale());
    // A value of the wrong kind falls back to the default locale, just as a missing value does.
    locale.setValue(QStringLiteral("not a locale"));
    QCOMPARE(locale.localeValue(), QLocale());
    locale.setValue(QLocale(QLocale::French, QLocale::Canada));
    QCOMPARE(locale.localeValue(), QLocale(QLocale::French, QLocale::Canada));

    // A Bool option read from a document holds 0 or 1.
    Parameter flag(T::Bool, "B", "b", 1);
    QVERIFY(flag.boolValue());
    flag.setValue(0);
    QVERIFY(!flag.boolValue());

    // A list of three plain numbers does not read as a column reference. The getter gives a null
    // reference instead of making one out of part of the list.
    Parameter single(T::SingleColumn, "S", "s", QVariantList{1, 2, 3});
    QVERIFY(single.columnRef().isNull());
    single.setValue(ColumnRef(4, 2).toVariant());
    QCOMPARE(single.columnRef(), ColumnRef(4, 2));
}

void TstParameter::selection_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    const QStringList abc{"a", "b", "c"};
    QTest::newRow("first") << QVariant("a") << abc << 0 << "a";
    QTest::newRow("third") << QVariant("c") << abc << 2 << "c";
    // The value is matched exactly, including case. Without a match the first choice stands in:
    // "z" and "B" both give index 0 and the text "a".
    QTest::newRow("absent") << QVariant("z") << abc << 0 << "a";
    QTest::newRow("case differs") << QVariant("B") << abc << 0 << "a";
    // Index 0 does not prove that there is a choice: with an empty list the index is still 0 and
    // the text is a null string.
    QTest::newRow("no choices") << QVariant("a") << QStringList() << 0 << QString();
}

void TstParameter::selection()
{
    QFETCH(QVariant, value);
    QFETCH(QStringList, choices);
    QFETCH(int, index);
    QFETCH(QString, text);
    const Parameter option(T::Selection, "S", "s", value, choices);
    QCOMPARE(option.selectionIndex(), index);
    QCOMPARE(option.selectionText(), text);
}

void TstParameter::setValueDoesNotClamp()
{
    // A literal 0 is a value, not a missing source item.
    QCOMPARE(Parameter(T::Int, "I", "i", 0).value(), QVariant(0));
    Parameter option(T::Int, "I", "i", 1);
    // Limits do not act on setValue(): 50 is stored and read back although the maximum is 10. Code
    // that needs a value within the limits has to pass it through boundedInt().
    option.setMaximumInt(10);
    option.setValue(50);
    QCOMPARE(option.intValue(), 50);
}

void TstParameter::bounded()
{
    Parameter option(T::Int, "I", "i", 1);
    option.setMinimumInt(-5);
    option.setMaximumInt(10);
    QCOMPARE(option.boundedInt(11), 10);
    QCOMPARE(option.boundedInt(-6), -5);
    QCOMPARE(option.boundedInt(Q_INT64_C(99999999999)), 10);
    QCOMPARE(option.boundedInt(3), 3);
    QCOMPARE(Parameter(T::Int, "I", "i").boundedInt(-1), 0);
    // The clamp must work on the 64-bit number. Cut down to 32 bits first, 5000000000 would become
    // 705032704, which lies inside the default range of 0 to 999999999 and would pass as a valid
    // entry.
    QCOMPARE(Parameter(T::Int, "I", "i").boundedInt(Q_INT64_C(5000000000)), 999999999);

    // No limits are set here, so the default range of 0 to 100 applies.
    Parameter real(T::Real, "R", "r", 1.0);
    QCOMPARE(real.boundedReal(100.5), 100.0);
    QCOMPARE(real.boundedReal(-0.5), 0.0);
    // NaN compares false with both limits, so a plain pair of comparisons would let it through. It
    // has to come out as the lower limit, while infinity ends at the upper one.
    QCOMPARE(real.boundedReal(qQNaN()), 0.0);
    QCOMPARE(real.boundedReal(qInf()), 100.0);
}

void TstParameter::perTypeProperties()
{
    // The type codes are written out as numbers, so renumbering the enumeration fails this test. A
    // type added at the end is expected to be unrelated to columns, to have label placement 0 and
    // to appear in the summary until the sets or the conditions below name it.
    const QSet<int> columnRelated{0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 19, 22};
    const QSet<int> noLabel{1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 16, 19};
    for (int type = 0; type < T::Count; ++type) {
        const Parameter option(type, "N", "n");
        QCOMPARE(option.isColumnRelated(), columnRelated.contains(type));
        const int placement = type == T::Bool ? 1 : noLabel.contains(type) ? 4 : 0;
        QCOMPARE(option.labelPlacement(), placement);
        QCOMPARE(option.isShownInSummary(), type != T::Label);
    }
    const Parameter fresh(T::Text, "N", "n");
    QCOMPARE(fresh.noneText(), QStringLiteral("<None selected>"));
    QCOMPARE(fresh.maximumInt(), 999999999);
    QCOMPARE(fresh.maximumReal(), 100.0);
    QVERIFY(fresh.warnWhenEmpty() && fresh.warnWhenNoneSelected() && fresh.warnWhenEmptyTable());
    QVERIFY(!fresh.warnWhenZero() && !fresh.warnWhenChecked() && !fresh.warnWhenFirstChoice());
    // -1 stands for "no document text was ever given". A version from setPendingText() replaces it
    // and stays after the text is resolved.
    QCOMPARE(fresh.columnText().pendingVersion(), -1);
}

void TstParameter::sourceConstructorResets()
{
    // Constructing an option with a source also gives it the default value of its type. For most
    // types that default is fixed, but Unique takes it from the source: one entry for the first
    // column, with option 0.
    const Parameter filter(T::FilterColumns, "F", "f", m_source.get());
    QVERIFY(filter.filterTerms().isDefault());
    const Parameter ifOption(T::If, "I", "i", m_source.get());
    QVERIFY(ifOption.ifRules().isDefault());
    const Parameter split(T::SplitRows, "S", "s", m_source.get());
    QCOMPARE(split.splitRowsSpec(), SplitRowsSpec());
    const Parameter unique(T::Unique, "U", "u", m_source.get());
    QCOMPARE(unique.uniqueColumnOptions().size(), 1);
    QCOMPARE(unique.uniqueColumnOptions().first().column, m_source->ref(0));
    QCOMPARE(unique.uniqueColumnOptions().first().option, 0);
    const Parameter rules(T::VerifyRules, "V", "v", m_source.get());
    QCOMPARE(rules.verifyRules(), VerifyRuleSet());

    // Without a source nothing is reset.
    QVERIFY(!Parameter(T::FilterColumns, "F", "f", nullptr).value().isValid());

    StubItem empty;
    // Without a first column to name, the default is an empty list, not one entry with a null
    // reference.
    Parameter emptyUnique(T::Unique, "U", "u", &empty);
    QVERIFY(emptyUnique.uniqueColumnOptions().isEmpty());

    // Setting a source without the reset flag keeps the value.
    Parameter kept(T::Unique, "U", "u", QVariant());
    kept.setSourceNode(m_source.get(), false);
    QVERIFY(!kept.value().isValid());
    kept.setSourceNode(m_source.get(), true);
    QCOMPARE(kept.uniqueColumnOptions().size(), 1);
    kept.clearSourceNode();
    QCOMPARE(kept.sourceNode(), nullptr);
}

void TstParameter::columnsWithoutSource()
{
    // nullptr picks the constructor that takes a source, since a conversion to a pointer ranks
    // above one to QVariant. The option therefore has neither source nor value.
    Parameter option(T::MultipleColumns, "C", "c", nullptr);
    option.setValue(ColumnRef::listToVariant({m_source->ref(0), m_source->ref(1)}));
    QVERIFY(option.columnNumbers().isEmpty());
    QVERIFY(option.columnNumbersByRef().isEmpty());
    QVERIFY(option.renamedColumnNames().isEmpty());
    QVERIFY(option.columnRefAt(1).isNull());
    // The references were kept all along and could not be looked up. Passing false attaches the
    // source without resetting the value, so the same two references now resolve to columns 1 and
    // 2.
    option.setSourceNode(m_source.get(), false);
    QCOMPARE(option.columnNumbers(), (QList<ColumnNumber>{ColumnNumber(1), ColumnNumber(2)}));
}

void TstParameter::columnRefAtBounds()
{
    const Parameter option(T::SingleColumn, "C", "c", m_source.get());
    // Column numbers start at 1 while the stub's ref() starts at 0, so number 4 is ref(3). With
    // four columns 0, -1 and 5 are all out of range and give a null reference.
    QVERIFY(option.columnRefAt(0).isNull());
    QVERIFY(option.columnRefAt(-1).isNull());
    QVERIFY(option.columnRefAt(5).isNull());
    QCOMPARE(option.columnRefAt(4), m_source->ref(3));
    QVERIFY(!option.columnRefVariantAt(0).isValid());
    QCOMPARE(option.columnRefVariantAt(2), m_source->ref(1).toVariant());
    QCOMPARE(option.columnNumberOf(m_source->ref(2)), ColumnNumber(3));
    QCOMPARE(option.columnNumberOf(ColumnRef()), ColumnNumber());
    QCOMPARE(option.columnNumbersByRef().value(m_source->ref(3)), ColumnNumber(4));
    // The given order is kept and a number without a column is dropped: 2, 9, 1 becomes the
    // references of B and A.
    QCOMPARE(option.columnNumbersToVariant({ColumnNumber(2), ColumnNumber(9), ColumnNumber(1)}),
             ColumnRef::listToVariant({m_source->ref(1), m_source->ref(0)}));
}

void TstParameter::columnNumbersFollowDataset()
{
    Parameter option(T::MultipleColumns, "C", "c", m_source.get());
    const QVariant stored = ColumnRef::listToVariant(
        {m_source->ref(3), m_source->ref(0), ColumnRef(), m_source->ref(3)});
    option.setValue(stored);
    // The stored order D, A, null, D gives 4, 1, 4: the null reference is left out and the
    // duplicate stays. Passing true sorts the numbers, still without removing duplicates.
    QCOMPARE(option.columnNumbers(),
             (QList<ColumnNumber>{ColumnNumber(4), ColumnNumber(1), ColumnNumber(4)}));
    QCOMPARE(option.columnNumbers(true),
             (QList<ColumnNumber>{ColumnNumber(1), ColumnNumber(4), ColumnNumber(4)}));

    // The first column goes away upstream: its reference no longer resolves, the stored
    // list is left as it was.
    m_source->dataset()->removeColumn(ColumnIndex(0));
    // With A gone, D has moved from position 4 to 3. Both references to D follow it, because a
    // reference identifies the column and not its place.
    QCOMPARE(option.columnNumbers(), (QList<ColumnNumber>{ColumnNumber(3), ColumnNumber(3)}));
    QCOMPARE(option.value(), stored);
}

void TstParameter::fillingColumns()
{
    Parameter multiple(T::MultipleColumns, "M", "m", m_source.get());
    multiple.selectAllColumns();
    QCOMPARE(multiple.columnNumbers().size(), 4);

    Parameter single(T::SingleColumn, "S", "s", m_source.get());
    // A single-column option has no way to hold all columns, so the call leaves it without a
    // value.
    single.selectAllColumns();
    QVERIFY(!single.value().isValid());
    // Preselection acts only when the source leaves no choice. Four columns change nothing; the
    // one-column source below fills the option.
    single.preselectSingleColumn();
    QVERIFY(!single.value().isValid());

    StubItem one;
    one.setData({"only"});
    single.setSourceNode(&one, false);
    single.preselectSingleColumn();
    QCOMPARE(single.columnRef(), one.ref(0));
    Parameter oneMultiple(T::MultipleColumns, "M", "m", &one);
    oneMultiple.preselectSingleColumn();
    QCOMPARE(oneMultiple.columnRefs(), QList<ColumnRef>{one.ref(0)});
    // An optional list may rightly be empty, so even an only column is not preselected for it.
    Parameter optional(T::OptionalColumns, "O", "o", &one);
    optional.preselectSingleColumn();
    QVERIFY(!optional.value().isValid());

    StubItem empty;
    Parameter none(T::OptionalColumns, "O", "o", &empty);
    // Selecting all of no columns leaves the value invalid and does not store an empty list.
    none.selectAllColumns();
    QVERIFY(!none.value().isValid());
}

void TstParameter::renamedColumnNames()
{
    StubItem noHeader;
    noHeader.setData({}, {{"x", "y", "z"}});
    Parameter option(T::RenameColumns, "R", "r", &noHeader);
    // Without a header a column is named by its number. Only the second column has a rename, so
    // the names are "1", "Second" and "3".
    option.setValue(columnRenamesToVariant({{noHeader.ref(1), "Second"}}));
    QCOMPARE(option.renamedColumnNames(), (QStringList{"1", "Second", "3"}));
}

void TstParameter::cloneKeepsEverything()
{
    Parameter option(T::SingleColumn, "C", "c", m_source.get());
    option.setValue(m_source->ref(1).toVariant());
    option.setColumnNames({{m_source->ref(1), "B"}});
    option.setNeedsUpdating();
    // A pending text and a value can be held at the same time, and the copy must carry both along
    // with the version of the text.
    option.setPendingText("2", 86);
    option.setToolTip("tip");
    option.setWarnWhenNoneSelected(false);
    // clone() returns a raw pointer that the caller owns. The copy refers to the same source item
    // as the original.
    std::unique_ptr<Parameter> copy(option.clone());
    QCOMPARE(copy->sourceNode(), m_source.get());
    QCOMPARE(copy->columnNames(), option.columnNames());
    QVERIFY(copy->needsUpdating());
    QCOMPARE(copy->columnText().pendingText(), QStringLiteral("2"));
    QCOMPARE(copy->columnText().pendingVersion(), 86);
    QCOMPARE(copy->toolTip(), QStringLiteral("tip"));
    QVERIFY(!copy->warnWhenNoneSelected());
    QCOMPARE(copy->value(), option.value());
}

void TstParameter::summary_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bool yes") << int(T::Bool) << QVariant(1) << "Yes";
    QTest::newRow("bool no") << int(T::Bool) << QVariant(false) << "No";
    QTest::newRow("text") << int(T::Text) << QVariant(" a b ") << " a b ";
    QTest::newRow("int grouped") << int(T::Int) << QVariant(1234567) << "1,234,567";
    // Characters that would be invisible in a summary are spelled out by name.
    QTest::newRow("char space") << int(T::Char) << QVariant(QChar(' ')) << "<Space>";
    QTest::newRow("char tab") << int(T::Char) << QVariant(QChar('\t')) << "<Tab>";
    QTest::newRow("char") << int(T::Char) << QVariant(QChar(';')) << ";";
    QTest::newRow("real") << int(T::Real) << QVariant(1234.5) << "1,234.5";
    QTest::newRow("filter terms") << int(T::FilterColumns)
                                  << filterTermsToVariant(FilterTerms::defaultTerms())
                                  << "1 term(s)";
    QTest::newRow("if") << int(T::If) << ifRulesToVariant(IfRules()) << "0 if/elseif + else";
    QTest::newRow("renames") << int(T::RenameColumns)
                             << columnRenamesToVariant({{ColumnRef(1, 1), "x"}})
                             << "1 column(s) renamed";
    // The same spec is changed from row to row, and each row stores it as it stands at that point,
    // so the order of the assignments matters. At "split once" the default count still applies,
    // which gives "1 time".
    SplitRowsSpec split;
    QTest::newRow("split mode 0") << int(T::SplitRows) << splitRowsSpecToVariant(split)
                                  << "By matching column names";
    split.mode = 1;
    QTest::newRow("split mode 1") << int(T::SplitRows) << splitRowsSpecToVariant(split)
                                  << "Automatically by column names";
    split.mode = 2;
    QTest::newRow("split once") << int(T::SplitRows) << splitRowsSpecToVariant(split) << "1 time";
    split.times = 3;
    split.every = 2;
    QTest::newRow("split every") << int(T::SplitRows) << splitRowsSpecToVariant(split)
                                 << "every 2 column(s), 3 times";
    // A mode without a text of its own gives an empty summary, as does the type code 40 further
    // down.
    split.mode = 7;
    QTest::newRow("split unknown") << int(T::SplitRows) << splitRowsSpecToVariant(split) << "";
    QTest::newRow("unique") << int(T::Unique) << uniqueColumnOptionsToVariant({{}, {}})
                            << "2 unique column(s)";
    QTest::newRow("replace") << int(T::ReplaceTerms) << replaceTermsToVariant({}) << "0 term(s)";
    QTest::newRow("verify") << int(T::VerifyRules) << verifyRulesToVariant(VerifyRuleSet())
                            << "0 dataset rule(s) and 0 column rule(s).";
    QTest::newRow("label") << int(T::Label) << QVariant("x") << "";
    QTest::newRow("unknown type") << 40 << QVariant("x") << "";
}

void TstParameter::summary()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    // The grouping in "1,234,567" comes from the default locale, so it is set before the summary
    // is built. It stays in force for the tests that run afterwards.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(Parameter(type, "N", "n", value).summaryText(), expected);
}

void TstParameter::summaryOfColumns()
{
    Parameter single(T::SingleColumn, "S", "s", m_source.get());
    QCOMPARE(single.summaryText(), QStringLiteral("<None selected>"));
    single.setValue(m_source->ref(2).toVariant());
    QCOMPARE(single.summaryText(), QStringLiteral("C"));
    single.setNoneText("<Any>");
    // The reference to C stays stored but no longer resolves, so the summary shows the none text
    // and not the former column name.
    m_source->dataset()->removeColumn(ColumnIndex(2));
    QCOMPARE(single.summaryText(), QStringLiteral("<Any>"));

    Parameter sort(T::SortColumns, "S", "s", m_source.get());
    // A sort entry shows its direction before its name, and false means descending. A pivot option
    // holds the same records but leaves the direction out.
    sort.setValue(sortColumnsToVariant({{m_source->ref(1), false}}));
    QCOMPARE(sort.summaryText(), QStringLiteral("1 column(s) (\u25BC,B)"));
    Parameter pivot(T::PivotColumns, "P", "p", m_source.get());
    pivot.setValue(sort.value());
    QCOMPARE(pivot.summaryText(), QStringLiteral("1 column(s) (B)"));

    // Columns A, B, D remain; the third entry no longer resolves.
    sort.setValue(sortColumnsToVariant(
        {{m_source->ref(0), true}, {m_source->ref(1), true}, {ColumnRef(99, 1), true}}));
    // The count covers all stored entries, while names are shown only for those that resolve; the
    // dots stand for the rest.
    QCOMPARE(sort.summaryText(), QStringLiteral("3 column(s) (\u25B2,A,\u25B2,B,...)"));
    // With C removed, ref(2) is D and index 3 lies past the last column. Three of the four entries
    // therefore have names.
    pivot.setValue(sortColumnsToVariant({{m_source->ref(0), true},
                                         {m_source->ref(1), true},
                                         {m_source->ref(2), true},
                                         {m_source->ref(3), true}}));
    QCOMPARE(pivot.summaryText(), QStringLiteral("4 column(s) (A,B,D,...)"));
    // When no entry resolves, the count stands alone without brackets. The option still counts as
    // set, because the list itself is not empty.
    pivot.setValue(sortColumnsToVariant({{ColumnRef(99, 1), true}}));
    QCOMPARE(pivot.summaryText(), QStringLiteral("1 column(s)"));
    QVERIFY(!pivot.isUnset());

    Parameter noSource(T::SortColumns, "S", "s", nullptr);
    noSource.setValue(sort.value());
    QCOMPARE(noSource.summaryText(), QString());
}

void TstParameter::pendingSummary()
{
    Parameter single(T::SingleColumn, "S", "s", m_source.get());
    // While document text is pending, the value does not yet show what was stored, so a column
    // option reports "Needs updating" whatever its value is.
    single.setPendingText("1", 86);
    QCOMPARE(single.summaryText(), QStringLiteral("Needs updating"));
    Parameter list(T::OptionalColumns, "O", "o", m_source.get());
    list.setPendingText("1", 86);
    QCOMPARE(list.summaryText(), QStringLiteral("Needs updating"));
    Parameter filter(T::FilterColumns, "F", "f", nullptr);
    // The literal is in two pieces because a hex escape takes in every hex digit after it: written
    // as one, \x1f1 would be a single escape and not U+001F followed by the digit 1.
    filter.setPendingText("1\x1f"
                          "1",
                          86);
    // A filter's summary keeps counting the terms of its value, which are none here, even with
    // text pending.
    QCOMPARE(filter.summaryText(), QStringLiteral("0 term(s)"));
    single.columnText().clearPendingText();
    QVERIFY(!single.hasPendingText());
    QCOMPARE(single.summaryText(), QStringLiteral("<None selected>"));
}

// A stop asked for while a list of many keys is resolved leaves the document's text pending
// and the value as it was; the next resolve reads it whole.
void TstParameter::stopLeavesLongListPending()
{
    // The source has to be done: below one that has yet to run, the text would simply wait and the
    // walk over its fields would not start.
    m_source->setStatus(StatusDone, false);
    Parameter sort(T::SortColumns, "S", "s", m_source.get());
    QStringList keys;
    // The number is the column and a minus sign means descending, so even entries are B descending
    // and odd ones A ascending. The list must be far longer than 65,536 fields for the look during
    // the walk to happen at all.
    for (int i = 0; i < 200000; ++i)
        keys << (i % 2 ? QStringLiteral("1") : QStringLiteral("-2"));
    sort.setPendingText(keys.join(QLatin1Char('^')), 86);
    // The stop comes while the fields are walked: the first look for it, before the walk,
    // finds none; a later one, some 65,536 fields in, does.
    int polls = 0;
    setStopPollHook([&polls]() {
        if (++polls == 2)
            stopRequested = true;
    });
    sort.resolvePendingText();
    // The hook refers to the local counter, so it has to be removed before the test ends. It must
    // also be gone before the second resolve, as must the stop flag, which nothing else here
    // lowers.
    setStopPollHook({});
    QVERIFY2(polls >= 2, "the walk was not reached");
    stopRequested = false;
    QVERIFY(sort.hasPendingText());
    // The tens of thousands of fields already walked leave no partial list behind: resolving takes
    // all of the text or none of it.
    QVERIFY(sort.sortColumns().isEmpty());
    sort.resolvePendingText();
    QVERIFY(!sort.hasPendingText());
    const QList<SortColumn> columns = sort.sortColumns();
    QCOMPARE(columns.size(), 200000);
    QCOMPARE(columns.at(0).column, m_source->ref(1)); // B, the second column
    QVERIFY(!columns.at(0).ascending);
    // The last index, 199999, is odd, so its key is "1": column A, ascending. Together with the
    // size this shows that the end of the list was read too.
    QCOMPARE(columns.at(199999).column, m_source->ref(0));
    QVERIFY(columns.at(199999).ascending);
}

void TstParameter::unset_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    // isUnset() answers whether the option should be warned about, so a row whose warning is off
    // expects false even for an empty value.
    QTest::addColumn<bool>("flag"); // the type's warn flag, where it has one
    QTest::addColumn<bool>("expected");
    QTest::newRow("text blank is set") << int(T::Text) << QVariant(" ") << true << false;
    QTest::newRow("text empty") << int(T::Text) << QVariant("") << true << true;
    QTest::newRow("text empty, no warning") << int(T::Text) << QVariant("") << false << false;
    QTest::newRow("long text empty") << int(T::LongText) << QVariant() << true << true;
    // Blanks count as content for a Text option but not for a Script, which needs at least one
    // character that is not white space.
    QTest::newRow("script blanks") << int(T::Script) << QVariant(" \n\t ") << true << true;
    QTest::newRow("script") << int(T::Script) << QVariant("x") << true << false;
    QTest::newRow("int zero") << int(T::Int) << QVariant(0) << true << true;
    QTest::newRow("int zero, no warning") << int(T::Int) << QVariant(0) << false << false;
    QTest::newRow("char blank") << int(T::Char) << QVariant(QChar(' ')) << true << false;
    QTest::newRow("char null") << int(T::Char) << QVariant(QChar()) << true << true;
    QTest::newRow("selection first") << int(T::Selection) << QVariant("a") << true << true;
    // A value that is not offered reads as the first choice, so it is unset just as the first
    // choice itself is.
    QTest::newRow("selection absent") << int(T::Selection) << QVariant("q") << true << true;
    QTest::newRow("selection second") << int(T::Selection) << QVariant("b") << true << false;
    QTest::newRow("selection, no warning") << int(T::Selection) << QVariant("a") << false << false;
    QTest::newRow("filter none") << int(T::FilterColumns) << filterTermsToVariant(FilterTerms())
                                 << true << true;
    QTest::newRow("if none") << int(T::If) << ifRulesToVariant(IfRules()) << true << true;
    // An invalid value is not the same as a stored empty rule set: the row above is unset, this
    // one is not. For ReplaceTerms further down, an invalid value does count as unset.
    QTest::newRow("if default") << int(T::If) << QVariant() << true << false;
    SplitRowsSpec split;
    // What a split needs depends on its mode: mode 0 a match value, mode 1 nothing more, mode 2 a
    // start column. The match value is cleared again below so that the later rows do not profit
    // from it.
    QTest::newRow("split 0 empty")
        << int(T::SplitRows) << splitRowsSpecToVariant(split) << true << true;
    split.matchValue = "x";
    QTest::newRow("split 0 value")
        << int(T::SplitRows) << splitRowsSpecToVariant(split) << true << false;
    split.mode = 1;
    split.matchValue.clear();
    QTest::newRow("split 1") << int(T::SplitRows) << splitRowsSpecToVariant(split) << true << false;
    split.mode = 2;
    QTest::newRow("split 2 no start")
        << int(T::SplitRows) << splitRowsSpecToVariant(split) << true << true;
    split.startColumn = ColumnRef(1, 1);
    QTest::newRow("split 2 start")
        << int(T::SplitRows) << splitRowsSpecToVariant(split) << true << false;
    // Naming a column is not enough: with option 1 on every entry no column serves as the key, and
    // at least one entry needs option 0.
    QTest::newRow("unique all keep first")
        << int(T::Unique) << uniqueColumnOptionsToVariant({{ColumnRef(1, 1), 1}}) << true << true;
    QTest::newRow("unique key") << int(T::Unique)
                                << uniqueColumnOptionsToVariant({{ColumnRef(1, 1), 0}}) << true
                                << false;
    QTest::newRow("replace none") << int(T::ReplaceTerms) << QVariant() << true << true;
    QTest::newRow("replace one") << int(T::ReplaceTerms)
                                 << replaceTermsToVariant(defaultReplaceTerms()) << true << false;
    QTest::newRow("sort empty") << int(T::SortColumns) << QVariant() << true << true;
    // This type and the three below have no unset state, whatever the flag says.
    QTest::newRow("reorder never") << int(T::ReorderColumns) << QVariant() << true << false;
    QTest::newRow("bool never") << int(T::Bool) << QVariant(false) << true << false;
    QTest::newRow("real never") << int(T::Real) << QVariant(0.0) << true << false;
    QTest::newRow("date never") << int(T::Date) << QVariant() << true << false;
}

void TstParameter::unset()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(bool, flag);
    QFETCH(bool, expected);
    Parameter option(type, "N", "n", value, QStringList{"a", "b"});
    // All three flags get the row's value, since each type looks at its own. The choices "a" and
    // "b" matter to the Selection rows only.
    option.setWarnWhenEmpty(flag);
    option.setWarnWhenZero(flag);
    option.setWarnWhenFirstChoice(flag);
    QCOMPARE(option.isUnset(), expected);
}

void TstParameter::unsetColumns()
{
    Parameter single(T::SingleColumn, "S", "s", m_source.get());
    single.setValue(m_source->ref(0).toVariant());
    QVERIFY(!single.isUnset());
    // The stored value does not change here. The option becomes unset because its reference no
    // longer resolves.
    m_source->dataset()->removeColumn(ColumnIndex(0));
    QVERIFY(single.isUnset());
    single.setWarnWhenNoneSelected(false);
    QVERIFY(!single.isUnset());

    const QVariant gone = ColumnRef::listToVariant({ColumnRef(99, 1)});
    Parameter multiple(T::MultipleColumns, "M", "m", m_source.get());
    multiple.setValue(gone);
    QVERIFY(multiple.isUnset());
    // The same lost reference that makes a required list unset is accepted in an optional one.
    Parameter optional(T::OptionalColumns, "O", "o", m_source.get());
    optional.setValue(gone);
    QVERIFY(!optional.isUnset());
}

void TstParameter::ruleSetColumnsMoveTogether()
{
    // A rule set's columns are re-bound and remapped one record each: a column's value type
    // and rules go to its new column together, and each re-binding is told once.
    const ColumnRef lostB(90, 2), lostC(90, 3);
    VerifyRuleSet rules;
    rules.setColumnType(lostB, 2);
    rules.addColumnRule(lostB, 1, QVariant(), 1, true);
    rules.addColumnRule(lostC, 2, QVariant(), 1, true);
    Parameter option(T::VerifyRules, "V", "v", m_source.get());
    option.setValue(verifyRulesToVariant(rules));
    option.setColumnNames({{lostB, "B"}, {lostC, "C"}});
    option.setNeedsUpdating();
    QStringList warnings, info;
    option.reconnectColumns(warnings, info);
    QCOMPARE(warnings, QStringList());
    // B carries both a value type and a rule, yet only one message is expected for it: messages
    // are counted by column, not by what was moved.
    QCOMPARE(info, QStringList(
                       {"Reconnected to column 'B' for 'V'", "Reconnected to column 'C' for 'V'"}));
    const VerifyRuleSet rebound = option.verifyRules();
    QCOMPARE(rebound.columnType(m_source->ref(1)), 2);
    QCOMPARE(rebound.storedColumnRules(m_source->ref(1)), rules.storedColumnRules(lostB));
    QCOMPARE(rebound.storedColumnRules(m_source->ref(2)), rules.storedColumnRules(lostC));
    // Nothing may remain under the old references, neither a value type nor a rule, or the set
    // would still list columns that the source lacks.
    for (const ColumnRef &lost : {lostB, lostC}) {
        QVERIFY(!rebound.columnTypes().contains(lost));
        QVERIFY(!rebound.listedColumns().contains(lost));
    }

    // A copy's ids: the keys move, a key whose new id is another's old one keeps what moved.
    Parameter copy(T::VerifyRules, "V", "v", QVariant());
    VerifyRuleSet copied;
    copied.setColumnType(ColumnRef(7, 1), 2);
    copied.addColumnRule(ColumnRef(7, 1), 1, QVariant(), 1, true);
    copied.setColumnType(ColumnRef(8, 1), 3);
    copied.addColumnRule(ColumnRef(8, 1), 2, QVariant(), 1, true);
    copy.setValue(verifyRulesToVariant(copied));
    // Both moves apply to the ids as they were before the call. Done one after the other in place,
    // 7 would become 8 and then 9, and the two columns would end up under one key. Expected
    // instead is type 2 under item 8 and type 3 under item 9.
    copy.remapItemIds({{7, 8}, {8, 9}});
    const VerifyRuleSet remapped = copy.verifyRules();
    QCOMPARE(remapped.columnType(ColumnRef(8, 1)), 2);
    QCOMPARE(remapped.storedColumnRules(ColumnRef(8, 1)),
             copied.storedColumnRules(ColumnRef(7, 1)));
    QCOMPARE(remapped.columnType(ColumnRef(9, 1)), 3);
    QCOMPARE(remapped.storedColumnRules(ColumnRef(9, 1)),
             copied.storedColumnRules(ColumnRef(8, 1)));
    QVERIFY(!remapped.listedColumns().contains(ColumnRef(7, 1)));
}

// Supplies a main() with a QCoreApplication, so the tests run without a display. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstParameter)
#include "tst_parameter.moc"
