#pragma once

// The frame every text writer shares: the stream's codec and byte order mark set before the
// first character, and the stream checked after the last.

#include <QString>

class Node;
class QTextStream;

// Sets the codec of encoding and the byte order mark flag on the stream. False, with error
// (may be null) set, for an unknown encoding: nothing may be written then.
bool beginTextWrite(QTextStream &stream, const QString &encoding, bool byteOrderMark,
                    QString *error);

// Flushes the stream; false with error "Write error" when the stream failed.
bool endTextWrite(QTextStream &stream, QString *error);

// Reports the progress of row r of rows to the item (may be null) every 1000 rows.
void reportRowProgress(Node *item, int r, int rows);
