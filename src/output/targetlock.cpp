#include "output/targetlock.h"

#include "graph/runstate.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

TargetLock::~TargetLock()
{
    unlock();
}

void TargetLock::unlock()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

bool TargetLock::lock(const QString &path, bool create, bool *createdFile, QString *error)
{
    unlock();
    if (createdFile)
        *createdFile = false;
    const QByteArray name = QFile::encodeName(path);
    for (;;) {
        int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && create) {
            fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0 && createdFile)
                *createdFile = true;
            else if (fd < 0 && errno == EEXIST)
                continue; // another run made it in between: lock that one
        }
        if (fd < 0) {
            if (errno == ENOENT && !create)
                return true;
            if (error)
                *error = systemError();
            return false;
        }
        // Wait in short steps, so that a stop (Ctrl+C) ends the wait.
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                if (error)
                    *error = systemError();
                ::close(fd);
                return false;
            }
            if (pollStopSignal()) {
                if (error)
                    *error = QStringLiteral("Stopped while waiting for another run to finish "
                                            "writing the file");
                ::close(fd);
                return false;
            }
            ::usleep(20000);
        }
        // The file locked must still be the one the path names: a run that saved by rename
        // while this one waited has put a new file there.
        struct stat locked = {};
        struct stat named = {};
        if (::fstat(fd, &locked) == 0 && ::stat(name.constData(), &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            m_fd = fd;
            return true;
        }
        ::flock(fd, LOCK_UN);
        ::close(fd);
        if (createdFile)
            *createdFile = false;
    }
}
