/*
 * Supplies the canvas with its colours and line width. The base class is itself the light scheme,
 * and an installed object replaces it through the virtual methods; callers reach whichever is in
 * force through applicationCanvasColors.
 */
#include "graph/canvascolors.h"

#include <algorithm>

namespace {

CanvasColors s_builtIn;
// Not owned: an installed object must outlive its use here, or be replaced before it is destroyed.
CanvasColors* s_current = nullptr;

} // namespace

QColor CanvasColors::color(int role) const
{
    // The built-in light scheme.
    switch (role) {
    case CanvasSelection: return QColor(0, 120, 215);
    case CanvasBackground: return QColor(255, 255, 255);
    case CanvasArrow: return QColor(90, 90, 90);
    case CanvasInputBox: return QColor(190, 225, 190);
    case CanvasInputBorder: return QColor(60, 130, 60);
    case CanvasInputText: return QColor(0, 0, 0);
    case CanvasTransformBox: return QColor(190, 210, 240);
    case CanvasTransformBorder: return QColor(60, 90, 150);
    case CanvasTransformText: return QColor(0, 0, 0);
    case CanvasOutputBox: return QColor(245, 215, 180);
    case CanvasOutputBorder: return QColor(160, 100, 40);
    case CanvasOutputText: return QColor(0, 0, 0);
    case CanvasNoteBorder: return QColor(200, 180, 60);
    case CanvasNoteText: return QColor(0, 0, 0);
    case CanvasShadow: return QColor(0, 0, 0, 80);
    default: return QColor();
    }
}

int CanvasColors::gradientEffect() const
{
    return 0;
}

double CanvasColors::connectionThickness() const
{
    return 2.0;
}

CanvasColors* applicationCanvasColors()
{
    return s_current ? s_current : &s_builtIn;
}

void setApplicationCanvasColors(CanvasColors* colors)
{
    s_current = colors;
}

QColor lightenCanvasColor(const QColor& color)
{
    // The two terms meet at c = 155, both giving 185. Below that the fixed step is smaller (90
    // gives 120, not 140); above it the first term wins (200 gives 217, not 230) and keeps 255 at
    // 255.
    auto lighten = [](int c) { return std::min(255 - int((255 - c) * 0.7), c + 30); };
    return QColor(lighten(color.red()), lighten(color.green()), lighten(color.blue()),
                  color.alpha());
}
