/*
 * Answers which colour, gradient strength and line width a canvas scheme gives: from constants for
 * the built-in schemes, from the settings store for other scheme numbers. The overloads without a
 * scheme pass currentScheme() to those with one, and these call the virtual custom methods, so a
 * derived class that overrides a custom method changes both paths. Without a store, reads fall
 * back to defaults and the setters do nothing. The free functions at the end judge or change a
 * single colour and need neither scheme nor store.
 */
#include "app/colors.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/settings.h"
#include "data/textutils.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace
{

// Both counts rest on RoleShadow and SchemeSapphire being the last values of their enumerations; a
// role or scheme added after them needs its own row or column in the table.
const int RoleCount = RoleShadow + 1;
const int SchemeCount = SchemeSapphire + 1;

// One row per role, one column per built-in scheme (Modern .. Sapphire); 0 is unset.
const unsigned int BuiltIn[RoleCount][SchemeCount - 1] = {
    // selection
    {0, 0, 0, 0, 0, 0, 0, 0xf6a102, 0, 0xf6a102},
    // background
    {0xfbfbfb, 0xffffff, 0xf1f7fc, 0x20364e, 0x2c2c2c, 0x171819, 0x1d1e1e, 0x414241, 0x1d1e1e,
     0x203658},
    // arrow
    {0x5a5a5a, 0x141414, 0x888888, 0x5c768d, 0xd4d4d4, 0xc0c0c0, 0x7f7f7f, 0xdddddd, 0x7f7f7f,
     0x8ca7be},
    // input box
    {0xffe0ea, 0xffe0ea, 0xf8d4f8, 0x354a67, 0xab358d, 0x171819, 0x333336, 0x7a3a7a, 0x333336,
     0x354a7d},
    // input border
    {0xc0c0c0, 0x808080, 0xff00ff, 0xaa007f, 0xab358d, 0xf4002e, 0xaa007f, 0x7a3a7a, 0xaa007f,
     0xaa007f},
    // input text
    {0x3c3c3c, 0x323232, 0x3c3c3c, 0xd2d2d2, 0xdcdcdc, 0xdcdcdc, 0xd2d2d2, 0xffffff, 0xd2d2d2,
     0xd2d2d2},
    // transform box
    {0xd6eaff, 0xd6eaff, 0xd8efff, 0x354a67, 0x0076bf, 0x171819, 0x333336, 0x315fa9, 0x333336,
     0x354a7d},
    // transform border
    {0xc0c0c0, 0x808080, 0x00aaff, 0x55aaff, 0x0076bf, 0x006cff, 0x55aaff, 0x315fa9, 0x55aaff,
     0x55aaff},
    // transform text
    {0x3c3c3c, 0x323232, 0x3c3c3c, 0xd2d2d2, 0xdcdcdc, 0xdcdcdc, 0xd2d2d2, 0xffffff, 0xd2d2d2,
     0xd2d2d2},
    // output box
    {0xd6ffea, 0xd6ffea, 0xcaf0ec, 0x354a67, 0x058c71, 0x171819, 0x333336, 0x10621b, 0x333336,
     0x354a7d},
    // output border
    {0xc0c0c0, 0x808080, 0x00d200, 0x00aa00, 0x058c71, 0x08a146, 0x00aa00, 0x10621b, 0x00aa00,
     0x00aa00},
    // output text
    {0x3c3c3c, 0x323232, 0x3c3c3c, 0xd2d2d2, 0xdcdcdc, 0xdcdcdc, 0xd2d2d2, 0xffffff, 0xd2d2d2,
     0xd2d2d2},
    // note border
    {0xc0c0c0, 0x808080, 0xc0c0c0, 0x20364e, 0x2c2c2c, 0x171819, 0x1d1e1e, 0x414241, 0x1d1e1e,
     0x203658},
    // note text
    {0x3c3c3c, 0x323232, 0x3c3c3c, 0x20364e, 0x323232, 0x171819, 0x1d1e1e, 0x000000, 0x1d1e1e,
     0x203658},
    // shadow: unset for Candy, Vivid and Hotblack
    {0xa0a0a0, 0x3f3f3f, 0, 0x000000, 0, 0, 0x000000, 0x000000, 0x000000, 0x000000},
};

// Roles whose black (0) is a real colour rather than "unset".
bool isSetEntry(int scheme, int role)
{
    // Reads the table unchecked: the caller must already have ruled out scheme 0, which would give
    // column -1, and roles without a row.
    const unsigned int value = BuiltIn[role][scheme - 1];
    if (value != 0)
        return true;
    // This is the one real black outside the shadow row; the zeros of the selection row mean
    // unset.
    if (role == RoleNoteText && scheme == SchemeQuartzite)
        return true;
    if (role == RoleShadow)
        return scheme != SchemeCandy && scheme != SchemeVivid && scheme != SchemeHotblack;
    return false;
}

bool isBuiltInScheme(int scheme)
{
    return scheme >= SchemeModern && scheme <= SchemeSapphire;
}

const double MinThickness = 1.0;
const double MaxThickness = 20.0;

} // namespace

Colors::~Colors() = default;

QColor Colors::builtInColor(int scheme, int role)
{
    // The range checks must stand before isSetEntry(), which indexes the table with both numbers.
    if (!isBuiltInScheme(scheme) || role < 0 || role >= RoleCount || !isSetEntry(scheme, role))
        return QColor();
    // QColor ignores the alpha bits of a QRgb, so the result is opaque: 0x20364e becomes red 32,
    // green 54, blue 78.
    return QColor(QRgb(BuiltIn[role][scheme - 1]));
}

int Colors::currentScheme()
{
    if (Settings *store = settings())
        return store->colorScheme();
    return defaultColorScheme(darkThemeInForce());
}

QColor Colors::color(int scheme, int role) const
{
    if (!isBuiltInScheme(scheme))
        return customColor(role);
    return builtInColor(scheme, role);
}

QColor Colors::color(int role) const
{
    return color(currentScheme(), role);
}

QColor Colors::customColor(int role) const
{
    if (role < 0 || role >= RoleCount)
        return QColor();
    // Serves as the default handed to the store and as the replacement for text that does not
    // parse. It can itself be invalid, as for the selection role, which Modern leaves unset.
    const QColor fallback = builtInColor(defaultColorScheme(darkThemeInForce()), role);
    Settings *store = settings();
    if (!store)
        return fallback;
    const QString text =
        store->cachedValue(Settings::customColorKey(role), colorToText(fallback)).toString();
    // Tested before parsing, so that a stored "no colour" does not end in the fallback below.
    if (text.isEmpty())
        return QColor();
    const QColor stored = colorFromText(text);
    return stored.isValid() ? stored : fallback;
}

void Colors::setCustomColor(int role, const QColor &color)
{
    if (Settings *store = settings())
        if (role >= 0 && role < RoleCount)
            store->setCustomColor(role, color);
}

int Colors::gradientEffect(int scheme) const
{
    switch (scheme) {
    case SchemeQuartzite:
        return 5;
    case SchemeObsidian:
        return 9;
    case SchemeSapphire:
        return 6;
    default:
        // Built-in schemes not named above are flat; other numbers take the user's value.
        return isBuiltInScheme(scheme) ? 0 : customGradientEffect();
    }
}

int Colors::gradientEffect() const
{
    return gradientEffect(currentScheme());
}

int Colors::customGradientEffect() const
{
    Settings *store = settings();
    // Clamped here as well as in the setter, so a stored 14 reads as 10 and a stored -3 as 0.
    return store ? std::clamp(store->customGradientEffect(), 0, maxGradientEffect()) : 0;
}

void Colors::setCustomGradientEffect(int effect)
{
    if (Settings *store = settings())
        store->setCustomGradientEffect(std::clamp(effect, 0, maxGradientEffect()));
}

double Colors::connectionThickness(int scheme) const
{
    switch (scheme) {
    case SchemeTheBlues:
    case SchemeDark:
    case SchemeObsidian:
    case SchemeSapphire:
        return 4.0;
    default:
        if (isBuiltInScheme(scheme))
            return 2.0;
        // Truncated, not rounded: a custom 2.7 gives 2.0. customConnectionThickness() itself keeps
        // the fraction.
        return double(int(customConnectionThickness()));
    }
}

double Colors::connectionThickness() const
{
    return connectionThickness(currentScheme());
}

double Colors::customConnectionThickness() const
{
    Settings *store = settings();
    const double stored = store ? store->customConnectionThickness() : 2.0;
    // NaN and infinities read as the default; out-of-range values are brought inside.
    if (!std::isfinite(stored))
        return 2.0;
    // Only finite values may get here, because std::clamp passes NaN through. 0.2 becomes 1 and 35
    // becomes 20.
    return std::clamp(stored, MinThickness, MaxThickness);
}

void Colors::setCustomConnectionThickness(double thickness)
{
    // The value is handed on as given; the range is applied when customConnectionThickness() reads
    // it.
    if (Settings *store = settings())
        store->setCustomConnectionThickness(thickness);
}

Colors *applicationColors()
{
    if (auto *app = qobject_cast<Application *>(QCoreApplication::instance()))
        if (Colors *colors = app->colors())
            return colors;
    // Also reached when the application exists but has no colours object. Colors holds no data, so
    // this instance still follows the settings store if there is one.
    static Colors builtIn;
    return &builtIn;
}

bool isLightColor(const QColor &color)
{
    // The weights add up to 1000, which keeps the test in whole numbers: grey 128 gives 128000 and
    // is light, grey 127 gives 127000 and is dark.
    return 299 * color.red() + 587 * color.green() + 114 * color.blue() > 127999;
}

QColor contrastColor(const QColor &background, bool grey)
{
    if (isLightColor(background))
        return grey ? QColor(64, 64, 64) : QColor(0, 0, 0);
    return grey ? QColor(208, 208, 208) : QColor(255, 255, 255);
}

QColor lightenColor(const QColor &color)
{
    // Dark channels are held by c + 30, bright ones by the 70 percent rule, and the two meet at
    // 155. 0 gives min(77, 30) = 30, 200 gives min(217, 230) = 217, and 255 stays 255, so no
    // channel overflows.
    auto lighten = [](int c) { return std::min(255 - int((255 - c) * 0.7), c + 30); };
    return QColor(lighten(color.red()), lighten(color.green()), lighten(color.blue()),
                  color.alpha());
}
