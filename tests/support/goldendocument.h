#pragma once

// A document for a golden transform case run by the program itself: the source item reads
// input.csv, the transform holds the case's options as a document stores them, and the
// output item writes result.csv. The "-file" arguments of the run name the real paths.

#include "goldenfolders.h"

#include <QString>

// Writes the document to `path`; false (error set) for an option the transform lacks or a
// file that cannot be written.
bool writeGoldenDocument(const QString &path, const QString &transformName,
                         const GoldenOptions &options, QString *error);
