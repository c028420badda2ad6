// The format option groups of an output keep every option they write: what the groups write
// into an element, the groups read back.

#include "data/documentkeys.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "output/outputnode.h"
#include "output/outputoptionsgroup.h"

#include <QDomDocument>
#include <QtTest>

// Writes one output node through each group of outputOptionsGroups() into a single element, then
// lets the same groups fill an empty record from that element and compares the record with the
// node's options. Because the groups share one element, a key that one group overwrote for another
// shows up as a wrong value. A new option needs a value here and a comparison below, or its loss
// goes unnoticed.
class TstOutputOptionGroups : public QObject
{
    Q_OBJECT

private slots:
    void everyGroupReadsWhatItWrites()
    {
        // Values other than the defaults in every group; the column formats and types stay
        // document texts until the item has an upstream dataset.
        OutputOptions options;
        options.delimited.quote = OutputQuotingNever;
        options.excel.formatsMode = ExcelFormatsManual;
        options.excel.overwriteSheet = 0;
        options.excel.useStyleTemplate = true;
        options.excel.styleTemplatePath = QStringLiteral("/d/style.xlsx");
        options.json.typesMode = JsonTypesManual;
        options.xml.aboveRoot = QStringLiteral("<!-- above -->");
        options.xml.rootName = QStringLiteral("rows");
        options.xml.belowRoot = QStringLiteral("<!-- below -->");
        options.xml.rowName = QStringLiteral("row");
        options.html.escape = false;
        const QString excelFormats = QStringLiteral("1^4");
        const QString jsonTypes = QStringLiteral("2^3");
        // The column texts go by position: the first is left empty, then the Excel formats, then
        // the JSON types. The two texts differ ("1^4" and "2^3"), so groups that mixed them up
        // would fail the comparisons.
        OutputNode output(1, FormatDelimited, QString(), QStringLiteral("/d/out.csv"), QString(),
                          DelimiterCustom, QLatin1Char('|'), QStringLiteral("UTF-8"), QString(),
                          options, OutputColumnTexts{QString(), excelFormats, jsonTypes});

        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("output"));
        for (const OutputOptionsGroup *group : outputOptionsGroups())
            group->write(element, output);
        OutputRecord record;
        // The path is the one field of the record filled by hand. The delimiter, the options and
        // the column texts compared below can only come from the element.
        record.path = output.path();
        for (const OutputOptionsGroup *group : outputOptionsGroups())
            group->read(element, DocumentKeys::CurrentVersion, record);

        const OutputOptions &read = record.options;
        QCOMPARE(record.delimiter, int(DelimiterCustom));
        QCOMPARE(record.customDelimiter, QChar('|'));
        QCOMPARE(read.delimited.quote, options.delimited.quote);
        QCOMPARE(read.excel.formatsMode, options.excel.formatsMode);
        QCOMPARE(read.excel.overwriteSheet, 0);
        QCOMPARE(read.excel.useStyleTemplate, true);
        QCOMPARE(read.excel.styleTemplatePath, options.excel.styleTemplatePath);
        QCOMPARE(record.columnTexts.excelFormats, excelFormats);
        QCOMPARE(read.json.typesMode, options.json.typesMode);
        QCOMPARE(record.columnTexts.jsonTypes, jsonTypes);
        QCOMPARE(read.xml.aboveRoot, options.xml.aboveRoot);
        QCOMPARE(read.xml.rootName, options.xml.rootName);
        QCOMPARE(read.xml.belowRoot, options.xml.belowRoot);
        QCOMPARE(read.xml.rowName, options.xml.rowName);
        QCOMPARE(read.html.escape, false);
    }
};

QTEST_MAIN(TstOutputOptionGroups)
#include "tst_outputoptiongroups.moc"
