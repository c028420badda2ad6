// The format option groups of an input keep every option they write: what the groups write
// into an element, the groups read back.

#include "data/documentkeys.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "input/inputnode.h"
#include "input/inputoptionsgroup.h"

#include <QDomDocument>
#include <QtTest>

// Round trip through one XML element: an input item is built with known options, each group writes
// its part into the element, and each group then reads its part into a fresh record that is
// compared with those options.
class TstInputOptionGroups : public QObject
{
    Q_OBJECT

private slots:
    void everyGroupReadsWhatItWrites()
    {
        // Values other than the defaults in every group.
        InputOptions options;
        options.quoting = InputQuotingUnquoted;
        options.ignoreRepeatedDelimiters = true;
        options.fixedWidthsMode = FixedWidthManual;
        options.fixedWidths = {3, 7};
        options.ignoreExcelHiddenColumns = true;
        // Opposite to the value for hidden columns, so that mixing up the two options would show
        // in the comparisons.
        options.ignoreExcelHiddenRows = false;
        options.longOrWide = WideMoreColumns;
        InputNode input(MediumFile, 1, FormatDelimited, QString(), QStringLiteral("/d/a.csv"),
                        QString(), DelimiterCustom, QLatin1Char(';'), QStringLiteral("UTF-8"),
                        options, QString());

        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("input"));
        // All groups write into the same element, so their entries have to coexist there.
        for (const InputOptionsGroup *group : inputOptionsGroups())
            group->write(element, input);
        // The record starts without the values set above, so an option that a group fails to write
        // or read back shows as a difference.
        InputRecord record;
        for (const InputOptionsGroup *group : inputOptionsGroups())
            group->read(element, DocumentKeys::CurrentVersion, record);

        // The delimiter and its custom character are fields of the record itself, the other values
        // lie in its options.
        QCOMPARE(record.delimiter, int(DelimiterCustom));
        QCOMPARE(record.customDelimiter, QChar(';'));
        QCOMPARE(record.options.quoting, options.quoting);
        QCOMPARE(record.options.ignoreRepeatedDelimiters, true);
        QCOMPARE(record.options.fixedWidthsMode, options.fixedWidthsMode);
        QCOMPARE(record.options.fixedWidths, options.fixedWidths);
        QCOMPARE(record.options.ignoreExcelHiddenColumns, true);
        QCOMPARE(record.options.ignoreExcelHiddenRows, false);
        QCOMPARE(record.options.longOrWide, options.longOrWide);
    }
};

QTEST_MAIN(TstInputOptionGroups)
#include "tst_inputoptiongroups.moc"
