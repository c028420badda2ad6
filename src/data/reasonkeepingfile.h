#pragma once

// A file (QFile or QSaveFile) that keeps the system's reason for a write that stopped part
// way (a disk that fills up, a file size limit) or a commit that failed, which Qt drops or
// reports as "Unknown error". Open it Unbuffered, so that every write reaches writeData
// while the system's error number is still fresh.
//
// An atomic save (QSaveFile) flushes the whole file to the disk when it is committed. So that
// the commit does not wait for all of a large file at the end, the system is asked to start
// writing each part to the disk as soon as it is written (without waiting for it), while the
// rest is still being made.

#include <QFileDevice>
#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <type_traits>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

template <class File> class ReasonKeepingFile : public File
{
public:
    explicit ReasonKeepingFile(const QString &name) : File(name) {}

    // The system's text for the first write that fell short, or for a failed commit; empty
    // when none did.
    QString writeFailure() const { return m_reason; }
    // The system's error number of that write or commit; 0 when none was kept.
    int failureError() const { return m_error; }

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
            keep(errno);
        return ok;
    }

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        errno = 0;
        const qint64 written = File::writeData(data, length);
        if (written < length && errno != 0 && m_reason.isEmpty())
            keep(errno);
        if (written > 0)
            startWriteback(written);
        return written;
    }

private:
    void keep(int error)
    {
        m_error = error;
        m_reason = QString::fromLocal8Bit(std::strerror(error));
    }

    // Bytes written between two requests to start writing to the disk.
    static constexpr qint64 WritebackBytes = qint64(16) << 20;

    void startWriteback(qint64 written)
    {
#ifdef Q_OS_LINUX
        if constexpr (!std::is_base_of<QSaveFile, File>::value)
            return;
        m_unsynced += written;
        if (m_unsynced < WritebackBytes)
            return;
        const int handle = File::handle();
        if (handle >= 0) {
            // Only a hint: a file system that cannot take it writes the part at the commit.
            const int kept = errno;
            sync_file_range(handle, m_synced, m_unsynced, SYNC_FILE_RANGE_WRITE);
            errno = kept;
        }
        m_synced += m_unsynced;
        m_unsynced = 0;
#else
        Q_UNUSED(written);
#endif
    }

    QString m_reason;
    int m_error = 0;
    qint64 m_synced = 0;
    qint64 m_unsynced = 0;
};
