// Writes the ".transform" documents of the side-by-side benchmarks (bench/documents/) by
// building each scene and saving it through the program's own document writer, so that the
// documents are exactly what the program itself would save.
//
// Usage: makedocs [FOLDER]   (default: the documents folder beside this source file)
//
// Every document reads CSV through the alias "sales" (and "customers" for the join and the
// lookup) and writes CSV through the alias "result", so a command-line run points them at
// any files with "-file alias=path". Column options are given in their document text form
// (1-based column numbers of the generated files), which the writer keeps until a run
// resolves them.

#include "app/settings.h"
#include "data/documentkeys.h"
#include "data/enumerations.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "data/textutils.h"
#include "document/batchsettings.h"
#include "document/documentwriter.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/transformnode.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "transform/parameter.h"
#include "transform/transform.h"
#include "transforms/registry.h"

#include <QApplication>
#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace
{

// Columns of the generated sales file: id, date, region, product, customer, qty, price, note.
// Columns of the customers file: customer, name, country, segment.
const QChar US(0x1F);

// One option of a transform in the text form a document stores. A list value is held as one text
// with its parts separated by US, which is how fields() builds it and how writeDocument() takes it
// apart again.
struct Option {
    // Must match the name of a parameter the transform creates; writeDocument() gives up the
    // document when the lookup finds none, so a misspelt name cannot pass as a default value.
    const char *name;
    QString text;
};

// One document to write. plans() fills the members by position, so their order belongs to the
// format of that table. The members after withCustomers have defaults, so a plan of one transform
// can stop there.
struct DocumentPlan {
    // File name inside the target folder. It has to be unique among the plans, since a later plan
    // of the same name would replace the earlier document.
    const char *file;
    // Saved into the document as its notes; read as UTF-8, unlike the transform and option names,
    // which are read as Latin-1.
    const char *notes;
    const char *transform; // null: the input goes straight to the output
    QList<Option> options;
    // Adds the customers file as a further input after the sales, for transforms that take two
    // sources.
    bool withCustomers;
    // A second transform after the first, with its options (null: none).
    const char *thenTransform = nullptr;
    // Column numbers here count the columns the first transform leaves, not those of the file. In
    // gatherspread.transform, 8 columns lose qty and price and gain measure and amount, so the key
    // is column 7 and the value column 8.
    QList<Option> thenOptions = {};
    // A second sales file read through this alias below the first (null: none).
    const char *second = nullptr;
};

// Builds the text of a list option: {"3", "-7"} becomes 3, the separator, then -7. Empty parts
// keep their place, which options with positional fields depend on. A part must not hold US
// itself, because writeDocument() splits the text at every US.
QString fields(const QStringList &parts)
{
    return parts.join(US);
}

// Fifty customer ids spread over the generated ones, one per line.
QString clusterTerms()
{
    // The terms are joined by line breaks and not by US, so the whole list passes through
    // writeDocument() as a single part.
    QStringList terms;
    // Steps of 2000 from 17, padded with zeros to six digits: i = 0 gives C000017, i = 1 gives
    // C002017 and i = 49 gives C098017.
    for (int i = 0; i < 50; ++i)
        terms << QStringLiteral("C%1").arg(i * 2000 + 17, 6, 10, QLatin1Char('0'));
    return terms.join(QLatin1Char('\n'));
}

// The table of documents, in the order they are written and reported. Options a plan leaves out
// keep the value the transform gives them when its parameters are created, so a changed default
// changes those documents too.
QList<DocumentPlan> plans()
{
    return {
        {"copy.transform", "Reads the sales file and writes it unchanged.", nullptr, {}, false},
        {"sort.transform",
         "Sorts the sales by region ascending, then by price descending (numerically).",
         "Sort",
         {{"Columns", fields({"3", "-7"})}, {"Intelligent_Sort", "1"}},
         false},
        {"filter.transform",
         "Keeps the sales of region North with a qty above 10.",
         "Filter",
         // Keep the rows, all terms must hold; region (3) = "North"; qty (6) > 10.
         {{"Columns", fields({"1", "0", "3", QString::number(CompareEqual), "North", "6",
                              QString::number(CompareGreater), "10"})},
          {"Case_Sensitive", "1"}},
         false},
        {"join.transform",
         "Joins the sales with their customers on customer; sales without a customer and "
         "customers without sales are left out.",
         "Join",
         {{"By", "Key"},
          {"Column_1", "5"},
          {"Include_Non_Matching_1", "0"},
          {"Column_2", "1"},
          {"Include_Non_Matching_2", "0"},
          {"Case_Sensitive", "1"}},
         true},
        {"lookup.transform",
         "Adds each sale's customer name from the customers (the first name of a customer "
         "id); a sale without a customer gets an empty name.",
         "Lookup",
         {{"Auto_New_Name", "0"},
          {"New_Name", "name"},
          {"Top_Lookup_Column", "5"},
          {"Bottom_Lookup_Column", "1"},
          {"Bottom_Value_Column", "2"},
          {"Match_Type", "Exact"},
          {"Bottom_Values_Used", "First"},
          {"If_No_Match", "Use no match value"},
          {"Non_Matching_Value", ""},
          {"Case_Sensitive", "1"}},
         true},
        {"dedupe.transform",
         "Removes the sales that repeat an earlier sale's customer and product, keeping the "
         "first.",
         "Dedupe",
         {{"Columns", fields({"5", "4"})},
          {"Match_Type", "Exact"},
          {"Case_Sensitive", "1"},
          {"Dedupe_Mode", "Remove duplicates"}},
         false},
        {"calc_multiply.transform",
         "Adds the column price (7) times qty (6).",
         "Calculate",
         {{"Operation", "* Multiply"}, {"Column1", "7"}, {"Column2", "6"}},
         false},
        {"calc_dayofweek.transform",
         "Adds the day of the week of date (2).",
         "Calculate",
         {{"Operation", "DayOfWeek"}, {"Column1", "2"}},
         false},
        {"case.transform",
         "Turns the notes into upper case.",
         "Case",
         {{"Columns", "8"}, {"Case", "Upper case"}},
         false},
        {"whitespace.transform",
         "Tidies the white space of the notes with every step on.",
         "Whitespace",
         {{"Columns", "8"}},
         false},
        {"list.transform",
         "Counts the words of each note (split at a space) into a new column.",
         "List",
         {{"Column", "8"}, {"Delimiter", " "}, {"Operation", "Count"}},
         false},
        {"replace.transform",
         "Brackets the sale's region wherever the note holds it, with a Regex term whose "
         "pattern is the region column.",
         "Replace_Multi",
         {{"Columns", "8"}, {"Replace", fields({"2", "$(region)", "[$(region)]"})}},
         false},
        {"if.transform",
         "Adds a column: the price for North sales with a qty above 10, else a mark for notes "
         "starting with a to m, else other.",
         "If",
         // IF region (3) = North AND qty (6) > 10 THEN $(price); ELSE IF note (8) matches.
         {{"If", fields({"*StartIf*", "3", QString::number(CompareEqual), "North", "6",
                         QString::number(CompareGreater), "10", "*EndIf*", "$(price)", "*StartIf*",
                         "8", QString::number(CompareMatchesRegex), "^[a-m]", "*EndIf*", "note a-m",
                         "other"})}},
         false},
        {"comparecols.transform",
         "Adds a column telling whether qty is greater than price.",
         "Compare_Cols",
         {{"Column1", "6"}, {"Comparison", ">   Greater than"}, {"Column2", "7"}},
         false},
        {"newrows.transform",
         "Copies every sale once, below itself.",
         "New_Rows",
         {{"Number_Const_Name", "1"}, {"As_Name", "Copied row(s)"}},
         false},
        {"group.transform",
         "Merges the sales of each region and product into one row with the number of sales, "
         "the sum of qty and the mean price.",
         "Unique",
         // id, date, region, product, customer, qty, price, note: keys region and product,
         // Sum (3) of qty, Average (6) of price, the other columns Set empty (16).
         {{"Column_Options", fields({"16", "16", "0", "0", "16", "3", "6", "16"})}, {"Count", "1"}},
         false},
        {"pivot.transform",
         "A table of the sum of qty by product (rows) and region (columns), without totals.",
         "Pivot",
         {{"Rows", "3"}, {"Columns", "4"}, {"Sum", "6"}, {"Summarize_As", "Sum"}, {"Totals", "0"}},
         false},
        {"splitcol.transform",
         "Splits the date at \"-\" into three new columns.",
         "Split",
         {{"Columns", "2"}, {"Into", "Columns"}, {"Delimiter", "-"}},
         false},
        {"gather.transform",
         "Unpivots qty and price into measure and amount columns.",
         "Gather",
         {{"Columns", fields({"6", "7"})}, {"Key_Column", "measure"}, {"Value_Column", "amount"}},
         false},
        {"gatherspread.transform",
         "Unpivots qty and price into measure and amount columns, then spreads them back.",
         "Gather",
         {{"Columns", fields({"6", "7"})}, {"Key_Column", "measure"}, {"Value_Column", "amount"}},
         false,
         "Spread",
         {{"Key_Column", "7"}, {"Value_Column", "8"}}},
        {"reorder.transform",
         "Reverses the order of the columns.",
         "Reorder",
         {{"Columns", fields({"8", "7", "6", "5", "4", "3", "2", "1"})}},
         false},
        {"removecols.transform",
         "Keeps id, region, qty and price.",
         "Remove",
         {{"Columns", fields({"1", "3", "6", "7"})}},
         false},
        {"date_format.transform",
         "Rewrites the dates (2) from yyyy-MM-dd to dd/MM/yyyy.",
         "Date_Format",
         {{"Columns", "2"}, {"Input", "yyyy-MM-dd"}, {"Output", "dd/MM/yyyy"}},
         false},
        {"num_format.transform",
         "Writes the prices (7) with format f and 2 decimal places.",
         "Num_Format",
         {{"Columns", "7"}, {"Format", "f"}, {"Precision", "2"}},
         false},
        {"scale.transform",
         "Scales the prices (7) so that the largest becomes 100.",
         "Scale",
         {{"Columns", "7"}, {"By", "Maximum"}, {"Of", "All values"}},
         false},
        {"moving_median.transform",
         "Adds the moving median of the prices (7) over windows of 1000 rows.",
         "Moving",
         {{"Column", "7"}, {"Calculation", "Median"}, {"Interval", "1000"}},
         false},
        {"row_num.transform", "Adds a column numbering the rows.", "Row_Num", {}, false},
        {"javascript.transform",
         "Adds qty (6) times price (7) computed by a script.",
         "Javascript",
         {{"Script", "return $(qty) * $(price);"}},
         false},
        {"hash.transform",
         "Replaces each customer (5) by its SHA-256 digest.",
         "Hash",
         {{"Columns", "5"}, {"Hashing", "SHA-256"}},
         false},
        {"pseudonym.transform",
         "Adds a seeded pseudonym of each customer (5).",
         "Pseudonym",
         {{"Column", "5"}, {"Seed", "1"}},
         false},
        {"random.transform",
         "Adds a column of seeded random reals.",
         "Random",
         {{"Type", "Real"}, {"Seed", "1"}},
         false},
        {"verify.transform",
         "Checks all eight columns typed: duplicates and gaps of id (1), the date format of "
         "date (2) and the bounds of price (7), each as a Warning.",
         "Verify",
         // No dataset rules; then per column: number, type, rule count, rules of
         // (field count 4, code, value, severity, active).
         {{"Rules",
           fields({"0", "1", "3", "2", "4",  "47",   "",           "1", "1", "4", "5", "",  "1",
                   "1", "2", "4", "1", "4",  "3",    "yyyy-MM-dd", "1", "1", "3", "1", "0", "4",
                   "0", "0", "5", "0", "0",  "6",    "3",          "0", "7", "2", "2", "4", "9",
                   "0", "1", "1", "4", "10", "1000", "1",          "1", "8", "0", "0"})}},
         false},
        {"impute.transform",
         "Fills the empty prices with the median price of the sales of the same region and "
         "product (read it with the copy that has every tenth price empty).",
         "Impute",
         {{"Columns", "7"},
          {"Using", "Median"},
          {"Of", "Rows with matching values for:"},
          {"Matching_Columns", fields({"3", "4"})},
          {"Match_Type", "Exact match"}},
         false},
        {"outliers.transform",
         "Caps the prices outside the inter-quartile fences.",
         "Outliers",
         {{"Column", "7"}},
         false},
        {"units.transform",
         "Converts qty from kilograms to pounds.",
         "Units",
         {{"Columns", "6"},
          {"Dimension", "Mass"},
          {"UnitsFrom4", "Kilograms"},
          {"UnitsTo4", "Pounds"}},
         false},
        {"cluster.transform",
         "Clusters the sales by customer against 50 customer ids with closeness 80.",
         "Cluster",
         {{"Column", "5"},
          {"Clustering", "Manual"},
          {"Terms", clusterTerms()},
          {"Fuzziness", "80"}},
         false},
        {"ngram.transform",
         "Counts the sequences of 1 to 3 words of the notes.",
         "Ngram",
         {{"Column", "8"}, {"Min_N", "1"}, {"Max_N", "3"}},
         false},
        {"difference.transform",
         "Lists the differences between the sales and a copy of them (alias changed), rows "
         "matched by id.",
         "Difference",
         {{"By", "Key columns"}, {"Top_Key_Column", "1"}, {"Bottom_Key_Column", "1"}},
         false,
         "changed"},
        {"stats.transform",
         "Adds the sum of qty (6) and price (7) below the data and beside every row.",
         "Stats",
         {{"Columns", fields({"6", "7"})}, {"Calculation", "Sum"}, {"On", "Columns and rows"}},
         false},
        {"summary.transform",
         "Profiles all eight columns, with the numeric statistics.",
         "Summary",
         {{"Columns", fields({"1", "2", "3", "4", "5", "6", "7", "8"})}, {"Check_Stats", "1"}},
         false},
        {"bin.transform",
         "Counts the prices (7) in real bins of 10.",
         "Bin",
         {{"Column", "7"}, {"Type", "Real"}, {"Bin_Size_Real", "10"}},
         false},
        {"correlate.transform",
         "The correlation table of qty (6) and price (7).",
         "Correlate",
         {{"Columns", fields({"6", "7"})}},
         false},
        {"sample.transform",
         "Keeps 100,000 sales drawn at random (for quality), seed 42.",
         "Sample",
         {{"Rows", "100000"}, {"Spread", "Randomly (for quality)"}, {"Seed", "42"}},
         false},
        {"concatrows.transform",
         "Joins every two sales into one row.",
         "Concat_Rows",
         {{"Mode", "Fixed"}, {"Rows", "2"}},
         false},
        {"sequence.transform",
         "Adds a blank row for every day missing from date (2).",
         "Sequence",
         {{"Col_Name", "2"}, {"How_Name", "Missing dates"}},
         false},
    };
}

// Adds a comma-separated UTF-8 input to the scene at the given height. The scene owns the node
// from then on; the returned pointer is for connecting it and is valid as long as the scene lives.
InputNode *addInput(GraphScene &scene, int id, const QString &file, const QString &alias, qreal y)
{
    InputOptions options;
    // The first line holds the column names. Plans that refer to columns by name, such as $(price)
    // in if.transform or $(qty) in javascript.transform, depend on it.
    options.header = 1;
    // The file is a bare name without a folder; the alias is what lets a run put another path in
    // its place.
    auto *input =
        new InputNode(MediumFile, id, FormatDelimited, QString(), file, QString(), DelimiterComma,
                      QChar(','), QStringLiteral("UTF-8"), options, alias);
    input->setPos(100, y);
    scene.addItem(input);
    return input;
}

// Builds the graph of one plan from left to right (inputs, up to two transforms, output), turns it
// into document text and saves it. Returns false with errorText set when a transform or option
// name is unknown or the file cannot be written. The prototypes are only read and stay with the
// caller.
bool writeDocument(const DocumentPlan &plan, const QList<Transform *> &prototypes,
                   const QDir &folder, QString &errorText)
{
    // A scene for this document alone: it is destroyed with its nodes and connections on every
    // return, so the error paths need not remove what was already added.
    GraphScene scene;
    // Ids follow the order of creation and start at 1 for every document. In join.transform the
    // sales are 1, the customers 2, the Join 3 and the output 4.
    int nextId = 1;
    // The sources of the next transform. The sales come first, both in the list and in height (100
    // against 200), and two-input plans count on that: Top_Lookup_Column 5 is the customer of a
    // sale, Bottom_Lookup_Column 1 the id in the customers file.
    QList<Node *> upstream{
        addInput(scene, nextId++, QStringLiteral("sales.csv"), QStringLiteral("sales"), 100)};
    if (plan.withCustomers)
        upstream.append(addInput(scene, nextId++, QStringLiteral("customers.csv"),
                                 QStringLiteral("customers"), 200));
    if (plan.second)
        upstream.append(addInput(scene, nextId++, QLatin1String(plan.second) + ".csv",
                                 QLatin1String(plan.second), 200));

    // Starts at the sales input so that a plan without a transform, such as copy.transform,
    // connects the input straight to the output.
    Node *last = upstream.first();
    // Both steps are always listed; one whose transform is null is skipped in the loop and takes
    // neither an id nor a place in the layout.
    const QList<QPair<const char *, QList<Option>>> steps{{plan.transform, plan.options},
                                                          {plan.thenTransform, plan.thenOptions}};
    // One column of 160 to the right of the inputs at 100. Two transforms land at 260 and 420 and
    // the output at 580; without a transform the output itself is at 260.
    qreal x = 260;
    for (const auto &step : steps) {
        if (!step.first)
            continue;
        Transform *prototype = nullptr;
        // Compares the whole name, case included. The scan does not stop at a match, so of two
        // prototypes with the same name the later one would be used.
        for (Transform *candidate : prototypes) {
            if (candidate->name() == QLatin1String(step.first))
                prototype = candidate;
        }
        if (!prototype) {
            errorText = QStringLiteral("no transform named %1").arg(step.first);
            return false;
        }
        // A clone, so that the options of this plan do not leak into later plans that use the same
        // prototype. This function owns it until it is handed to the TransformNode below.
        Transform *transform = prototype->clone();
        // Has to come before the options are set, because the loop looks the parameters up by
        // name. It gets the current sources, which for a second transform is the first transform's
        // node.
        transform->createParameters(sourceItems(upstream), false);
        for (const Option &option : step.second) {
            Parameter *parameter = transform->parameter(QLatin1String(option.name));
            if (!parameter) {
                // The clone belongs to no node yet, so the scene would not free it.
                delete transform;
                errorText = QStringLiteral("%1 has no option %2")
                                .arg(step.first, QLatin1String(option.name));
                return false;
            }
            // Each part is encoded by itself and the parts are joined afterwards, so the
            // separators between them stay separators. An empty text splits into one empty part
            // and comes out empty again, as Non_Matching_Value in lookup.transform needs.
            parameter->setPendingText(percentEncodeList(option.text.split(US)).join(US),
                                      DocumentKeys::CurrentVersion);
        }
        // The node takes over the clone; it is not deleted here from this point on.
        auto *node = new TransformNode(nextId++, QString(), transform);
        node->setPos(x, 100);
        x += 160;
        scene.addItem(node);
        // One connection per source, in the order of the list, made after the node itself is in
        // the scene. A Join gets the sales first and then the customers.
        for (Node *source : qAsConst(upstream))
            scene.addItem(new Connection(source, node));
        last = node;
        // From here on this node is the only source, so a second transform works on the result of
        // the first: sales, Gather, Spread, result.
        upstream = {node};
    }

    OutputOptions outputOptions;
    outputOptions.byteOrderMark = false; // plain UTF-8, as the other tools write
    outputOptions.lineEndings = LineEndingUnix;
    // Created last, so it has the highest id of the document. Like the inputs it has a bare file
    // name and an alias to redirect it by.
    auto *output =
        new OutputNode(nextId++, FormatDelimited, QString(), QStringLiteral("result.csv"),
                       QString(), DelimiterComma, QChar(','), QStringLiteral("UTF-8"),
                       QStringLiteral("result"), outputOptions, OutputColumnTexts());
    // x has already moved past the last transform, so the output gets a column of its own.
    output->setPos(x, 100);
    scene.addItem(output);
    scene.addItem(new Connection(last, output));

    const QString path = folder.filePath(QLatin1String(plan.file));
    // No stored document path: the documents are meant to be moved with the repository.
    const QString text =
        documentText(&scene, QString(), QString::fromUtf8(plan.notes), false, BatchSettings());
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a document
    // from an earlier run survives a failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        errorText = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    // The result needs no check here: QSaveFile remembers a write error, and commit() then returns
    // false.
    file.write(text.toUtf8());
    if (!file.commit()) {
        errorText = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

// Sets up a reproducible environment, then writes every plan. The exit code is 1 when the folder
// does not exist or at least one document failed.
int main(int argc, char *argv[])
{
    // Must be set before QApplication is constructed, which is when Qt loads the platform plugin.
    // It lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A fixed hash seed keeps the attribute order, and so the files, the same on every run.
    qSetGlobalQHashSeed(0);
    QApplication app(argc, argv);

    // Option defaults come from a throw-away store, never from the user's settings.
    QTemporaryDir settingsFolder;
    // Declared after the temporary folder and so destroyed before it: the store is gone by the
    // time its folder is removed.
    Settings store(settingsFolder.filePath(QStringLiteral("quarrow.ini")));
    // Comes before the prototypes and parameters are created, so that defaults read while creating
    // them are taken from this store.
    setStandaloneSettings(&store);

    const QStringList args = QCoreApplication::arguments();
    const QDir folder(args.size() > 1 ? args.at(1) : QStringLiteral(QUARROW_BENCH_DOCUMENTS_DIR));
    // The folder is not created, so a mistyped path ends the run before anything is written.
    if (!folder.exists()) {
        std::fprintf(stderr, "makedocs: no folder %s\n", qPrintable(folder.path()));
        return 1;
    }

    // Created once and shared by all plans, since writeDocument() works on clones. They are owned
    // here and deleted after the loop.
    const QList<Transform *> prototypes = createTransformPrototypes();
    int failures = 0;
    // A failed plan is reported and counted but does not stop the others, so one run shows every
    // broken plan.
    for (const DocumentPlan &plan : plans()) {
        QString errorText;
        if (writeDocument(plan, prototypes, folder, errorText)) {
            // Written paths go to standard output and errors to standard error, so the list of
            // documents can be used by itself.
            std::printf("%s\n", qPrintable(folder.filePath(QLatin1String(plan.file))));
        } else {
            std::fprintf(stderr, "makedocs: %s\n", qPrintable(errorText));
            ++failures;
        }
    }
    // Done while the settings store is still installed, so the prototypes never outlive it.
    qDeleteAll(prototypes);
    // The store is a local of main(); withdrawing it keeps the global pointer from outliving it
    // during the teardown that follows.
    setStandaloneSettings(nullptr);
    return failures == 0 ? 0 : 1;
}
