#include "fuzzenvironment.h"

#include "app/settings.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "graph/node.h"
#include "graph/runstate.h"
#include "input/inputnode.h"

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

void readInputFile(int format, const QString &fileName, const uint8_t *data, size_t size)
{
    if (size == 0)
        return;
    prepare();
    const QString path = scratchPath(fileName);
    const uint8_t flags = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));
    if (!writeFile(path, bytes))
        return;

    InputOptions options;
    options.header = 1;
    options.longOrWide = flags & 1;
    options.trimWhitespace = flags & 2;
    options.simplifyWhitespace = flags & 4;
    options.ignoreEmptyRows = flags & 8;
    options.fixedWidthsMode = (flags & 16) ? FixedWidthManual : FixedWidthAutomatic;
    if (flags & 16)
        options.fixedWidths = {1 + (flags >> 5), 3, 7};
    options.ignoredRows = (flags >> 5) & 3;
    InputNode node(MediumFile, 1, format, QString(), path, QString(), DelimiterComma,
                   QLatin1Char('*'), QStringLiteral("Automatic"), options,
                   QStringLiteral("input"));
    node.process(false, false);
    const Dataset *dataset = node.dataset();
    if (node.status() == StatusError && (dataset->hasColumns() || dataset->hasRows()))
        __builtin_trap();
    for (int r = 0; r < dataset->rowCount(); ++r) {
        if (dataset->row(RowIndex(r)).size() != dataset->columnCount())
            __builtin_trap();
    }
}

} // namespace FuzzEnvironment
