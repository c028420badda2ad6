// The shared main of a grouped test program: `tests_<folder> tst_x [Qt Test arguments]` runs
// the test class of tst_x.cpp as its own program would, with argv[0] naming tst_x (the
// application name) and the remaining arguments passed on. The name is kept in the environment
// so that a test that starts its own program as a child process (with arguments of its own)
// reaches the same test again.
//
// The test and every process it starts keep their temporary files in a folder of the test's
// own (TMPDIR, which Qt's temporary paths follow), removed when the test ends: a child that is
// killed, or that ends without running its destructors, leaves nothing in the machine's
// temporary folder.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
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

// Set in the environment of a test's children: the temporary folder is their parent's.
const char *const TemporaryOwnerVariable = "QUARROW_TEST_TEMPORARY_FOLDER";

// The test's own temporary folder, made below the inherited one and removed with the object;
// none when the process is a child of a test (it inherits its parent's) or the folder cannot
// be made (the inherited one is kept).
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        if (std::getenv(TemporaryOwnerVariable))
            return;
        const char *inherited = std::getenv("TMPDIR");
        std::string pattern = (inherited && *inherited) ? inherited : "/tmp";
        pattern += "/quarrow-test-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data()))
            return;
        m_path = name.data();
        setenv("TMPDIR", m_path.c_str(), 1);
        setenv(TemporaryOwnerVariable, m_path.c_str(), 1);
    }
    ~TemporaryFolder()
    {
        if (m_path.empty())
            return;
        namespace fs = std::filesystem;
        std::error_code error;
        // A test may leave a folder without write permission: open every folder up first.
        for (fs::recursive_directory_iterator it(m_path, error), end; !error && it != end;
             it.increment(error)) {
            std::error_code ignored;
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(m_path, error);
    }
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

private:
    std::string m_path;
};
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
    QuarrowTestGroup::TemporaryFolder temporary;
    return registeredTests()[name](int(arguments.size()) - 1, arguments.data());
}
