/*
 * Keeps one process-wide pointer, which setWindowHooks replaces and windowHooks returns.
 */
#include "app/windowhooks.h"

namespace
{

WindowHooks *s_windowHooks = nullptr;

} // namespace

void setWindowHooks(WindowHooks *hooks)
{
    s_windowHooks = hooks;
}

WindowHooks *windowHooks()
{
    return s_windowHooks;
}
