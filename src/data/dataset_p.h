#pragma once

// What the source files of Dataset share and its callers do not need.

#include <QtGlobal>

#include <mutex>

// Guards turning compact columns into cell vectors against a copy of the same dataset made on
// another thread meanwhile, and an edit's replacement of compact columns. Taken only while a
// dataset holds compact columns.
Q_DECL_HIDDEN std::mutex &compactMutex();
