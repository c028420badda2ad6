#pragma once

// Reading the golden folders under tests/fixtures/ (tests/fixtures/README.md): the case
// folders of an area, their options files, CSV inputs and expected texts.

#include "data/dataset.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One case folder: tests/fixtures/AREA/GROUP/CASE, named "GROUP/CASE" in test output.
struct GoldenCase {
    QString group; // transform name, or input/output format folder
    QString name;  // "GROUP/CASE"
    QString path;  // the folder
};

// Option name and value, in file order.
using GoldenOptions = QList<QPair<QString, QString>>;

// Every GROUP/CASE folder under tests/fixtures/`area`, in name order.
QList<GoldenCase> goldenCases(const QString &area);

// The "name=value" lines of `path` (blank lines and lines starting with "#" skipped; the
// value is everything after the first "=", kept as it stands). A missing file gives no
// options. False (error set) for a line without "=" or a file that cannot be read.
bool readGoldenOptions(const QString &path, GoldenOptions *options, QString *error);

// The text of a UTF-8 file with CR LF and CR turned into LF and trailing line ends dropped;
// a null text when the file does not exist.
QString readGoldenText(const QString &path);

// The lines of readGoldenText(); empty for a missing or empty file.
QStringList readGoldenLines(const QString &path);

// A CSV file (UTF-8, comma, double quotes) as a dataset whose first row is the header.
// False (error set) when it cannot be read.
bool readGoldenCsv(const QString &path, Dataset *data, QString *error);

// The dataset as expected.csv holds it: the header line when it has one, then the rows;
// comma, quotes as needed, LF, no trailing line end.
QString goldenCsvText(const Dataset &data);

// The NodeStatus named "Done", "Error" or "To do" in expected_status.txt; -1 for other text.
int goldenStatus(const QString &text);
