/*
 * Turns the program's arguments into a CommandLineOptions record and expands the variables in a
 * log path. The parser goes through the arguments once, from left to right, and returns at the
 * first error with what it has read so far, so a caller has to look at ok() before using the
 * options. If an option is repeated, the later value replaces the earlier one, except that alias
 * overrides are collected.
 */
#include "document/commandline.h"

#include "data/filenamevariables.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace
{

QString commandLineTr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// Checks the document argument; an error text or empty.
QString checkDocument(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return commandLineTr("'%1' not found").arg(path);
    // Only the last suffix counts and case does not: 'a.TRANSFORM' passes, 'a.transform.bak' is
    // refused.
    const QString suffix = info.suffix().trimmed().toLower();
    if (suffix != QLatin1String("transform"))
        return commandLineTr("Unrecognized file suffix '%1' in '%2'").arg(suffix, path);
    return QString();
}

} // namespace

CommandLineOptions parseCommandLine(const QStringList &arguments)
{
    CommandLineOptions options;
    // Argument 0 is the program name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(QLatin1Char('-'))) {
            // One run takes one document: a second one would silently not run.
            if (!options.documentPath.isEmpty()) {
                options.error =
                    commandLineTr("More than one .%1 file specified: '%2' and '%3'")
                        .arg(QStringLiteral("transform"), options.documentPath, argument);
                return options;
            }
            // documentPath is set only after the check has passed, so it stays empty when the file
            // is refused.
            options.error = checkDocument(argument);
            if (!options.ok())
                return options;
            options.documentPath = argument;
            continue;
        }

        // Only the first dash is removed, so "--cli" is no option and is reported below.
        const QString option = argument.mid(1).toLower();
        const bool takesValue =
            option == QLatin1String("log") || option == QLatin1String("verbosity") ||
            option == QLatin1String("file") || option == QLatin1String("folder");
        QString value;
        if (takesValue) {
            if (i + 1 >= arguments.size()) {
                options.error = commandLineTr("No value following %1 argument").arg(argument);
                return options;
            }
            // Stepping i past the value keeps it from being read as an argument of its own. It is
            // taken as it stands, even with a leading dash: in '-log -cli' the log path becomes
            // '-cli'.
            value = arguments.at(++i);
        }

        if (option == QLatin1String("cli")) {
            options.commandLineMode = true;
        } else if (option == QLatin1String("log")) {
            options.logPath = value;
        } else if (option == QLatin1String("overwrite")) {
            options.overwrite = true;
        } else if (option == QLatin1String("verbose")) {
            options.verbosity = 2;
        } else if (option == QLatin1String("verbosity")) {
            bool isNumber = false;
            const int verbosity = value.toInt(&isNumber);
            // toInt also refuses trailing text such as '2x', so isNumber has to be tested along
            // with the range.
            if (!isNumber || verbosity < 0 || verbosity > 4) {
                options.error = commandLineTr("Verbosity value '%1' not recognised, %2-%3 expected")
                                    .arg(value)
                                    .arg(0)
                                    .arg(4);
                return options;
            }
            options.verbosity = verbosity;
        } else if (option == QLatin1String("new_window")) {
            options.newWindow = true;
        } else if (option == QLatin1String("version")) {
            options.version = true;
        } else if (option == QLatin1String("build")) {
            options.build = true;
        } else if (option == QLatin1String("file") || option == QLatin1String("folder")) {
            // Both options go into one list, unparsed and in the order given.
            options.aliasOverrides.append(value);
        } else {
            options.error = commandLineTr("Unrecognized argument: %1").arg(argument);
            return options;
        }
    }
    return options;
}

QString expandLogPath(const QString &logPath, const QString &documentPath)
{
    QString path = logPath;
    // The expansion changes its argument in place, hence the local copy.
    expandGlobalVariables(documentPath, path);
    return path;
}
