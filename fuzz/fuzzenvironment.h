#pragma once

// What the fuzz targets share: one application object on the offscreen platform, a settings
// store in a scratch folder and a scratch file path, set up once on the first input and kept
// for the life of the process (libFuzzer and the corpus replay call the targets many times).

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace FuzzEnvironment
{

// Creates the application (offscreen), the scratch folder and settings on first use, and
// resets the per-run globals of the graph layer on every call.
void prepare();

// A path in the scratch folder named name; the folder lives as long as the process.
QString scratchPath(const QString &name);

// Writes bytes to path, replacing what was there. False when the file cannot be written.
bool writeFile(const QString &path, const QByteArray &bytes);

// Reads data as a file of the given input format through an input item, as the program does.
// The first byte picks the layout, the cleaning flags, guessed or manual widths and the ignored
// rows; the rest is the file, written to a scratch file named fileName. Traps when a failed read
// leaves data behind or a row is not as wide as the columns.
void readInputFile(int format, const QString &fileName, const uint8_t *data, size_t size);

// The same for workbooks: the first byte picks the sheet (the first, or "2"), the header, the
// cleaning flags, hidden rows and columns and one ignored row.
void readWorkbookFile(int format, const QString &fileName, const uint8_t *data, size_t size);

} // namespace FuzzEnvironment
