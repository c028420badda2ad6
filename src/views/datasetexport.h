#pragma once

#include <QString>

class Dataset;

// Writes the whole dataset to `path` in the file format `format` (a FileFormat code), always
// in UTF-8 with the header line: delimited-type formats (delimited text, fixed width, plain
// text) as delimited text with a byte order mark, Tab-delimited without quotes when the
// extension starts with "t", else comma-delimited quoted as needed; other text formats by
// their writer. The file is written atomically: a failure leaves any earlier file as it was.
// Returns false with `error` set ("Unable to write to '%1'." or the writer's reason);
// `warning` (may be null) gets the writer's note about replaced delimiters or line breaks.
bool exportDataset(const Dataset &dataset, const QString &path, int format, QString *warning,
                   QString *error);
