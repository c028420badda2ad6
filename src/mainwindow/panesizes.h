#pragma once

// Sizes of the window's splitters when a pane is shown or hidden: the pane takes its space
// from the centre, and gives it back to the centre when hidden. A pane already in the wanted
// state leaves the sizes as they are.

#include <QList>

namespace PaneSizes
{

// The main splitter (action pane, centre, item pane). `width` is the pane's current width.
QList<int> actionPane(const QList<int> &sizes, bool show, int width);
QList<int> itemPane(const QList<int> &sizes, bool show, int width);
// The centre splitter (canvas, log pane) when the log pane is shown: at least 200 pixels.
QList<int> logPane(const QList<int> &sizes);

constexpr int MinimumLogHeight = 200;

} // namespace PaneSizes
