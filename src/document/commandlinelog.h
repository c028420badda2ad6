#pragma once

// The log file of a command-line run ("-log FILE", "-overwrite"). It is opened only after
// the run has checked the path against the files the run reads and writes, so that a log
// pointed at an input, an output or the document never truncates it; lines logged before
// then are kept and written first. A write that fails is remembered: the run then ends
// with an error instead of claiming a report it did not keep.

#include <QFile>
#include <QString>
#include <QStringList>

class CommandLineLog
{
public:
    // A log at `path` (not opened yet); with overwrite, opening empties it, else the lines
    // are appended.
    CommandLineLog(const QString &path, bool overwrite);
    CommandLineLog(const CommandLineLog &) = delete;
    CommandLineLog &operator=(const CommandLineLog &) = delete;

    QString path() const { return m_path; }
    bool isOpen() const { return m_file.isOpen(); }

    // Writes the text and a line end; before open() the line waits in memory.
    void writeLine(const QString &text);

    // Opens the file (creating it) and writes the waiting lines. Returns false with the
    // reason, leaving the file untouched, when the path names a folder or one of `guarded`
    // (the files of the run, compared under any name, links included), or when it cannot
    // be opened. The reason names the guarded file's role from `roles` (same order).
    bool open(const QStringList &guarded, const QStringList &roles, QString *error);

    // Flushes and closes; false with the reason when any write since open() failed.
    bool close(QString *error);

    // Whether a write has failed so far.
    bool hasFailed() const { return !m_failure.isEmpty(); }

private:
    void write(const QByteArray &bytes);

    QString m_path;
    bool m_overwrite = false;
    QFile m_file;
    QStringList m_waiting;
    QString m_failure;
};
