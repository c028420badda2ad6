#pragma once

// Compound files (structured storage): the container of .xls workbooks. A file is read whole
// into a tree of storages and streams, and a tree is written back as a version 3 file with
// 512-byte sectors (streams under 4096 bytes go to the mini stream). Reading checks every
// sector chain against the file's size and against loops, so a malformed file fails with a
// message instead of running away.

#include <QByteArray>
#include <QString>

#include <vector>

class XlStopCheck;

struct XlCompoundEntry {
    QString name;
    bool storage = false;
    QByteArray clsid; // 16 bytes, or empty for zeros
    quint32 stateBits = 0;
    QByteArray data;                       // streams only
    std::vector<XlCompoundEntry> children; // storages only
    // A stream whose sector chain is broken beyond repair: its data is empty, and a file
    // written from the tree leaves it out.
    bool damaged = false;

    // The direct child stream or storage by name (compared without case), or null.
    XlCompoundEntry *child(const QString &childName);
    const XlCompoundEntry *child(const QString &childName) const;
};

// Reads a compound file into the root storage. False with the reason in *error when the
// bytes are not a compound file or the directory or a table the streams need is broken. A
// directory whose chain breaks after the entries the tree reaches is read; a stream whose
// chain breaks (a loop, a sector outside the file) is read from its sectors in order when
// they lie in order from its start, as other readers do, and is otherwise marked damaged and
// left empty: the caller decides whether it needs that stream. *warning (when given) says
// what was repaired or passed over. The check (when given) hears a stop as the streams are
// gathered: false then, with check->stopped() set.
bool readCompoundFile(const QByteArray &bytes, XlCompoundEntry *root, QString *error,
                      QString *warning = nullptr, XlStopCheck *check = nullptr);

// The same tree with every stream left empty: the directory alone, for telling what a file
// holds without copying its streams.
bool readCompoundDirectory(const QByteArray &bytes, XlCompoundEntry *root, QString *error);

// A stream or storage name as a message shows it: the control characters some names start
// with ("\x05SummaryInformation") left out.
QString compoundDisplayName(const QString &name);

// The bytes of a compound file holding the root's children (damaged streams left out). The
// check (when given) hears a stop as the streams are copied in: empty then, with
// check->stopped() set.
QByteArray writeCompoundFile(const XlCompoundEntry &root, XlStopCheck *check = nullptr);
