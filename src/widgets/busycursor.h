#pragma once

// Shows the wait cursor while at least one BusyCursor exists anywhere in the program.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    // Number of BusyCursor objects alive.
    static int count();
};
