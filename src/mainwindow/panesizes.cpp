/*
 * Works out new splitter sizes without touching a widget: the centre loses what a pane gains, so
 * the total stays the same.
 */
#include "mainwindow/panesizes.h"

namespace PaneSizes
{

QList<int> actionPane(const QList<int> &sizes, bool show, int width)
{
    if (sizes.size() != 3)
        return sizes;
    // With width 250, {0, 900, 300} becomes {250, 650, 300}.
    if (show && sizes.at(0) == 0)
        return {width, sizes.at(0) + sizes.at(1) - width, sizes.at(2)};
    if (!show && sizes.at(0) > 0)
        return {0, sizes.at(0) + sizes.at(1), sizes.at(2)};
    return sizes;
}

QList<int> itemPane(const QList<int> &sizes, bool show, int width)
{
    if (sizes.size() != 3)
        return sizes;
    if (show && sizes.at(2) == 0)
        return {sizes.at(0), sizes.at(1) + sizes.at(2) - width, width};
    if (!show && sizes.at(2) > 0)
        return {sizes.at(0), sizes.at(1) + sizes.at(2), 0};
    return sizes;
}

QList<int> logPane(const QList<int> &sizes)
{
    if (sizes.size() != 2 || sizes.at(1) >= MinimumLogHeight)
        return sizes;
    // {700, 50} becomes {550, 200}; a log pane already 200 or higher was returned unchanged above.
    return {sizes.at(0) + sizes.at(1) - MinimumLogHeight, MinimumLogHeight};
}

} // namespace PaneSizes
