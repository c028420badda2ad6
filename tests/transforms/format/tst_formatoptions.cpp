// The options of the text transforms as the item pane shows them and documents store them:
// names in order, kinds, labels, defaults, limits and which remember the user's default;
// and the option states that hide options.

#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"
#include "support/transformfixture.h"

#include "transform/parameter.h"
#include "transform/transform.h"

#include <QtTest>

#include <memory>

namespace
{

// "name:type:label=default" per option, with a trailing "*" when it remembers the default.
QString formatOptionLine(const Parameter &option)
{
    // QVariant::toString() gives an empty string for a value it cannot turn into text, so such an
    // option ends in a bare "=". A bool becomes "true" or "false", the words the expected lines
    // use.
    QString value = option.value().toString();
    // A character option is read through charValue() instead of the variant, so Pad's
    // "Pad_With:9:Pad with=0*" ends in the character 0 itself.
    if (option.type() == ParameterType::Char)
        value = option.charValue();
    // Each arg() call fills the lowest numbered marker left, so the order of the calls sets the
    // layout. Label, value and star go in together in one call, which keeps a "%1" inside a label
    // or value from being taken for a marker. The type is written as its number, so renumbering
    // the ParameterType values breaks the expected lines.
    return QStringLiteral("%1:%2:%3=%4%5")
        .arg(option.name())
        .arg(option.type())
        .arg(option.label(), value, option.rememberDefault() ? QStringLiteral("*") : QString());
}

} // namespace

// Builds transforms by name through createTransformWithOptions() and compares their options with
// tables of text. Qt Test runs each _data() slot before the slot of the same name and calls that
// slot once per row. The options() and limits() rows use their tag as the transform's name, while
// states() has a column for it. The last tests feed a one-cell input and check reading, padding,
// cloning and preselection.
class TstFormatOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void options_data();
    void options();
    void limits_data();
    void limits();
    void states_data();
    void states();
    void padLengthClampedOnReading();
    void padCharacterKeptWhole_data();
    void padCharacterKeptWhole();
    void singleColumnPreselected();

private:
    // Lives from initTestCase() to cleanupTestCase(), around all the tests; no test here uses it
    // directly.
    std::unique_ptr<ScratchSettings> m_scratch;
};

void TstFormatOptions::initTestCase()
{
    m_scratch = std::make_unique<ScratchSettings>();
    // When a check fails in initTestCase(), Qt Test runs none of the test slots, so no option is
    // compared unless the scratch settings are valid.
    QVERIFY(m_scratch->isValid());
}

void TstFormatOptions::cleanupTestCase()
{
    m_scratch.reset();
}

// The tag of each row is the name passed to createTransformWithOptions(), so it must be the
// transform's exact name and not a free description. A changed default, label or kind, or a lost
// star, has to be changed here on purpose.
void TstFormatOptions::options_data()
{
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("Case") << QStringList{"Columns:1:Columns=", "Case:6:Change case to=Lower case*",
                                         "Keep_Upper:5:keep upper case=false*"};
    QTest::newRow("Chop") << QStringList{"Columns:1:Columns=", "Length:8:Length=1*",
                                         "From:6:From=Start*"};
    QTest::newRow("Decode") << QStringList{"Columns:1:Columns=", "Decode:6:Change=<select>*"};
    QTest::newRow("Extract") << QStringList{"Columns:1:Columns=",
                                            "Using:6:Using=Text*",
                                            "Length:8:Length=10*",
                                            "From:6:From=Start*",
                                            "Offset:8:Offset=0*",
                                            "Matching:7:Matching=^.*$*",
                                            "Case_Sensitive:5:case sensitive=true*"};
    QTest::newRow("Insert") << QStringList{"Columns:1:Columns=", "Insert:7:Insert=*",
                                           "With:6:At=Start*"};
    // List has "Column" of kind 0 where others have "Columns" of kind 1, which is why
    // singleColumnPreselected() looks for both names. New_Name has no star although Auto_New_Name
    // has one: the chosen name is not remembered, the choice to name automatically is.
    QTest::newRow("List") << QStringList{"Auto_New_Name:5:automatic new column name=true*",
                                         "New_Name:7:New column name=List",
                                         "Column:0:Column=",
                                         "Delimiter_Type:6:Using=Text delimiter*",
                                         "Delimiter:7:Delimiter=*",
                                         "Operation:6:Operation=Count*",
                                         "Output_Delimiter:7:Output delimiter=,*"};
    QTest::newRow("Pad") << QStringList{"Columns:1:Columns=", "Length:8:Minimum length=10*",
                                        "Left_Right:6:Pad=Left*", "Pad_With:9:Pad with=0*"};
    QTest::newRow("Replace_Multi") << QStringList{
        "Columns:1:Columns=", "Replace:16:Replace=", "Case_Sensitive:5:case sensitive=true*"};
    QTest::newRow("Whitespace") << QStringList{
        "Columns:1:Columns=",
        "Trim:5:trim leading and trailing whitespace=true*",
        "Line_Feed:5:replace Line Feeds with Spaces=true*",
        "Tab:5:replace Tabs with Spaces=true*",
        "Non_Standard_Spaces:5:replace non-standard Spaces with Spaces=true*",
        "Carriage_Return:5:remove Carriage Returns=true*",
        "Consecutive_Spaces:5:convert consecutive Spaces to one Space=true*",
        "Non_Printable:5:remove non-printable characters=true*"};
    // The Label entry is part of parameters() like the real options, so it takes its place in the
    // order with an empty value.
    QTest::newRow("Split_Name") << QStringList{"Column:0:Column=",
                                               "Label:20:Names may contain=",
                                               "Title:5:honorific(s)=true*",
                                               "Custom_Title:7:Custom honorifics=*",
                                               "First:5:first name(s)=true*",
                                               "Middle:5:middle name(s)=true*",
                                               "Last:5:last name(s)=true*",
                                               "Num_Last:8:Num last names=1*",
                                               "Suffix:5:suffix(es)=true*",
                                               "Custom_Suffix:7:Custom suffixes=*"};
    QTest::newRow("Substitute") << QStringList{
        "New_Name:7:New column name=Substitute",
        "Script:12:Substitution script=First column value is $(1)"};
}

// Turns parameters() into one line per option and compares the whole list, so a missing, extra or
// moved option fails as surely as a changed default.
void TstFormatOptions::options()
{
    QFETCH(QStringList, expected);
    const std::unique_ptr<Transform> transform =
        createTransformWithOptions(QTest::currentDataTag());
    // QVERIFY returns from the test when it fails, so the loop below does not run on a null
    // transform.
    QVERIFY(transform);
    QStringList lines;
    for (const Parameter *option : transform->parameters())
        lines << formatOptionLine(*option);
    QCOMPARE(lines, expected);
}

// The tag names the transform and the first column names the option whose limits are checked, so
// this table has room for one option per transform.
void TstFormatOptions::limits_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");

    QTest::newRow("Chop") << "Length" << 0 << 999999999;
    QTest::newRow("Extract") << "Offset" << 0 << 999999999;
    // This maximum is also the cell size expected by padLengthClampedOnReading(); change the two
    // together.
    QTest::newRow("Pad") << "Length" << 0 << 100000;
    QTest::newRow("Split_Name") << "Num_Last" << 1 << 2;
}

void TstFormatOptions::limits()
{
    QFETCH(QString, option);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    const std::unique_ptr<Transform> transform =
        createTransformWithOptions(QTest::currentDataTag());
    const Parameter *limited = transform->parameter(option);
    QVERIFY(limited);
    QCOMPARE(limited->minimumInt(), minimum);
    QCOMPARE(limited->maximumInt(), maximum);
}

// Both lists must hold every option that parameterStates() reports, in its order, because states()
// compares them exactly. An option it does not report belongs in neither list.
void TstFormatOptions::states_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QStringList>("settings"); // option=value
    QTest::addColumn<QStringList>("enabled");  // the states that are on
    QTest::addColumn<QStringList>("disabled");

    QTest::newRow("Extract text") << "Extract" << QStringList{}
                                  << QStringList{"Length", "From", "Offset"}
                                  << QStringList{"Matching", "Case_Sensitive"};
    QTest::newRow("Extract regex")
        << "Extract" << QStringList{"Using=Regex"} << QStringList{"Matching", "Case_Sensitive"}
        << QStringList{"Length", "From", "Offset"};
    // The three List rows together pin down when Output_Delimiter is on: Dedupe with the default
    // text delimiter leaves it off, Trim with a regex delimiter turns it on, and Sum with a regex
    // delimiter turns it off again. New_Name follows Auto_New_Name alone.
    QTest::newRow("List text delimiter")
        << "List" << QStringList{"Operation=Dedupe"} << QStringList{}
        << QStringList{"New_Name", "Output_Delimiter"};
    QTest::newRow("List regex, list result")
        << "List"
        << QStringList{"Delimiter_Type=Regex delimiter", "Operation=Trim", "Auto_New_Name=false"}
        << QStringList{"New_Name", "Output_Delimiter"} << QStringList{};
    QTest::newRow("List regex, number result")
        << "List" << QStringList{"Delimiter_Type=Regex delimiter", "Operation=Sum"} << QStringList{}
        << QStringList{"New_Name", "Output_Delimiter"};
    // Num_Last stays on because Last is true by default, while switching off Title and Suffix
    // takes their custom lists with them.
    QTest::newRow("Split Name parts off")
        << "Split_Name" << QStringList{"Title=false", "Suffix=false"} << QStringList{"Num_Last"}
        << QStringList{"Custom_Title", "Custom_Suffix"};
}

void TstFormatOptions::states()
{
    QFETCH(QString, transform);
    QFETCH(QStringList, settings);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    const std::unique_ptr<Transform> item = createTransformWithOptions(transform);
    for (const QString &setting : settings) {
        const QString name = setting.section('=', 0, 0);
        // Takes everything after the first "=", so a value may itself contain that sign.
        // "Delimiter_Type=Regex delimiter" gives the name "Delimiter_Type" and the value "Regex
        // delimiter".
        const QString value = setting.section('=', 1);
        Parameter *option = item->parameter(name);
        QVERIFY(option);
        // Only "false" becomes a real bool, which is enough for the rows above; a setting of
        // "true" would be passed on as text.
        option->setValue(value == "false" ? QVariant(false) : QVariant(value));
    }
    QStringList on;
    QStringList off;
    // The conditional yields a reference to one of the two lists, so each name is appended to the
    // list its flag selects and the order of parameterStates() is kept.
    for (const auto &state : item->parameterStates())
        (state.second ? on : off) << state.first;
    QCOMPARE(on, enabled);
    QCOMPARE(off, disabled);
}

void TstFormatOptions::padLengthClampedOnReading()
{
    // A document asking for 999,999,999 characters (the old limit) pads to the new limit,
    // never to gigabyte cells.
    StubItem input(makeDataset({{"1"}}, {"v"}));
    // No column is chosen in this test, so it relies on the only column of the input being
    // selected when the options are created.
    const std::unique_ptr<Transform> item = createTransformWithOptions("Pad", {&input});
    // fromString() is the way in for document text, and the limit has to act here: 999999999 is
    // read as 100000.
    item->parameter("Length")->fromString(QStringLiteral("999999999"), 0);
    // Starts as true so that the check below passes only if execute() clears it.
    bool failed = true;
    const Dataset result = item->execute({&input}, failed);
    QVERIFY(!failed);
    // The cell "1" becomes 99999 padding characters followed by the 1, which makes 100000 in all.
    QCOMPARE(result.cell(RowIndex(0), ColumnIndex(0)).size(), 100000);
}

// "Pad with" holds one character, an emoji too: its document text gives it back whole, and
// a text of several characters keeps its first.
void TstFormatOptions::padCharacterKeptWhole_data()
{
    QTest::addColumn<QString>("text"); // the document text read
    QTest::addColumn<QString>("pad");  // the character kept
    QTest::addColumn<QString>("written");
    // This character lies beyond U+FFFF, so a QString stores it as two QChars. An option that kept
    // a single QChar would hold half of it.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("letter") << "x"
                            << "x"
                            << "x";
    // The written form is the character's four UTF-8 bytes, percent-encoded. The next row reads
    // that form back, so raw and encoded text must lead to the same character.
    QTest::newRow("emoji") << emoji << emoji << "%F0%9F%98%80";
    QTest::newRow("emoji encoded") << "%F0%9F%98%80" << emoji << "%F0%9F%98%80";
    // The cut must fall after the whole surrogate pair: one QChar would be too little, and keeping
    // "ab" would be too much.
    QTest::newRow("emoji first of several") << emoji + "ab" << emoji << "%F0%9F%98%80";
    QTest::newRow("letter before an emoji") << "a" + emoji << "a"
                                            << "a";
}

void TstFormatOptions::padCharacterKeptWhole()
{
    QFETCH(QString, text);
    QFETCH(QString, pad);
    QFETCH(QString, written);
    StubItem input(makeDataset({{"1"}}, {"v"}));
    const std::unique_ptr<Transform> item = createTransformWithOptions("Pad", {&input});
    Parameter *option = item->parameter("Pad_With");
    QVERIFY(option->fromString(text, 0));
    QCOMPARE(option->charText(), pad);
    QCOMPARE(option->toString(), written);
    // clone() hands over a raw pointer that the caller owns, hence the unique_ptr. The copy must
    // carry the whole character too.
    std::unique_ptr<Transform> copy(item->clone());
    QCOMPARE(copy->parameter("Pad_With")->charText(), pad);
    item->parameter("Length")->fromString(QStringLiteral("3"), 0);
    bool failed = true;
    const Dataset result = item->execute({&input}, failed);
    QVERIFY(!failed);
    // Length counts characters, not QChars: with the emoji, two of them and the "1" make three
    // characters but five QChars. Counting QChars would stop after one emoji.
    QCOMPARE(result.cell(RowIndex(0), ColumnIndex(0)), pad + pad + "1");
}

// ColumnNumber counts from 1, unlike ColumnIndex, so the first column is number 1 here.
void TstFormatOptions::singleColumnPreselected()
{
    StubItem one(makeDataset({{"a"}}, {"v"}));
    for (const char *name : {"Case", "Extract", "List", "Split_Name"}) {
        const std::unique_ptr<Transform> item = createTransformWithOptions(name, {&one});
        // A transform has either "Columns" or "Column"; the type of the one found decides below
        // whether one number or a list is compared.
        const Parameter *option =
            item->parameter("Columns") ? item->parameter("Columns") : item->parameter("Column");
        QVERIFY2(option->type() == ParameterType::SingleColumn
                     ? option->columnNumber() == ColumnNumber(1)
                     : option->columnNumbers() == QList<ColumnNumber>{ColumnNumber(1)},
                 name);
    }
}

// Runs the tests with a QCoreApplication and so without a display. The .moc include after it is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstFormatOptions)
#include "tst_formatoptions.moc"
