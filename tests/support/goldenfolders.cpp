/*
 * Finds the golden cases in the fixture tree and reads their files into forms a test can compare.
 * goldenCases lists the case folders, readGoldenOptions and readGoldenLines build on
 * readGoldenText, and readGoldenCsv loads a table. goldenCsvText goes the other way and turns a
 * dataset into text that ends as readGoldenText's does, without line breaks, so the two can be
 * compared directly.
 */
#include "goldenfolders.h"

#include "data/enumerationsio.h"
#include "input/delimitedreader.h"
#include "input/textblocks.h"
#include "output/delimitedwriter.h"

#include <QDir>
#include <QFile>
#include <QTextCodec>
#include <QTextStream>

#include <new>

// Cases lie two folders deep, and both levels are sorted by name to keep the order stable. A
// folder A with b in it gives the group "A" and the name "A/b"; loose files are passed over, and a
// missing area gives an empty list.
QList<GoldenCase> goldenCases(const QString &area)
{
    QList<GoldenCase> cases;
    const QDir root(QStringLiteral(QUARROW_FIXTURES "/") + area);
    const QDir::Filters folders = QDir::Dirs | QDir::NoDotAndDotDot;
    for (const QString &group : root.entryList(folders, QDir::Name)) {
        const QDir groupDir(root.filePath(group));
        for (const QString &name : groupDir.entryList(folders, QDir::Name))
            cases.append({group, group + QLatin1Char('/') + name, groupDir.filePath(name)});
    }
    return cases;
}

bool readGoldenOptions(const QString &path, GoldenOptions *options, QString *error)
{
    options->clear();
    const QString text = readGoldenText(path);
    // Null means the file could not be opened, which counts as a case without options rather than
    // an error.
    if (text.isNull())
        return true;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        // Refuses a line without "=" (index -1) and one that starts with it (index 0).
        if (equals < 1) {
            *error = QStringLiteral("%1:%2: expected name=value").arg(path).arg(i + 1);
            return false;
        }
        // Only the name is trimmed, and only the first "=" splits: "a = b=c" gives the name "a"
        // and the value " b=c". Repeated names are kept, in file order.
        options->append({line.left(equals).trimmed(), line.mid(equals + 1)});
    }
    return true;
}

QString readGoldenText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    // The pairs must go first; otherwise each "\r\n" would turn into two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // An empty file must not come back null, since null tells callers that the file could not be
    // read.
    return text.isNull() ? QStringLiteral("") : text;
}

QStringList readGoldenLines(const QString &path)
{
    const QString text = readGoldenText(path);
    // Splitting an empty text would give one empty line, so that case is handled apart.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

bool readGoldenCsv(const QString &path, Dataset *data, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1").arg(path);
        return false;
    }
    TextBlocks text(&file, QTextCodec::codecForName("UTF-8"));
    Dataset all;
    // The header line is collected as an ordinary row here and told apart further down.
    ReadRowCollector rows(all, false, false, false);
    try {
        DelimitedText::parseQuoted(text, QLatin1Char(','), false, 0, rows,
                                   DelimitedText::Progress());
    } catch (const std::bad_alloc &) {
        *error = QStringLiteral("%1 is too big").arg(path);
        return false;
    }
    // Reached only after a complete parse, so on failure the caller's data stays as it was.
    rows.finish();
    *data = Dataset();
    data->setColumnCount(all.columnCount());
    // Row 0 holds the column names, so the data starts at row 1. A file with only a header line
    // gives columns and no rows; an empty one gets no header.
    for (int r = 1; r < all.rowCount(); ++r)
        data->appendRow(all.row(RowIndex(r)));
    if (all.rowCount() > 0 && data->hasColumns())
        data->setHeader(all.row(RowIndex(0)));
    return true;
}

QString goldenCsvText(const Dataset &data)
{
    QString text;
    QTextStream stream(&text);
    writeDelimited(stream, data, false, QStringLiteral("UTF-8"), DelimiterComma, QLatin1Char(','),
                   OutputQuotingAsNeeded, LineEndingUnix, data.hasHeader(), nullptr, nullptr);
    // Drops the final line break as readGoldenText does; with it, equal tables would compare as
    // different.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// The match is exact: any other text, "done" included, gives -1.
int goldenStatus(const QString &text)
{
    if (text == QLatin1String("Done"))
        return StatusDone;
    if (text == QLatin1String("Error"))
        return StatusError;
    if (text == QLatin1String("To do"))
        return StatusToDo;
    return -1;
}
