#pragma once

// The check every item that writes a file makes before it writes: only a regular file or a
// new path is written, and never a file the graph reads.

#include <QString>

class Node;

// What the item does to the file, as its refusal names it.
enum class WriteAction { Overwrite, Append };

// Checks `path` before `writer` writes it. Returns false, with a warning added to the item,
// when the path names something other than a regular file or a new path (a device, a named
// pipe, a folder: a temporary file renamed over it would replace it), the open document, or,
// with checkInputs,
// the file of a file input of the writer's scene under any name (links included). `kind`
// names the writer in the warning ("Output", "Chart").
bool checkWriteTarget(Node *writer, const QString &kind, const QString &path, WriteAction action,
                      bool checkInputs);
