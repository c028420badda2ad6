#pragma once

// The fixed table of physical dimensions and units the Units transform converts between,
// and the process-wide map from unit name to conversion built once at start-up.

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// Dimension ids, 0 to 10.
enum UnitDimension : int {
    UnitAngle = 0,
    UnitArea = 1,
    UnitEnergy = 2,
    UnitLength = 3,
    UnitMass = 4,
    UnitPower = 5,
    UnitPressure = 6,
    UnitTemperature = 7,
    UnitTime = 8,
    UnitVelocity = 9,
    UnitVolume = 10
};

// One unit: how many of it make one base unit of its dimension, and the offset added after
// scaling (only the temperature scales have one). u = v * factor + offset.
struct UnitDefinition {
    QString name;
    double factor = 1;
    double offset = 0;
};

// Every dimension id in order.
QList<int> unitDimensions();
// The display text of a dimension; empty outside 0 to 10.
QString unitDimensionName(int id);
// The units of a dimension, the base unit first; empty outside 0 to 10.
QList<UnitDefinition> unitTable(int id);
// The unit names of a dimension in table order.
QStringList unitNames(int id);

// Unit name (exact case) to (factor, offset); built by buildUnitMap() at start-up, or at
// the first call when nothing built it yet.
const QMap<QString, QPair<double, double>> &unitMap();
// Fills unitMap() with every unit of the catalogue.
void buildUnitMap();
