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

namespace FuzzEnvironment
{

namespace
{

struct Environment;
Environment &environment();

struct Environment {
    Environment()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        settings = new Settings(dir.filePath(QStringLiteral("quarrow.ini")));
        setStandaloneSettings(settings);
        // The memory limit is a check of the whole process, which under a fuzzer includes
        // the fuzzer's own bookkeeping; the readers' own limits are what is exercised here.
        setMemoryUsageReader([] { return 0.0; });
        // The environment is never destroyed: its scratch folder goes when the process ends.
        std::atexit([] { environment().dir.remove(); });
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

namespace
{

// Reads the file at path through an input item and traps when a failed read leaves data behind
// or a row is not as wide as the columns.
void checkRead(int format, const QString &path, const QString &sheet, const InputOptions &options)
{
    InputNode node(MediumFile, 1, format, QString(), path, sheet, DelimiterComma, QLatin1Char('*'),
                   QStringLiteral("Automatic"), options, QStringLiteral("input"));
    node.process(false, false);
    const Dataset *dataset = node.dataset();
    if (node.status() == StatusError && (dataset->hasColumns() || dataset->hasRows()))
        __builtin_trap();
    for (int r = 0; r < dataset->rowCount(); ++r) {
        if (dataset->row(RowIndex(r)).size() != dataset->columnCount())
            __builtin_trap();
    }
}

// Writes all but the first byte to the scratch file fileName; false when there is nothing to
// read or the file cannot be written.
bool writeInput(const QString &fileName, const uint8_t *data, size_t size, QString *path)
{
    if (size == 0)
        return false;
    prepare();
    *path = scratchPath(fileName);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));
    return writeFile(*path, bytes);
}

} // namespace

void readInputFile(int format, const QString &fileName, const uint8_t *data, size_t size)
{
    QString path;
    if (!writeInput(fileName, data, size, &path))
        return;
    const uint8_t flags = data[0];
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
    checkRead(format, path, QString(), options);
}

void readWorkbookFile(int format, const QString &fileName, const uint8_t *data, size_t size)
{
    QString path;
    if (!writeInput(fileName, data, size, &path))
        return;
    const uint8_t flags = data[0];
    InputOptions options;
    options.header = (flags & 1) ? 1 : 0;
    options.trimWhitespace = flags & 2;
    options.simplifyWhitespace = flags & 4;
    options.ignoreEmptyRows = flags & 8;
    options.ignoreExcelHiddenRows = flags & 16;
    options.ignoreExcelHiddenColumns = flags & 32;
    options.ignoredRows = (flags >> 6) & 1;
    checkRead(format, path, (flags & 128) ? QStringLiteral("2") : QString(), options);
}

} // namespace FuzzEnvironment
