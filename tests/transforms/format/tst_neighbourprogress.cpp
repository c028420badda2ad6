// Progress of the in-place and column transforms on one long column: reported at least
// every 1000 rows, from 0 upwards and never past 1, so that the window keeps moving and
// Stop can act.

#include "support/stubitem.h"
#include "support/testdatasets.h"
#include "support/transformfixture.h"

#include "transform/parameter.h"
#include "transform/transform.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TstNeighbourProgress : public QObject
{
    Q_OBJECT

private slots:
    void everyThousandRows_data();
    void everyThousandRows();
};

void TstNeighbourProgress::everyThousandRows_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QStringList>("options"); // name=document text

    // Left reads the column to the right of the chosen one, Right the one to the left.
    for (const char *direction : {"Down", "Up", "Left", "Right"}) {
        const QString column = QString::fromLatin1(direction) == "Right" ? "2" : "1";
        for (const char *name : {"Fill", "Unfill"}) {
            QTest::addRow("%s %s", name, direction)
                << name
                << QStringList{"Columns=" + column, QStringLiteral("Direction=") + direction};
        }
    }
    QTest::newRow("Slide Up") << "Slide" << QStringList{"Columns=1", "Direction=Up"};
    QTest::newRow("Slide Down keyed")
        << "Slide" << QStringList{"Columns=1", "For=Rows with same key value", "Key_Column=1"};
    QTest::newRow("Num Base") << "Num_Base" << QStringList{"Columns=1", "From=10"};
    QTest::newRow("Num Format") << "Num_Format" << QStringList{"Columns=1"};
    QTest::newRow("DateTime Format")
        << "Date_Format" << QStringList{"Columns=1", "Input=d", "Output=dd"};
    QTest::newRow("Offset") << "Offset" << QStringList{"Columns=1", "Offset_Amount=3"};
    QTest::newRow("Scale") << "Scale" << QStringList{"Columns=1"};
    QTest::newRow("Moving") << "Moving" << QStringList{"Column=1"};
    QTest::newRow("Row Num") << "Row_Num" << QStringList{};
}

void TstNeighbourProgress::everyThousandRows()
{
    QFETCH(QString, transform);
    QFETCH(QStringList, options);
    const int rows = 3500;
    QList<QStringList> cells;
    for (int r = 0; r < rows; ++r)
        cells << QStringList{r % 3 ? QString() : QString::number(r % 7 + 1),
                             QString::number(r % 2)};
    StubItem input(makeDataset(cells, {"v", "w"}));
    const std::unique_ptr<Transform> item = createTransformWithOptions(transform, {&input}, false);
    QVERIFY(item);
    for (const QString &option : options) {
        Parameter *found = item->parameter(option.section('=', 0, 0));
        QVERIFY2(found, qPrintable(option));
        found->fromString(option.section('=', 1), 86);
    }
    QSignalSpy spy(item.get(), &Transform::processed);
    bool failed = true;
    item->execute({&input}, failed);
    QVERIFY(!failed);
    // 3500 rows: at least the start and the marks at 1000, 2000 and 3000.
    QVERIFY2(spy.count() >= 4, qPrintable(QString::number(spy.count())));
    double last = -1;
    for (const QList<QVariant> &call : spy) {
        const double fraction = call.first().toDouble();
        QVERIFY(fraction >= last);
        QVERIFY(fraction >= 0 && fraction <= 1);
        last = fraction;
    }
}

QTEST_GUILESS_MAIN(TstNeighbourProgress)
#include "tst_neighbourprogress.moc"
