/*
 * Holds a fixed catalogue of measuring units in eleven dimensions and offers it both as tables by
 * dimension and as one map by unit name. Each table starts with its base unit, with factor 1, and
 * the other factors say how many of that unit equal one base unit. The map is filled from the
 * tables on first use and pairs each name with its factor and offset, without the dimension.
 */
#include "transforms/other/unitcatalogue.h"

namespace
{

// The map lives inside the function, so it is constructed at the first call and lasts until the
// program ends.
QMap<QString, QPair<double, double>> &mutableUnitMap()
{
    static QMap<QString, QPair<double, double>> map;
    return map;
}

// Only temperatures need an offset, so it defaults to 0. Names are read as Latin-1.
UnitDefinition unit(const char *name, double factor, double offset = 0)
{
    UnitDefinition definition;
    definition.name = QString::fromLatin1(name);
    definition.factor = factor;
    definition.offset = offset;
    return definition;
}

} // namespace

// Counts from the first id to the last, so the ids must be consecutive, with UnitAngle first and
// UnitVolume last.
QList<int> unitDimensions()
{
    QList<int> ids;
    for (int id = UnitAngle; id <= UnitVolume; ++id)
        ids << id;
    return ids;
}

QString unitDimensionName(int id)
{
    // The id is used directly as the index, so UnitAngle must be 0 and the names must stay in the
    // order of the ids. A new dimension needs an entry here and a case in unitTable.
    static const char *const names[] = {"Angle", "Area",     "Energy",   "Length",
                                        "Mass",  "Power",    "Pressure", "Temperature",
                                        "Time",  "Velocity", "Volume"};
    if (id < UnitAngle || id > UnitVolume)
        return QString();
    return QString::fromLatin1(names[id]);
}

// Gives the units of one dimension with the base unit first, or an empty list for an unknown id.
QList<UnitDefinition> unitTable(int id)
{
    switch (id) {
    case UnitAngle:
        return {unit("Degrees", 1), unit("Minutes of arc", 60), unit("Radians", 0.0174533),
                unit("Seconds of arc", 3600)};
    case UnitArea:
        return {unit("Square meters", 1),        unit("Acres", 0.000247105),
                unit("Hectares", 0.0001),        unit("Square foot", 10.7639),
                unit("Square inch", 1550),       unit("Square kilometers", 1e-06),
                unit("Square miles", 3.861e-07), unit("Square yards", 1.19599)};
    case UnitEnergy:
        return {unit("Joules", 1),
                unit("British Thermal Units", 0.000947817),
                unit("Calories", 0.239006),
                unit("Erg", 10000000),
                unit("Foot pounds", 0.737562),
                unit("Kilocalories", 0.000239006),
                unit("Kilojoules", 0.001),
                unit("Kilowatt hours", 2.7778e-07),
                unit("Therms (US)", 9.4804e-09),
                unit("Watt hours", 0.000277778)};
    case UnitLength:
        return {unit("Meters", 1),         unit("Centimeters", 100),
                unit("Feet", 3.28084),     unit("Inches", 39.3701),
                unit("Kilometers", 0.001), unit("Miles", 0.0006213699),
                unit("Millimeters", 1000), unit("Nautical miles", 0.0005399568),
                unit("Yards", 1.09361)};
    case UnitMass:
        return {unit("Kilograms", 1),         unit("Grams", 1000),
                unit("Milligrams", 1000000),  unit("Ounces", 35.274),
                unit("Pounds", 2.20462),      unit("Stones", 0.157473),
                unit("Tonnes", 0.001),        unit("Tons (Imperial)", 0.000984207),
                unit("Tons (US)", 0.00110231)};
    case UnitPower:
        return {unit("Watts", 1),
                unit("Horsepower (Imperial)", 0.0013410221),
                unit("Horsepower (Metric)", 0.0013596216),
                unit("Kilowatts", 0.001),
                unit("Megawatts", 1e-06),
                unit("Milliwatts", 1000)};
    case UnitPressure:
        return {unit("Pascals", 1), unit("Bars", 1e-05),
                unit("Pounds per square inch", 0.000145038),
                unit("Standard atmospheres", 9.8692e-06)};
    case UnitTemperature:
        // An amount in the unit is the base amount times the factor plus the offset: 100 degrees
        // Celsius is 100 * 1.8 + 32 = 212 Fahrenheit, or 373.15 Kelvin. Going back, the offset
        // comes off before dividing.
        return {unit("Celsius/Centigrade", 1), unit("Fahrenheit", 1.8, 32),
                unit("Kelvin", 1, 273.15)};
    case UnitTime:
        // The 1.0 keeps the divisions in floating point; 1 / 86400 in integers would be 0. A year
        // is 365.25 days of 86400 seconds, which makes 31557600.
        return {unit("Seconds", 1),           unit("Days", 1.0 / 86400),
                unit("Hours", 1.0 / 3600),    unit("Milliseconds", 1000),
                unit("Minutes", 1.0 / 60),    unit("Weeks", 1.0 / 604800),
                unit("Years", 1.0 / 31557600)};
    case UnitVelocity:
        return {unit("Meters per second", 1), unit("Feet per second", 3.28084),
                unit("Kilometers per hour", 3.6), unit("Knots", 1.94384),
                unit("Miles per hour", 2.23694)};
    case UnitVolume:
        return {unit("Liters", 1),
                unit("Cubic feet", 0.0353147),
                unit("Cubic inches", 61.0237),
                unit("Cubic meters", 0.001),
                unit("Fluid ounces", 33.814),
                unit("Gallons (Imperial)", 0.219969),
                unit("Gallons (US)", 0.264172),
                unit("Milliliters", 1000),
                unit("Pints (Imperial)", 1.75975),
                unit("Pints (US)", 2.11338)};
    default:
        return {};
    }
}

// Keeps the order of the table, so the base unit comes first; an unknown id gives an empty list.
QStringList unitNames(int id)
{
    QStringList names;
    for (const UnitDefinition &definition : unitTable(id))
        names << definition.name;
    return names;
}

const QMap<QString, QPair<double, double>> &unitMap()
{
    // Built on first use as well, so that no caller ever meets an empty catalogue.
    if (mutableUnitMap().isEmpty())
        buildUnitMap();
    return mutableUnitMap();
}

void buildUnitMap()
{
    // Takes the map from mutableUnitMap, because unitMap would call back here without end while
    // the map is empty.
    QMap<QString, QPair<double, double>> &map = mutableUnitMap();
    for (int id : unitDimensions()) {
        // The name alone is the key, so names must be unique across all dimensions; a repeated one
        // would replace the earlier unit. Running this again just writes the same entries.
        for (const UnitDefinition &definition : unitTable(id))
            map.insert(definition.name, qMakePair(definition.factor, definition.offset));
    }
}
