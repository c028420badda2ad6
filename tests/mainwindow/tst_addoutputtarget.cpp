#include "mainwindow/additemcontroller.h"
#include "mainwindow/mainwindow.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/settings.h"
#include "data/fileformat.h"
#include "graph/graphscene.h"
#include "input/inputnode.h"
#include "input/xl/xlsheet.h"
#include "output/outputnode.h"
#include "support/targetquestions.h"
#include "support/testfiles.h"
#include "transforms/registry.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{

QString s_addTargetAppFolder;
QString s_addTargetChosen;

} // namespace

// The add-output road asks about an existing target as every other road does: "replace?" for
// a file the write replaces, the sheet for a workbook it writes a sheet into.
class TestAddOutputTarget : public QObject
{
    Q_OBJECT

private slots:
    void toFileAsksAboutTheTarget_data();
    void toFileAsksAboutTheTarget();
};

void TestAddOutputTarget::toFileAsksAboutTheTarget_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("answer"); // Ok, a sheet name, or empty to cancel
    QTest::addColumn<QString>("asked");  // "replace", "sheet" or empty
    QTest::addColumn<QString>("sheet");  // the new output's sheet; null: no output
    QTest::newRow("text file: replaced") << "old.csv"
                                         << "Ok"
                                         << "replace"
                                         << "";
    QTest::newRow("text file: kept") << "old.csv" << QString() << "replace" << QString();
    QTest::newRow("workbook: sheet named") << "book.xlsx"
                                           << "Report"
                                           << "sheet"
                                           << "Report";
    QTest::newRow("workbook: cancelled") << "book.xlsx" << QString() << "sheet" << QString();
    QTest::newRow("new workbook: no question")
        << "fresh.xlsx" << QString() << QString() << "Quarrow";
}

void TestAddOutputTarget::toFileAsksAboutTheTarget()
{
    QFETCH(QString, name);
    QFETCH(QString, answer);
    QFETCH(QString, asked);
    QFETCH(QString, sheet);
    QTemporaryDir dir;
    const QString inputPath = dir.filePath(QStringLiteral("in.csv"));
    QVERIFY(writeFileBytes(inputPath, "a\n1\n"));
    QVERIFY(writeFileBytes(dir.filePath("old.csv"), "x\n"));
    QVERIFY(writeExistingWorkbook(dir.filePath("book.xlsx")));
    MainWindow window(QStringList{"quarrow"});
    auto *input = new InputNode(FormatDelimited, inputPath, QString(), QStringLiteral("in"));
    window.scene()->addItem(input);
    input->connectToScene(window.scene());
    input->setSelected(true);

    s_addTargetChosen = dir.filePath(name);
    AddItemController::setOutputFileChooser([](const QString &) { return s_addTargetChosen; });
    TargetQuestionAnswers answers(answer == QLatin1String("Ok"), answer);
    const QByteArray workbookBefore = fileBytes(dir.filePath("book.xlsx"));
    window.addItemController()->onOutputDataToFile();
    AddItemController::setOutputFileChooser(nullptr);

    QCOMPARE(answers.asked, asked);
    const QList<Node *> outputs = window.scene()->nodesOfType(OutputItemType, false);
    QCOMPARE(outputs.size(), sheet.isNull() ? 0 : 1);
    if (!sheet.isNull()) {
        auto *output = static_cast<OutputNode *>(outputs.first());
        QCOMPARE(output->path(), s_addTargetChosen);
        QCOMPARE(output->sheet(), sheet);
    }
    if (name == QLatin1String("book.xlsx") && sheet.isNull()) {
        // Declined: the workbook is as it was, nothing written under a name not chosen.
        QCOMPARE(fileBytes(dir.filePath("book.xlsx")), workbookBefore);
    }
}

int main(int argc, char **argv)
{
    QTemporaryDir appFolder;
    s_addTargetAppFolder = appFolder.path();
    QFile ini(appFolder.filePath("quarrow.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.close();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, s_addTargetAppFolder);
    app.setTransformCatalog(makeTransformRegistry());
    TestAddOutputTarget test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_addoutputtarget.moc"
