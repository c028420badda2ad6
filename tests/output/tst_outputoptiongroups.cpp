// The format option groups of an output keep every option they write: what the groups write
// into an element, the groups read back.

#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "document/documentkeys.h"
#include "output/outputnode.h"
#include "output/outputoptionsgroup.h"

#include <QDomDocument>
#include <QtTest>

class TstOutputOptionGroups : public QObject
{
    Q_OBJECT

private slots:
    void everyGroupReadsWhatItWrites()
    {
        // Values other than the defaults in every group; the column formats and types stay
        // document texts until the item has an upstream dataset.
        OutputOptions options;
        options.quote = OutputQuotingNever;
        options.excelFormatsMode = ExcelFormatsManual;
        options.overwriteSheet = 0;
        options.useExcelStyleTemplate = true;
        options.excelStyleTemplatePath = QStringLiteral("/d/style.xlsx");
        options.jsonTypesMode = JsonTypesManual;
        options.xmlAboveRoot = QStringLiteral("<!-- above -->");
        options.xmlRootName = QStringLiteral("rows");
        options.xmlBelowRoot = QStringLiteral("<!-- below -->");
        options.xmlRowName = QStringLiteral("row");
        options.escapeHtml = false;
        const QString excelFormats = QStringLiteral("1^4");
        const QString jsonTypes = QStringLiteral("2^3");
        OutputNode output(1, FormatDelimited, QString(), QStringLiteral("/d/out.csv"), QString(),
                          DelimiterCustom, QLatin1Char('|'), QStringLiteral("UTF-8"), QString(),
                          options, QString(), excelFormats, jsonTypes);

        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("output"));
        for (const OutputOptionsGroup *group : outputOptionsGroups())
            group->write(element, output);
        OutputRecord record;
        record.path = output.path();
        for (const OutputOptionsGroup *group : outputOptionsGroups())
            group->read(element, DocumentKeys::CurrentVersion, record);

        const OutputOptions &read = record.options;
        QCOMPARE(record.delimiter, int(DelimiterCustom));
        QCOMPARE(record.customDelimiter, QChar('|'));
        QCOMPARE(read.quote, options.quote);
        QCOMPARE(read.excelFormatsMode, options.excelFormatsMode);
        QCOMPARE(read.overwriteSheet, 0);
        QCOMPARE(read.useExcelStyleTemplate, true);
        QCOMPARE(read.excelStyleTemplatePath, options.excelStyleTemplatePath);
        QCOMPARE(record.excelFormatsText, excelFormats);
        QCOMPARE(read.jsonTypesMode, options.jsonTypesMode);
        QCOMPARE(record.jsonTypesText, jsonTypes);
        QCOMPARE(read.xmlAboveRoot, options.xmlAboveRoot);
        QCOMPARE(read.xmlRootName, options.xmlRootName);
        QCOMPARE(read.xmlBelowRoot, options.xmlBelowRoot);
        QCOMPARE(read.xmlRowName, options.xmlRowName);
        QCOMPARE(read.escapeHtml, false);
    }
};

QTEST_MAIN(TstOutputOptionGroups)
#include "tst_outputoptiongroups.moc"
