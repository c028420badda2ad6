#pragma once

#include <QString>
#include <QStringList>

// The program's command-line arguments after parsing.
struct CommandLineOptions {
    // "-cli": run the document without a window.
    bool commandLineMode = false;
    // "-log": the log file path as given (file-name variables not yet expanded).
    QString logPath;
    // "-overwrite": truncate the log file instead of appending to it.
    bool overwrite = false;
    // "-verbose" (2) or "-verbosity n" (0 to 4); the later option wins.
    int verbosity = 0;
    // "-new_window": no previous document and no Open Recent window at start.
    bool newWindow = false;
    // "-version" and "-build": write those lines in command-line mode.
    bool version = false;
    bool build = false;
    // The values of "-file" and "-folder" ("alias=path"), in argument order.
    QStringList aliasOverrides;
    // The first argument without a leading dash: an existing ".transform" file.
    QString documentPath;
    // Why the arguments were refused; empty when they were accepted.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Parses the arguments (the first, the program, is skipped). Options begin with one "-" and
// are case-insensitive. Stops at the first error and returns it in `error` with the options
// read up to then: a missing option value, an unknown option (also one with two dashes), a
// verbosity outside 0 to 4, a missing document or one without the ".transform" suffix.
// Only the first document argument is looked at; later ones are ignored.
CommandLineOptions parseCommandLine(const QStringList &arguments);

// The log path with its file-name variables expanded; "{transformfname}" takes the base name
// of `documentPath`.
QString expandLogPath(const QString &logPath, const QString &documentPath);
