#pragma once

// An advisory exclusive lock (flock) on an output target while a run writes it, so that two
// runs appending to one file, or adding sheets to one workbook, take turns instead of
// interleaving their rows or losing a sheet. Only processes that lock take part; others are
// not kept out.

#include <QString>

class TargetLock
{
public:
    TargetLock() = default;
    ~TargetLock();
    TargetLock(const TargetLock &) = delete;
    TargetLock &operator=(const TargetLock &) = delete;

    // Locks the file at path, waiting while another process holds it. With create, a missing
    // file is created empty first (createdFile, may be null, tells whether this call made
    // it); without, a missing file is left alone and nothing is locked. A save that
    // replaced the file while this waited (a rename over the path) is noticed, and the new
    // file is locked instead. False with error when the file cannot be opened or the run is
    // stopped while waiting.
    bool lock(const QString &path, bool create, bool *createdFile, QString *error);
    // Releases the lock (the destructor does too).
    void unlock();
    bool isLocked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
