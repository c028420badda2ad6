/*
 * Keeps a list of the files a run created or appended to, and undoes those changes on request. The
 * list and the recording flag are shared by the whole program, and a change recorded before begin
 * or after clear is dropped silently.
 */
#include "output/writejournal.h"

#include <QFile>
#include <QList>

namespace
{

struct Change {
    QString path;
    bool created = false;
    qint64 oldSize = 0;
};

bool s_recording = false;
QList<Change> s_changes;

} // namespace

namespace WriteJournal
{

void begin()
{
    s_changes.clear();
    s_recording = true;
}

void clear()
{
    s_changes.clear();
    s_recording = false;
}

void recordCreated(const QString &path)
{
    if (s_recording)
        s_changes.append({path, true, 0});
}

void recordAppended(const QString &path, qint64 oldSize)
{
    if (s_recording)
        s_changes.append({path, false, oldSize});
}

QStringList rollBack(int *undone)
{
    QStringList failures;
    int count = 0;
    // Last first, so a file appended to at 100 and then at 150 bytes goes back to 150, then to
    // 100.
    for (int i = s_changes.size() - 1; i >= 0; --i) {
        const Change &change = s_changes.at(i);
        QFile file(change.path);
        // A file already shorter than its old length is left alone, as resize would lengthen it.
        const bool ok = change.created
                            ? (!file.exists() || file.remove())
                            : (file.size() < change.oldSize || file.resize(change.oldSize));
        if (ok)
            ++count;
        else
            failures.append(QStringLiteral("'%1': %2").arg(change.path, file.errorString()));
    }
    clear();
    if (undone)
        *undone = count;
    return failures;
}

} // namespace WriteJournal
