#pragma once

// The window side's answers to the engine's questions: the dialogs, the sheet choice and the
// balloon tips behind DialogHooks.

// Installs the dialogs as the engine's DialogHooks (idempotent; the instance lives as long as
// the program).
void installWindowDialogs();
