#pragma once

// Enumerations of chart options and of interface settings. Same family of functions as in
// enumerations.h: values list, display name, conversion of a stored integer.

#include <QList>
#include <QPageSize>
#include <QString>

// Chart options

// The chart types and what each offers: charts/charttypes.h.

enum ChartLayout : int { ChartGrouped = 0, ChartFaceted, ChartStacked };

QString chartLayoutName(int code);

enum ChartXAs : int { ChartXAutomatic = 0, ChartXNumeric, ChartXText, ChartXDate };

// Automatic, Numeric, Date, Text.
QList<int> chartXAsValues();
QString chartXAsName(int code);

enum ChartAxisScale : int { AxisLinear = 0, AxisLogE, AxisLog10, AxisLog2 };

// Linear, Log e, Log 2, Log 10.
QList<int> chartAxisScaleValues();
QString chartAxisScaleName(int code);

enum ChartRangeOption : int { ChartRangeAutomatic = 0, ChartRangeCustom };

QList<int> chartRangeOptionValues();
QString chartRangeOptionName(int code);

enum ChartPointSizeOption : int { ChartPointSizeAutomatic = 0, ChartPointSizeCustom };

QList<int> chartPointSizeOptionValues();
QString chartPointSizeOptionName(int code);

enum ChartTitleOption : int { ChartTitleAutomatic = 0, ChartTitleCustom, ChartTitleHidden };

QList<int> chartTitleOptionValues();
QString chartTitleOptionName(int code);

// Number format of axis labels; 1..6 are printf conversion letters.
enum ChartLabelFormat : int {
    LabelAutomatic = 0,
    LabelE,
    LabelUpperE,
    LabelF,
    LabelG,
    LabelUpperG,
    LabelI
};

QList<int> chartLabelFormatValues();
QString chartLabelFormatName(int code);
// "%.<precision><letter>", e.g. "%.2f" for format 3 and precision 2.
QString chartLabelFormatPattern(int format, int precision);

enum ChartLegendPosition : int {
    LegendAutomatic = 0,
    LegendBottom,
    LegendLeft,
    LegendTop,
    LegendRight,
    LegendHidden
};

QList<int> chartLegendPositionValues();
QString chartLegendPositionName(int code);

enum ChartTheme : int {
    ChartThemeLightCode = 0,
    ChartThemeNaturalColorSystem,
    ChartThemeIceBlue,
    ChartThemeDarkBlue,
    ChartThemeGreen,
    ChartThemeBrown,
    ChartThemeDarkCode
};

QList<int> chartThemeValues();
QString chartThemeName(int code);

enum ChartImageType : int { ChartImagePng = 0, ChartImageJpeg, ChartImagePdf };

// Result of chartImageTypeFromExtension when no type has the extension.
constexpr int ChartImageTypeUnknown = 9;

QList<int> chartImageTypeValues();
// "PNG", "JPEG", "PDF"; other codes give an empty text.
QString chartImageTypeName(int code);
// "png", "jpg", "pdf"; other codes give an empty text.
QString chartImageTypeExtension(int code);
// Case-insensitive; "jpeg" counts as "jpg"; ChartImageTypeUnknown (9) when none matches.
int chartImageTypeFromExtension(const QString &extension);

enum PdfOrientation : int { PdfPortrait = 0, PdfLandscape };

QList<int> pdfOrientationValues();
QString pdfOrientationName(int code);

enum PdfPageSize : int {
    PdfA0 = 0,
    PdfA1,
    PdfA2,
    PdfA3,
    PdfA4,
    PdfA5,
    PdfA6,
    PdfLedger,
    PdfLegal,
    PdfLetter,
    PdfTabloid
};

QList<int> pdfPageSizeValues();
// Display text; other codes give "A0".
QString pdfPageSizeName(int code);
// The Qt page size; other codes give A4.
QPageSize toQPageSize(int pdfPageSize);
// Letter when the default locale's country is the United States, else A4.
int defaultPdfPageSize();

// Interface settings

enum ColorScheme : int {
    SchemeCustom = 0,
    SchemeModern,
    SchemeOriginal,
    SchemeCandy,
    SchemeTheBlues,
    SchemeVivid,
    SchemeHotblack,
    SchemeDark,
    SchemeQuartzite,
    SchemeObsidian,
    SchemeSapphire
};

// Modern, Original, Candy, Dark, Vivid, The Blues, Hotblack, Quartzite, Sapphire, Obsidian,
// Custom.
QList<int> colorSchemeValues();
QString colorSchemeName(int code);
// 0..10 kept, any other integer gives Modern (1).
int toColorScheme(int value);
// Dark (7) when dark, else Modern (1).
int defaultColorScheme(bool dark);

enum CanvasColorRole : int {
    RoleSelection = 0,
    RoleBackground,
    RoleArrow,
    RoleInputBox,
    RoleInputBorder,
    RoleInputText,
    RoleTransformBox,
    RoleTransformBorder,
    RoleTransformText,
    RoleOutputBox,
    RoleOutputBorder,
    RoleOutputText,
    RoleNoteBorder,
    RoleNoteText,
    RoleShadow
};

// Key word of a role ("selection", "input_box" ...); other codes give an empty text.
QString canvasColorRoleKey(int code);

enum UiTheme : int { UiThemeAutomatic = 0, UiThemeLight, UiThemeDark };

QList<int> uiThemeValues();
QString uiThemeName(int code);

enum ToolbarIconSize : int { IconsSmall = 0, IconsMedium, IconsLarge };

QList<int> toolbarIconSizeValues();
QString toolbarIconSizeName(int code);

// Text form of copied table data.
enum CopyDataAs : int { CopyAsCsv = 0, CopyAsTsv, CopyAsPlainText };

QList<int> copyDataAsValues();
QString copyDataAsName(int code);

// What happens on opening a document with outputs while Auto run is on.
enum OpenAutoRun : int {
    OpenAutoRunLeaveEnabled = 0,
    OpenAutoRunPromptDisableAutoRun,
    OpenAutoRunPromptDisableOutputs,
    OpenAutoRunDisableOutputs,
    OpenAutoRunDisableAutoRun
};

// 0, 1, 4, 2, 3.
QList<int> openAutoRunValues();
QString openAutoRunName(int code);

enum OpenRecentFilter : int { RecentAll = 0, RecentLast30Days, RecentLast7Days };

QList<int> openRecentFilterValues();
QString openRecentFilterName(int code);

enum OptimizeFor : int { OptimizeMemory = 0, OptimizeSpeed };

QList<int> optimizeForValues();
QString optimizeForName(int code);

enum OpenAtStart : int { OpenNothing = 0, OpenPrevious, OpenShowRecentWindow };

QList<int> openAtStartValues();
// With inOpenRecentWindow, code 2 reads "Show this window".
QString openAtStartName(int code, bool inOpenRecentWindow = false);

// Where the settings are stored.
enum PrefsLocation : int { PrefsSystemStore = 0, PrefsIniFile };

QList<int> prefsLocationValues();
QString prefsLocationName(int code);

enum NoteArrowType : int { ArrowNone = 0, ArrowUp, ArrowRight, ArrowDown, ArrowLeft };

QList<int> noteArrowTypeValues();
QString noteArrowTypeName(int code);
