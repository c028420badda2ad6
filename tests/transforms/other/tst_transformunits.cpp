// Units: the catalogue and its map, and the option layout of the transform.

#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/other/transformunits.h"
#include "transforms/other/unitcatalogue.h"

#include <QLocale>
#include <QSet>
#include <QtTest>

// Except for the cases in conversions_data(), the expected values are written out in the slots.
// buildUnitMap() must have run before catalogue() looks at unitMap(), which is why the map is
// built in initTestCase() and not in a single test.
class TstTransformUnits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void catalogue();
    void options();
    void conversions_data();
    void conversions();
};

void TstTransformUnits::initTestCase()
{
    // The conversion row "1,500" needs a comma that groups thousands, as in US English; under a
    // German default locale the same text would read as one and a half.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    buildUnitMap();
}

void TstTransformUnits::catalogue()
{
    QCOMPARE(unitDimensions().size(), 11);
    QCOMPARE(unitNames(UnitTemperature),
             QStringList({"Celsius/Centigrade", "Fahrenheit", "Kelvin"}));
    // The 11 dimensions are numbered from 0, so 11 is the first id past the end. Such an id gives
    // an empty list and an empty name, not a failure.
    QVERIFY(unitNames(11).isEmpty());
    QVERIFY(unitDimensionName(11).isEmpty());
    QCOMPARE(unitDimensionName(UnitVolume), QStringLiteral("Volume"));
    // The set drops repeated names while the counter does not, so 75 in both proves that no two
    // units share a name, even across dimensions. The map is keyed by name alone and would lose an
    // entry otherwise.
    QSet<QString> names;
    int count = 0;
    for (int id : unitDimensions()) {
        const QList<UnitDefinition> table = unitTable(id);
        // The first unit of each table is the base the others are measured against, hence factor 1
        // and offset 0.
        QCOMPARE(table.first().factor, 1.0);
        QCOMPARE(table.first().offset, 0.0);
        for (const UnitDefinition &unit : table) {
            names.insert(unit.name);
            ++count;
        }
    }
    QCOMPARE(count, 75);
    QCOMPARE(names.size(), 75);
    QCOMPARE(unitMap().size(), 75);
    QCOMPARE(unitMap().value("Knots"), qMakePair(1.94384, 0.0));
    QVERIFY(!unitMap().contains("knots"));
    // A factor tells how many of the unit make up one base unit: one second is 1/3600 of an hour.
    QCOMPARE(unitMap().value("Hours").first, 1.0 / 3600);
}

void TstTransformUnits::options()
{
    TransformUnits transform;
    transform.createParameters({}, false);
    const QList<Parameter *> options = transform.parameters();
    // Two options come first, then a from/to pair for each of the 11 dimensions: 2 + 22 = 24.
    // Index 2 is thus the first "from" and index 23 the last "to".
    QCOMPARE(options.size(), 24);
    QCOMPARE(options.at(1)->stringValue(), QStringLiteral("Time"));
    QCOMPARE(options.at(2)->name(), TransformUnits::unitsFromKey(0));
    QCOMPARE(options.at(23)->name(), TransformUnits::unitsToKey(10));
    const Parameter *from8 = transform.parameter("UnitsFrom8");
    QCOMPARE(from8->stringValue(), QStringLiteral("Seconds"));
    // The choices are in alphabetical order, so the default, Seconds, is not simply the first of
    // them.
    QCOMPARE(
        from8->choices().toStringList(),
        QStringList({"Days", "Hours", "Milliseconds", "Minutes", "Seconds", "Weeks", "Years"}));
    transform.parameter("Dimension")->setValue(QStringLiteral("Temperature"));
    const QList<QPair<QString, bool>> states = transform.parameterStates();
    // The states cover the 22 unit options. Temperature has id 7, and of the ids 0 to 10 only that
    // one ends in 7, so the suffix picks out its pair.
    QCOMPARE(states.size(), 22);
    for (const auto &state : states)
        QCOMPARE(state.second, state.first.endsWith(QLatin1Char('7')));
}

void TstTransformUnits::conversions_data()
{
    QTest::addColumn<QString>("dimension");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // A factor alone would turn 32 into something other than 0, so this row fails if the offset is
    // left out.
    QTest::newRow("fahrenheit to celsius") << "Temperature"
                                           << "Fahrenheit"
                                           << "Celsius/Centigrade"
                                           << "32"
                                           << "0";
    QTest::newRow("absolute zero") << "Temperature"
                                   << "Celsius/Centigrade"
                                   << "Kelvin"
                                   << "-273.15"
                                   << "0";
    // The expected text has 15 significant digits, so a changed catalogue factor or a changed
    // number format shows up here.
    QTest::newRow("miles to kilometers") << "Length"
                                         << "Miles"
                                         << "Kilometers"
                                         << "1"
                                         << "1.60934734688629";
    // Group separators are accepted in the input but not written to the result.
    QTest::newRow("grouped input") << "Mass"
                                   << "Kilograms"
                                   << "Grams"
                                   << "1,500"
                                   << "1500000";
}

void TstTransformUnits::conversions()
{
    QFETCH(QString, dimension);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    StubItem input(makeDataset({{value}}, {"v"}));
    TransformUnits transform;
    transform.createParameters({&input}, false);
    // The unit option keys carry the dimension's id, so the name in the row is turned back into
    // its id. A name the catalogue lacks gives -1, for which there is no dimension.
    const int d = unitDimensionName(0) == dimension ? 0 : [&] {
        for (int id : unitDimensions()) {
            if (unitDimensionName(id) == dimension)
                return id;
        }
        return -1;
    }();
    transform.parameter("Dimension")->setValue(dimension);
    transform.parameter(TransformUnits::unitsFromKey(d))->setValue(from);
    transform.parameter(TransformUnits::unitsToKey(d))->setValue(to);
    // Starts as true so that the check below passes only if execute() itself clears it.
    bool failed = true;
    const Dataset result = transform.execute({&input}, failed);
    QVERIFY(!failed);
    QCOMPARE(result.cell(RowIndex(0), ColumnIndex(0)), expected);
}

QTEST_GUILESS_MAIN(TstTransformUnits)
#include "tst_transformunits.moc"
