// The shared main of a grouped test program: `tests_<folder> tst_x [Qt Test arguments]` runs
// the test class of tst_x.cpp as its own program would, with argv[0] naming tst_x (the
// application name) and the remaining arguments passed on. The name is kept in the environment
// so that a test that starts its own program as a child process (with arguments of its own)
// reaches the same test again.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace QuarrowTestGroup
{
using MainFunction = int (*)(int, char **);

namespace
{
const char *const TestVariable = "QUARROW_TEST_CLASS";

std::map<std::string, MainFunction> &registeredTests()
{
    static std::map<std::string, MainFunction> tests;
    return tests;
}
} // namespace

bool registerTest(const char *file, MainFunction main)
{
    std::string name(file);
    const std::string::size_type slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::string::size_type dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    if (registeredTests().count(name)) {
        std::fprintf(stderr, "Test %s is registered twice\n", name.c_str());
        std::abort();
    }
    registeredTests()[name] = main;
    return true;
}
} // namespace QuarrowTestGroup

int main(int argc, char **argv)
{
    using QuarrowTestGroup::registeredTests;
    std::string name;
    int firstArgument = 1;
    if (argc > 1 && registeredTests().count(argv[1])) {
        name = argv[1];
        firstArgument = 2;
    } else if (const char *inherited = std::getenv(QuarrowTestGroup::TestVariable)) {
        if (registeredTests().count(inherited))
            name = inherited;
    }
    if (name.empty()) {
        std::fprintf(stderr, "Usage: %s TEST [test arguments]\nTests:\n", argv[0]);
        for (const auto &test : registeredTests())
            std::fprintf(stderr, "  %s\n", test.first.c_str());
        return 2;
    }
    setenv(QuarrowTestGroup::TestVariable, name.c_str(), 1);

    std::string program(argv[0]);
    const std::string::size_type slash = program.find_last_of('/');
    program = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + name;
    std::vector<char *> arguments{&program[0]};
    for (int i = firstArgument; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    return registeredTests()[name](int(arguments.size()) - 1, arguments.data());
}
