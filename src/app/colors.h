#pragma once

// Colours of the canvas by role, the gradient strength of item boxes and the width of
// connection lines, for the ten built-in colour schemes and the user's Custom scheme.

#include "data/enumerationsui.h"

#include <QColor>

// Answers colour questions for a scheme or for the current one ("color_scheme"). Holds no
// data: the built-in values are constants, the Custom values and the current scheme are read
// from the settings store at each call, so a change shows at the next repaint. Values read
// from the settings are clamped: a Custom colour that does not parse takes the default, the
// gradient is kept within 0 to maxGradientEffect(), the thickness within 1 to 20.
// A derived class (the preferences preview) may answer the current-scheme questions from
// values that are not stored yet.
class Colors
{
public:
    virtual ~Colors();

    // The colour of a CanvasColorRole in a ColorScheme. A scheme outside 1 to 10 (Custom or
    // any other value) gives customColor(role); a built-in scheme gives the invalid colour
    // for a role outside 0 to 14 and for the roles it leaves unset (selection, shadow).
    virtual QColor color(int scheme, int role) const;
    // color(scheme, role) with the current scheme.
    virtual QColor color(int role) const;
    // The Custom colour of the role: the stored colour, else the role's colour in the
    // default scheme of the desktop (Dark on a dark desktop, else Modern). A stored empty
    // text stands for "no colour" (a Custom scheme without shadow) and gives the invalid
    // colour; a stored text that does not parse gives the default.
    virtual QColor customColor(int role) const;
    virtual void setCustomColor(int role, const QColor &color);

    // 0 (flat) to maxGradientEffect(); a scheme outside 1 to 10 gives customGradientEffect().
    virtual int gradientEffect(int scheme) const;
    virtual int gradientEffect() const;
    virtual int customGradientEffect() const;
    virtual void setCustomGradientEffect(int effect);

    // Width of connection lines; a scheme outside 1 to 10 gives customConnectionThickness()
    // truncated to a whole number.
    virtual double connectionThickness(int scheme) const;
    virtual double connectionThickness() const;
    virtual double customConnectionThickness() const;
    virtual void setCustomConnectionThickness(double thickness);

    // The top of the gradient scale.
    static int maxGradientEffect() { return 10; }
    // The current scheme: the "color_scheme" setting, the desktop's default without settings.
    static int currentScheme();
    // The built-in colour of a role in schemes 1 to 10; invalid otherwise.
    static QColor builtInColor(int scheme, int role);
};

// The program-wide colours: the application's object, or a built-in instance while no
// application object exists (tests, tools). Never null.
Colors *applicationColors();

// True when 299 red + 587 green + 114 blue exceeds 127999 (a colour that takes dark text).
bool isLightColor(const QColor &color);
// Opaque text colour for the background: white (with `grey`: 208, 208, 208) on a dark
// background, black (with `grey`: 64, 64, 64) on a light one.
QColor contrastColor(const QColor &background, bool grey = false);
// Each of red, green and blue c becomes min(255 - int((255 - c) * 0.7), c + 30); alpha kept.
QColor lightenColor(const QColor &color);
