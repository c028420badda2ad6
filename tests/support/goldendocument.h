#pragma once

// A document for a golden transform case run by the program itself: the source item reads
// input.csv, the transform holds the case's options as a document stores them, and the
// output item writes result.csv. The "-file" arguments of the run name the real paths.

#include "goldenfolders.h"
#include "quarrowprocess.h"

#include <QDir>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The option kinds (ParameterType) of the registered transform, by option name.
QHash<QString, int> goldenOptionTypes(const QString &transformName);

// Writes the document to `path`; false (error set) for an option the transform lacks or a
// file that cannot be written.
bool writeGoldenDocument(const QString &path, const QString &transformName,
                         const GoldenOptions &options, QString *error);

// The golden case of fixtures/transforms/<folder> run by the program itself, without a window,
// in a temporary folder: the document reads the case's input.csv, runs the transform with the
// case's options and writes `output`, a CSV file.
struct GoldenCaseRun {
    QDir source;
    std::unique_ptr<QTemporaryDir> folder;
    QString document;
    QString log;
    QString output;
    QuarrowRunOptions options;
    QuarrowRunResult result;

    // Writes the document and runs it; true when the run ended with exitCode, a failure of
    // the current test otherwise (or when the document cannot be written).
    bool start(const QString &caseFolder, int exitCode);
    // Runs the document again with the same input and output, without a log.
    QuarrowRunResult again() const;
    // True when the output holds expected.csv; a failure of the current test otherwise.
    bool wroteExpected() const;
};

// Runs the case and checks it: the run must end with exitCode; then the file must hold
// expected.csv, or, when the item failed, the log must hold the first line of
// expected_warnings.txt and no file be written. Fails the current test otherwise.
void checkGoldenCaseRun(const QString &folder, int exitCode);
