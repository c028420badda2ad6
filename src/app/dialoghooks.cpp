/*
 * Keeps the installed dialog hooks in one plain pointer, initially null.
 */
#include "app/dialoghooks.h"

namespace
{

DialogHooks *s_dialogHooks = nullptr;

} // namespace

void setDialogHooks(DialogHooks *hooks)
{
    s_dialogHooks = hooks;
}

DialogHooks *dialogHooks()
{
    return s_dialogHooks;
}
