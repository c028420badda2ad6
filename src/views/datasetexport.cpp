/*
 * Saves a dataset as a text file in one pass: it checks the request, picks the write options,
 * writes through a stream into a QSaveFile and commits it. Requests that cannot be met are refused
 * before the file is opened. Every failure leaves through the same small lambda, which fills the
 * error text if one is wanted and returns false.
 */
#include "views/datasetexport.h"

#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "output/delimitedwriter.h"
#include "output/outputwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace
{

QString unableToWrite(const QString &path)
{
    return QCoreApplication::translate("DatasetExport", "Unable to write to '%1'.")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace

bool exportDataset(const Dataset &dataset, const QString &path, int format, QString *warning,
                   QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (path.isEmpty())
        return fail(unableToWrite(path));
    if (format < 0 || format >= NoFileFormat || isExcelFormat(format))
        return fail(writerNotSupportedMessage(format));

    TextWriteOptions options;
    options.encoding = QStringLiteral("UTF-8");
    options.writeHeader = true;
    const OutputWriter *writer = nullptr;
    const bool delimitedType =
        format == FormatDelimited || format == FormatFixedWidth || format == FormatPlainText;
    if (delimitedType) {
        // Only the text after the last dot counts, in either case: "a.tsv" and "a.TXT" give tabs,
        // while "a.csv" and "a.tab.csv" give commas.
        const bool tab = QFileInfo(path).suffix().startsWith(QLatin1Char('t'), Qt::CaseInsensitive);
        options.byteOrderMark = true;
        options.delimiter = tab ? DelimiterTab : DelimiterComma;
        options.quoting = tab ? OutputQuotingNever : OutputQuotingAsNeeded;
        options.lineEnding = LineEndingWindows;
    } else {
        writer = outputWriterFor(format);
        if (!writer)
            return fail(writerNotSupportedMessage(format));
        options.byteOrderMark = fileFormatByteOrderMarkByDefault(format);
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(unableToWrite(path));
    QTextStream stream(&file);
    QString message;
    QString reason;
    const bool written =
        delimitedType ? writeDelimited(stream, dataset, options, &message, WriteProgress(), &reason)
                      : writer->write(stream, dataset, options, WriteProgress(), &message, &reason);
    // Pushes the stream's buffered text into the file, so that the checks below also see errors
    // from the last part of the data.
    stream.flush();
    // The tests run from left to right, so commit, which replaces the target file, is reached only
    // when everything before it succeeded.
    if (!written || stream.status() != QTextStream::Ok || file.error() != QFileDevice::NoError ||
        !file.commit()) {
        file.cancelWriting();
        return fail(unableToWrite(path));
    }
    // Set on success only; after a failure the caller's warning text is left as it was.
    if (warning)
        *warning = message;
    return true;
}
