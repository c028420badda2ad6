#pragma once

// The check every item that writes a file makes before it writes: only a regular file or a
// new path is written, and never a file the graph reads. And the rule by which choosing a
// target asks the user first (replace the file, or which sheet to write into it), which every
// road that sets an output's file goes through.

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

// How an output writes its file: its format, write mode (WriteMode) and, for a workbook in
// Overwrite mode, its scope (0 the whole file, 1 only the named sheet).
struct WriteTargetKind {
    int format = 0;
    int writeMode = 1;
    int overwriteScope = 1;

    // A workbook that the write edits (a sheet written or appended into it, the other sheets
    // kept) rather than replaces: an Excel format in Append, or Overwrite with scope Sheet.
    bool writesIntoWorkbook() const;
};

// What choosing `text` (a path, with a sheet part for a workbook) as the target of a write of
// `kind` asks first.
enum class TargetQuestion {
    None,    // nothing is written (Disabled), nothing exists there, the path holds
             // variables, or a sheet into it is named
    Replace, // the write replaces an existing file: "replace?" names it
    Sheet,   // an existing workbook is written into and no sheet is named: ask for it
};
TargetQuestion targetQuestion(const QString &text, const WriteTargetKind &kind);
