/*
 * Tests how a full name is divided into honorific, first, middle, last and suffix. Most tests go
 * through the helper split(), which builds a one-column input, sets the options, executes the
 * transform and hands back the data with its messages; the parts are then compared as one text
 * joined by "|". Other tests cover input without a header, the word lists behind the split, and a
 * very long name.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/column/transformsplitname.h"

#include <QLocale>
#include <QtTest>

namespace
{

struct Split {
    Dataset data;
    QString summary;
    QStringList info;
};

// Splits the names of a one-column dataset "name"; settings are "Option=value" with bools
// as 0/1.
Split split(const QStringList &names, const QStringList &settings = {})
{
    QList<QStringList> rows;
    for (const QString &name : names)
        rows << QStringList{name};
    StubItem input(makeDataset(rows, {"name"}));
    TransformSplitName transform;
    transform.createParameters({&input}, false);
    for (const QString &setting : settings) {
        // The option is looked up by its name, the text before the first "="; everything behind
        // that is the value.
        Parameter *option = transform.parameter(setting.section('=', 0, 0));
        const QString value = setting.section('=', 1);
        // The value is converted to the type of the option, because setValue() is given a bool, an
        // int or a text accordingly.
        if (option->type() == ParameterType::Bool)
            option->setValue(value == QLatin1String("1"));
        else if (option->type() == ParameterType::Int)
            option->setValue(value.toInt());
        else
            option->setValue(value);
    }
    Split result;
    bool failed = true;
    result.data = transform.execute({&input}, failed);
    result.summary = transform.summary();
    result.info = transform.info();
    return result;
}

} // namespace

class TstTransformSplitName : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void names_data();
    void names();
    void partsSwitchedOff_data();
    void partsSwitchedOff();
    void emptyCountsAndHeader();
    void wordTests();
    void hundredThousandWords();
};

void TstTransformSplitName::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformSplitName::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("expected"); // Honorific|First|Middle|Last|Suffix

    const QStringList none;
    QTest::newRow("every part") << "Dr. Peter Alan Brown Jr." << none << "Dr.|Peter|Alan|Brown|Jr.";
    // Honorifics are taken from the front for as long as the words match, so a run of several ends
    // up in one cell.
    QTest::newRow("several honorifics")
        << "The Right Honourable Sir Tom Green" << none << "The Right Honourable Sir|Tom||Green|";
    // A particle in front of a last name belongs to it and not to the middle names.
    QTest::newRow("particle") << "Karl van Dam" << none << "|Karl||van Dam|";
    // One last name is the default, so García counts as a middle name until Num_Last is 2, as in
    // the next row.
    QTest::newRow("one last name") << "Luis García Pérez" << none << "|Luis|García|Pérez|";
    QTest::newRow("two last names")
        << "Luis García Pérez" << QStringList{"Num_Last=2"} << "|Luis||García Pérez|";
    // Vega and Ruiz are the two last names; the particles "de la" before Vega come along without
    // being counted.
    QTest::newRow("particles of two last names")
        << "Ana de la Vega Ruiz" << QStringList{"Num_Last=2"} << "|Ana||de la Vega Ruiz|";
    // A comma has no meaning of its own: "Last, First" is not turned round.
    QTest::newRow("comma only separates") << "Brown, Peter" << none << "|Brown||Peter|";
    QTest::newRow("single word is last") << "Zora" << none << "|||Zora|";
    // Ma is in the suffix list and is taken off before the last name is chosen. Lee is then the
    // only word left, and a single word is a last name.
    QTest::newRow("suffix word taken first") << "Lee Ma" << none << "|||Lee|Ma";
    // "and" is no honorific and ends the run after "Mr.", so it becomes the first name and "Mrs."
    // falls into the middle.
    QTest::newRow("and") << "Mr. and Mrs. Brown" << none << "Mr.|and|Mrs.|Brown|";
    QTest::newRow("dotted suffix") << "Ann Lowe Ph.D." << none << "|Ann||Lowe|Ph.D.";
    // Several suffixes are joined by a space; the comma between them is lost with the separators.
    QTest::newRow("two suffixes") << "Peter Brown Jr., PhD" << none << "|Peter||Brown|Jr. PhD";
    QTest::newRow("two dots no honorific") << "Dr.. Lowe" << none << "|Dr..||Lowe|";
    // The custom words are separated by commas and match in any case; the cell keeps the spelling
    // of the input.
    QTest::newRow("custom honorific")
        << "chef Tom Green" << QStringList{"Custom_Title=Chef, Sensei"} << "chef|Tom||Green|";
    QTest::newRow("custom suffix")
        << "Tom Green XYZ" << QStringList{"Custom_Suffix=xyz"} << "|Tom||Green|XYZ";
}

void TstTransformSplitName::names()
{
    QFETCH(QString, name);
    QFETCH(QStringList, settings);
    QFETCH(QString, expected);
    const Split result = split({name}, settings);
    QCOMPARE(result.data.columnCount(), 6);
    // mid(1) leaves out the original name. Empty parts keep their bars, so a part in the wrong
    // place shows.
    QCOMPARE(result.data.row(RowIndex(0)).mid(1).join('|'), expected);
}

void TstTransformSplitName::partsSwitchedOff_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("summary");

    // Words of a part that is switched off move to a neighbour: the middle name goes to First
    // here, and in the next row First and Middle both go to Last.
    QTest::newRow("middle off") << QStringList{"Middle=0"} << "Peter Alan Brown"
                                << QStringList{"name", "Honorific", "First", "Last", "Suffix"}
                                << "|Peter Alan|Brown|"
                                << "4 cols added";
    QTest::newRow("middle and first off")
        << QStringList{"Middle=0", "First=0"} << "Peter Alan Brown"
        << QStringList{"name", "Honorific", "Last", "Suffix"} << "|Peter Alan Brown|"
        << "3 cols added";
    // With no name part left to take them, the remaining words are dropped.
    QTest::newRow("only honorifics") << QStringList{"First=0", "Middle=0", "Last=0", "Suffix=0"}
                                     << "Dr Peter Brown" << QStringList{"name", "Honorific"} << "Dr"
                                     << "1 col added";
    QTest::newRow("every part off")
        << QStringList{"Title=0", "First=0", "Middle=0", "Last=0", "Suffix=0"} << "Dr Peter"
        << QStringList{"name"} << ""
        << "No changes";
}

void TstTransformSplitName::partsSwitchedOff()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, name);
    QFETCH(QStringList, header);
    QFETCH(QString, expected);
    QFETCH(QString, summary);
    const Split result = split({name}, settings);
    QCOMPARE(result.data.headerNames(), header);
    QCOMPARE(result.data.row(RowIndex(0)).mid(1).join('|'), expected);
    QCOMPARE(result.summary, summary);
}

void TstTransformSplitName::emptyCountsAndHeader()
{
    const Split result = split({"Peter Brown", ""});
    QCOMPARE(result.summary, QStringLiteral("5 cols added"));
    // The empty second name adds one to each count. "Peter Brown" adds another for the honorific,
    // middle and suffix it does not have.
    QCOMPARE(result.info, (QStringList{"2 empty Honorific value(s)", "1 empty First value(s)",
                                       "2 empty Middle value(s)", "1 empty Last value(s)",
                                       "2 empty Suffix value(s)"}));

    // Without a header the existing columns are named by their numbers.
    StubItem input(makeDataset({{"x", "Ann Lee"}}));
    TransformSplitName transform;
    transform.createParameters({&input}, false);
    // Chooses the second column, as ref() counts from 0; the first holds only "x".
    transform.parameter("Column")->setValue(input.ref(1).toVariant());
    bool failed = true;
    const Dataset data = transform.execute({&input}, failed);
    QCOMPARE(data.headerNames(),
             (QStringList{"1", "2", "Honorific", "First", "Middle", "Last", "Suffix"}));
}

void TstTransformSplitName::wordTests()
{
    // The word tests ignore case, and they accept the dots inside "Ph.D." and "Sig.ra" as well as
    // the brackets around "Hons".
    QVERIFY(isSurnameParticle("VAN"));
    QVERIFY(isNameSuffix("Ph.D."));
    QVERIFY(isNameSuffix("(Hons)"));
    QVERIFY(isNameTitle("Sig.ra"));
    QVERIFY(isNameTitle("Señora"));
    // Two dots at the end are too many. This is why "Dr.. Lowe" above has "Dr.." as its first
    // name.
    QVERIFY(!isNameTitle("Dr.."));
    // A whole run of spaces and commas is one separator, so "Jr., PhD" gives two words with no
    // empty one between them.
    QCOMPARE(nameSeparator().pattern(), QStringLiteral("[\\s,]+"));
}

void TstTransformSplitName::hundredThousandWords()
{
    // Words are taken from both ends by index: a name of 100,000 words splits in linear time.
    QStringList words;
    for (int i = 0; i < 100000; ++i)
        words << QStringLiteral("w%1").arg(i);
    const Split result = split({QStringLiteral("Dr ") + words.join(' ') + QStringLiteral(" Jr")});
    const QStringList row = result.data.row(RowIndex(0));
    QCOMPARE(row.at(1), QStringLiteral("Dr"));
    QCOMPARE(row.at(2), QStringLiteral("w0"));
    // Without the first and last names, 99,998 words are left for the middle, joined by 99,997
    // spaces.
    QCOMPARE(row.at(3).count(' '), 99997);
    QCOMPARE(row.at(4), QStringLiteral("w99999"));
    QCOMPARE(row.at(5), QStringLiteral("Jr"));
}

QTEST_GUILESS_MAIN(TstTransformSplitName)
#include "tst_transformsplitname.moc"
