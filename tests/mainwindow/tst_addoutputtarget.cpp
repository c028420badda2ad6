/*
 * Drives the command that adds an output to a file and checks which question it raises and which
 * output node results. Each data row names a target in a fresh folder that already holds a text
 * file and a workbook. The chooser is replaced by one returning that target, the questions are
 * answered by code that runs while they are open, and afterwards the scene, the known extensions
 * and the files are compared with the row. The chooser and the answers must be in place before the
 * command is called, because it returns after its dialogs have closed.
 */
#include "mainwindow/additemcontroller.h"
#include "mainwindow/mainwindow.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/fileformat.h"
#include "data/paths.h"
#include "graph/graphscene.h"
#include "input/inputnode.h"
#include "input/xl/xlsheet.h"
#include "output/outputnode.h"
#include "support/targetquestions.h"
#include "support/testfiles.h"
#include "transforms/registry.h"
#include "widgets/fileextensiontypedialog.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{

QString s_addTargetAppFolder;
// The chooser lambda captures nothing, so it reads the chosen path from here.
QString s_addTargetChosen;

} // namespace

// The add-output road asks about an existing target as every other road does: "replace?" for
// a file the write replaces, the sheet for a workbook it writes a sheet into. A sheet typed
// after the name is that sheet of that workbook; a cancelled type question adds nothing.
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
    // The empty sheet in this row is not null: it expects one output without a sheet name. A
    // QString() in the same column expects no output at all.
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
    // The bracketed text stays part of the chosen path, and the sheet it names takes the place of
    // the question.
    QTest::newRow("workbook: sheet typed")
        << "book.xlsx[Monthly]" << QString() << QString() << "Monthly";
    QTest::newRow("new workbook: sheet typed") << "fresh.xlsx[S]" << QString() << QString() << "S";
    QTest::newRow("unknown extension: type question cancelled")
        << "out.zzq" << QString() << "type" << QString();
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

    // A bracketed sheet is kept in this path, as in book.xlsx[Monthly]; the check on the output's
    // path takes it off again.
    s_addTargetChosen = dir.filePath(name);
    AddItemController::setOutputFileChooser([](const QString &) { return s_addTargetChosen; });
    // The first argument answers the replace question and the second the sheet question. The
    // callback rejects the file type dialog and reports whether the widget was one.
    TargetQuestionAnswers answers(answer == QLatin1String("Ok"), answer, [](QWidget *modal) {
        auto *typeDialog = qobject_cast<FileExtensionTypeDialog *>(modal);
        if (typeDialog)
            typeDialog->reject();
        return typeDialog != nullptr;
    });
    // Kept apart from answers.asked, as the type dialog is noticed by the timer. The dialog is
    // gone once the command returns, so the flag is set while it is up and stays set.
    bool typeAsked = false;
    QTimer typeWatch;
    connect(&typeWatch, &QTimer::timeout, [&typeAsked] {
        typeAsked |=
            qobject_cast<FileExtensionTypeDialog *>(QApplication::activeModalWidget()) != nullptr;
    });
    typeWatch.start(1);
    const QByteArray workbookBefore = fileBytes(dir.filePath("book.xlsx"));
    window.addItemController()->onOutputDataToFile();
    // The chooser is static and would otherwise stay installed for the next row.
    AddItemController::setOutputFileChooser(nullptr);

    typeWatch.stop();
    QCOMPARE(typeAsked ? QStringLiteral("type") : answers.asked, asked);
    const QList<Node *> outputs = window.scene()->nodesOfType(OutputItemType, false);
    // Counts the outputs before first() is called below, which needs a list that is not empty.
    QCOMPARE(outputs.size(), sheet.isNull() ? 0 : 1);
    if (!sheet.isNull()) {
        auto *output = static_cast<OutputNode *>(outputs.first());
        QCOMPARE(output->path(), pathWithoutSheet(s_addTargetChosen));
        QCOMPARE(output->sheet(), sheet);
        // Tests for the extension anywhere in the name, because book.xlsx[Monthly] does not end
        // with it.
        QCOMPARE(isExcelFormat(output->fileType()), name.contains(QLatin1String(".xlsx")));
    }
    // Nothing was registered for an extension with a sheet part or a declined type.
    const QStringList known = optionDefaults().outputFileExtensions().keys();
    for (const QString &extension : known)
        QVERIFY2(!extension.contains('[') && extension != QLatin1String("zzq"),
                 qPrintable(extension));
    // Giving up the type question must leave no file behind either.
    QVERIFY(!QFileInfo::exists(dir.filePath("out.zzq")));
    if (name == QLatin1String("book.xlsx") && sheet.isNull()) {
        // Declined: the workbook is as it was, nothing written under a name not chosen.
        QCOMPARE(fileBytes(dir.filePath("book.xlsx")), workbookBefore);
    }
}

// The folder and an empty quarrow.ini exist before the Application is built on them, and the
// platform is chosen before it too, since Qt reads that variable when the application object is
// constructed. The folder is declared first and so is removed after the application is gone.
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
