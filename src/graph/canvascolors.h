#pragma once

// Colours of the canvas by role, the gradient strength of item boxes and the width of
// connection lines. A scene asks its own source when it has one, else the program-wide one
// (installed by the application; a built-in light scheme when none is installed).

#include "data/enumerationsui.h"

#include <QColor>

// The canvas names of the colour roles (the enumeration itself is shared with the settings).
constexpr CanvasColorRole CanvasSelection = RoleSelection;
constexpr CanvasColorRole CanvasBackground = RoleBackground;
constexpr CanvasColorRole CanvasArrow = RoleArrow;
constexpr CanvasColorRole CanvasInputBox = RoleInputBox;
constexpr CanvasColorRole CanvasInputBorder = RoleInputBorder;
constexpr CanvasColorRole CanvasInputText = RoleInputText;
constexpr CanvasColorRole CanvasTransformBox = RoleTransformBox;
constexpr CanvasColorRole CanvasTransformBorder = RoleTransformBorder;
constexpr CanvasColorRole CanvasTransformText = RoleTransformText;
constexpr CanvasColorRole CanvasOutputBox = RoleOutputBox;
constexpr CanvasColorRole CanvasOutputBorder = RoleOutputBorder;
constexpr CanvasColorRole CanvasOutputText = RoleOutputText;
constexpr CanvasColorRole CanvasNoteBorder = RoleNoteBorder;
constexpr CanvasColorRole CanvasNoteText = RoleNoteText;
constexpr CanvasColorRole CanvasShadow = RoleShadow;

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
