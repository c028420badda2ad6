/*
 * Runs scripts through the Javascript item and checks the column it adds, its messages, and that a
 * script which loops, grows or asks for too much ends in an error instead of taking the program
 * down. Most cases go through runScript(), which builds a fresh fixture, sets the options and
 * returns the result. The time and memory limits are static settings of the transform, so a test
 * that lowers one must put it back before its first check. The command line cases start the
 * program as a child process with its own settings file and judge it by exit code, log and missing
 * output.
 */
#include "support/quarrowprocess.h"
#include "support/testdatasets.h"
#include "support/transformfixture.h"

#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "graph/transformnode.h"
#include "transform/parameter.h"
#include "transform/transform.h"
#include "transforms/other/transformjavascript.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

class TstTransformJavascript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void options();
    void scripts_data();
    void scripts();
    void runsDoNotShareGlobals();
    void endlessScriptIsStopped();
    void everyCallIsWatched_data();
    void everyCallIsWatched();
    void growingGlobalsAreStopped();
    void commandLineRunEndsCleanly_data();
    void commandLineRunEndsCleanly();
    void hugeResult();
};

namespace
{

// The result means something only when ok is true; otherwise the item could not be created or an
// option was refused, and nothing was run.
struct Run {
    TransformRunResult result;
    bool ok = false;
};

// Each option is given as "name=value". A new fixture per call keeps the runs apart.
Run runScript(const Dataset &data, const QStringList &options)
{
    Run run;
    TransformFixture fixture;
    fixture.addInput(data);
    if (!fixture.create(QStringLiteral("Javascript")))
        return run;
    for (const QString &option : options) {
        // Only the first '=' separates, so a script may contain more: "Script=var y = 1;" sets
        // Script to "var y = 1;".
        const int at = option.indexOf(QLatin1Char('='));
        if (!fixture.setOption(option.left(at), option.mid(at + 1)))
            return run;
    }
    run.result = fixture.run();
    run.ok = true;
    return run;
}

} // namespace

void TstTransformJavascript::initTestCase()
{
    // The "grouped numbers" row needs a locale in which "1,234.5" is a number.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformJavascript::options()
{
    TransformJavascript prototype;
    std::unique_ptr<Transform> item(prototype.clone());
    item->createParameters({}, false);
    // The options are checked by position, so their order is part of what is fixed here. The
    // default script further down is also the one the "default" row of scripts_data() runs.
    const QList<Parameter *> options = item->parameters();
    QCOMPARE(options.size(), 3);
    QCOMPARE(options.at(0)->name(), QStringLiteral("New_Name"));
    QCOMPARE(options.at(0)->label(), QStringLiteral("New column name"));
    QCOMPARE(options.at(0)->stringValue(), QStringLiteral("Javascript"));
    QCOMPARE(options.at(1)->name(), QStringLiteral("Type_As"));
    QCOMPARE(options.at(1)->label(), QStringLiteral("Type columns as"));
    QCOMPARE(options.at(1)->choices().toStringList(),
             (QStringList{"Number/Boolean/String", "String"}));
    QCOMPARE(options.at(2)->name(), QStringLiteral("Script"));
    QCOMPARE(options.at(2)->type(), int(ParameterType::Script));
    QCOMPARE(options.at(2)->stringValue(),
             QStringLiteral("// see help (? button top right) for details\nreturn \"Hello "
                            "world!\";"));
    QVERIFY(prototype.keywords().contains(QStringLiteral("ecma")));
    QCOMPARE(prototype.description(),
             QStringLiteral("Script your own custom transform in Javascript."));
}

// What cells means depends on the status: for a finished item it is the added column, for a failed
// one the last input column, which must be unchanged. The summary is compared only for finished
// items.
void TstTransformJavascript::scripts_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("info");

    const QStringList priceQty{"Price", "Qty"};
    const QList<QStringList> prices{{"2.5", "4"}, {"1", "3"}};
    const QString product = QStringLiteral("Script=return $(Price) * $(Qty);");
    QTest::newRow("default") << QStringList{"a"} << QList<QStringList>{{"x"}, {"y"}, {"z"}}
                             << QStringList() << int(StatusDone)
                             << QStringList{"Hello world!", "Hello world!", "Hello world!"}
                             << "3 evaluated, 0 Javascript errors" << QStringList()
                             << QStringList();
    // 2.5 * 4 = 10 and 1 * 3 = 3. The info lists the type chosen for each column the script uses.
    QTest::newRow("price times qty")
        << priceQty << prices << QStringList{product} << int(StatusDone) << QStringList{"10", "3"}
        << "2 evaluated, 0 Javascript errors" << QStringList()
        << QStringList{"Column 'Price' passed as Javascript Number type",
                       "Column 'Qty' passed as Javascript Number type"};
    // The same kind of data passed as text makes + join instead of add: "2.5" + "4" is "2.54" and
    // "1" + "3" is "13".
    QTest::newRow("strings concatenate")
        << priceQty << prices << QStringList{"Script=return $(Price) + $(Qty);", "Type_As=String"}
        << int(StatusDone) << QStringList{"2.54", "13"} << "2 evaluated, 0 Javascript errors"
        << QStringList()
        << QStringList{"Column 'Price' passed as Javascript String type",
                       "Column 'Qty' passed as Javascript String type"};
    // An empty cell doesn't stop Qty from being typed as Number. It reaches the script as NaN, so
    // row 1 gives 2 * NaN = NaN; that is reported as a type error but still counts as evaluated,
    // not as a Javascript error.
    QTest::newRow("empty number is a type error")
        << priceQty << QList<QStringList>{{"2", ""}, {"3", "4"}} << QStringList{product}
        << int(StatusDone) << QStringList{"NaN", "12"} << "2 evaluated, 0 Javascript errors"
        << QStringList{"1 type error(s):", "Cannot convert value '' in column 'Qty' row 1 to "
                                           "Number"}
        << QStringList{"Column 'Price' passed as Javascript Number type",
                       "Column 'Qty' passed as Javascript Number type"};
    // Detection reads the values as conversion does: any case, the default locale.
    QTest::newRow("booleans in any case")
        << QStringList{"Flag"} << QList<QStringList>{{"TRUE"}, {"false"}}
        << QStringList{"Script=return !$(Flag);"} << int(StatusDone) << QStringList{"false", "true"}
        << "2 evaluated, 0 Javascript errors" << QStringList()
        << QStringList{"Column 'Flag' passed as Javascript Boolean type"};
    // The grouping comma is accepted, so 1234.5 * 2 = 2469.
    QTest::newRow("grouped numbers")
        << QStringList{"n"} << QList<QStringList>{{"1,234.5"}}
        << QStringList{"Script=return $(n) * 2;"} << int(StatusDone) << QStringList{"2469"}
        << "1 evaluated, 0 Javascript errors" << QStringList()
        << QStringList{"Column 'n' passed as Javascript Number type"};
    // Eight failing rows exceed the five errors that are listed.
    QList<QStringList> eight;
    for (int i = 0; i < 8; ++i)
        eight << QStringList{QString::number(i)};
    QStringList refErrors;
    for (int i = 0; i < 8; ++i)
        refErrors << QStringLiteral("ReferenceError: x is not defined");
    // Each failing row gets the error text as its cell, without the position. The warnings keep
    // the full total of 8, list rows 1 to 5 with their positions and end with "...". Errors in
    // single rows leave the item Done.
    QTest::newRow("errors capped")
        << QStringList{"a"} << eight << QStringList{"Script=return x;"} << int(StatusDone)
        << refErrors << "0 evaluated, 8 Javascript errors"
        << QStringList{"8 Javascript error(s)",
                       "ReferenceError: x is not defined at script line 1 for dataset row 1",
                       "ReferenceError: x is not defined at script line 1 for dataset row 2",
                       "ReferenceError: x is not defined at script line 1 for dataset row 3",
                       "ReferenceError: x is not defined at script line 1 for dataset row 4",
                       "ReferenceError: x is not defined at script line 1 for dataset row 5",
                       "..."}
        << QStringList();
    // With two columns of the same name, $(Amount) means the first and $(2) picks the second by
    // its number, hence "1/2". The info names both because both are used.
    QTest::newRow("ambiguous names")
        << QStringList{"Amount", "Amount"} << QList<QStringList>{{"1", "2"}}
        << QStringList{"Script=return $(Amount) + '/' + $(2);"} << int(StatusDone)
        << QStringList{"1/2"} << "1 evaluated, 0 Javascript errors"
        << QStringList{"Ambiguous column name(s): $(Amount), first column with name used"}
        << QStringList{"Column 'Amount' passed as Javascript Number type",
                       "Column 'Amount' passed as Javascript Number type"};
    // A name that matches no column is left in the script as a plain variable, so it fails when
    // the row is evaluated and not before.
    QTest::newRow("stray variable")
        << QStringList{"a"} << QList<QStringList>{{"1"}} << QStringList{"Script=return $(Nope);"}
        << int(StatusDone) << QStringList{"ReferenceError: Nope is not defined"}
        << "0 evaluated, 1 Javascript errors"
        << QStringList{"1 Javascript error(s)",
                       "ReferenceError: Nope is not defined at script line 1 for dataset row 1"}
        << QStringList();
    QTest::newRow("error on a later line")
        << QStringList{"a"} << QList<QStringList>{{"1"}}
        << QStringList{"Script=var y = 1;\nreturn y + z;"} << int(StatusDone)
        << QStringList{"ReferenceError: z is not defined"} << "0 evaluated, 1 Javascript errors"
        << QStringList{"1 Javascript error(s)",
                       "ReferenceError: z is not defined at script line 2 for dataset row 1"}
        << QStringList();
    // A script that does not compile fails the item; no column is added.
    QTest::newRow("syntax error") << QStringList{"a"} << QList<QStringList>{{"1"}, {"2"}}
                                  << QStringList{"Script=// note\nreturn (;"} << int(StatusError)
                                  << QStringList{"1", "2"} << ""
                                  << QStringList{"SyntaxError: Expected token `)' at script line 2"}
                                  << QStringList();
    // Built-in calls the engine runs as one native loop over a length: refused past a bound,
    // which fails the item even when the script catches the exception.
    const QString refusedFill = QStringLiteral(
        "Script stopped at dataset row 1: Array.prototype.fill on 4294967295 elements, more "
        "than the 4194304 a script may handle in one call");
    // 2^32 - 1 is the greatest length a Javascript array can have, and creating it costs little
    // because it holds no elements. The fill is the costly step, and it is refused against a bound
    // of 4194304, which is 4 * 1024 * 1024.
    QTest::newRow("filling 2^32 - 1 holes")
        << QStringList{"a"} << QList<QStringList>{{"1"}}
        << QStringList{"Script=return new Array(4294967295).fill(1).length;"} << int(StatusError)
        << QStringList{"1"} << "" << QStringList{refusedFill} << QStringList();
    // The script swallows the exception and returns 1, yet the item must fail with the same
    // message. The refusal therefore has to be remembered outside the script.
    QTest::newRow("refusal caught by the script")
        << QStringList{"a"} << QList<QStringList>{{"1"}}
        << QStringList{"Script=try { new Array(4294967295).fill(1); } catch (e) {} return 1;"}
        << int(StatusError) << QStringList{"1"} << "" << QStringList{refusedFill} << QStringList();
    // The receiver is an empty array here, so the bound has to take the lengths of the arguments
    // into account.
    QTest::newRow("concatenating 2^32 - 1 holes")
        << QStringList{"a"} << QList<QStringList>{{"1"}}
        << QStringList{"Script=return [].concat(new Array(4294967295)).length;"} << int(StatusError)
        << QStringList{"1"} << ""
        << QStringList{"Script stopped at dataset row 1: Array.prototype.concat on 4294967295 "
                       "elements, more than the 4194304 a script may handle in one call"}
        << QStringList();
    // Texts have a bound of their own, 134217728 characters or 128 * 1024 * 1024, well above the
    // one for elements.
    QTest::newRow("a text of 2^31 - 1 characters")
        << QStringList{"a"} << QList<QStringList>{{"1"}}
        << QStringList{"Script=return 'x'.repeat(2147483647).length;"} << int(StatusError)
        << QStringList{"1"} << ""
        << QStringList{"Script stopped at dataset row 1: String.prototype.repeat making "
                       "2147483647 characters, more than the 134217728 a script may make in one "
                       "call"}
        << QStringList();
    // The engine's own copyWithin crashes on a million holes.
    QTest::newRow("copyWithin over a million holes")
        << QStringList{"a"} << QList<QStringList>{{"1"}}
        << QStringList{"Script=var a = new Array(1000000); a[999999] = 7; "
                       "return a.copyWithin(0, 999999).length + ':' + a[0] + ':' + (1 in a);"}
        << int(StatusDone) << QStringList{"1000000:7:false"} << "1 evaluated, 0 Javascript errors"
        << QStringList() << QStringList();
    // Without a header in the input, the result still gets one, because the new column needs a
    // name. scripts() checks that the old first column is then called "1".
    QTest::newRow("no header gets one")
        << QStringList() << QList<QStringList>{{"a", "b"}} << QStringList{"Script=return 1;"}
        << int(StatusDone) << QStringList{"1"} << "1 evaluated, 0 Javascript errors"
        << QStringList() << QStringList();
    // With no rows the script is never evaluated, but the item still finishes and adds its column.
    QTest::newRow("no rows") << QStringList{"a"} << QList<QStringList>() << QStringList()
                             << int(StatusDone) << QStringList()
                             << "0 evaluated, 0 Javascript errors" << QStringList()
                             << QStringList();
}

void TstTransformJavascript::scripts()
{
    QFETCH(QStringList, header);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QStringList, cells);
    QFETCH(QString, summary);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, info);

    Dataset data = makeDataset(rows, header);
    // There is no row to give the data a width, so it is set from the header; the column counts
    // checked below build on it.
    if (rows.isEmpty())
        data.setColumnCount(header.size());
    const Run run = runScript(data, options);
    QVERIFY(run.ok);
    QCOMPARE(run.result.status, status);
    QCOMPARE(run.result.warnings.join(QLatin1Char('\n')), warnings.join(QLatin1Char('\n')));
    QCOMPARE(run.result.info, info);
    // A failed item hands its input on without the extra column, so the last input column is
    // compared and the checks for the added column are skipped.
    if (status == StatusError) {
        QCOMPARE(run.result.data.columnCount(), data.columnCount());
        QCOMPARE(columnOf(run.result.data, data.columnCount() - 1), cells);
        return;
    }
    QCOMPARE(run.result.summary, summary);
    // Exactly one column is added, at the end, so its index equals the old column count.
    QCOMPARE(run.result.data.columnCount(), data.columnCount() + 1);
    QCOMPARE(columnOf(run.result.data, data.columnCount()), cells);
    QVERIFY(run.result.data.hasHeader());
    QCOMPARE(run.result.data.headerNames().last(), QStringLiteral("Javascript"));
    if (header.isEmpty())
        QCOMPARE(run.result.data.headerNames().first(), QStringLiteral("1"));
}

void TstTransformJavascript::runsDoNotShareGlobals()
{
    TransformFixture fixture;
    fixture.addInput(makeDataset({{"a"}, {"b"}, {"c"}}, {"x"}));
    QVERIFY(fixture.create(QStringLiteral("Javascript")));
    // Assigning to n without declaring it creates a global. Rows of one run share it and count 1,
    // 2, 3; a second run that kept the globals would give 4, 5, 6.
    QVERIFY(fixture.setOption(QStringLiteral("Script"),
                              QStringLiteral("n = (typeof n == 'undefined') ? 1 : n + 1; "
                                             "return n;")));
    const QStringList expected{"1", "2", "3"};
    QCOMPARE(columnOf(fixture.run().data, 1), expected);
    // The item is finished after the first run and has to be set back before it can run again.
    fixture.item()->setStatus(StatusToDo, true);
    QCOMPARE(columnOf(fixture.run().data, 1), expected);
}

void TstTransformJavascript::endlessScriptIsStopped()
{
    // With 200 ms per row the message reads "0.2 seconds". Row 1 returns at once and only row 2
    // loops, so the message must name row 2.
    TransformJavascript::setRowTimeLimit(200);
    const Run run = runScript(makeDataset({{"1"}, {"2"}}, {"a"}),
                              {QStringLiteral("Script=if ($(a) == 2) { for (;;) {} } return 0;")});
    // Restored before the checks, because a failing QVERIFY or QCOMPARE returns from the function
    // and would leave the short limit to the tests that follow.
    TransformJavascript::setRowTimeLimit(10000);
    QVERIFY(run.ok);
    QCOMPARE(run.result.status, int(StatusError));
    QCOMPARE(run.result.warnings,
             QStringList{QStringLiteral("Script stopped at dataset row 2 after 0.2 seconds")});
    // Row 1 had a result, but a stopped script adds no partly filled column.
    QCOMPARE(run.result.data.columnCount(), 1);
}

// Loops the engine runs outside the row's own code: while compiling (text after the
// function's end), and while turning the result or a thrown value into text.
void TstTransformJavascript::everyCallIsWatched_data()
{
    QTest::addColumn<QString>("script");
    // The text closes the function placed around the script and opens another one at its end, so
    // the whole still parses and the loop sits between the two.
    QTest::newRow("code after the function") << "}); for (;;) {} (function() {";
    // The function itself returns quickly; the loop starts only when the returned object is turned
    // into the text of a cell.
    QTest::newRow("toString of the result") << "return { toString: function() { for (;;) {} } };";
    QTest::newRow("toString of a thrown value")
        << "throw { toString: function() { for (;;) {} } };";
    // The get trap runs on each property lookup, so even looking for a way to convert the result
    // to text enters the loop.
    QTest::newRow("a Proxy") << "return new Proxy({}, { get: function() { for (;;) {} } });";
    // The returned object has no toString of its own and inherits the replaced one.
    QTest::newRow("replaced Object.prototype.toString")
        << "Object.prototype.toString = function() { for (;;) {} }; return {};";
}

void TstTransformJavascript::everyCallIsWatched()
{
    QFETCH(QString, script);
    // The limit is shared by later tests too, so it is lowered for this run only and reset before
    // the first check.
    TransformJavascript::setRowTimeLimit(200);
    const Run run = runScript(makeDataset({{"1"}, {"2"}}, {"a"}), {"Script=" + script});
    TransformJavascript::setRowTimeLimit(10000);
    QVERIFY(run.ok);
    QCOMPARE(run.result.status, int(StatusError));
    // The loop that runs outside any row's function is also reported as row 1, so one expected
    // message serves all the rows of data.
    QCOMPARE(run.result.warnings,
             QStringList{QStringLiteral("Script stopped at dataset row 1 after 0.2 seconds")});
    QCOMPARE(run.result.data.columnCount(), 1);
}

// A script that keeps data across rows is stopped when the process grows past the script's
// budget, rather than growing until the engine ends the process.
void TstTransformJavascript::growingGlobalsAreStopped()
{
    // Enough rows to pass the budget by far: 400 rows of 100000 texts each would keep 40 million
    // of them in G.
    QList<QStringList> rows;
    for (int i = 0; i < 400; ++i)
        rows << QStringList{QString::number(i)};
    // The budget is a static setting like the time limit, and is likewise put back before the
    // checks.
    TransformJavascript::setScriptMemoryBudgetMB(64);
    const Run run =
        runScript(makeDataset(rows, {"id"}),
                  {QStringLiteral("Script=if (typeof G === 'undefined') G = []; "
                                  "for (var i = 0; i < 100000; i++) G.push('row' + $(id) + i); "
                                  "return G.length;")});
    TransformJavascript::setScriptMemoryBudgetMB(2048);
    QVERIFY(run.ok);
    QCOMPARE(run.result.status, int(StatusError));
    QCOMPARE(run.result.warnings.size(), 1);
    // The row at which the budget is passed isn't predictable, so only the start of the message
    // and the words on the budget are compared.
    QVERIFY2(run.result.warnings.first().startsWith("Script stopped at dataset row ") &&
                 run.result.warnings.first().contains("GB a script may add"),
             qPrintable(run.result.warnings.first()));
    QCOMPARE(run.result.data.columnCount(), 1);
}

// Scripts that once ended the program (a crash, or the exit code of an unexpected error)
// end their item in Error instead: the run logs why and exits with 1. The child runs with a
// memory limit of 0.3 GB. `messages` are the endings a row accepts, one of which the log
// must show.
void TstTransformJavascript::commandLineRunEndsCleanly_data()
{
    // The script is stored in the document as it stands here; the 200 input rows supply $(id).
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("messages");
    // Which limit a script growing across rows meets first depends on the machine's speed: a
    // fast one reaches 0.3 GB within a row's 10 seconds, a loaded one (or a sanitizer build)
    // may spend them on one row first (the child runs with the default limit of a row).
    // Either ends the run cleanly.
    QTest::newRow("globals growing across rows")
        << "if (typeof G === 'undefined') G = []; "
           "for (var i = 0; i < 200000; i++) G.push('row' + $(id) + i); return G.length;"
        << QStringList{"GB of memory in use, past the memory limit of 0.3 GB", "after 10 seconds"};
    // The call is refused by its length alone, so this ending does not depend on the memory limit
    // or on the speed of the machine.
    QTest::newRow("one huge allocation")
        << "return 'x'.repeat(2147483647).length;"
        << QStringList{"Script stopped at dataset row 1: String.prototype.repeat making "
                       "2147483647 characters"};
    QTest::newRow("one call filling 2^32 - 1 holes")
        << "return new Array(4294967295).fill(1).length;"
        << QStringList{
               "Script stopped at dataset row 1: Array.prototype.fill on 4294967295 elements"};
}

// Writes an input file, a document and a settings file into a temporary folder, runs the program
// on the document and checks how it ended. The folder and everything in it are removed when dir
// goes out of scope.
void TstTransformJavascript::commandLineRunEndsCleanly()
{
    QFETCH(QString, script);
    QFETCH(QStringList, messages);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile input(dir.filePath("in.csv"));
    QVERIFY(input.open(QIODevice::WriteOnly));
    input.write("id\n");
    // Ids 1 to 200 give the growing script enough rows: 200 times 200000 texts if nothing stopped
    // it.
    for (int i = 1; i <= 200; ++i)
        input.write(QByteArray::number(i) + "\n");
    input.close();
    QFile document(dir.filePath("js.transform"));
    QVERIFY(document.open(QIODevice::WriteOnly));
    // The document links input 1 to transform 2 and that to output 3. The script sits in a quoted
    // XML attribute, so its quotes, '<' and '&' must be escaped; the loop condition "i < 200000"
    // alone would otherwise make the document invalid. The file paths are plain names inside the
    // temporary folder.
    document.write(
        "<!DOCTYPE Quarrow>\n<root><meta><version value=\"86\"/></meta><inputs>"
        "<input id=\"1\" medium=\"0\" header=\"1\" file_type=\"0\" delimiter=\"1\" "
        "path=\"in.csv\" alias=\"in\" pos=\"100^100\"/></inputs><transforms>"
        "<transform id=\"2\" name=\"Javascript\" pos=\"300^100\"><parameters>"
        "<parameter type=\"5\" name=\"Script\" value=\"" +
        script.toHtmlEscaped().toUtf8() +
        "\"/></parameters></transform></transforms><outputs><output id=\"3\" "
        "file_type=\"0\" delimiter=\"1\" path=\"out.csv\" alias=\"out\" write_mode=\"0\" "
        "pos=\"500^100\"/></outputs><connections><connection start_id=\"1\" end_id=\"2\"/>"
        "<connection start_id=\"2\" end_id=\"3\"/></connections></root>\n");
    document.close();
    // QFile does not create missing folders, so the path must exist before the settings file is
    // opened.
    QVERIFY(QDir(dir.path()).mkpath("config/Brindle"));
    QFile config(dir.filePath("config/Brindle/Quarrow.conf"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The first row of data expects this 0.3 in its message, so the two must be changed together.
    config.write("[General]\nmax_memory_usage=0.3\n");
    config.close();

    // Home and settings folder both point into the temporary folder, which keeps the settings of
    // whoever runs the test out of the child process.
    QuarrowRunOptions options;
    options.workingDirectory = dir.path();
    options.home = dir.path();
    options.configHome = dir.filePath("config");
    // Two minutes leave room for a slow child to meet its own limit of 10 seconds per row first.
    options.timeoutMs = 120000;
    const QuarrowRunResult result =
        runQuarrow({"-cli", document.fileName(), "-verbosity", "3"}, options);
    const QString all = result.lines().join('\n');
    // Exit code 1 is the orderly failure; a crash or another code fails here and prints the whole
    // log.
    QVERIFY2(result.exitCode == 1, qPrintable(QString::number(result.exitCode) + "\n" + all));
    QVERIFY2(std::any_of(messages.cbegin(), messages.cend(),
                         [&all](const QString &message) { return all.contains(message); }),
             qPrintable(all));
    // The output depends on the failed transform, so no file may be written, not even a partial
    // one.
    QVERIFY(!QFile::exists(dir.filePath("out.csv")));
}

// The counterpart to the refused calls: 10 * 1024 * 1024 characters is large but below the bound
// of 134217728, so the text must arrive in the cell in full length.
void TstTransformJavascript::hugeResult()
{
    const Run run = runScript(makeDataset({{"x"}}, {"a"}),
                              {QStringLiteral("Script=return $(a).repeat(10 * 1024 * 1024);")});
    QVERIFY(run.ok);
    QCOMPARE(run.result.status, int(StatusDone));
    QCOMPARE(run.result.data.cell(RowIndex(0), ColumnIndex(1)).size(), 10 * 1024 * 1024);
}

QTEST_MAIN(TstTransformJavascript)
#include "tst_transformjavascript.moc"
