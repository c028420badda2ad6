// The table of extensions and formats of the preferences' extension pages.

#include "data/fileformat.h"
#include "preferences/fileextensionstablewidget.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

// Each test builds a table of its own and drives it through the calls its buttons use, then reads
// the result back with extensions(), validate() or rowExtension(). Most cases use the input
// formats, whose sorted order fixes the combo indexes expected here.
class TestFileExtensionsTable : public QObject
{
    Q_OBJECT

private slots:
    void formatsSortByName_data();
    void formatsSortByName();
    void comboIndexOfFormat_data();
    void comboIndexOfFormat();
    void rowExtension_data();
    void rowExtension();
    void validate_data();
    void validate();
    void unofferedFormatIsKeptUnlessPicked_data();
    void unofferedFormatIsKeptUnlessPicked();
    void addDeleteAndDefault();

private:
    static void fillInput(FileExtensionsTableWidget &table, const QMap<QString, int> &map);
    static void setRowText(FileExtensionsTableWidget &table, int row, const QString &text);
};

void TestFileExtensionsTable::fillInput(FileExtensionsTableWidget &table,
                                        const QMap<QString, int> &map)
{
    // The offered formats go in before the rows, so that each row's combo can be matched against
    // them. Rows follow the map, which a QMap hands out in key order.
    table.setFormats(inputFileFormatValues(false), defaultInputExtensions());
    table.setExtensions(map);
}

void TestFileExtensionsTable::setRowText(FileExtensionsTableWidget &table, int row,
                                         const QString &text)
{
    // A row made by onAdd() has no item in its extension cell until something is typed, so the
    // helper creates one. The table takes ownership of it.
    if (!table.item(row, 0))
        table.setItem(row, 0, new QTableWidgetItem);
    table.item(row, 0)->setText(text);
}

void TestFileExtensionsTable::formatsSortByName_data()
{
    QTest::addColumn<bool>("input");
    QTest::addColumn<QStringList>("names");
    // Capitals sort before small letters, which puts "vCard" after "XML" and "YAML". "Excel XLS"
    // comes before "Excel XLSX" because it is a prefix of it.
    QTest::newRow("input") << true
                           << QStringList{
                                  "Delimited text", "Excel XLS",  "Excel XLSX", "Fixed width",
                                  "JSON",           "Plain text", "XML",        "vCard"};
    QTest::newRow("output") << false
                            << QStringList{"Delimited text", "Excel XLS", "Excel XLSX", "HTML",
                                           "JSON",           "Markdown",  "Plain text", "XML",
                                           "YAML",           "vCard"};
}

void TestFileExtensionsTable::formatsSortByName()
{
    QFETCH(bool, input);
    QFETCH(QStringList, names);
    FileExtensionsTableWidget table;
    if (input)
        table.setFormats(inputFileFormatValues(false), defaultInputExtensions());
    else
        table.setFormats(outputFileFormatValues(), defaultOutputExtensions());
    QCOMPARE(table.formatNames, names);
    // Checks the way back as well: the format stored for each combo index must carry the name
    // shown at that index.
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(fileFormatName(table.formatOfIndex.value(i)), names.at(i));
}

void TestFileExtensionsTable::comboIndexOfFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("index");
    QTest::newRow("delimited first") << int(FormatDelimited) << 0;
    QTest::newRow("xls before xlsx") << int(FormatExcelXls) << 1;
    QTest::newRow("xlsx") << int(FormatExcelXlsx) << 2;
    // The input list has eight names, so the last index is 7. Formats that are not in the list
    // give -1, as the two rows below expect.
    QTest::newRow("vCard last") << int(FormatVCard) << 7;
    QTest::newRow("output-only format") << int(FormatHtml) << -1;
    QTest::newRow("no format") << int(NoFileFormat) << -1;
}

void TestFileExtensionsTable::comboIndexOfFormat()
{
    QFETCH(int, format);
    QFETCH(int, index);
    FileExtensionsTableWidget table;
    fillInput(table, {});
    QCOMPARE(table.comboIndexOfFormat(format), index);
}

void TestFileExtensionsTable::rowExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("extension");
    QTest::newRow("leading dot and capitals") << ".TSV"
                                              << "tsv";
    // Dots go wherever they stand and the outer spaces go too, so "  t.x.t " becomes "txt".
    QTest::newRow("dots anywhere, spaces") << "  t.x.t "
                                           << "txt";
    QTest::newRow("empty") << ""
                           << "";
}

void TestFileExtensionsTable::rowExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, extension);
    FileExtensionsTableWidget table;
    fillInput(table, {{"csv", FormatDelimited}});
    setRowText(table, 0, typed);
    QCOMPARE(table.rowExtension(0), extension);
    // An emptied cell still counts as a row: the map then has one entry under the empty key rather
    // than none.
    QCOMPARE(table.extensions().keys(), QStringList{extension});
    table.onAdd();
    QCOMPARE(table.rowExtension(1), QString()); // no cell item yet
}

void TestFileExtensionsTable::validate_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("error");
    QTest::newRow("distinct") << QStringList{"csv", "tsv"} << QString();
    // Compared after normalising, ".TSV" and "tsv" are the same extension, and the message shows
    // the normalised form.
    QTest::newRow("dot and case") << QStringList{"csv", ".TSV", "tsv"}
                                  << "Extension 'tsv' appears more than once";
    // Going down the rows, b and a are new, the second a in row 2 is the first repeat, and b
    // repeats only in row 3. So 'a' is reported.
    QTest::newRow("first repeat in row order")
        << QStringList{"b", "a", "a", "b"} << "Extension 'a' appears more than once";
    // A cell with a single space normalises to the empty extension, so rows 0 and 2 clash.
    QTest::newRow("two empty rows")
        << QStringList{"", "csv", " "} << "Extension '' appears more than once";
}

void TestFileExtensionsTable::validate()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, error);
    FileExtensionsTableWidget table;
    fillInput(table, {});
    // The table starts without rows and onAdd() appends, so the row just added has index i.
    for (int i = 0; i < rows.size(); ++i) {
        table.onAdd();
        setRowText(table, i, rows.at(i));
    }
    QString text;
    QCOMPARE(table.validate(text), error.isEmpty());
    // On success the text must stay empty; on failure it holds exactly one message.
    QCOMPARE(text, error);
}

void TestFileExtensionsTable::unofferedFormatIsKeptUnlessPicked_data()
{
    QTest::addColumn<int>("stored");
    QTest::newRow("output-only format") << int(FormatHtml);
    QTest::newRow("unknown extension marker") << int(NoFileFormat);
}

void TestFileExtensionsTable::unofferedFormatIsKeptUnlessPicked()
{
    QFETCH(int, stored);
    FileExtensionsTableWidget table;
    // "csv" sorts before "odd", so the row under test is row 1, and its format combo sits in
    // column 1.
    fillInput(table, {{"csv", FormatDelimited}, {"odd", stored}});
    auto *combo = qobject_cast<QComboBox *>(table.cellWidget(1, 1));
    QVERIFY(combo);
    // Neither stored value is among the input formats, so the combo shows no selection. The table
    // has to remember the stored value elsewhere for the next check to hold.
    QCOMPARE(combo->currentIndex(), -1);
    // Untouched, the row keeps its format instead of turning into Delimited text.
    QCOMPARE(table.extensions().value("odd"), stored);
    combo->setCurrentIndex(table.comboIndexOfFormat(FormatJson));
    QCOMPARE(table.extensions().value("odd"), int(FormatJson));
}

void TestFileExtensionsTable::addDeleteAndDefault()
{
    FileExtensionsTableWidget table;
    // The existing row is JSON, so the Delimited text found below must belong to the added row.
    fillInput(table, {{"csv", FormatJson}});
    // The spy is attached after filling, so its counts start with the first button action.
    QSignalSpy changed(&table, &FileExtensionsTableWidget::contentChanged);
    table.onAdd();
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(table.currentRow(), 1);
    QCOMPARE(qobject_cast<QComboBox *>(table.cellWidget(1, 1))->currentIndex(), 0);
    // The new row has no extension yet and is found under the empty key. The fallback of -1 would
    // reveal a missing entry.
    QCOMPARE(table.extensions().value(QString(), -1), int(FormatDelimited));

    // The first row is selected explicitly because onAdd() left the new row current.
    table.selectRow(0);
    table.onDel();
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(changed.count(), 2);

    table.onDefault();
    QCOMPARE(table.extensions(), defaultInputExtensions());
    // The row count is checked besides the map, since two rows with the same extension would share
    // one map entry and go unnoticed there.
    QCOMPARE(table.rowCount(), defaultInputExtensions().size());
}

QTEST_MAIN(TestFileExtensionsTable)
#include "tst_fileextensionstable.moc"
