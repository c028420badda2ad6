#pragma once

// Meta information of an input: a text with variables such as $(FilePath) or $(DataRows),
// expanded for the file (or pasted text) just read.

#include <QString>
#include <QStringList>

class Dataset;

// "$(name)".
QString metaInfoVariable(const QString &name);
// The variables in their "$(name)" form, sorted by name; without withFileVariables every
// name starting with "File" is left out.
QStringList metaInfoVariables(bool withFileVariables);
// The value of one variable (in its "$(name)" form) for the file, sheet and dataset read.
QString metaInfoValue(const QString &variable, const QString &path, const QString &sheet,
                      const Dataset &dataset);
// The text with its known variables replaced, in one pass from left to right: a replaced
// value is never scanned again, and unknown forms (and the File variables when path is
// empty) stay as typed.
QString expandMetaInfo(const QString &text, const QString &path, const QString &sheet,
                       const Dataset &dataset);
