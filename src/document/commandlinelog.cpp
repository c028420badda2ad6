/*
 * Holds the lines of a command-line log in memory until the file is opened, then writes each one
 * through without buffering. Lines pass from writeLine to write, which records the first failure,
 * and close hands that failure to the caller. Waiting lines reach the file only through open, so
 * it has to come before close.
 */
#include "document/commandlinelog.h"

#include "data/paths.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

CommandLineLog::CommandLineLog(const QString &path, bool overwrite)
    : m_path(path), m_overwrite(overwrite), m_file(path)
{
}

void CommandLineLog::writeLine(const QString &text)
{
    if (!m_file.isOpen()) {
        m_waiting.append(text);
        return;
    }
    write((text + QLatin1Char('\n')).toUtf8());
}

void CommandLineLog::write(const QByteArray &bytes)
{
    // The first failure is kept and later lines are dropped, so close reports the original cause.
    if (!m_failure.isEmpty())
        return;
    // Cleared so that a value left by an earlier call is not taken for this write's reason; if it
    // stays 0, Qt's error string is used.
    errno = 0;
    // Unbuffered: a full disk shows at the write that meets it, with the system's reason.
    if (m_file.write(bytes) != bytes.size()) {
        m_failure =
            errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : m_file.errorString();
    }
}

bool CommandLineLog::open(const QStringList &guarded, const QStringList &roles, QString *error)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath());
    if (QFileInfo(m_path).isDir()) {
        *error = QStringLiteral("Log file '%1' is a folder").arg(shown);
        return false;
    }
    // Has to precede opening, since Truncate empties the file at once.
    for (int i = 0; i < guarded.size(); ++i) {
        if (isSameFile(m_path, guarded.at(i))) {
            *error =
                QStringLiteral("Log file '%1' is %2: it is not written").arg(shown, roles.value(i));
            return false;
        }
    }
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Text |
                                     QIODevice::Unbuffered |
                                     (m_overwrite ? QIODevice::Truncate : QIODevice::Append);
    if (!m_file.open(mode)) {
        *error = QStringLiteral("Could not open log file at '%1'").arg(m_path);
        return false;
    }
    const QStringList waiting = m_waiting;
    m_waiting.clear();
    // The file is open by now, so writeLine writes these lines instead of queuing them again.
    for (const QString &line : waiting)
        writeLine(line);
    return true;
}

bool CommandLineLog::close(QString *error)
{
    if (m_file.isOpen()) {
        if (!m_file.flush() && m_failure.isEmpty())
            m_failure = m_file.errorString();
        m_file.close();
        if (m_file.error() != QFileDevice::NoError && m_failure.isEmpty())
            m_failure = m_file.errorString();
    }
    if (m_failure.isEmpty())
        return true;
    *error = QStringLiteral("Unable to write log file '%1': %2")
                 .arg(QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath()), m_failure);
    return false;
}
