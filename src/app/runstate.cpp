#include "app/runstate.h"

#include "app/memoryusage.h"

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

bool stopRequested = false;

namespace
{

volatile std::sig_atomic_t s_stopSignal = 0;

// The disposable files, read by the signal handler: a slot's path is complete before its
// flag is set, and the flag is cleared before the path is changed again.
constexpr int DisposableSlots = 64;
constexpr int DisposablePathBytes = PATH_MAX;
char s_disposablePaths[DisposableSlots][DisposablePathBytes];
volatile std::sig_atomic_t s_disposableUsed[DisposableSlots];

extern "C" void onStopSignal(int signalNumber)
{
    if (s_stopSignal != 0) {
        // A second signal: the user does not want to wait. Only files of the run's own go
        // (unlink is safe in a signal handler); the targets stay as they are now.
        for (int i = 0; i < DisposableSlots; ++i) {
            if (s_disposableUsed[i] != 0)
                ::unlink(s_disposablePaths[i]);
        }
        ::_exit(1);
    }
    s_stopSignal = signalNumber;
}

std::function<double()> s_memoryReader;
QElapsedTimer s_memoryReadTimer;
double s_memoryCached = 0.0;

// Reading /proc costs a file open; progress calls come from inner loops, so the figure is
// read at most four times a second.
constexpr qint64 MemoryReadIntervalMs = 250;

} // namespace

void installStopSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume: the run notices the signal at its next progress point.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

int stopSignalReceived()
{
    return int(s_stopSignal);
}

namespace
{
std::function<void()> s_stopPollHook;
} // namespace

void setStopPollHook(std::function<void()> hook)
{
    s_stopPollHook = std::move(hook);
}

bool pollStopSignal()
{
    if (s_stopPollHook)
        s_stopPollHook();
    if (s_stopSignal != 0)
        stopRequested = true;
    return stopRequested;
}

int registerDisposableFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || name.size() >= DisposablePathBytes || name.contains('\0'))
        return -1;
    for (int i = 0; i < DisposableSlots; ++i) {
        if (s_disposableUsed[i] != 0)
            continue;
        std::memcpy(s_disposablePaths[i], name.constData(), size_t(name.size()) + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        s_disposableUsed[i] = 1;
        return i;
    }
    return -1;
}

void unregisterDisposableFile(int slot)
{
    if (slot < 0 || slot >= DisposableSlots)
        return;
    s_disposableUsed[slot] = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

DisposableTemporaryFile::DisposableTemporaryFile(int descriptor)
{
    if (descriptor < 0)
        return;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0 || target[0] != '/')
        return;
    target[length] = '\0';
    // A file made without a name (O_TMPFILE, where the file system allows it) leaves nothing
    // behind: the system shows it as "/folder/#inode (deleted)".
    const QString name = QFile::decodeName(target);
    if (name.endsWith(QLatin1String(" (deleted)")))
        return;
    m_slot = registerDisposableFile(name);
}

DisposableTemporaryFile::~DisposableTemporaryFile()
{
    unregisterDisposableFile(m_slot);
}

void setMemoryUsageReader(std::function<double()> reader)
{
    s_memoryReader = std::move(reader);
    s_memoryReadTimer.invalidate();
}

double currentMemoryUsageGB(bool fresh)
{
    if (fresh || !s_memoryReadTimer.isValid() ||
        s_memoryReadTimer.elapsed() >= MemoryReadIntervalMs) {
        s_memoryCached = s_memoryReader ? s_memoryReader() : processMemoryUsageGB();
        s_memoryReadTimer.start();
    }
    return s_memoryCached;
}

void resetRunState()
{
    stopRequested = false;
    s_stopPollHook = nullptr;
    s_memoryReadTimer.invalidate();
    s_memoryCached = 0.0;
}
