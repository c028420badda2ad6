#pragma once

#include <functional>

// How a long operation on data (a sort, a statistic, a write) reports how far it got and
// learns that it should stop: it calls the function now and then with the fraction done
// (0 to 1); a false return asks it to stop, and it then returns without a result. An empty
// function is never called.
using ProgressCallback = std::function<bool(double fraction)>;
