/*
 * Checks what a transform takes from its base class, with TestTransform as the subject and
 * StubItem objects as its sources: search words, help text, option lookup, unset-option warnings,
 * source assignment, cloning and remembered defaults. The search and help text checks are
 * table-driven, and the others build their own transforms. The settings are shared: one
 * ScratchSettings lives from the first test function to the last. Qt Test runs the slots in
 * declaration order and no slot here removes stored values, so what userDefaults stores is still
 * there when userDefaultsClampedAndChecked starts.
 */
#include "app/settings.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testtransform.h"
#include "transform/parameter.h"
#include "transform/transform.h"

#include <QtTest>

#include <memory>

class TstTransform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void keywords_data();
    void keywords();
    void searchMatch_data();
    void searchMatch();
    void inputsHelpText_data();
    void inputsHelpText();
    void categoryName();
    void lookups();
    void unsetWarnings();
    void setUpstream();
    void cloneCopiesOptionsNotMessages();
    void userDefaults();
    void userDefaultsClampedAndChecked();
    void setParametersTakesList();

private:
    // Created in initTestCase, before any test touches settings, and used directly by the two user
    // default tests.
    std::unique_ptr<ScratchSettings> m_scratch;
};

void TstTransform::initTestCase()
{
    m_scratch = std::make_unique<ScratchSettings>();
    QVERIFY(m_scratch->isValid());
}

void TstTransform::cleanupTestCase()
{
    // Released here, while the test run is still active, instead of in the destructor of the test
    // object.
    m_scratch.reset();
}

// Expected words are the display name in lower case, split at blanks, plus the words of the
// category. "DateTime Format" gives datetime and format, and its category brings in formatting and
// formats.
void TstTransform::keywords_data()
{
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<int>("category");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("row") << "Concat Rows" << int(CategoryRow) << QStringList{"concat", "rows"};
    QTest::newRow("format") << "DateTime Format" << int(CategoryFormat)
                            << QStringList{"datetime", "format", "formatting", "formats"};
    QTest::newRow("merge") << "Join" << int(CategoryMerge)
                           << QStringList{"join", "blends", "merges"};
    QTest::newRow("analysis") << "Stats" << int(CategoryAnalysis)
                              << QStringList{"stats", "analyse", "analyze", "analysis"};
    QTest::newRow("other has no words") << "UUID" << int(CategoryOther) << QStringList{"uuid"};
    // Two blanks in a row leave an empty word between them, and it is not dropped.
    QTest::newRow("double blank keeps empty word")
        << "A  B" << int(CategoryOther) << QStringList{"a", "", "b"};
}

void TstTransform::keywords()
{
    QFETCH(QString, displayName);
    QFETCH(int, category);
    QFETCH(QStringList, expected);
    const TestTransform transform(displayName, category);
    const QSet<QString> words = transform.keywords();
    // Compared as sets, so the order of the expected list is free and a word supplied by both name
    // and category appears once.
    QCOMPARE(words, QSet<QString>(expected.begin(), expected.end()));
}

// The score is the number of search words that match some keyword, and part of a keyword is
// enough: "conc" finds concat and "row" finds rows, which makes 2.
void TstTransform::searchMatch_data()
{
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<int>("category");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("expected");
    QTest::newRow("two words") << "Concat Rows" << int(CategoryRow) << QStringList{"conc", "row"}
                               << 2;
    // "rows" is not in the name "Sort"; the match comes from the category alone.
    QTest::newRow("category word") << "Sort" << int(CategoryRow) << QStringList{"rows"} << 1;
    QTest::newRow("empty list") << "Sort" << int(CategoryRow) << QStringList() << 0;
    QTest::newRow("word counts once") << "Concat Rows" << int(CategoryRow) << QStringList{"r"} << 1;
    // Keywords are lower case and the search word is compared as given, so a caller has to lower
    // its input first.
    QTest::newRow("case-sensitive") << "Sort" << int(CategoryRow) << QStringList{"Sort"} << 0;
    // A word without a match adds nothing but does not cancel the others: 0 for "xyz" and 1 for
    // "so".
    QTest::newRow("no match") << "Sort" << int(CategoryRow) << QStringList{"xyz", "so"} << 1;
}

void TstTransform::searchMatch()
{
    QFETCH(QString, displayName);
    QFETCH(int, category);
    QFETCH(QStringList, words);
    QFETCH(int, expected);
    QCOMPARE(TestTransform(displayName, category).searchMatch(words), expected);
}

// Only the exact count of one uses the singular and goes without bold type. Equal limits above one
// show a single number, an unlimited maximum reads "or more", and other ranges show both ends.
void TstTransform::inputsHelpText_data()
{
    QTest::addColumn<int>("minInputs");
    QTest::addColumn<int>("maxInputs");
    QTest::addColumn<QString>("expected");
    const QString sentence = QStringLiteral(
        "Select %1 in the Center pane and then click the button to perform this transform.");
    QTest::newRow("single") << 1 << 1 << sentence.arg("1 Input/Transform item");
    QTest::newRow("exactly two") << 2 << 2 << sentence.arg("<b>2</b> Input/Transform items");
    QTest::newRow("one or more") << 1 << int(Transform::UnlimitedInputs)
                                 << sentence.arg("<b>1 or more</b> Input/Transform items");
    QTest::newRow("range") << 2 << 3 << sentence.arg("<b>2 to 3</b> Input/Transform items");
    // A minimum of 3 above a maximum of 2 describes no possible selection, so the text is empty.
    QTest::newRow("inverted gives nothing") << 3 << 2 << QString();
}

void TstTransform::inputsHelpText()
{
    QFETCH(int, minInputs);
    QFETCH(int, maxInputs);
    QFETCH(QString, expected);
    QCOMPARE(TestTransform("X", CategoryRow, minInputs, maxInputs).inputsHelpText(), expected);
}

void TstTransform::categoryName()
{
    // The flag decides whether the ampersand that marks the keyboard shortcut stays in the name.
    // An index of -1 is accepted and gives the Other category.
    QCOMPARE(Transform::categoryName(5, true), QStringLiteral("Anal&ysis"));
    QCOMPARE(Transform::categoryName(9, false), QStringLiteral("Other"));
    QCOMPARE(Transform::categoryName(-1, true), QStringLiteral("&Other"));
    QCOMPARE(Transform::categoryName(0, false), QStringLiteral("All"));
}

void TstTransform::lookups()
{
    StubItem a;
    StubItem b;
    a.setData({"x"});
    b.setData({"y"});
    TestTransform transform("X", CategoryMerge, 2, 2);
    // With two inputs the sources are handed out in turn, so "Columns" is the one option that
    // reads from b.
    transform.createParameters({&a, &b}, false);
    QCOMPARE(transform.parameters().size(), int(ParameterType::Count));
    // Option names are matched with their exact case, and a name that is not found gives a null
    // pointer.
    QVERIFY(transform.parameter(QStringLiteral("case_sensitive")) == nullptr);
    QCOMPARE(transform.parameter(QStringLiteral("Case_Sensitive"))->type(),
             int(ParameterType::Bool));
    QCOMPARE(transform.parameterForSource(&b)->name(), QStringLiteral("Columns"));
    QCOMPARE(transform.parametersForSource(&b).size(), 1);
}

void TstTransform::unsetWarnings()
{
    StubItem source;
    source.setData({"a", "b"});
    TestTransform transform;
    transform.createParameters({&source}, false);

    // Fresh options: the default filter, If rules and Unique entry count as set.
    transform.addUnsetWarnings();
    // All unset options share one message. It shows display names, which can differ from the
    // lookup names: New_Name appears as 'New name' and Split_Rows as 'Split'.
    QCOMPARE(transform.warnings(),
             QStringList{"8 options not set ('Column','Columns','Sort','New name','Script',"
                         "'Split','Terms','Rows')"});

    // Warnings accumulate, so the earlier message would otherwise still be in the list compared
    // below.
    transform.clearMessages();
    // Options with a false state are left out of the count. Of the eight unset ones only New_Name
    // stays, which also brings out the singular wording.
    transform.setStates({{"Column", false},
                         {"Columns", false},
                         {"Sort", false},
                         {"New_Name", true},
                         {"Script", false},
                         {"Split_Rows", false},
                         {"Terms", false},
                         {"Rows", false}});
    transform.addUnsetWarnings();
    QCOMPARE(transform.warnings(), QStringList{"1 option not set ('New name')"});

    transform.clearMessages();
    transform.addWarning("earlier");
    // A single blank counts as a value. Nothing is unset any more, so no message is added and the
    // earlier warning stays untouched.
    transform.parameter("New_Name")->setValue(QStringLiteral(" "));
    transform.addUnsetWarnings();
    QCOMPARE(transform.warnings(), QStringList{"earlier"});
}

void TstTransform::setUpstream()
{
    // Declared before the transforms so that they are destroyed after them; the options refer to
    // their sources by plain pointer.
    StubItem upper;
    StubItem lower;
    upper.setData({"a"});
    lower.setData({"b"});

    TestTransform single;
    single.createParameters({&upper}, false);
    // A transform with a single input gives the first item to every column option, and the second
    // item is ignored.
    single.setUpstream({&upper, &lower}, false);
    for (Parameter *option : single.parameters())
        QCOMPARE(option->sourceNode(), option->isColumnRelated() ? &upper : nullptr);

    // With two inputs, successive column options take successive inputs, then none.
    TestTransform pair("Join", CategoryMerge, 2, 2);
    pair.createParameters({}, false);
    // Set while the option has no source yet. Gaining one in the call below must leave this value
    // as it is.
    const QVariant kept = QVariant(QVariantList{ColumnRef(7, 1).toVariant()});
    pair.parameter("Columns")->setValue(kept);
    pair.setUpstream({&upper, &lower}, true);
    QCOMPARE(pair.parameter("Column")->sourceNode(), &upper);
    QCOMPARE(pair.parameter("Columns")->sourceNode(), &lower);
    QCOMPARE(pair.parameter("Sort")->sourceNode(), nullptr);
    QCOMPARE(pair.parameter("Columns")->value(), kept);
    QCOMPARE(pair.parameter("Terms")->sourceNode(), nullptr);

    // An empty list detaches the options, including those that pointed to upper.
    single.setUpstream({}, false);
    for (Parameter *option : single.parameters())
        QCOMPARE(option->sourceNode(), nullptr);
}

void TstTransform::cloneCopiesOptionsNotMessages()
{
    StubItem source;
    source.setData({"a", "b"});
    TestTransform transform;
    transform.createParameters({&source}, false);
    transform.parameter("Count")->setValue(9);
    // Selects both columns of the source, a and b, which is why the clone must report two column
    // numbers.
    transform.parameter("Columns")->selectAllColumns();
    transform.addWarning("w");

    // clone() returns a plain pointer that the caller has to delete.
    std::unique_ptr<Transform> copy(transform.clone());
    QCOMPARE(copy->parameters().size(), transform.parameters().size());
    QVERIFY(copy->warnings().isEmpty());
    for (int i = 0; i < copy->parameters().size(); ++i) {
        const Parameter *original = transform.parameters().at(i);
        const Parameter *cloned = copy->parameters().at(i);
        // The clone has Parameter objects of its own, in the same order, but they point to the
        // same source items as the originals.
        QVERIFY(original != cloned);
        QCOMPARE(cloned->name(), original->name());
        QCOMPARE(cloned->value(), original->value());
        QCOMPARE(cloned->sourceNode(), original->sourceNode());
    }
    QCOMPARE(copy->parameter("Count")->intValue(), 9);
    QCOMPARE(copy->parameter("Columns")->columnNumbers().size(), 2);

    // Changing the copy must not reach back into the original.
    copy->parameter("Count")->setValue(1);
    QCOMPARE(transform.parameter("Count")->intValue(), 9);
}

void TstTransform::userDefaults()
{
    TestTransform transform;
    // Passing true makes the options remember defaults and start from stored ones; the last block
    // below passes false and gets neither.
    transform.createParameters({}, true);
    Parameter *text = transform.parameter("New_Name");
    QVERIFY(text->rememberDefault());
    QCOMPARE(text->toolTip(), QStringLiteral("Tip of New_Name"));
    text->setValue(QStringLiteral("Total"));
    // Stored under the name of the transform and then of the option, so another object of the same
    // transform finds it.
    transform.storeUserDefault(text);
    QCOMPARE(
        m_scratch->settings().cachedValue("defaults/transforms/Test_Transform/New_Name").toString(),
        QStringLiteral("Total"));

    TestTransform fresh;
    fresh.createParameters({}, true);
    QCOMPARE(fresh.parameter("New_Name")->stringValue(), QStringLiteral("Total"));

    // "Total" is still stored at this point, but options created with false must stay empty.
    TestTransform loaded;
    loaded.createParameters({}, false);
    QCOMPARE(loaded.parameter("New_Name")->stringValue(), QString());
    QVERIFY(!loaded.parameter("New_Name")->rememberDefault());
}

// Stored defaults are not taken on trust: text becomes the type of the option, and a value that
// the option does not allow is replaced. The values are written straight to the settings, not
// through storeUserDefault.
void TstTransform::userDefaultsClampedAndChecked()
{
    // Values as a hand-edited settings file holds them: text, beyond the limits.
    m_scratch->settings().setCachedValue("defaults/transforms/Test_Transform/Count", "5000");
    m_scratch->settings().setCachedValue("defaults/transforms/Test_Transform/Scale", "-3");
    m_scratch->settings().setCachedValue("defaults/transforms/Test_Transform/Mode", "zzz");
    m_scratch->settings().setCachedValue("defaults/transforms/Test_Transform/Case_Sensitive",
                                         "false");
    TestTransform transform;
    transform.createParameters({}, true);
    // "5000" ends as 10 and "-3" as 0.0, while "zzz" is no valid choice and gives way to "b". The
    // text "false" must become a real false.
    QCOMPARE(transform.parameter("Count")->value(), QVariant(10));
    QCOMPARE(transform.parameter("Scale")->value(), QVariant(0.0));
    QCOMPARE(transform.parameter("Mode")->stringValue(), QStringLiteral("b"));
    QCOMPARE(transform.parameter("Case_Sensitive")->value(), QVariant(false));
}

void TstTransform::setParametersTakesList()
{
    TestTransform transform;
    transform.createParameters({}, false);
    // Copied before the call, because afterwards the transform no longer lists these options.
    QList<Parameter *> previous = transform.parameters();
    auto *only = new Parameter(ParameterType::Bool, "B", "b", true);
    transform.setParameters({only});
    QCOMPARE(transform.parameters(), QList<Parameter *>{only});
    // setParameters() does not delete the options it replaces, so the caller has to. The new
    // option is left to the transform.
    qDeleteAll(previous);
}

QTEST_GUILESS_MAIN(TstTransform)
#include "tst_transform.moc"
