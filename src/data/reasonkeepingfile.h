#pragma once

// A file (QFile or QSaveFile) that keeps the system's reason for a write that stopped part
// way (a disk that fills up, a file size limit) or a commit that failed, which Qt drops or
// reports as "Unknown error". Open it Unbuffered, so that every write reaches writeData
// while the system's error number is still fresh.

#include <QFileDevice>
#include <QString>

#include <cerrno>
#include <cstring>

template <class File> class ReasonKeepingFile : public File
{
public:
    explicit ReasonKeepingFile(const QString &name) : File(name) {}

    // The system's text for the first write that fell short, or for a failed commit; empty
    // when none did.
    QString writeFailure() const { return m_reason; }

    // The reason to show for a failed open, write or commit: the system's text where it was
    // kept, else the file's own error text; empty when the file reports no error (a writer
    // that gave up on its own).
    QString failureReason() const
    {
        if (!m_reason.isEmpty())
            return m_reason;
        return File::error() != QFileDevice::NoError ? File::errorString() : QString();
    }

    // For a QSaveFile: puts the written file in place of the target. A rename that fails
    // (a folder turned read-only or immutable meanwhile) leaves Qt with no text but "Unknown
    // error"; the system's reason is kept instead.
    bool commitKeepingReason()
    {
        errno = 0;
        const bool ok = File::commit();
        if (!ok && m_reason.isEmpty() && errno != 0)
            m_reason = QString::fromLocal8Bit(std::strerror(errno));
        return ok;
    }

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        errno = 0;
        const qint64 written = File::writeData(data, length);
        if (written < length && errno != 0 && m_reason.isEmpty())
            m_reason = QString::fromLocal8Bit(std::strerror(errno));
        return written;
    }

private:
    QString m_reason;
};
