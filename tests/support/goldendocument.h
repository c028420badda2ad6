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

// Runs the golden case of fixtures/transforms/<folder> by the program itself, without a window,
// in a temporary folder: the document reads the case's input.csv, runs the transform with the
// case's options and writes a CSV file. The run must end with exitCode; then the file must hold
// expected.csv, or, when the item failed, the log must hold the first line of
// expected_warnings.txt and no file be written. Fails the current test otherwise.
void checkGoldenCaseRun(const QString &folder, int exitCode);
