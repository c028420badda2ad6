// A chosen column gone from a transform's input follows one rule for every kind, the same in
// the window (whether the input lost the column after a run or the document is opened on an
// input without it) and without one (in the scene and by "-cli"): a column whose own values or
// new column are all that changes is left out with a warning naming it and the item ends up
// to date with its result; a column that decides which rows are kept, merged, grouped or get
// values, and a column a Hash masks, fails the item naming it, and nothing is written below it.

#include "support/documentfiles.h"
#include "support/goldenfolders.h"
#include "support/quarrowprocess.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/storedoptionsdocument.h"
#include "support/testfiles.h"

#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "document/batchrun.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "transform/parameter.h"
#include "transform/transform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Named apart: the test classes of the folder are built together.
namespace GoneColumnsByPart
{

// The input of every case: its last column, "g", is the column taken away (a document opened
// on an input without it names it by a number the input lacks).
const QByteArray FullInput = "x,y,z,g\na,1,p,1\n,1,q,2\nb,2,,1\n";
const QByteArray NarrowedInput = "x,y,z\na,1,p\n,1,q\nb,2,\n";
// The bottom inputs of the two-input kinds, each with the same last column "g".
const QByteArray KeyBottom = "x,w,v,g\na,10,u,1\nc,20,t,2\n";
const QByteArray SampleBottom = "s,v,w,g\n0,0,a,1\n4,8,b,2\n";
const QString GoneLine = QStringLiteral("not found in the input");

// What the gone column does to the item.
enum class GoneRule { LeftOut, Fails };

// How the input comes to lack the column.
enum class GoneRoad { InputRewrittenAfterRun, OpenedOnNarrowedInput, NoWindow };

QString roadName(GoneRoad road)
{
    switch (road) {
    case GoneRoad::InputRewrittenAfterRun:
        return QStringLiteral("input rewritten after a run");
    case GoneRoad::OpenedOnNarrowedInput:
        return QStringLiteral("opened on the narrowed input");
    case GoneRoad::NoWindow:
        return QStringLiteral("run without a window");
    }
    return QString();
}

// An input without its last column, "g" (the CSV texts here quote no comma).
QByteArray narrowed(const QByteArray &input)
{
    QList<QByteArray> lines = input.split('\n');
    for (QByteArray &line : lines) {
        if (!line.isEmpty())
            line.truncate(line.lastIndexOf(','));
    }
    return lines.join('\n');
}

// The inputs of a case: the one with "g" first, then a bottom input where the kind takes two.
QList<QByteArray> caseInputs(const QByteArray &bottom)
{
    return bottom.isEmpty() ? QList<QByteArray>{FullInput} : QList<QByteArray>{FullInput, bottom};
}

// The document of one case written into `dir` (input1.csv.. holding `inputs`); its path.
QString writeCaseDocument(const QString &transform, const GoldenOptions &options,
                          const QList<QByteArray> &inputs, const QString &dir)
{
    StoredOptionsCase c;
    for (int i = 0; i < inputs.size(); ++i) {
        const QString path = QDir(dir).filePath(QStringLiteral("full%1.csv").arg(i + 1));
        if (!writeFileBytes(path, inputs.at(i)))
            return QString();
        c.inputs << path;
    }
    c.transform = transform;
    c.options = options;
    QString document, error;
    if (!writeStoredOptionsDocument(c, StoredOptionsShape::Plain, dir, QStringLiteral("gone"),
                                    &document, &error))
        return QString();
    return document;
}

// A warning names the gone column: by its name in the session, by its number in a document
// opened on an input without it.
// Every input of the case's folder written without its column "g".
bool writeNarrowedInputs(const QList<QByteArray> &inputs, const QString &dir)
{
    for (int i = 0; i < inputs.size(); ++i) {
        if (!writeFileBytes(QDir(dir).filePath(QStringLiteral("input%1.csv").arg(i + 1)),
                            narrowed(inputs.at(i))))
            return false;
    }
    return true;
}

bool namesGoneColumn(const QStringList &warnings)
{
    return std::any_of(warnings.cbegin(), warnings.cend(), [](const QString &line) {
        return (line.contains(QStringLiteral("'g'")) || line.contains(QStringLiteral("4"))) &&
               line.contains(GoneLine);
    });
}

// The input of the Unique cases: two rows per key "x", so that the result shows the merge.
const QByteArray MergedInput = "x,y,z,g\na,1,p,1\na,1,q,2\nb,2,,1\nb,2,r,3\n";

// `input` (CSV text quoting no comma) without its column named `column`.
QByteArray withoutColumn(const QByteArray &input, const QByteArray &column)
{
    QList<QByteArray> lines = input.split('\n');
    const int gone = lines.first().split(',').indexOf(column);
    for (QByteArray &line : lines) {
        QList<QByteArray> cells = line.split(',');
        if (gone >= 0 && gone < cells.size())
            cells.removeAt(gone);
        line = cells.join(',');
    }
    return lines.join('\n');
}

// Gives the Unique options of the document at `path` the column names `names` (text form),
// as the window writes them beside the operations.
bool nameUniqueColumns(const QString &path, const QString &names)
{
    QString text = QString::fromUtf8(fileBytes(path));
    const QString option = QStringLiteral("name=\"Column_Options\"");
    if (!text.contains(option))
        return false;
    text.replace(option, option + QStringLiteral(" column_names=\"%1\"").arg(names));
    return writeFileBytes(path, text.toUtf8());
}

// Puts a Spread (key column 2, value column 3) between the input and the transform of the
// document at `path`: the columns the transform's options name after the first are then the
// Spread's own, named from the data.
bool spreadAboveTransform(const QString &path)
{
    QString text = QString::fromUtf8(fileBytes(path));
    const QString into =
        QStringLiteral("<connection start_id=\"1\" end_id=\"%1\"/>").arg(StoredOptionsTransformId);
    const QString transform = QStringLiteral("<transform id=\"%1\"").arg(StoredOptionsTransformId);
    if (!text.contains(into) || !text.contains(transform))
        return false;
    const int spreadId = StoredOptionsNarrowingId;
    text.replace(into, QStringLiteral("<connection start_id=\"1\" end_id=\"%1\"/>\n"
                                      "<connection start_id=\"%1\" end_id=\"%2\"/>")
                           .arg(spreadId)
                           .arg(StoredOptionsTransformId));
    text.replace(transform,
                 QStringLiteral("<transform id=\"%1\" name=\"Spread\" pos_v12=\"200&#31;100\">\n"
                                "<parameters>\n"
                                "<parameter name=\"Key_Column\" type=\"%2\" value=\"2\"/>\n"
                                "<parameter name=\"Value_Column\" type=\"%2\" value=\"3\"/>\n"
                                "</parameters>\n</transform>\n")
                         .arg(spreadId)
                         .arg(int(ParameterType::SingleColumn)) +
                     transform);
    return writeFileBytes(path, text.toUtf8());
}

// True when a line of `messages` says that the column `name` ('g', column 4) is not found.
bool warnsGone(const QString &messages, const QString &name)
{
    const QStringList lines = messages.split(QLatin1Char('\n'));
    return std::any_of(lines.cbegin(), lines.cend(), [&name](const QString &line) {
        return line.contains(name) && line.contains(GoneLine);
    });
}

// How a document naming its Unique columns comes to lack one.
enum class NamedRoad { Session, OpenedInWindow, NoWindow, CommandLine, Batch };

// Every road with the name of its rows; `opened` names the road of the document opened in the
// window on the changed export.
QList<QPair<NamedRoad, const char *>> namedRoads(const char *opened)
{
    return {{NamedRoad::Session, "input rewritten after a run"},
            {NamedRoad::OpenedInWindow, opened},
            {NamedRoad::NoWindow, "opened without a window"},
            {NamedRoad::CommandLine, "-cli"},
            {NamedRoad::Batch, "batch row"}};
}

} // namespace GoneColumnsByPart

using namespace GoneColumnsByPart;

Q_DECLARE_METATYPE(GoneColumnsByPart::NamedRoad)

Q_DECLARE_METATYPE(GoneColumnsByPart::GoneRoad)
Q_DECLARE_METATYPE(GoneColumnsByPart::GoneRule)
Q_DECLARE_METATYPE(GoldenOptions)

class TstGoneColumnsByPart : public QObject
{
    Q_OBJECT

private slots:
    void goneColumnFollowsItsRule_data();
    void goneColumnFollowsItsRule();
    void commandLineRunFollowsTheRule_data();
    void commandLineRunFollowsTheRule();
    void lineNamesTwentyGoneColumnsAtMost_data();
    void lineNamesTwentyGoneColumnsAtMost();
    void uniqueByColumnNames_data();
    void uniqueByColumnNames();
    void uniqueSavedNamesLineUp_data();
    void uniqueSavedNamesLineUp();
    void savedDocumentFollowsItsColumns_data();
    void savedDocumentFollowsItsColumns();
    void uniqueByPlaceOnMoreColumns_data();
    void uniqueByPlaceOnMoreColumns();

private:
    // What a Unique document gave on one road: whether the item failed (nothing written
    // below it), the rows written otherwise, and its warnings (the -cli log).
    struct UniqueRoadOutcome {
        bool failed = false;
        QString rows;
        QString messages;
    };
    // Runs the Unique document of `operations` (with the column names `names`, text form,
    // when given) saved for the export `full`, on the export `changed`, by `road`.
    void runUniqueRoad(const QString &operations, const QString &names, const QByteArray &full,
                       const QByteArray &changed, NamedRoad road, UniqueRoadOutcome *outcome);
    // An outcome that failed where `expected` (the rows written) is empty, else wrote them,
    // and warned of the column `warned` as not found, or of none where it is empty.
    static void checkOutcome(const UniqueRoadOutcome &outcome, const QString &expected,
                             const QString &warned);
    // Runs `document` (in `dir`, its input input1.csv as it was saved for) on the export
    // `changed`, by `road`.
    void runDocumentRoad(const QString &document, const QDir &dir, const QByteArray &changed,
                         NamedRoad road, UniqueRoadOutcome *outcome);
    void addCases(bool everyRoad);
    ScratchSettings m_settings;
};

void TstGoneColumnsByPart::addCases(bool everyRoad)
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<GoldenOptions>("options");
    QTest::addColumn<GoneRule>("rule");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<GoneRoad>("road");
    QTest::addColumn<QByteArray>("bottom");
    struct Case {
        QString name;
        QString transform;
        GoldenOptions options;
        // Empty: the item fails.
        QString expected;
        // Checked where given.
        QString summary;
        // The second input of a two-input kind; its last column goes too.
        QByteArray bottom;
        // Where the session knows the gone column's name and a document read by its place
        // does not: the result in the session, and what the item does by place.
        QString inSession;
        bool failsByPlace = false;
    };
    const QList<Case> cases{
        // Left out: the columns whose values the transform changes or describes.
        {"rename of a gone column has no effect",
         "Rename_Cols",
         {{"RenameColumns", "*NORENAME*^*NORENAME*^*NORENAME*^G"}},
         "x,y,z\na,1,p\n,1,q\nb,2,"},
        {"reorder keeps the order of the list for the others",
         "Reorder",
         {{"Columns", "4^3^1"}},
         "z,x,y\np,a,1\nq,,1\n,b,2"},
        {"remove does not count a gone kept column",
         "Remove",
         {{"Columns", "3^4"}},
         "z\np\nq\n\"\""},
        {"copy copies only the columns still present",
         "Copy",
         {{"Columns", "3^4"}},
         "x,y,z,z\na,1,p,p\n,1,q,q\nb,2,,"},
        {"gather leaves a gone column out",
         "Gather",
         {{"Columns", "3^4"}},
         "x,y,3,4\na,1,z,p\n,1,z,q\nb,2,z,"},
        {"case converts the other chosen columns",
         "Case",
         {{"Columns", "1^4"}, {"Case", "Upper case"}},
         "x,y,z\nA,1,p\n,1,q\nB,2,"},
        {"concat joins the columns still present",
         "Concat",
         {{"Columns", "1^4"}, {"Delimiter", "-"}},
         "x,y,z,x\na,1,p,a\n,1,q,\nb,2,,b",
         "Concatenated 1 col"},
        {"num format formats the columns still present",
         "Num_Format",
         {{"Columns", "2^4"}, {"Format", "f"}, {"Precision", "1"}, {"Output_Locale", "en-US"}},
         "x,y,z\na,1.0,p\n,1.0,q\nb,2.0,"},
        {"num base converts the columns still present",
         "Num_Base",
         {{"Columns", "2^4"}, {"From", "10"}, {"To", "2"}},
         "x,y,z\na,1,p\n,1,q\nb,10,"},
        {"replace replaces in the columns still present",
         "Replace_Multi",
         {{"Columns", "1^4"}, {"Replace", "0^a^A"}},
         "x,y,z\nA,1,p\n,1,q\nb,2,"},
        {"impute imputes the columns still present",
         "Impute",
         {{"Columns", "1^4"}, {"Using", "Mode"}},
         "x,y,z\na,1,p\na,1,q\nb,2,"},
        {"units converts the columns still present",
         "Units",
         {{"Columns", "2^4"},
          {"Dimension", "Temperature"},
          {"UnitsFrom7", "Fahrenheit"},
          {"UnitsTo7", "Kelvin"}},
         "x,y,z\na,255.927777777778,p\n,255.927777777778,q\nb,256.483333333333,"},
        {"stats ignores a gone column",
         "Stats",
         {{"Columns", "2^4"}, {"Calculation", "Average"}},
         "x,y,z\na,1,p\n,1,q\nb,2,\nAverage,1.33333333333333,"},
        {"pad of a gone column changes nothing",
         "Pad",
         {{"Columns", "4"}, {"Length", "3"}},
         "x,y,z\na,1,p\n,1,q\nb,2,"},
        {"offset moves the columns still present",
         "Offset",
         {{"Columns", "1^4"}, {"Offset_Amount", "1"}},
         "x,y,z\n,1,p\na,1,q\n,2,"},
        {"decode decodes the columns still present",
         "Decode",
         {{"Columns", "3^4"}, {"Decode", "To Base64 encoding"}},
         "x,y,z\na,1,cA==\n,1,cQ==\nb,2,"},
        {"date format of a gone column changes nothing",
         "Date_Format",
         {{"Columns", "4"}, {"Input", "yyyy-MM-dd"}, {"Output", "dd/MM/yyyy"}},
         "x,y,z\na,1,p\n,1,q\nb,2,"},
        {"sort by a gone column and a present one sorts by the present one",
         "Sort",
         {{"Columns", "4^-2"}},
         "x,y,z\nb,2,\na,1,p\n,1,q"},
        {"sort by a gone column alone changes nothing",
         "Sort",
         {{"Columns", "-4"}},
         "x,y,z\na,1,p\n,1,q\nb,2,",
         "No changes"},
        {"fill fills the other chosen columns",
         "Fill",
         {{"Columns", "1^4"}},
         "x,y,z\na,1,p\na,1,q\nb,2,"},
        {"unfill unfills the other chosen columns",
         "Unfill",
         {{"Columns", "2^4"}},
         "x,y,z\na,1,p\n,,q\nb,2,"},
        {"slide slides the other chosen columns",
         "Slide",
         {{"Columns", "1^4"}},
         "x,y,z\n,1,p\na,1,q\nb,2,"},
        // Left out: a single column that makes a new column or a shape.
        {"calculate with a value of a gone column fails every row",
         "Calculate",
         {{"Operation", "* Multiply"}, {"Column1", "4"}, {"Column2", "2"}},
         "x,y,z,*y\na,1,p,\n,1,q,\nb,2,,",
         "0 calculations succeeded, 3 failed",
         {},
         "x,y,z,g*y\na,1,p,\n,1,q,\nb,2,,"},
        {"calculate named by the user keeps its name",
         "Calculate",
         {{"Auto_New_Name", "0"},
          {"New_Name", "fee"},
          {"Operation", "* Multiply"},
          {"Column1", "4"},
          {"Column2", "2"}},
         "x,y,z,fee\na,1,p,\n,1,q,\nb,2,,",
         "0 calculations succeeded, 3 failed"},
        {"compare with a gone column leaves its new column empty",
         "Compare_Cols",
         {{"Column1", "1"}, {"Column2", "4"}},
         "x,y,z,4\na,1,p,\n,1,q,\nb,2,,"},
        {"moving of a gone column leaves its new column empty",
         "Moving",
         {{"Column", "4"}},
         "x,y,z,Moving Average\na,1,p,\n,1,q,\nb,2,,"},
        {"pseudonym of a gone column leaves its new column empty",
         "Pseudonym",
         {{"Column", "4"}},
         "x,y,z,Pseudonym\na,1,p,\n,1,q,\nb,2,,"},
        {"list of a gone column copies its input",
         "List",
         {{"Column", "4"}, {"Delimiter", " "}},
         "x,y,z\na,1,p\n,1,q\nb,2,",
         "No changes"},
        {"sequence of a gone column copies its input",
         "Sequence",
         {{"Col_Name", "4"}},
         "x,y,z\na,1,p\n,1,q\nb,2,"},
        {"split of a gone column copies its input",
         "Split",
         {{"Columns", "4"}, {"Delimiter", ";"}},
         "x,y,z\na,1,p\n,1,q\nb,2,",
         "No changes"},
        {"split rows on a gone column copies its input",
         "Split_Rows",
         {{"Split_Rows", "2^1^1^4^1^"}},
         "x,y,z\na,1,p\n,1,q\nb,2,",
         "No changes"},
        {"spread with a gone key column copies its input",
         "Spread",
         {{"Key_Column", "4"}, {"Value_Column", "3"}},
         "x,y,z\na,1,p\n,1,q\nb,2,"},
        {"verify leaves out a gone column without a ticked rule",
         "Verify",
         {{"Rules", "0^4^0^1^4^7^^2^0"}},
         "x,y,z\na,1,p\n,1,q\nb,2,"},
        {"summary describes the columns still present",
         "Summary",
         {{"Columns", "2^4"}},
         "Metric,y\nEmpty values,0\nNon-empty values,3\nNumeric values,3\n"
         "Integer values,3\nReal values,0\nBoolean values,0\nText values,0\n"
         "Distinct values,2\nUnique values,1\nDuplicated values,1\n"
         "Min length inc empty,1\nMin length ex empty,1\nMax length,1\n"
         "Average length inc empty,1\nAverage length ex empty,1\nMin numeric,1\n"
         "Max numeric,2\nRange numeric,1\nNegative numeric,0\nZero numeric,0\n"
         "Positive numeric,3\nMost frequent,1 X 2"},
        {"correlate correlates the columns still present",
         "Correlate",
         {{"Columns", "2^3^4"}},
         "Correlation,y,z\ny,1,N/A\nz,N/A,1"},
        {"split name of a gone column copies its input",
         "Split_Name",
         {{"Column", "4"}},
         "x,y,z\na,1,p\n,1,q\nb,2,"},
        {"cluster of a gone column leaves its new columns empty",
         "Cluster",
         {{"Column", "4"}, {"Clustering", "Automatic"}, {"Max_Auto_Clusters", "2"}},
         "x,y,z,Cluster,Closeness\na,1,p,,\n,1,q,,\nb,2,,,"},
        {"total of a gone column leaves its new column empty",
         "Total",
         {{"Column", "4"}},
         "x,y,z,Total\na,1,p,\n,1,q,\nb,2,,"},
        {"lookup of a gone value column",
         "Lookup",
         {{"Top_Lookup_Column", "1"}, {"Bottom_Lookup_Column", "1"}, {"Bottom_Value_Column", "4"}},
         "x,y,z,Lookup\na,1,p,\n,1,q,\nb,2,,",
         "No changes",
         KeyBottom},
        {"interpolate of a gone value column",
         "Interpolate",
         {{"Top_Sample_Column", "2"}, {"Bottom_Sample_Column", "1"}, {"Bottom_Value_Column", "4"}},
         "x,y,z,Interpolate\na,1,p,\n,1,q,\nb,2,,",
         "No changes",
         SampleBottom},
        {"unique leaves out a gone column it only fills",
         "Unique",
         {{"Column_Options", "0^1^1^2"}},
         "",
         "No changes",
         {},
         "x,y,z\na,1,p\n,1,q\nb,2,",
         true},
        // Fails: the gone column decides which rows are kept, merged, grouped or get values.
        {"if condition on a gone column", "If", {{"If", "*StartIf*^4^0^1^*EndIf*^yes^no"}}, ""},
        {"filter keeping rows by a gone column", "Filter", {{"Columns", "1^1^4^0^1"}}, ""},
        {"filter removing rows by a gone column", "Filter", {{"Columns", "0^1^4^0^1"}}, ""},
        {"verify with a ticked rule on a gone column",
         "Verify",
         {{"Rules", "0^4^0^1^4^7^^2^1"}},
         ""},
        {"dedupe on a key with a gone column", "Dedupe", {{"Columns", "2^4"}}, ""},
        {"unique grouped by a gone column", "Unique", {{"Column_Options", "0^0^0^0"}}, ""},
        {"pivot with gone row keys", "Pivot", {{"Rows", "4"}, {"Sum", "2"}}, ""},
        {"concat rows by a gone key", "Concat_Rows", {{"Mode", "By key"}, {"Key_Column", "4"}}, ""},
        {"new rows numbered by a gone column",
         "New_Rows",
         {{"Number_How_Name", "Set from a column"}, {"Number_Col_Name", "4"}},
         ""},
        {"new rows where a gone column matches",
         "New_Rows",
         {{"Number_Const_Name", "1"},
          {"For_Name", "Rows where"},
          {"Match_Column_Name", "4"},
          {"Match_Value_Name", "1"}},
         ""},
        {"fill within groups of a gone key",
         "Fill",
         {{"Columns", "1"}, {"For", "Rows with same key value"}, {"Key_Column", "4"}},
         ""},
        {"unfill within groups of a gone key",
         "Unfill",
         {{"Columns", "2"}, {"For", "Rows with same key value"}, {"Key_Column", "4"}},
         ""},
        {"slide within groups of a gone key",
         "Slide",
         {{"Columns", "1"}, {"For", "Rows with same key value"}, {"Key_Column", "4"}},
         ""},
        {"slice from a gone column",
         "Slice",
         {{"From_Column", "4"}, {"From_Value", "1"}, {"To_Mode", "End"}},
         ""},
        {"count of a gone column", "Count", {{"Column", "4"}}, ""},
        {"join by a gone top key",
         "Join",
         {{"By", "Key columns"}, {"Column_1", "4"}, {"Column_2", "1"}},
         "",
         {},
         KeyBottom},
        {"join by a gone bottom key",
         "Join",
         {{"By", "Key columns"}, {"Column_1", "1"}, {"Column_2", "4"}},
         "",
         {},
         KeyBottom},
        {"intersect by a gone key",
         "Intersect",
         {{"Column_1", "4"}, {"Column_2", "1"}},
         "",
         {},
         KeyBottom},
        {"subtract by a gone key",
         "Subtract",
         {{"Column_1", "1"}, {"Column_2", "4"}},
         "",
         {},
         KeyBottom},
        {"lookup by a gone key",
         "Lookup",
         {{"Top_Lookup_Column", "4"}, {"Bottom_Lookup_Column", "1"}, {"Bottom_Value_Column", "2"}},
         "",
         {},
         KeyBottom},
        {"interpolate at gone samples",
         "Interpolate",
         {{"Top_Sample_Column", "4"}, {"Bottom_Sample_Column", "1"}, {"Bottom_Value_Column", "2"}},
         "",
         {},
         SampleBottom},
        {"bin of a gone column", "Bin", {{"Column", "4"}, {"Type", "Integer"}}, ""},
        {"ngram of a gone column", "Ngram", {{"Column", "4"}, {"Min_N", "1"}, {"Max_N", "1"}}, ""},
        {"ngram summing a gone column",
         "Ngram",
         {{"Column", "1"}, {"Min_N", "1"}, {"Max_N", "1"}, {"Sum", "4"}},
         ""},
        {"total by a gone column", "Total", {{"Column", "2"}, {"By", "4"}}, ""},
        {"sort ranked by a gone column",
         "Sort",
         {{"Columns", "-2"}, {"Rank_Add", "1"}, {"Rank_By", "4"}},
         ""},
        {"impute matching a gone column",
         "Impute",
         {{"Columns", "1"},
          {"Using", "Mode"},
          {"Of", "Rows with matching values for:"},
          {"Matching_Columns", "2^4"}},
         ""},
        {"pivot of gone values", "Pivot", {{"Columns", "1"}, {"Sum", "4"}}, ""},
        // Fails: a Hash that cannot find its column would write that column in clear.
        {"hash of a gone column", "Hash", {{"Columns", "3^4"}, {"Hashing", "SHA-256"}}, ""},
        {"outliers of a gone column", "Outliers", {{"Column", "4"}}, ""},
    };
    for (const Case &c : cases) {
        for (GoneRoad road : {GoneRoad::InputRewrittenAfterRun, GoneRoad::OpenedOnNarrowedInput,
                              GoneRoad::NoWindow}) {
            if (!everyRoad && road != GoneRoad::NoWindow)
                continue;
            // A document read by place names the gone column only by its number.
            const bool session = road == GoneRoad::InputRewrittenAfterRun;
            const QString expected = session && !c.inSession.isEmpty() ? c.inSession
                                     : !session && c.failsByPlace      ? QString()
                                                                       : c.expected;
            QTest::newRow(
                qPrintable(QStringLiteral("%1: %2, %3").arg(c.transform, c.name, roadName(road))))
                << c.transform << c.options
                << (expected.isEmpty() ? GoneRule::Fails : GoneRule::LeftOut) << expected
                << c.summary << road << c.bottom;
        }
    }
}

void TstGoneColumnsByPart::goneColumnFollowsItsRule_data()
{
    addCases(true);
}

void TstGoneColumnsByPart::goneColumnFollowsItsRule()
{
    QFETCH(QString, transform);
    QFETCH(GoldenOptions, options);
    QFETCH(GoneRule, rule);
    QFETCH(QString, expected);
    QFETCH(QString, summary);
    QFETCH(GoneRoad, road);
    QFETCH(QByteArray, bottom);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<QByteArray> inputs = caseInputs(bottom);
    const QString document = writeCaseDocument(transform, options, inputs, dir.path());
    QVERIFY(!document.isEmpty());
    SceneFixture fixture;
    if (road == GoneRoad::InputRewrittenAfterRun) {
        QVERIFY(loadDocumentFile(document, fixture.scene()));
        fixture.runAll();
        const StoredOptionsRun full = storedOptionsTransformRun(fixture.scene());
        QCOMPARE(nodeStatusName(full.status), nodeStatusName(StatusDone));
        QVERIFY(writeNarrowedInputs(inputs, dir.path()));
        for (int id = 1; id <= inputs.size(); ++id)
            storedOptionsItem(fixture.scene(), id)->setStatus(StatusToDo, true);
    } else {
        QVERIFY(writeNarrowedInputs(inputs, dir.path()));
        // Without a window, an option that cannot be honoured as written fails the item.
        fixture.scene()->setOptionProblemsFail(road == GoneRoad::NoWindow);
        QVERIFY(loadDocumentFile(document, fixture.scene()));
    }
    fixture.runAll();
    const StoredOptionsRun narrowed = storedOptionsTransformRun(fixture.scene());
    const Node *item = storedOptionsItem(fixture.scene(), StoredOptionsTransformId);
    const QString warnings = item->warnings().join(QLatin1Char('\n'));
    QVERIFY2(namesGoneColumn(item->warnings()), qPrintable(warnings));
    const Node *output = storedOptionsItem(fixture.scene(), StoredOptionsOutputId);
    if (rule == GoneRule::Fails) {
        QVERIFY2(narrowed.status == StatusError, qPrintable(warnings));
        QVERIFY(output->status() != StatusDone);
        return;
    }
    QVERIFY2(narrowed.status == StatusDone, qPrintable(warnings));
    QCOMPARE(narrowed.rows, expected);
    if (!summary.isEmpty())
        QCOMPARE(storedOptionsTransform(fixture.scene())->summary(), summary);
    QCOMPARE(nodeStatusName(output->status()), nodeStatusName(StatusDone));
}

void TstGoneColumnsByPart::commandLineRunFollowsTheRule_data()
{
    addCases(false);
}

void TstGoneColumnsByPart::commandLineRunFollowsTheRule()
{
    // The document opened on the narrowed input by "-cli": a column left out ends every item
    // up to date (exit code 0) with the output holding what the transform made; a column that
    // decides rows ends the run with exit code 1, its line printed and no output written.
    QFETCH(QString, transform);
    QFETCH(GoldenOptions, options);
    QFETCH(GoneRule, rule);
    QFETCH(QString, expected);
    QFETCH(QByteArray, bottom);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<QByteArray> inputs = caseInputs(bottom);
    const QString document = writeCaseDocument(transform, options, inputs, dir.path());
    QVERIFY(!document.isEmpty());
    QVERIFY(writeNarrowedInputs(inputs, dir.path()));
    QuarrowRunOptions run;
    run.workingDirectory = dir.path();
    run.home = dir.path();
    run.configHome = dir.filePath(QStringLiteral("config"));
    const QuarrowRunResult result = runQuarrow(
        {QStringLiteral("-cli"), document, QStringLiteral("-verbosity"), QStringLiteral("3")}, run);
    const QString lines = result.lines().join(QLatin1Char('\n'));
    const QString written = dir.filePath(QStringLiteral("result.csv"));
    if (rule == GoneRule::Fails) {
        QVERIFY2(result.exitCode == 1, qPrintable(lines));
        QVERIFY2(namesGoneColumn(result.lines()), qPrintable(lines));
        QVERIFY(!QFile::exists(written));
        return;
    }
    QVERIFY2(result.exitCode == 0, qPrintable(lines));
    Dataset output;
    QString error;
    QVERIFY2(readGoldenCsv(written, &output, &error), qPrintable(error));
    QCOMPARE(goldenCsvText(output), expected);
}

void TstGoneColumnsByPart::lineNamesTwentyGoneColumnsAtMost_data()
{
    QTest::addColumn<int>("gone");
    QTest::addColumn<QString>("tail");
    QTest::newRow("twenty named in full") << 20 << QStringLiteral("column 23 not found");
    QTest::newRow("the rest counted") << 1000 << QStringLiteral("column 23 and 980 more not found");
}

void TstGoneColumnsByPart::lineNamesTwentyGoneColumnsAtMost()
{
    // Remove Cols keeping column 1 and `gone` columns the input lacks (4 on): the warning
    // names the first twenty and counts the others, with the run going on.
    QFETCH(int, gone);
    QFETCH(QString, tail);
    QStringList kept{QStringLiteral("1")};
    for (int number = 4; number < 4 + gone; ++number)
        kept << QString::number(number);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString document = writeCaseDocument(
        QStringLiteral("Remove"), {{QStringLiteral("Columns"), kept.join(QLatin1Char('^'))}},
        {FullInput}, dir.path());
    QVERIFY(!document.isEmpty());
    QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("input1.csv")), NarrowedInput));
    SceneFixture fixture;
    fixture.scene()->setOptionProblemsFail(true);
    QVERIFY(loadDocumentFile(document, fixture.scene()));
    fixture.runAll();
    const Node *item = storedOptionsItem(fixture.scene(), StoredOptionsTransformId);
    QCOMPARE(nodeStatusName(item->status()), nodeStatusName(StatusDone));
    const QStringList lines = item->warnings().filter(GoneLine);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(QStringLiteral("Option 'Columns': column 4, column 5, ")),
             qPrintable(lines.first()));
    QVERIFY2(lines.first().endsWith(tail + QStringLiteral(" in the input")),
             qPrintable(lines.first()));
    QCOMPARE(lines.first().count(QStringLiteral("column ")), 20);
}

void TstGoneColumnsByPart::uniqueByColumnNames_data()
{
    QTest::addColumn<QString>("operations"); // of x, y, z, g, saved with their names
    QTest::addColumn<QString>("names");      // empty: the text names its columns by place
    QTest::addColumn<QByteArray>("gone");
    QTest::addColumn<NamedRoad>("road");
    QTest::addColumn<QString>("expected"); // empty: the item fails and nothing is written
    struct Case {
        const char *name;
        QString operations;
        QString names;
        QByteArray gone;
        QString expected;
    };
    const QString named = QStringLiteral("x^y^z^g");
    // Key x; y keeps the first value, z and g the last.
    const QList<Case> cases{
        {"a gone last column that only gets a value", "0^1^2^2", named, "g", "x,y,z\na,1,q\nb,2,r"},
        {"a gone middle column that only gets a value", "0^1^2^2", named, "z",
         "x,y,g\na,1,2\nb,2,3"},
        {"a gone last key column", "0^1^2^0", named, "g", QString()},
        {"a gone middle key column", "0^1^0^2", named, "z", QString()},
        // Read by place, the fourth operation may have been any column's: it fails.
        {"by place, a gone last column that only gets a value", "0^1^2^2", QString(), "g",
         QString()},
    };
    const QList<QPair<NamedRoad, const char *>> roads = namedRoads("opened on the narrowed input");
    for (const Case &c : cases) {
        for (const auto &road : roads) {
            // Within a session the column is known by its reference, whatever the text.
            const QString expected = road.first == NamedRoad::Session && c.names.isEmpty()
                                         ? QStringLiteral("x,y,z\na,1,q\nb,2,r")
                                         : c.expected;
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(c.name, road.second)))
                << c.operations << c.names << c.gone << road.first << expected;
        }
    }
}

void TstGoneColumnsByPart::uniqueByColumnNames()
{
    // A Unique saved with its columns' names (as the window saves it) on an export that lost
    // one of them: a column that only gets a value is left out, named in a warning, and the
    // rows are merged by the keys; a gone key fails the item and nothing is written below.
    QFETCH(QString, operations);
    QFETCH(QString, names);
    QFETCH(QByteArray, gone);
    QFETCH(NamedRoad, road);
    QFETCH(QString, expected);
    UniqueRoadOutcome outcome;
    runUniqueRoad(operations, names, MergedInput, withoutColumn(MergedInput, gone), road, &outcome);
    if (QTest::currentTestFailed())
        return;
    // The warning names the column by its name wherever a name is known.
    const QString goneName = names.isEmpty() && road != NamedRoad::Session
                                 ? QStringLiteral("column 4")
                                 : QStringLiteral("'%1'").arg(QString::fromLatin1(gone));
    QVERIFY2(warnsGone(outcome.messages, goneName), qPrintable(outcome.messages));
    QVERIFY2(outcome.failed == expected.isEmpty(), qPrintable(outcome.messages));
    if (!expected.isEmpty())
        QCOMPARE(outcome.rows, expected);
}

void TstGoneColumnsByPart::uniqueSavedNamesLineUp_data()
{
    QTest::addColumn<QString>("operations");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QByteArray>("changed"); // the export as it is now
    QTest::addColumn<NamedRoad>("road");
    // Empty: the item fails and nothing is written (a column without a name is written by
    // its number).
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("warned"); // a column a warning names; empty: none is warned
    struct Case {
        const char *name;
        QString operations;
        QString names;
        QByteArray changed;
        QString expected;
        QString warned;
    };
    // 0 key, 1 Keep first, 2 Keep last, 3 Sum.
    const QList<Case> cases{
        {"a column re-cased at its place", "0^1^3^2", "x^y^z^g",
         "x,y,Z,g\na,1,1,p\na,2,2,q\nb,3,3,r\n", "x,y,Z,g\na,1,3,q\nb,3,3,r", QString()},
        {"a column renamed at its place", "0^1^1^2", "x^y^z^g",
         "x,y,z,h\na,1,p,1\na,1,q,2\nb,2,,3\nb,2,r,4\n", "x,y,z,h\na,1,p,2\nb,2,,4", QString()},
        {"a column without a name and a named one swapped", "0^2^3", "x^g^",
         "x,,g\na,5,p\na,6,q\nb,7,r\n", "x,2,g\na,11,q\nb,7,r", QString()},
        {"a column added before the key without a name", "0^1^3", "^name^amount",
         "region,,name,amount\nnorth,k1,Ann,10\nsouth,k1,Ann,5\nnorth,k2,Bob,7\n",
         "region,2,name,amount\nnorth,k1,Ann,15\nnorth,k2,Bob,7", QString()},
        {"one of two keys of a name lost", "0^3^3", "x^x^g", "x,g\na,1\na,2\nb,5\n", QString(),
         "'x'"},
        {"a name of its own moved away from two of a name", "0^3^3", "x^x^g",
         "g,x,x\n1,a,1\n2,a,2\n5,b,3\n", "g,x,x\n3,a,3\n5,b,3", QString()},
        {"a name of its own moved across two without a name", "1^0^3^2", "a^^^b",
         ",,a,b\nk1,1,p,x\nk1,2,q,y\nk2,5,r,z\n", "1,2,a,b\nk1,3,p,y\nk2,5,r,z", QString()},
        // Two renames, or one column taken out and one added: a tie; the summed column
        // without a name is missing, never summed on the e-mails.
        {"a name emptied and its unnamed neighbour named", "0^1^3^3", "id^region^^amount",
         "id,,email,amount\n1,north,a@x,10\n1,south,b@x,5\n", "id,2,email,amount\n1,north,a@x,15",
         "'3'"},
    };
    const QList<QPair<NamedRoad, const char *>> roads = namedRoads("opened on the new export");
    for (const Case &c : cases) {
        for (const auto &road : roads) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(c.name, road.second)))
                << c.operations << c.names << c.changed << road.first << c.expected << c.warned;
        }
    }
}

void TstGoneColumnsByPart::uniqueSavedNamesLineUp()
{
    // A Unique saved with its columns' names, on an export whose header changed otherwise than
    // by a column lost: the saved header lines up with the new one as a file read again does,
    // on every road alike. A column lined up with none is missing (warned; a key fails the
    // item), and no operation lands on another column.
    QFETCH(QString, operations);
    QFETCH(QString, names);
    QFETCH(QByteArray, changed);
    QFETCH(NamedRoad, road);
    QFETCH(QString, expected);
    QFETCH(QString, warned);
    // The export the document was saved for: the saved header over rows of one key.
    QByteArray full = Parameter::documentTextFields(names).join(QLatin1Char(',')).toUtf8();
    const int width = full.count(',') + 1;
    for (int row = 0; row < 2; ++row) {
        QList<QByteArray> cells;
        for (int c = 0; c < width; ++c)
            cells << QByteArray::number(c == 0 ? 1 : row + c);
        full += '\n' + cells.join(',');
    }
    full += '\n';
    UniqueRoadOutcome outcome;
    runUniqueRoad(operations, names, full, changed, road, &outcome);
    if (QTest::currentTestFailed())
        return;
    checkOutcome(outcome, expected, warned);
}

void TstGoneColumnsByPart::checkOutcome(const UniqueRoadOutcome &outcome, const QString &expected,
                                        const QString &warned)
{
    QVERIFY2(outcome.failed == expected.isEmpty(), qPrintable(outcome.messages));
    if (!expected.isEmpty())
        QCOMPARE(outcome.rows, expected);
    if (warned.isEmpty())
        QVERIFY2(!outcome.messages.contains(GoneLine), qPrintable(outcome.messages));
    else
        QVERIFY2(warnsGone(outcome.messages, warned), qPrintable(outcome.messages));
}

void TstGoneColumnsByPart::runUniqueRoad(const QString &operations, const QString &names,
                                         const QByteArray &full, const QByteArray &changed,
                                         NamedRoad road, UniqueRoadOutcome *outcome)
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString document =
        writeCaseDocument(QStringLiteral("Unique"),
                          {{QStringLiteral("Column_Options"), operations}}, {full}, dir.path());
    QVERIFY(!document.isEmpty());
    if (!names.isEmpty())
        QVERIFY(nameUniqueColumns(document, names));
    runDocumentRoad(document, QDir(dir.path()), changed, road, outcome);
}

void TstGoneColumnsByPart::runDocumentRoad(const QString &document, const QDir &dir,
                                           const QByteArray &changed, NamedRoad road,
                                           UniqueRoadOutcome *outcome)
{
    const QString input = dir.filePath(QStringLiteral("input1.csv"));
    const QString written = dir.filePath(QStringLiteral("result.csv"));

    if (road == NamedRoad::CommandLine) {
        QVERIFY(writeFileBytes(input, changed));
        QuarrowRunOptions run;
        run.workingDirectory = dir.path();
        run.home = dir.path();
        run.configHome = dir.filePath(QStringLiteral("config"));
        const QuarrowRunResult result = runQuarrow(
            {QStringLiteral("-cli"), document, QStringLiteral("-verbosity"), QStringLiteral("3")},
            run);
        outcome->messages = result.lines().join(QLatin1Char('\n'));
        outcome->failed = !QFile::exists(written);
        QVERIFY2(result.exitCode == (outcome->failed ? 1 : 0), qPrintable(outcome->messages));
        if (!outcome->failed) {
            Dataset output;
            QString error;
            QVERIFY2(readGoldenCsv(written, &output, &error), qPrintable(error));
            outcome->rows = goldenCsvText(output);
        }
        return;
    }

    SceneFixture fixture;
    if (road == NamedRoad::Batch) {
        // The document as opened (on the export it was saved for), its row run on the new one.
        QVERIFY(loadDocumentFile(document, fixture.scene()));
        const QString rowInput = dir.filePath(QStringLiteral("row.csv"));
        QVERIFY(writeFileBytes(rowInput, changed));
        const QString rowOutput = dir.filePath(QStringLiteral("row-result.csv"));
        BatchRowRun row(*fixture.scene(), {{QStringLiteral("input1"), {rowInput}}}, {rowInput});
        row.setOutputTarget(StoredOptionsOutputId, rowOutput, QString());
        QStringList warnings;
        const BatchRunOutcome result = row.run([&warnings](Node *item) {
            if (item->id() == StoredOptionsTransformId)
                warnings += item->warnings();
        });
        outcome->messages = warnings.join(QLatin1Char('\n'));
        outcome->failed = result.errors > 0;
        QCOMPARE(QFile::exists(rowOutput), !outcome->failed);
        if (!outcome->failed) {
            Dataset output;
            QString error;
            QVERIFY2(readGoldenCsv(rowOutput, &output, &error), qPrintable(error));
            outcome->rows = goldenCsvText(output);
        }
        return;
    }
    if (road == NamedRoad::Session) {
        QVERIFY(loadDocumentFile(document, fixture.scene()));
        fixture.runAll();
        QCOMPARE(nodeStatusName(storedOptionsTransformRun(fixture.scene()).status),
                 nodeStatusName(StatusDone));
        QVERIFY(writeFileBytes(input, changed));
        storedOptionsItem(fixture.scene(), 1)->setStatus(StatusToDo, true);
    } else {
        QVERIFY(writeFileBytes(input, changed));
        fixture.scene()->setOptionProblemsFail(road == NamedRoad::NoWindow);
        QVERIFY(loadDocumentFile(document, fixture.scene()));
    }
    fixture.runAll();
    const StoredOptionsRun run = storedOptionsTransformRun(fixture.scene());
    const Node *item = storedOptionsItem(fixture.scene(), StoredOptionsTransformId);
    outcome->messages = item->warnings().join(QLatin1Char('\n'));
    const Node *output = storedOptionsItem(fixture.scene(), StoredOptionsOutputId);
    outcome->failed = run.status == StatusError;
    if (outcome->failed) {
        QVERIFY(output->status() != StatusDone);
        return;
    }
    QVERIFY2(run.status == StatusDone, qPrintable(outcome->messages));
    QCOMPARE(nodeStatusName(output->status()), nodeStatusName(StatusDone));
    outcome->rows = run.rows;
}

void TstGoneColumnsByPart::savedDocumentFollowsItsColumns_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<GoldenOptions>("options");
    QTest::addColumn<QByteArray>("full");    // the export the document was saved on
    QTest::addColumn<QByteArray>("changed"); // the export as it is now
    // The document saved by the program after a run (with its input's header), or as a
    // document of an earlier version (without it).
    QTest::addColumn<bool>("savedWithHeader");
    QTest::addColumn<NamedRoad>("road");
    QTest::addColumn<QString>("expected"); // empty: the item fails and nothing is written
    QTest::addColumn<QString>("warned");   // a column a warning names; empty: none is warned
    // A Spread between the input and the transform: the columns the options name are the
    // Spread's, named from the data.
    QTest::addColumn<bool>("spreadAbove");
    const auto hashed = [](const char *text) {
        return QString::fromLatin1(
            QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
    };
    const GoldenOptions rename{
        {QStringLiteral("RenameColumns"), QStringLiteral("%2ANORENAME%2A^X^Amount")}};
    const GoldenOptions hash{{QStringLiteral("Columns"), QStringLiteral("2")},
                             {QStringLiteral("Hashing"), QStringLiteral("SHA-256")}};
    const QByteArray renameFull = "id,x,amount\n1,a,10\n2,b,20\n";
    const QByteArray hashFull = "id,email,amount\n1,ann@x.org,10\n2,bob@x.org,20\n";
    struct Case {
        const char *name;
        const char *transform;
        GoldenOptions options;
        QByteArray full;
        QByteArray changed;
        bool savedWithHeader;
        QString expected;
        QString warned;
        bool spreadAbove = false;
    };
    // Spread on "key" and "val": a column for each key, in the order the keys first appear.
    const GoldenOptions renameKey{
        {QStringLiteral("RenameColumns"), QStringLiteral("%2ANORENAME%2A^%2ANORENAME%2A^C")}};
    const GoldenOptions hashKey{{QStringLiteral("Columns"), QStringLiteral("3")},
                                {QStringLiteral("Hashing"), QStringLiteral("SHA-256")}};
    const QByteArray spreadFull = "id,key,val\n1,b,10\n1,c,20\n2,b,30\n2,c,40\n";
    const QByteArray spreadNewKeyFirst = "id,key,val\n1,a,5\n1,b,10\n1,c,20\n2,b,30\n2,c,40\n";
    const QByteArray spreadKeyGone = "id,key,val\n1,a,5\n1,b,10\n2,b,30\n";
    const QList<Case> cases{
        {"rename, a column added at the left", "Rename_Cols", rename, renameFull,
         "code,id,x,amount\nC1,1,a,10\nC2,2,b,20\n", true, "code,id,X,Amount\nC1,1,a,10\nC2,2,b,20",
         QString()},
        {"rename, the middle column taken out", "Rename_Cols", rename, renameFull,
         "id,amount\n1,10\n2,20\n", true, "id,Amount\n1,10\n2,20", "'x'"},
        {"rename, a column moved to the left", "Rename_Cols", rename,
         "id,x,amount,note\n1,a,10,p\n", "amount,id,x,note\n10,1,a,p\n", true,
         "Amount,id,X,note\n10,1,a,p", QString()},
        {"hash, a column added at the left", "Hash", hash, hashFull,
         "code,id,email,amount\nC1,1,ann@x.org,10\nC2,2,bob@x.org,20\n", true,
         QStringLiteral("code,id,email,amount\nC1,1,%1,10\nC2,2,%2,20")
             .arg(hashed("ann@x.org"), hashed("bob@x.org")),
         QString()},
        {"hash, its column taken out", "Hash", hash, hashFull, "id,amount\n1,10\n2,20\n", true,
         QString(), "'email'"},
        // A document saved without its input's header names its columns by place, as it
        // always did.
        {"rename saved without the header, a column added at the left", "Rename_Cols", rename,
         renameFull, "code,id,x,amount\nC1,1,a,10\nC2,2,b,20\n", false,
         "code,X,Amount,amount\nC1,1,a,10\nC2,2,b,20", QString()},
        // A transform's own columns named from the data keep their options so too: a new key
        // column before the chosen one leaves them on it.
        {"rename below a spread, a key column added at the left", "Rename_Cols", renameKey,
         spreadFull, spreadNewKeyFirst, true, "id,a,b,C\n1,5,10,20\n2,,30,40", QString(), true},
        {"hash below a spread, a key column added at the left", "Hash", hashKey, spreadFull,
         spreadNewKeyFirst, true,
         QStringLiteral("id,a,b,c\n1,5,10,%1\n2,,30,%2").arg(hashed("20"), hashed("40")), QString(),
         true},
        {"rename below a spread, its key column gone", "Rename_Cols", renameKey, spreadFull,
         spreadKeyGone, true, "id,a,b\n1,5,10\n2,,30", "'c'", true},
        {"hash below a spread, its key column gone", "Hash", hashKey, spreadFull, spreadKeyGone,
         true, QString(), "'c'", true},
        {"rename below a spread saved without its header, a key column added at the left",
         "Rename_Cols", renameKey, spreadFull, spreadNewKeyFirst, false,
         "id,a,C,c\n1,5,10,20\n2,,30,40", QString(), true},
    };
    const QList<QPair<NamedRoad, const char *>> roads = namedRoads("opened on the new export");
    for (const Case &c : cases) {
        for (const auto &road : roads) {
            // In the session the options follow the columns read, saved or not.
            if (!c.savedWithHeader && road.first == NamedRoad::Session)
                continue;
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(c.name, road.second)))
                << QString::fromLatin1(c.transform) << c.options << c.full << c.changed
                << c.savedWithHeader << road.first << c.expected << c.warned << c.spreadAbove;
        }
    }
}

void TstGoneColumnsByPart::savedDocumentFollowsItsColumns()
{
    // A document saved after a run keeps the header its options were bound to: opened on an
    // export whose header changed, by any road, its options act on the columns they acted on
    // (or are missing, warned), as they would had the export changed with the document open.
    QFETCH(QString, transform);
    QFETCH(GoldenOptions, options);
    QFETCH(QByteArray, full);
    QFETCH(QByteArray, changed);
    QFETCH(bool, savedWithHeader);
    QFETCH(NamedRoad, road);
    QFETCH(QString, expected);
    QFETCH(QString, warned);
    QFETCH(bool, spreadAbove);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString document = writeCaseDocument(transform, options, {full}, dir.path());
    QVERIFY(!document.isEmpty());
    if (spreadAbove)
        QVERIFY(spreadAboveTransform(document));
    if (savedWithHeader) {
        SceneFixture fixture;
        QVERIFY(loadDocumentFile(document, fixture.scene()));
        fixture.runAll();
        QCOMPARE(nodeStatusName(storedOptionsTransformRun(fixture.scene()).status),
                 nodeStatusName(StatusDone));
        QVERIFY(saveDocumentFile(document, fixture.scene()));
        // The result of that run is not one the roads below write.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("result.csv"))));
    }
    UniqueRoadOutcome outcome;
    runDocumentRoad(document, QDir(dir.path()), changed, road, &outcome);
    if (QTest::currentTestFailed())
        return;
    checkOutcome(outcome, expected, warned);
}

void TstGoneColumnsByPart::uniqueByPlaceOnMoreColumns_data()
{
    QTest::addColumn<NamedRoad>("road");
    QTest::newRow("opened in the window") << NamedRoad::OpenedInWindow;
    QTest::newRow("opened without a window") << NamedRoad::NoWindow;
    QTest::newRow("-cli") << NamedRoad::CommandLine;
    QTest::newRow("batch row") << NamedRoad::Batch;
}

void TstGoneColumnsByPart::uniqueByPlaceOnMoreColumns()
{
    // A Unique text without names on an input with a column more: every road runs it as the
    // window does, by position (the new last column at the default, Keep first), with the
    // warning that says so.
    QFETCH(NamedRoad, road);
    UniqueRoadOutcome outcome;
    runUniqueRoad(QStringLiteral("0^3"), QString(), "x,n\na,1\na,2\nb,5\n",
                  "x,n,note\na,1,p\na,2,q\nb,5,r\n", road, &outcome);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!outcome.failed, qPrintable(outcome.messages));
    QCOMPARE(outcome.rows, QStringLiteral("x,n,note\na,3,p\nb,5,r"));
    QVERIFY2(outcome.messages.contains(QLatin1String("applied by position")),
             qPrintable(outcome.messages));
}

QTEST_MAIN(TstGoneColumnsByPart)
#include "tst_gonecolumnsbypart.moc"
