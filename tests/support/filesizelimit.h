#pragma once

// The process's file size limit lowered for a scope, with the signal the system sends for a
// write past it ignored, so that such a write fails with EFBIG as it does for the program
// (which ignores the signal too). Both are restored at the end of the scope.

#include <csignal>
#include <sys/resource.h>

class FileSizeLimitScope
{
public:
    explicit FileSizeLimitScope(rlim_t bytes)
    {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &m_previous) != 0)
            return;
        rlimit limited = m_previous;
        limited.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimitScope()
    {
        if (m_set)
            setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimitScope(const FileSizeLimitScope &) = delete;
    FileSizeLimitScope &operator=(const FileSizeLimitScope &) = delete;

    // False when the limit could not be set.
    bool isSet() const { return m_set; }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = SIG_DFL;
    bool m_set = false;
};
