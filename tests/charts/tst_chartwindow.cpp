// Chart items in the window's document handling: a chart's file is among the files an opened
// document would write, and the choice to disable outputs on opening turns its writing off.

#include "../support/scratchsettings.h"
#include "app/settings.h"
#include "charts/chartnode.h"
#include "data/enumerationsui.h"
#include "graph/graphscene.h"
#include "mainwindow/mainwindow.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TstChartWindow : public QObject
{
    Q_OBJECT

private slots:
    void openingWithOutputsDisabledStopsChartFiles_data();
    void openingWithOutputsDisabledStopsChartFiles();
};

void TstChartWindow::openingWithOutputsDisabledStopsChartFiles_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<bool>("written");
    QTest::newRow("leave auto run on") << int(OpenAutoRunLeaveEnabled) << true;
    QTest::newRow("disable outputs") << int(OpenAutoRunDisableOutputs) << false;
}

void TstChartWindow::openingWithOutputsDisabledStopsChartFiles()
{
    QFETCH(int, policy);
    QFETCH(bool, written);
    ScratchSettings scratch;
    MainWindow::setDocumentMessageHandler([](const QString &) {});
    scratch.settings().setOpenAutoRun(policy);
    QFile csv(scratch.filePath("in.csv"));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("x,y\n1,2\n2,3\n");
    csv.close();
    const QString chartPath = scratch.filePath("chart.png");
    const QString text =
        QStringLiteral(
            "<!DOCTYPE Quarrow>\n<root><meta><version value=\"86\"/><auto_run_on value=\"1\"/>"
            "</meta><inputs><input medium=\"0\" id=\"1\" header=\"1\" path=\"%1\" "
            "file_type=\"0\" alias=\"in\" delimiter=\"1\" pos_v12=\"0&#31;0\"/></inputs>"
            "<transforms/><outputs/><charts><chart id=\"5\" chart_type=\"1\" "
            "chart_x_column=\"1*1\" chart_y_columns=\"1*2\" write_file=\"1\" path=\"%2\" "
            "alias=\"ch\" pos_v12=\"300&#31;0\"/></charts><notes/><connections>"
            "<connection start_id=\"1\" end_id=\"5\"/></connections></root>\n")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(scratch.filePath("in.csv"))),
                 QString::fromLatin1(QUrl::toPercentEncoding(chartPath)));
    const QString document = scratch.filePath("doc.transform");
    QFile out(document);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    out.close();

    MainWindow window(QStringList{QStringLiteral("quarrow")});
    QVERIFY(window.openDocument(document));
    const QList<Node *> charts = window.scene()->nodesOfType(ChartItemType, false);
    QCOMPARE(charts.size(), 1);
    auto *chart = qobject_cast<ChartNode *>(charts.first());
    QCOMPARE(chart->writeToFile(), written);
    QCOMPARE(window.isWindowModified(), !written);
    QCOMPARE(QFile::exists(chartPath), written);
    MainWindow::setDocumentMessageHandler(nullptr);
}

QTEST_MAIN(TstChartWindow)
#include "tst_chartwindow.moc"
