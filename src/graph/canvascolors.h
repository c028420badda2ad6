#pragma once

// Colours of the canvas by role, the gradient strength of item boxes and the width of
// connection lines. A scene asks its own source when it has one, else the program-wide one
// (installed by the application; a built-in light scheme when none is installed).

#include <QColor>

// Canvas colour roles.
enum CanvasColorRole : int {
    CanvasSelection = 0,
    CanvasBackground = 1,
    CanvasArrow = 2,
    CanvasInputBox = 3,
    CanvasInputBorder = 4,
    CanvasInputText = 5,
    CanvasTransformBox = 6,
    CanvasTransformBorder = 7,
    CanvasTransformText = 8,
    CanvasOutputBox = 9,
    CanvasOutputBorder = 10,
    CanvasOutputText = 11,
    CanvasNoteBorder = 12,
    CanvasNoteText = 13,
    CanvasShadow = 14
};

class CanvasColors
{
public:
    virtual ~CanvasColors() = default;
    // Colour of a role; invalid for an unknown role.
    virtual QColor color(int role) const;
    // 0 (flat) to 10.
    virtual int gradientEffect() const;
    virtual double connectionThickness() const;
};

// The program-wide source (never null). setApplicationCanvasColors(nullptr) restores the
// built-in scheme; the object is not owned.
CanvasColors* applicationCanvasColors();
void setApplicationCanvasColors(CanvasColors* colors);

// Each of red, green and blue c becomes min(255 - int((255 - c) * 0.7), c + 30); alpha kept.
QColor lightenCanvasColor(const QColor& color);
