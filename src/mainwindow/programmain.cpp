#include "mainwindow/programmain.h"

#include "app/application.h"
#include "app/settings.h"
#include "document/commandline.h"
#include "document/commandlineprogram.h"
#include "graph/runstate.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/windowside.h"
#include "transforms/registry.h"

#include <QHash>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace
{

// "-cli" in any case with one leading dash, as the command line is parsed later on.
bool hasCliArgument(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-' && argv[i][1] != '-' && strcasecmp(argv[i] + 1, "cli") == 0)
            return true;
    }
    return false;
}

bool hasDisplay()
{
    const char *x11 = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

int quarrowProgramMain(int argc, char *argv[])
{
    std::set_new_handler(outOfMemoryHandler);
    // The same iteration order of hashes and sets in every run.
    qSetGlobalQHashSeed(0);

    // A command-line run needs no display; choose the offscreen platform before the
    // application object connects to one.
    const bool cli = hasCliArgument(argc, argv);
    if (cli && !hasDisplay())
        qputenv("QT_QPA_PLATFORM", "offscreen");

    installProgramServices();
    Application app(argc, argv);
    app.setTransformCatalog(makeTransformRegistry());
    // Ctrl+C or a termination request stops a command-line run cleanly: its outputs are put
    // back as they were before it exits.
    if (cli)
        installStopSignalHandlers();
    // A command-line run builds no window: the run and its report need none, and building
    // the panes took most of the time of a small run.
    const CommandLineOptions options = parseCommandLine(QCoreApplication::arguments());
    if (options.commandLineMode) {
        int exitCode = 0;
        CommandLineProgram program(options);
        try {
            exitCode = program.exec();
        } catch (const std::bad_alloc &) {
            app.endOutOfMemory();
        }
        // Every output is written and closed and the log file is closed by now. Freeing
        // millions of cells one by one would only delay the exit, so end the process here
        // once the settings and the standard streams are flushed.
        if (Settings *store = settings())
            store->sync();
        app.removeTemporaryFiles();
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }

    // The window parses the command line again; an argument error ends the process there.
    auto window = std::make_unique<MainWindow>(QCoreApplication::arguments());
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
    const int exitCode = app.exec();
    window.reset();
    return exitCode;
}
