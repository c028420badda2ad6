// Included ahead of every source of a grouped test program (tests/CMakeLists.txt): the test's
// own main() - written out or made by QTEST_MAIN and its kin - becomes a file-local function
// that registers itself under the name of its source file. The program's shared main
// (testgroupmain.cpp) then runs the one class named on its command line.
//
// QUARROW_UNITY_ID differs for every source of a unity batch, so that several test files can
// share one translation unit; a program built without batches defines it once.

#ifndef QUARROW_GROUPEDTEST_H
#define QUARROW_GROUPEDTEST_H

namespace QuarrowTestGroup
{
using MainFunction = int (*)(int, char **);
// Registers the test whose source file is `file` (its base name is the test's name).
bool registerTest(const char *file, MainFunction main);
} // namespace QuarrowTestGroup

#define QUARROW_TEST_JOIN2(a, b) a##b
#define QUARROW_TEST_JOIN(a, b) QUARROW_TEST_JOIN2(a, b)
#define QUARROW_TEST_MAIN QUARROW_TEST_JOIN(quarrowTestMain_, QUARROW_UNITY_ID)

// `int main(int argc, char **argv) {...}` reads as a static declaration, its registration and
// the definition of the same static function. Only `main(` is replaced, not a variable named
// main.
#define main(...)                                                                                  \
    static QUARROW_TEST_MAIN(int, char **);                                                        \
    static const bool QUARROW_TEST_JOIN(quarrowTestRegistered_, QUARROW_UNITY_ID) =                \
        QuarrowTestGroup::registerTest(__FILE__, &QUARROW_TEST_MAIN);                              \
    int QUARROW_TEST_MAIN(__VA_ARGS__)

#endif
