/*
 * Checks how option defaults, extension-to-format maps, blocked extensions, date formats and shown
 * tips are stored and read back, together with the dialog filters, the file type dialog and the
 * extension added to a path. The storage tests work on a Settings object over an ini file in a
 * temporary directory, reached through short-lived OptionDefaults objects. A scripted answer
 * replaces the file type question for the length of a test, so lookups can be driven without a
 * user. Tests of persistence destroy and recreate the store on the same file, and must then
 * replace any OptionDefaults built on the old one.
 */
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "widgets/filedialogs.h"
#include "widgets/fileextensiontypedialog.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The file-type question answered by the test: records the question, gives `answer`.
struct ScriptedQuestion {
    // Left at NoFileFormat, the answer acts as a cancelled question.
    int answer = NoFileFormat;
    // Grows by one entry per question, so its size tells how often a lookup had to ask.
    QStringList asked;
    // Overwritten by each question, so it holds the formats of the latest one.
    QList<int> offered;
};

// init() and cleanup() run around every test function and every data row, so each starts with an
// empty store and a script that cancels.
class TestOptionDefaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void optionDefaults();
    void defaultMapsInForce();
    void askForUnknownExtension();
    void fallbackWithoutAsking();
    void cancelledQuestionStoresNothing();
    void extensionWithCodeNoneIsAskedAgain();
    void badStoredMaps();
    void plaintextOutputStepStoresTheMap();
    void extensionForFormat();
    void dialogFilters();
    void blockedExtensions_data();
    void blockedExtensions();
    void dateFormats();
    void tips();
    void extensionTypeDialog();
    void filterExtension_data();
    void filterExtension();

private:
    // Builds a new object on the current store. One obtained before reopen() belongs to a store
    // that is gone and must not be used again.
    OptionDefaults defaults() { return OptionDefaults(*m_store); }
    void reopen();

    // Declared before the store so that, even without cleanup(), the store is destroyed while its
    // directory still exists.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Settings> m_store;
    std::shared_ptr<ScriptedQuestion> m_question;
};

void TestOptionDefaults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_store = std::make_unique<Settings>(m_dir->filePath("quarrow.ini"));
    m_question = std::make_shared<ScriptedQuestion>();
    // The lambda takes a shared copy, not the member, so the script stays alive for as long as the
    // question is installed, whatever happens to m_question.
    std::shared_ptr<ScriptedQuestion> q = m_question;
    setFileTypeQuestion([q](QWidget *, const QString &extension, const QList<int> &formats) {
        q->asked << extension;
        q->offered = formats;
        return q->answer;
    });
}

// The store goes before the directory because QSettings writes pending changes when it is
// destroyed, and the file's folder must still be there.
void TestOptionDefaults::cleanup()
{
    setFileTypeQuestion(FileTypeQuestion());
    m_store.reset();
    m_dir.reset();
}

void TestOptionDefaults::reopen()
{
    // Without this reset, the assignment below would build the new store while the old one still
    // existed, and the old one's changes might not have been written yet.
    m_store.reset();
    m_store = std::make_unique<Settings>(m_dir->filePath("quarrow.ini"));
}

void TestOptionDefaults::keys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("json output") << outputDefaultsKey(MediumFile, FormatJson, "json", "bom")
                                 << "defaults/outputs/JSON/json/bom";
    // For the clipboard the word "clipboard" takes the place of the extension, and the "csv"
    // passed in is dropped.
    QTest::newRow("clipboard input ignores extension")
        << inputDefaultsKey(MediumClipboard, FormatDelimited, "csv", "delimiter")
        << "defaults/inputs/Delimited text/clipboard/delimiter";
    // An empty extension gets the segment "(Empty)", so the key never contains an empty segment
    // here.
    QTest::newRow("no extension") << inputDefaultsKey(MediumFile, FormatExcelXlsx, "", "encoding")
                                  << "defaults/inputs/Excel XLSX/(Empty)/encoding";
    // Chained QString::arg() calls would treat a "%4" coming from an earlier argument as a
    // placeholder. The extension must appear in the key unchanged.
    QTest::newRow("parts are not placeholders")
        << inputDefaultsKey(MediumFile, FormatDelimited, "%4", "x")
        << "defaults/inputs/Delimited text/%4/x";
    QTest::newRow("transform") << transformDefaultsKey("Sort", "Case_Sensitive")
                               << "defaults/transforms/Sort/Case_Sensitive";
}

void TestOptionDefaults::keys()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(key, expected);
}

void TestOptionDefaults::optionDefaults()
{
    OptionDefaults d = defaults();
    QVERIFY(!d.hasInputDefault(MediumFile, FormatDelimited, "csv", "delimiter"));
    QVERIFY(!d.inputDefault(MediumFile, FormatDelimited, "csv", "delimiter").isValid());
    // Reading an unset default does not make it "stored".
    QVERIFY(!d.hasInputDefault(MediumFile, FormatDelimited, "csv", "delimiter"));
    d.setInputDefault(MediumFile, FormatDelimited, "csv", "delimiter", 4);
    QVERIFY(d.hasInputDefault(MediumFile, FormatDelimited, "csv", "delimiter"));
    // Inputs and outputs of the same format and option are kept apart.
    QVERIFY(!d.hasOutputDefault(MediumFile, FormatDelimited, "csv", "delimiter"));
    // The output gets 1 where the input got 4, so the checks after reopening would notice the two
    // sides sharing a key.
    d.setOutputDefault(MediumFile, FormatDelimited, "csv", "delimiter", 1);

    QVERIFY(!d.hasTransformDefault("Sort", "Case_Sensitive"));
    d.setTransformDefault("Sort", "Case_Sensitive", true);

    reopen();
    d = defaults();
    // The conversions let the checks pass whether the file gives back a typed value or its text.
    QCOMPARE(d.inputDefault(MediumFile, FormatDelimited, "csv", "delimiter").toInt(), 4);
    QCOMPARE(d.outputDefault(MediumFile, FormatDelimited, "csv", "delimiter").toInt(), 1);
    QVERIFY(d.hasTransformDefault("Sort", "Case_Sensitive"));
    QCOMPARE(d.transformDefault("Sort", "Case_Sensitive").toBool(), true);
}

// With NoFileFormat as fallback and no question asked, the formats found here can come only from
// the default maps. The upper-case TSV shows that case is ignored, and txt shows that the input
// and output maps differ: fixed width when read, plain text when written.
void TestOptionDefaults::defaultMapsInForce()
{
    OptionDefaults d = defaults();
    QCOMPARE(d.inputFileTypeForPath(nullptr, "/d/data.TSV", NoFileFormat, true),
             int(FormatDelimited));
    QCOMPARE(d.inputFileTypeForPath(nullptr, "/d/notes.txt", NoFileFormat, true),
             int(FormatFixedWidth));
    QCOMPARE(d.outputFileTypeForPath(nullptr, "/d/notes.txt", NoFileFormat, true),
             int(FormatPlainText));
    QVERIFY(m_question->asked.isEmpty());
    // extensionMap() shows what is stored, which is still nothing: the defaults serve lookups
    // without being written to the store.
    QVERIFY(d.extensionMap("input_file_extensions").isEmpty());
}

// Follows an unknown extension through the whole path: the lookup misses, the question is asked,
// the answer is returned and stored, and the next lookup finds it.
void TestOptionDefaults::askForUnknownExtension()
{
    m_question->answer = FormatDelimited;
    OptionDefaults d = defaults();
    QCOMPARE(d.inputFileTypeForPath(nullptr, "/d/data.dat", NoFileFormat, true),
             int(FormatDelimited));
    QCOMPARE(m_question->asked, QStringList{"dat"});
    QCOMPARE(m_question->offered, inputFileFormatValues(false));

    // The whole default map was stored with the new entry.
    reopen();
    d = defaults();
    const QMap<QString, int> stored = d.extensionMap("input_file_extensions");
    // The expected map is the defaults plus one entry. Storing "dat" alone would lose csv and the
    // others, since a stored map takes the place of the defaults.
    QMap<QString, int> expected = defaultInputExtensions();
    expected.insert("dat", FormatDelimited);
    QCOMPARE(stored, expected);
    QCOMPARE(d.inputFileTypeForPath(nullptr, "/d/other.dat", NoFileFormat, true),
             int(FormatDelimited));
    // Still one question after the second "dat" file, so the answer came from the reopened store.
    QCOMPARE(m_question->asked.size(), 1);

    // Outputs ask with the output formats and remember the answer.
    m_question->answer = FormatJson;
    QCOMPARE(d.outputFileTypeForPath(nullptr, "/d/out.jsn", NoFileFormat, true), int(FormatJson));
    QCOMPARE(m_question->offered, outputFileFormatValues());
    QCOMPARE(d.extensionMap("output_file_extensions").value("jsn"), int(FormatJson));
}

// With asking switched off, the caller's fallback is returned and remembered for the extension.
// NoFileFormat is returned as well but not remembered, so "abc" stays unknown while "dat" is kept
// as delimited text.
void TestOptionDefaults::fallbackWithoutAsking()
{
    OptionDefaults d = defaults();
    QCOMPARE(d.inputFileTypeForPath(nullptr, "/d/data.dat", FormatDelimited, false),
             int(FormatDelimited));
    QCOMPARE(d.inputFileExtensions().value("dat"), int(FormatDelimited));
    QCOMPARE(d.inputFileTypeForPath(nullptr, "/d/data.abc", NoFileFormat, false),
             int(NoFileFormat));
    QVERIFY(!d.inputFileExtensions().contains("abc"));
    // A path without extension is looked up and remembered like any other.
    QCOMPARE(d.inputFileTypeForPath(nullptr, "/d/README", FormatPlainText, false),
             int(FormatPlainText));
    // The entry for files without an extension is kept under the empty string.
    QCOMPARE(d.inputFileExtensions().value(""), int(FormatPlainText));
    QVERIFY(m_question->asked.isEmpty());
}

// The script keeps its initial answer, NoFileFormat, so every question here counts as cancelled.
void TestOptionDefaults::cancelledQuestionStoresNothing()
{
    OptionDefaults d = defaults();
    QCOMPARE(d.inputFileTypeForPath(nullptr, "/d/data.dat", NoFileFormat, true), int(NoFileFormat));
    QCOMPARE(d.outputFileTypeForPath(nullptr, "/d/data.dat", NoFileFormat, true),
             int(NoFileFormat));
    // An output question cancelled gives the caller's fallback for this once only.
    QCOMPARE(d.outputFileTypeForPath(nullptr, "/d/data.dat", FormatDelimited, true),
             int(FormatDelimited));
    // Three lookups of the same extension led to three questions, which shows that no cancelled
    // answer was remembered.
    QCOMPARE(m_question->asked.size(), 3);
    QVERIFY(d.extensionMap("input_file_extensions").isEmpty());
    QVERIFY(!d.outputFileExtensions().contains("dat"));
}

void TestOptionDefaults::extensionWithCodeNoneIsAskedAgain()
{
    OptionDefaults d = defaults();
    QMap<QString, int> in = defaultInputExtensions();
    // A stored entry whose format is NoFileFormat counts as unknown, although the extension is
    // present in the map.
    in.insert("dat", NoFileFormat);
    d.setInputFileExtensions(in);
    QMap<QString, int> out = defaultOutputExtensions();
    out.insert("dat", NoFileFormat);
    d.setOutputFileExtensions(out);

    m_question->answer = FormatJson;
    QCOMPARE(d.inputFileType(nullptr, "dat", NoFileFormat, true), int(FormatJson));
    QCOMPARE(m_question->asked, QStringList{"dat"});
    // The output side had no format for it either and takes the same one.
    QCOMPARE(d.outputFileExtensions().value("dat"), int(FormatJson));
}

// Damaged settings must still give usable maps. A value that is no map at all is replaced by the
// defaults, while a map with odd entries is kept and repaired entry by entry.
void TestOptionDefaults::badStoredMaps()
{
    m_store->setCachedValue("input_file_extensions", "not a map");
    QVariantMap odd{{"abc", "x"}, {"big", 99}};
    m_store->setCachedValue("output_file_extensions", odd);
    reopen();
    OptionDefaults d = defaults();
    QCOMPARE(d.inputFileExtensions(), defaultInputExtensions());
    const QMap<QString, int> out = d.extensionMap("output_file_extensions");
    // Text that is not a number reads as FormatDelimited, whereas the number 99 reads as
    // NoFileFormat.
    QCOMPARE(out.value("abc"), int(FormatDelimited));
    QCOMPARE(out.value("big"), int(NoFileFormat));
}

// The first read of a stored output map adds the plain text extensions txt and log, writes the
// result back and sets a flag. From {csv} the first read therefore gives csv, txt and log.
void TestOptionDefaults::plaintextOutputStepStoresTheMap()
{
    OptionDefaults d = defaults();
    d.setOutputFileExtensions({{"csv", FormatDelimited}});
    const QMap<QString, int> first = d.outputFileExtensions();
    QCOMPARE(first.value("txt"), int(FormatPlainText));
    QCOMPARE(first.value("log"), int(FormatPlainText));
    // The qualified call goes straight to the base class, so the flag is checked in the underlying
    // settings and not through Settings itself.
    QVERIFY(m_store->QSettings::value("added_plaintext_output").toBool());

    // The step runs once, and its entries are not lost afterwards.
    reopen();
    d = defaults();
    QCOMPARE(d.outputFileExtensions(), first);
    // With the flag set, a map without txt is taken as it is. Otherwise a user could never remove
    // these entries for good.
    d.setOutputFileExtensions({{"csv", FormatDelimited}});
    QVERIFY(!d.outputFileExtensions().contains("txt"));
}

// Several extensions can belong to one format, and one of them has to be picked. Neither the first
// nor the last in alphabetical order fits all cases: of log and txt the expected one is log, of
// jsn and jsx it is jsx.
void TestOptionDefaults::extensionForFormat()
{
    OptionDefaults d = defaults();
    QCOMPARE(d.inputExtensionForFormat(FormatJson), QString("geojson"));
    QCOMPARE(d.inputExtensionForFormat(FormatXml), QString("opml"));
    QCOMPARE(d.inputExtensionForFormat(FormatFixedWidth), QString("txt"));
    QCOMPARE(d.outputExtensionForFormat(FormatPlainText), QString("log"));
    QCOMPARE(d.outputExtensionForFormat(FormatYaml), QString("yaml"));
    // No input extension leads to FormatYaml, and the result is then an empty string.
    QCOMPARE(d.inputExtensionForFormat(FormatYaml), QString());

    d.setInputFileExtensions({{"jsn", FormatJson}, {"json", FormatJson}});
    QCOMPARE(d.inputExtensionForFormat(FormatJson), QString("json"));
    d.setInputFileExtensions({{"jsn", FormatJson}, {"jsx", FormatJson}});
    QCOMPARE(d.inputExtensionForFormat(FormatJson), QString("jsx"));
}

void TestOptionDefaults::dialogFilters()
{
    OptionDefaults d = defaults();
    // Inputs share a single filter listing all extensions in alphabetical order, with "All Files"
    // after it.
    QCOMPARE(d.inputFileDialogFilter(),
             QString("Input data files (*.csv *.geojson *.json *.log *.opml *.tsv *.txt *.vcf "
                     "*.xls *.xlsx *.xml);;All Files (*.*)"));
    // Outputs get one filter per extension, so txt and log appear separately under the same format
    // name. The list comparison goes by position, which makes the order part of the check.
    QCOMPARE(d.outputFileDialogFilter().split(";;"),
             QStringList({"Delimited text file (*.csv)", "Delimited text file (*.tsv)",
                          "Excel XLSX file (*.xlsx)", "Excel XLS file (*.xls)",
                          "HTML file (*.html)", "JSON file (*.json)", "Markdown file (*.md)",
                          "Plain text file (*.log)", "Plain text file (*.txt)", "XML file (*.xml)",
                          "YAML file (*.yaml)", "vCard file (*.vcf)"}));
}

void TestOptionDefaults::blockedExtensions_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("blocked");
    // A null list means that nothing is stored and the built-in list applies.
    QTest::newRow("default, upper case") << QString() << "/d/run.EXE" << true;
    QTest::newRow("default, csv") << QString() << "/d/report.csv" << false;
    // The parts are trimmed, put in lower case and freed of dots, so " Exe ,.BAT" blocks exe and
    // bat.
    QTest::newRow("spaces and case") << " Exe ,.BAT"
                                     << "/d/x.exe" << true;
    QTest::newRow("dot removed") << " Exe ,.BAT"
                                 << "/d/y.bat" << true;
    QTest::newRow("no extension, normal list") << " Exe ,.BAT"
                                               << "/d/README" << false;
    // The blank middle part becomes the empty extension, which is the one README has. The same
    // file passes in the row above, whose list has no blank part.
    QTest::newRow("blank part blocks no extension") << "exe, ,bat"
                                                    << "/d/README" << true;
    // Names are compared after their trailing dots and blanks go.
    QTest::newRow("trailing dot") << QString() << "/d/run.exe." << true;
    QTest::newRow("trailing dots and blanks") << QString() << "/d/run.Exe . ." << true;
    // Only the file name counts: "readme" has no extension, even though its folder ends in ".exe".
    QTest::newRow("dot in a folder name") << QString() << "/d.exe/readme" << false;
}

void TestOptionDefaults::blockedExtensions()
{
    QFETCH(QString, list);
    QFETCH(QString, path);
    QFETCH(bool, blocked);
    OptionDefaults d = defaults();
    // isNull() and not isEmpty(), so that a row could still store an empty list, which differs
    // from leaving the default in force.
    if (!list.isNull()) {
        d.setBlockedInputExtensions(list);
        d.setBlockedOutputExtensions(list);
    }
    QCOMPARE(d.isInputExtensionBlocked(path), blocked);
    QCOMPARE(d.isOutputExtensionBlocked(path), blocked);
}

void TestOptionDefaults::dateFormats()
{
    QCOMPARE(defaultBlockedInputExtensions().split(',').size(), 27);
    QVERIFY(defaultBlockedInputExtensions().startsWith("7z,arj,arx,bat,"));
    // Dots inside a part go too, so "x.y" becomes "xy". The part between two adjacent commas is
    // dropped, unlike the blank part in the blockedExtensions rows, which stands for no extension.
    QCOMPARE(parseExtensionSet(".CSV, tsv ,,x.y"), QSet<QString>({"csv", "tsv", "xy"}));

    m_store->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(defaults().dateFormats(), usDateFormats());
    QCOMPARE(defaults().firstDateFormat(), QString("M/d/yyyy"));

    reopen();
    m_store->setLocale(QLocale(QLocale::German, QLocale::Germany));
    // Taken from QLocale instead of written out, because the short format comes from Qt's locale
    // data and can change with it.
    const QString german =
        QLocale(QLocale::German, QLocale::Germany).dateFormat(QLocale::ShortFormat);
    QCOMPARE(defaults().dateFormats(), german + "\n" + nonUsDateFormats());
    QCOMPARE(defaults().dateFormatList().size(), 13);

    // The formats are separated by line breaks, and empty lines are skipped, so one format
    // remains.
    defaults().setDateFormats("\nyyyy-MM-dd\n\n");
    QCOMPARE(defaults().dateFormatList(), QStringList{"yyyy-MM-dd"});
    // An empty text is a stored choice and does not bring back the formats of the locale, so there
    // is no first format to return.
    defaults().setDateFormats("");
    QCOMPARE(defaults().firstDateFormat(), QString());
}

void TestOptionDefaults::tips()
{
    // Each tip has its own flag: marking one as shown survives reopening and leaves the other
    // unset.
    QVERIFY(!defaults().tipShown("tip_drilldown"));
    defaults().setTipShown("tip_drilldown");
    reopen();
    QVERIFY(defaults().tipShown("tip_drilldown"));
    QVERIFY(!defaults().tipShown("tip_chart_type"));
}

// The dialog is built but not run; its widgets are found by object name, so renaming them in the
// dialog breaks this test.
void TestOptionDefaults::extensionTypeDialog()
{
    FileExtensionTypeDialog dialog(nullptr, "dat", inputFileFormatValues(false));
    QCOMPARE(dialog.windowTitle(), QString("Set Default File Type"));
    auto *label = dialog.findChild<QLabel *>("m_label");
    QVERIFY(label);
    QCOMPARE(label->text(), QString("Select a default file type for extension 'dat'."));
    auto *combo = dialog.findChild<QComboBox *>("m_comboBox");
    QVERIFY(combo);
    QCOMPARE(combo->count(), 8);
    // The first offered format is preselected, so accepting the dialog unchanged already gives a
    // format.
    QCOMPARE(dialog.fileFormat(), int(FormatDelimited));
    combo->setCurrentIndex(3);
    QCOMPARE(combo->currentText(), QString("Fixed width"));
    QCOMPARE(dialog.fileFormat(), int(FormatFixedWidth));

    // With no formats offered nothing can be selected, and the dialog reports NoFileFormat.
    FileExtensionTypeDialog empty(nullptr, "x", {});
    QCOMPARE(empty.fileFormat(), int(NoFileFormat));
}

void TestOptionDefaults::filterExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("added") << "/d/report"
                           << "CSV files (*.csv)"
                           << "/d/report.csv";
    // The dot already typed is used, so the result is "report.csv" and not "report..csv".
    QTest::newRow("trailing dot") << "/d/report."
                                  << "CSV files (*.csv)"
                                  << "/d/report.csv";
    QTest::newRow("own extension kept") << "/d/report.txt"
                                        << "CSV files (*.csv)"
                                        << "/d/report.txt";
    // The pattern "*.*" names no particular extension, so the path stays as it is.
    QTest::newRow("all files") << "/d/report"
                               << "All Files (*.*)"
                               << "/d/report";
    // When a filter has several patterns, the first one supplies the extension.
    QTest::newRow("several patterns") << "/d/r"
                                      << "Text (*.txt *.log)"
                                      << "/d/r.txt";
    QTest::newRow("no pattern") << "/d/r"
                                << "Whatever"
                                << "/d/r";
}

void TestOptionDefaults::filterExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(pathWithFilterExtension(path, filter), expected);
}

QTEST_MAIN(TestOptionDefaults)
#include "tst_optiondefaults.moc"
