// Replays fuzz inputs through a target without libFuzzer: each argument is a file or a folder
// of files (not recursive), and every file is handed to LLVMFuzzerTestOneInput once. A fault
// shows as a crash or a sanitizer report; the exit code is 1 when an input cannot be read or
// nothing was replayed.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace
{

bool replay(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // A copy in its own allocation, so that reading past the end is caught like under
    // libFuzzer.
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(copy.data(), copy.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int replayed = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        QStringList files;
        if (QFileInfo(argument).isDir()) {
            const QDir dir(argument);
            for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
                files << dir.filePath(name);
        } else {
            files << argument;
        }
        for (const QString &file : files) {
            std::fprintf(stderr, "replaying %s\n", qPrintable(file));
            ok = replay(file) && ok;
            ++replayed;
        }
    }
    std::printf("%d input(s) replayed\n", replayed);
    return ok && replayed > 0 ? 0 : 1;
}
