#include "fuzzenvironment.h"

#include "app/settings.h"
#include "graph/runstate.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace FuzzEnvironment {

namespace {

struct Environment
{
    Environment()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        settings = new Settings(dir.filePath(QStringLiteral("quarrow.ini")));
        setStandaloneSettings(settings);
        // The memory limit is a check of the whole process, which under a fuzzer includes
        // the fuzzer's own bookkeeping; the readers' own limits are what is exercised here.
        setMemoryUsageReader([] { return 0.0; });
    }

    int argc = 1;
    char name[8] = "fuzzer";
    char *argv[2] = {name, nullptr};
    QTemporaryDir dir;
    // Both live until the process ends: libFuzzer leaves through exit() at any moment.
    QApplication *app = nullptr;
    Settings *settings = nullptr;
};

Environment &environment()
{
    static Environment *env = new Environment();
    return *env;
}

} // namespace

void prepare()
{
    environment();
    resetGraphGlobals();
}

QString scratchPath(const QString &name)
{
    return environment().dir.filePath(name);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size() && file.flush();
}

} // namespace FuzzEnvironment
