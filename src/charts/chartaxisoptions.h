#pragma once

// The options of one chart axis: visibility, title, scale, range, labels.

#include <QString>

struct ChartAxisOptions {
    // Every field at its default; the custom title is "$(X)" or "$(Y)" by axis.
    explicit ChartAxisOptions(const QString &customTitle = QString());

    bool operator==(const ChartAxisOptions &other) const;
    bool operator!=(const ChartAxisOptions &other) const { return !(*this == other); }

    bool showAxis = true;
    bool showGrid = true;
    int titleOption = 2;
    QString customTitle;
    int scale = 0;
    int minRangeOption = 0;
    double minRangeCustomValue = 0.0;
    int maxRangeOption = 0;
    double maxRangeCustomValue = 10.0;
    bool niceValues = true;
    bool showLabels = true;
    int labelAngle = 0;
    int labelFormat = 0;
    int labelPrecision = 2;
    QString labelDateFormat = QStringLiteral("yyyy-MM-dd");
};
