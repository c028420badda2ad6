#pragma once

// The example command that runs a document without a window, written for a POSIX shell:
// the program by its absolute path, every argument single-quoted, and an optional loop over
// the files of a folder.

#include <QString>

class GraphScene;

// How the command is shaped (the Command Line dialog's controls).
struct CommandLineTextOptions {
    // Wrap the command in a loop over the files of loopFolder matching loopMatching; the
    // input whose alias is loopAlias takes each file in turn ("$f" plus sheetSuffix).
    bool loop = false;
    QString loopAlias;
    QString loopFolder;
    QString loopMatching;
    QString sheetSuffix;
    // Verbosity 0 (Silent) to 4 (Maximum); Silent writes neither verbosity nor log options.
    int verbosity = 2;
    bool logging = false;
    QString logPath;
    bool append = true;
    // Seconds to sleep after each run of the loop; below 1 none.
    int pauseSeconds = 0;
    // True: text typed at a terminal; false: a shell script starting "#!/bin/sh".
    bool terminal = true;
};

// The text as one shell word: in single quotes, every ' written as '\''.
QString shellQuoted(const QString &text);

// A file-name wildcard as shell text: "*" and "?" stay bare so the shell expands them, every
// other run of characters is single-quoted.
QString shellWildcard(const QString &wildcard);

// The command for the scene's document at documentPath run by the program at programPath,
// with one override per usable input, output and chart alias. `warnings` receives the items
// the command leaves out and why, one per line ("modified" adds the unsaved-changes line).
QString commandLineText(const GraphScene *scene, const QString &programPath,
                        const QString &documentPath, bool modified,
                        const CommandLineTextOptions &options, QString *warnings);
