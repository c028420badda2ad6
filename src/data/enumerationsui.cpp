/*
 * Gives chart options and interface settings their display texts, key words and lists of codes,
 * and checks or converts a few stored integers. Most name functions hand a constant table to
 * tableText, which uses the code as an index and a fallback for codes outside the table, so each
 * table must stay in the order of its enum. The lists are separate from the tables and some leave
 * numeric order, so a row in a list is not always the code it holds. A new enumerator therefore
 * needs both its text and its list extended. Nothing here depends on an earlier call.
 */
#include "data/enumerationsui.h"

#include "data/enumerationcodes.h"

#include <QLocale>

namespace
{

// Looks a code up in a table of Latin-1 texts, with a fallback for other codes.
template <int N> QString tableText(const char *const (&texts)[N], int code, const char *fallback)
{
    // N is deduced from the array passed in, so the check follows the length of the table. A table
    // shorter than its enum sends the surplus codes to the fallback instead of reading past the
    // end.
    if (codeInRange(code, N))
        return QString::fromLatin1(texts[code]);
    // A null fallback is how callers ask for an empty text, which lets them tell an unknown code
    // from a real name.
    return fallback ? QString::fromLatin1(fallback) : QString();
}

} // namespace

QString chartLayoutName(int code)
{
    static const char *const texts[] = {"Grouped", "Faceted", "Stacked"};
    return tableText(texts, code, texts[0]);
}

QList<int> chartXAsValues()
{
    // Date (3) comes before Text (2), so row 2 of this list holds code 3; read the code from the
    // list, not from the row number.
    return {ChartXAutomatic, ChartXNumeric, ChartXDate, ChartXText};
}

QString chartXAsName(int code)
{
    // Indexed by code, so this keeps the enum's order, Text before Date, and not that of
    // chartXAsValues.
    static const char *const texts[] = {"Automatic", "Numeric", "Text", "Date"};
    return tableText(texts, code, texts[0]);
}

QList<int> chartAxisScaleValues()
{
    // Log 2 (3) is listed before Log 10 (2), while the name table below keeps the enum's order.
    return {AxisLinear, AxisLogE, AxisLog2, AxisLog10};
}

QString chartAxisScaleName(int code)
{
    static const char *const texts[] = {"Linear", "Log e", "Log 10", "Log 2"};
    return tableText(texts, code, texts[0]);
}

QList<int> chartRangeOptionValues()
{
    // The argument is one more than the last enumerator. One appended to the enum stays out of the
    // list until this expression names it.
    return codeRange(ChartRangeCustom + 1);
}

QString chartRangeOptionName(int code)
{
    // Only code 1 reads "Custom"; negative and larger codes read "Automatic".
    return code == ChartRangeCustom ? QStringLiteral("Custom") : QStringLiteral("Automatic");
}

QList<int> chartPointSizeOptionValues()
{
    return codeRange(ChartPointSizeCustom + 1);
}

QString chartPointSizeOptionName(int code)
{
    // Borrowing the range names works because both enums use 0 for Automatic and 1 for Custom. If
    // either enum gains or moves a value, this needs its own table.
    return chartRangeOptionName(code);
}

QList<int> chartTitleOptionValues()
{
    return codeRange(ChartTitleHidden + 1);
}

QString chartTitleOptionName(int code)
{
    static const char *const texts[] = {"Automatic", "Custom", "Hidden"};
    return tableText(texts, code, texts[0]);
}

QList<int> chartLabelFormatValues()
{
    return codeRange(LabelI + 1);
}

QString chartLabelFormatName(int code)
{
    // Entries 1 to 6 also serve as conversion letters in chartLabelFormatPattern, so rewording or
    // translating them would change the patterns.
    static const char *const texts[] = {"Automatic", "e", "E", "f", "g", "G", "i"};
    return tableText(texts, code, texts[0]);
}

QString chartLabelFormatPattern(int format, int precision)
{
    // Each arg call fills the lowest marker left: format 4 with precision 3 goes from "%.%1%2" to
    // "%.3%2" and then "%.3g". The leading "%." has no digit after it, so it is left alone.
    return QStringLiteral("%.%1%2").arg(precision).arg(chartLabelFormatName(format));
}

QList<int> chartLegendPositionValues()
{
    return codeRange(LegendHidden + 1);
}

QString chartLegendPositionName(int code)
{
    static const char *const texts[] = {"Automatic", "Bottom", "Left", "Top", "Right", "Hidden"};
    return tableText(texts, code, texts[0]);
}

QList<int> chartThemeValues()
{
    return codeRange(ChartThemeDarkCode + 1);
}

QString chartThemeName(int code)
{
    static const char *const texts[] = {
        "Light", "Natural Color System", "Ice Blue", "Dark Blue", "Green", "Brown", "Dark"};
    return tableText(texts, code, texts[0]);
}

QList<int> chartImageTypeValues()
{
    return codeRange(ChartImagePdf + 1);
}

QString chartImageTypeName(int code)
{
    static const char *const texts[] = {"PNG", "JPEG", "PDF"};
    return tableText(texts, code, nullptr);
}

QString chartImageTypeExtension(int code)
{
    // Must stay lower case, since chartImageTypeFromExtension lowers its input before comparing it
    // with these.
    static const char *const texts[] = {"png", "jpg", "pdf"};
    return tableText(texts, code, nullptr);
}

int chartImageTypeFromExtension(const QString &extension)
{
    // The extension is expected without its dot: "PNG" gives code 0, but ".png" matches nothing.
    QString wanted = extension.toLower();
    if (wanted == QLatin1String("jpeg"))
        wanted = QStringLiteral("jpg");
    const QList<int> values = chartImageTypeValues();
    for (int code : values) {
        if (chartImageTypeExtension(code) == wanted)
            return code;
    }
    // Also reached for an empty extension, because the listed types all have a non-empty one.
    return ChartImageTypeUnknown;
}

QList<int> pdfOrientationValues()
{
    return codeRange(PdfLandscape + 1);
}

QString pdfOrientationName(int code)
{
    return code == PdfLandscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait");
}

QList<int> pdfPageSizeValues()
{
    return codeRange(PdfTabloid + 1);
}

QString pdfPageSizeName(int code)
{
    static const char *const texts[] = {"A0", "A1",     "A2",    "A3",     "A4",     "A5",
                                        "A6", "Ledger", "Legal", "Letter", "Tabloid"};
    return tableText(texts, code, texts[0]);
}

QPageSize toQPageSize(int pdfPageSize)
{
    // Parallel to PdfPageSize, so code 7 picks Ledger. The length is taken from the array, and the
    // range check must come before the indexing.
    static const QPageSize::PageSizeId ids[] = {
        QPageSize::A0,    QPageSize::A1,     QPageSize::A2,     QPageSize::A3,
        QPageSize::A4,    QPageSize::A5,     QPageSize::A6,     QPageSize::Ledger,
        QPageSize::Legal, QPageSize::Letter, QPageSize::Tabloid};
    const int count = int(sizeof(ids) / sizeof(ids[0]));
    return QPageSize(codeInRange(pdfPageSize, count) ? ids[pdfPageSize] : QPageSize::A4);
}

int defaultPdfPageSize()
{
    // A default-constructed QLocale is the one given to QLocale::setDefault, or the system's if
    // none was set, so the result can change when the application switches locale.
    return QLocale().country() == QLocale::UnitedStates ? PdfLetter : PdfA4;
}

QList<int> colorSchemeValues()
{
    // Custom has code 0 but is listed last, and Dark (7) comes fourth, so the order cannot come
    // from codeRange.
    return {SchemeModern,   SchemeOriginal, SchemeCandy,    SchemeDark,
            SchemeVivid,    SchemeTheBlues, SchemeHotblack, SchemeQuartzite,
            SchemeSapphire, SchemeObsidian, SchemeCustom};
}

QString colorSchemeName(int code)
{
    static const char *const texts[] = {"Custom",    "Modern",   "Original", "Candy",
                                        "The Blues", "Vivid",    "Hotblack", "Dark",
                                        "Quartzite", "Obsidian", "Sapphire"};
    return tableText(texts, code, texts[0]);
}

int toColorScheme(int value)
{
    // The upper bound rests on Sapphire being the last enumerator; a scheme added after it would
    // be turned into Modern until this is changed. Custom (0) is in range and is kept.
    return codeInRange(value, SchemeSapphire + 1) ? value : SchemeModern;
}

int defaultColorScheme(bool dark)
{
    return dark ? SchemeDark : SchemeModern;
}

QString canvasColorRoleKey(int code)
{
    // Indexed by CanvasColorRole: a box, border and text entry each for input, transform and
    // output, starting at codes 3, 6 and 9. A role inserted in the enum must be inserted here at
    // the same place.
    static const char *const keys[] = {"selection",     "background",       "arrow",
                                       "input_box",     "input_border",     "input_text",
                                       "transform_box", "transform_border", "transform_text",
                                       "output_box",    "output_border",    "output_text",
                                       "note_border",   "note_text",        "shadow"};
    return tableText(keys, code, nullptr);
}

QList<int> uiThemeValues()
{
    return codeRange(UiThemeDark + 1);
}

QString uiThemeName(int code)
{
    static const char *const texts[] = {"Automatic", "Light", "Dark"};
    return tableText(texts, code, texts[0]);
}

QList<int> toolbarIconSizeValues()
{
    return codeRange(IconsLarge + 1);
}

QString toolbarIconSizeName(int code)
{
    static const char *const texts[] = {"Small", "Medium", "Large"};
    // The fallback is "Medium", the middle entry, where most tables here fall back to their first.
    return tableText(texts, code, texts[1]);
}

QList<int> copyDataAsValues()
{
    return codeRange(CopyAsPlainText + 1);
}

QString copyDataAsName(int code)
{
    static const char *const texts[] = {"Comma Separated Value", "Tab Separated Value",
                                        "Plain text"};
    return tableText(texts, code, texts[0]);
}

QList<int> openAutoRunValues()
{
    // Disable auto run (4) is placed right after its prompting variant (1), so row 2 holds code 4
    // and the two output choices follow.
    return {OpenAutoRunLeaveEnabled, OpenAutoRunPromptDisableAutoRun, OpenAutoRunDisableAutoRun,
            OpenAutoRunPromptDisableOutputs, OpenAutoRunDisableOutputs};
}

QString openAutoRunName(int code)
{
    static const char *const texts[] = {"Leave auto run enabled", "Prompt to disable auto run",
                                        "Prompt to disable outputs", "Disable outputs",
                                        "Disable auto run"};
    // An unknown code reads as the prompt (1), not as "Leave auto run enabled" (0).
    return tableText(texts, code, texts[1]);
}

QList<int> openRecentFilterValues()
{
    return codeRange(RecentLast7Days + 1);
}

QString openRecentFilterName(int code)
{
    static const char *const texts[] = {"All", "Modified in last 30 days",
                                        "Modified in last 7days"};
    return tableText(texts, code, nullptr);
}

QList<int> optimizeForValues()
{
    return codeRange(OptimizeSpeed + 1);
}

QString optimizeForName(int code)
{
    static const char *const texts[] = {"Minimum memory use (recommended)", "Maximum speed"};
    return tableText(texts, code, texts[0]);
}

QList<int> openAtStartValues()
{
    return codeRange(OpenShowRecentWindow + 1);
}

QString openAtStartName(int code, bool inOpenRecentWindow)
{
    // Tested before the table is consulted, so only code 2 changes its wording; other codes read
    // the same in both places.
    if (code == OpenShowRecentWindow && inOpenRecentWindow)
        return QStringLiteral("Show this window");
    static const char *const texts[] = {"Don't open anything", "Open previous",
                                        "Show 'Open Recent' window"};
    // Unlike optimizeForName, an unknown code gives an empty text here and not the first choice.
    return tableText(texts, code, nullptr);
}

QList<int> prefsLocationValues()
{
    return codeRange(PrefsIniFile + 1);
}

QString prefsLocationName(int code)
{
    static const char *const texts[] = {"user settings file", "portable .ini file"};
    return tableText(texts, code, texts[0]);
}

QList<int> noteArrowTypeValues()
{
    return codeRange(ArrowLeft + 1);
}

QString noteArrowTypeName(int code)
{
    // Codes 1 to 4 run clockwise from Up, and the texts must follow that order.
    static const char *const texts[] = {"None", "Up", "Right", "Down", "Left"};
    return tableText(texts, code, texts[0]);
}
