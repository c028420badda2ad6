/*
 * Replaces $(name) variables with facts about the computer, the moment, the dataset and the input
 * file. One table of names feeds both the list of variables and the test whether a name in a text
 * is known. A single variable and a whole text both end in valueOf(), which looks the facts up at
 * the time of the call. A malformed or unknown single variable gives an empty string, whereas a
 * text keeps unknown forms as typed.
 */
#include "input/metainfo.h"

#include "data/dataset.h"
#include "data/environment.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

namespace
{

// metaInfoVariables() returns the names in this order, so a new one goes in at its sorted place.
// It also needs a branch in valueOf(), or it would be replaced by an empty string.
const QStringList &variableNames()
{
    static const QStringList names = {
        QStringLiteral("ComputerName"),    QStringLiteral("CurrentDate"),
        QStringLiteral("CurrentDateTime"), QStringLiteral("DataColumns"),
        QStringLiteral("DataRows"),        QStringLiteral("DataValues"),
        QStringLiteral("FileCreatedDate"), QStringLiteral("FileCreatedDateTime"),
        QStringLiteral("FileName"),        QStringLiteral("FilePath"),
        QStringLiteral("FileSheetName"),   QStringLiteral("FileSizeBytes"),
        QStringLiteral("FileUpdatedDate"), QStringLiteral("FileUpdatedDateTime"),
        QStringLiteral("FolderPath"),      QStringLiteral("UserName")};
    return names;
}

bool isFileVariable(const QString &name)
{
    return name.startsWith(QLatin1String("File")) || name == QLatin1String("FolderPath");
}

// Uses the default locale, so digits may be grouped: 1234567 becomes 1,234,567 under US English.
QString number(qint64 n)
{
    return QLocale().toString(n);
}

// A date or date and time; empty when the file system keeps none (no 1970 stand-in).
QString dateText(const QDateTime &when, bool withTime)
{
    if (!when.isValid())
        return QString();
    return withTime ? when.toString(Qt::ISODate) : when.date().toString(Qt::ISODate);
}

QString valueOf(const QString &name, const QString &path, const QString &sheet,
                const Dataset &dataset)
{
    if (name == QLatin1String("ComputerName"))
        return computerName();
    if (name == QLatin1String("CurrentDate"))
        return QDate::currentDate().toString(Qt::ISODate);
    if (name == QLatin1String("CurrentDateTime"))
        return QDateTime::currentDateTime().toString(Qt::ISODate);
    if (name == QLatin1String("DataColumns"))
        return number(dataset.columnCount());
    if (name == QLatin1String("DataRows"))
        return number(dataset.rowCount());
    // Widened before the multiplication: 100000 rows of 30000 columns make 3000000000 values, more
    // than a 32-bit int holds.
    if (name == QLatin1String("DataValues"))
        return number(qint64(dataset.rowCount()) * dataset.columnCount());
    if (name == QLatin1String("UserName"))
        return userName();
    if (!isFileVariable(name) || path.isEmpty())
        return QString();
    // Answered before the file is looked up, so the sheet name is given even when the file is
    // gone.
    if (name == QLatin1String("FileSheetName"))
        return sheet;
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("(file not found)");
    if (name == QLatin1String("FileName"))
        return info.fileName();
    if (name == QLatin1String("FilePath"))
        return QDir::toNativeSeparators(info.absoluteFilePath());
    if (name == QLatin1String("FolderPath"))
        return QDir::toNativeSeparators(info.absolutePath());
    if (name == QLatin1String("FileSizeBytes"))
        return number(info.size());
    if (name == QLatin1String("FileCreatedDate"))
        return dateText(info.birthTime(), false);
    if (name == QLatin1String("FileCreatedDateTime"))
        return dateText(info.birthTime(), true);
    if (name == QLatin1String("FileUpdatedDate"))
        return dateText(info.lastModified(), false);
    if (name == QLatin1String("FileUpdatedDateTime"))
        return dateText(info.lastModified(), true);
    return QString();
}

} // namespace

QString metaInfoVariable(const QString &name)
{
    return QStringLiteral("$(%1)").arg(name);
}

QStringList metaInfoVariables(bool withFileVariables)
{
    QStringList variables;
    for (const QString &name : variableNames()) {
        if (withFileVariables || !name.startsWith(QLatin1String("File")))
            variables.append(metaInfoVariable(name));
    }
    return variables;
}

QString metaInfoValue(const QString &variable, const QString &path, const QString &sheet,
                      const Dataset &dataset)
{
    if (!variable.startsWith(QLatin1String("$(")) || !variable.endsWith(QLatin1Char(')')))
        return QString();
    // Drops the two opening characters and the closing one: $(DataRows) has 11 characters, so 8
    // are taken from index 2. The shortest form that gets here, $(), gives an empty name.
    return valueOf(variable.mid(2, variable.size() - 3), path, sheet, dataset);
}

QString expandMetaInfo(const QString &text, const QString &path, const QString &sheet,
                       const Dataset &dataset)
{
    if (!text.contains(QLatin1String("$(")))
        return text;
    // Each value is worked out once per call, so a repeated $(CurrentDateTime) shows the same time
    // throughout.
    QHash<QString, QString> values;
    QString result;
    result.reserve(text.size());
    int position = 0;
    while (position < text.size()) {
        const int start = text.indexOf(QLatin1String("$("), position);
        if (start < 0) {
            result.append(QStringView(text).mid(position));
            break;
        }
        result.append(QStringView(text).mid(position, start - position));
        const int end = text.indexOf(QLatin1Char(')'), start + 2);
        const QString name = end < 0 ? QString() : text.mid(start + 2, end - start - 2);
        // FolderPath does not start with File, so without a path it counts as known and is
        // replaced by an empty string.
        const bool known = end >= 0 && variableNames().contains(name) &&
                           (!name.startsWith(QLatin1String("File")) || !path.isEmpty());
        // Only the opening is copied and the scan goes on right behind it, so a variable inside an
        // unknown form is still found: $(x$(DataRows) keeps $(x and expands the rest.
        if (!known) {
            result.append(QLatin1String("$("));
            position = start + 2;
            continue;
        }
        auto it = values.constFind(name);
        if (it == values.constEnd())
            it = values.insert(name, valueOf(name, path, sheet, dataset));
        result.append(it.value());
        position = end + 1;
    }
    return result;
}
