#pragma once

// File-system flags of a scratch folder or file, for tests of saves that fail at the rename: an
// immutable folder refuses new files and renames, an append-only one takes new files but
// refuses to rename them (so an atomic save writes its temporary file and fails to put it in
// place); an immutable file refuses to be written.

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

enum class FolderFlag { Immutable = FS_IMMUTABLE_FL, AppendOnly = FS_APPEND_FL };

// Sets or clears the flag of the folder (or file); false where the file system or the
// process's rights do not allow it (the test then skips).
inline bool setFolderFlag(const QString &folder, FolderFlag flag, bool on)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? flags | int(flag) : flags & ~int(flag);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Sets the flag for its lifetime and clears it again, so that the scratch folder can be
// removed whatever the test's outcome.
class FolderFlagScope
{
public:
    FolderFlagScope(const QString &folder, FolderFlag flag)
        : m_folder(folder), m_flag(flag), m_set(setFolderFlag(folder, flag, true))
    {
    }
    ~FolderFlagScope()
    {
        if (m_set)
            setFolderFlag(m_folder, m_flag, false);
    }
    FolderFlagScope(const FolderFlagScope &) = delete;
    FolderFlagScope &operator=(const FolderFlagScope &) = delete;
    // False when the flag could not be set.
    bool isSet() const { return m_set; }

private:
    QString m_folder;
    FolderFlag m_flag;
    bool m_set;
};
