#pragma once

// Compound files (structured storage): the container of .xls workbooks. A file is read whole
// into a tree of storages and streams, and a tree is written back as a version 3 file with
// 512-byte sectors (streams under 4096 bytes go to the mini stream). Reading checks every
// sector chain against the file's size and against loops, so a malformed file fails with a
// message instead of running away.

#include <QByteArray>
#include <QString>

#include <vector>

struct XlCompoundEntry {
    QString name;
    bool storage = false;
    QByteArray clsid; // 16 bytes, or empty for zeros
    quint32 stateBits = 0;
    QByteArray data;                       // streams only
    std::vector<XlCompoundEntry> children; // storages only

    // The direct child stream or storage by name (compared without case), or null.
    XlCompoundEntry *child(const QString &childName);
    const XlCompoundEntry *child(const QString &childName) const;
};

// Reads a compound file into the root storage. False with the reason in *error when the
// bytes are not a compound file or a chain or the directory is broken. A directory whose
// chain breaks after the entries the tree reaches is read, and *warning (when given) says so.
bool readCompoundFile(const QByteArray &bytes, XlCompoundEntry *root, QString *error,
                      QString *warning = nullptr);

// The same tree with every stream left empty: the directory alone, for telling what a file
// holds without copying its streams.
bool readCompoundDirectory(const QByteArray &bytes, XlCompoundEntry *root, QString *error);

// The bytes of a compound file holding the root's children.
QByteArray writeCompoundFile(const XlCompoundEntry &root);
