#pragma once

// Shows the wait cursor while at least one BusyCursor exists anywhere in the program.
//
// The guards share one process-wide count. The wait cursor is pushed only when no override
// cursor is in force (another one, such as the arrow of an animation dialog, stays on
// screen), and it is popped when the count returns to 0 only if a guard pushed it. GUI
// thread only; without a QGuiApplication the guards only count.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    // Number of BusyCursor objects alive.
    static int count();
    // Whether the override cursor in force was pushed by the guards.
    static bool ownsOverrideCursor();

private:
    static void applyCursorRule();
};
