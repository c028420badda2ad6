/*
 * Replaces variables in braces, such as {date} or {alias.folder}, in texts, output paths and sheet
 * names, and writes the help text that lists them. Each expansion fills a fresh VariableTable,
 * alias variables before global ones, and runs it over the text once; values come from getters
 * that are called only when their variable occurs. A clock shared by the getters fixes one moment
 * for the whole call, so date and time parts agree with each other, also between a path and its
 * sheet.
 */
#include "data/filenamevariables.h"

#include "data/environment.h"
#include "data/paths.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace
{

// The variables known to one expansion, each with its value computed on first use.
class VariableTable
{
public:
    using Getter = std::function<QString()>;

    // Adds a variable unless one of that text is already known: the first one added wins.
    void add(const QString &variable, Getter getter)
    {
        // Ignoring later duplicates makes the order of the add calls the order of precedence,
        // which expandOnce relies on.
        if (variable.isEmpty() || m_index.contains(variable))
            return;
        m_index.insert(variable, int(m_entries.size()));
        m_entries.push_back({variable, std::move(getter), std::nullopt});
    }

    // One pass over `text`: at each "{" the longest known variable starting there is
    // replaced; inserted values are not scanned again.
    QString expand(const QString &text)
    {
        if (!text.contains(QLatin1Char('{')))
            return text;
        QString result;
        result.reserve(text.size());
        int i = 0;
        while (i < text.size()) {
            const int brace = text.indexOf(QLatin1Char('{'), i);
            if (brace < 0) {
                result += text.midRef(i);
                break;
            }
            result += text.midRef(i, brace - i);
            Entry *match = nullptr;
            // All entries are tried because one variable can begin with another: aliases "a" and
            // "a}b" give "{a}" and "{a}b}", and the longer must win whatever the order of adding.
            // The pointer stays valid as nothing is added during an expansion.
            for (Entry &entry : m_entries) {
                if (text.midRef(brace).startsWith(entry.variable) &&
                    (!match || entry.variable.size() > match->variable.size()))
                    match = &entry;
            }
            if (match) {
                // The value is kept after the first use, so a variable that occurs twice gives the
                // same text and its getter runs once.
                if (!match->value)
                    match->value = match->getter();
                result += *match->value;
                i = brace + match->variable.size();
            } else {
                // An unmatched brace is copied and the scan resumes right after it, so "{x}" stays
                // as it is and "{{date}" still has its date replaced.
                result += QLatin1Char('{');
                i = brace + 1;
            }
        }
        return result;
    }

private:
    struct Entry {
        QString variable;
        Getter getter;
        std::optional<QString> value;
    };
    // A vector keeps the order of adding; the hash beside it only serves to detect duplicates.
    std::vector<Entry> m_entries;
    QHash<QString, int> m_index;
};

QString braced(const QString &name)
{
    return QLatin1Char('{') + name + QLatin1Char('}');
}

QString aliasPart(const QString &alias, const char *part)
{
    return braced(alias + QLatin1Char('.') + QLatin1String(part));
}

// The global variables; `clock` gives the moment that the date and time variables show.
void addGlobalVariables(VariableTable &table, const QString &documentPath,
                        const std::function<QDateTime()> &clock)
{
    // The lambdas capture a copy of the function, not this reference, and can therefore outlive
    // the call. Copies of a clock made by clockAt share its stored moment.
    const auto &now = clock;
    // Only the format pointer is captured, so callers must pass string literals, which live as
    // long as the program.
    const auto stamp = [now](const char *format) {
        return [now, format]() { return now().toString(QLatin1String(format)); };
    };
    table.add(dateVariable(),
              [now]() { return now().date().toString(QStringLiteral("yyyy_MM_dd")); });
    table.add(timeVariable(),
              [now]() { return now().time().toString(QStringLiteral("HH_mm_ss_zzz")); });
    table.add(dateTimeVariable(), stamp("yyyy_MM_dd_HH_mm_ss_zzz"));
    table.add(QStringLiteral("{day}"), stamp("dd"));
    table.add(QStringLiteral("{month}"), stamp("MM"));
    table.add(QStringLiteral("{year}"), stamp("yyyy"));
    table.add(QStringLiteral("{hour}"), stamp("HH"));
    table.add(QStringLiteral("{minute}"), stamp("mm"));
    table.add(QStringLiteral("{second}"), stamp("ss"));
    table.add(versionVariable(), []() {
        return QStringLiteral("v%1_%2_%3").arg(VersionMajor).arg(VersionMinor).arg(VersionPatch);
    });
    table.add(QStringLiteral("{computername}"), []() { return computerName(); });
    table.add(QStringLiteral("{username}"), []() { return userName(); });
    // baseName stops at the first dot, so "load.v2.x" gives "load"; the alias variables use
    // completeBaseName, which stops at the last. A document without a path gives an empty text.
    table.add(transformFileNameVariable(), [documentPath]() {
        return documentPath.isEmpty() ? QString() : QFileInfo(documentPath).baseName();
    });
}

struct AliasValues {
    QString alias;
    QString fileName;
    QString folder;
    QString lastFolder;
    QString extension;
    QString sheet;
};

// Splits an input path into the values of its alias variables. The sheet is separated first so
// that it cannot end up in the file name or extension. "sales.2024.xlsx" with sheet "Q1" gives
// file name "sales.2024", alias value "sales.2024_Q1" and extension "xlsx"; without a sheet the
// alias value is just the file name.
AliasValues aliasValues(const QString &inputPath)
{
    const QFileInfo file(pathWithoutSheet(inputPath));
    AliasValues v;
    v.sheet = sheetOfPath(inputPath);
    v.fileName = file.completeBaseName();
    v.alias = v.sheet.isEmpty() ? v.fileName : v.fileName + QLatin1Char('_') + v.sheet;
    // A relative path is resolved against the current directory, so the folder is always absolute.
    v.folder = QDir::toNativeSeparators(file.absoluteDir().absolutePath());
    v.lastFolder = lastPathComponent(v.folder);
    v.extension = file.suffix();
    return v;
}

// A clock that gives `now`, or when that is invalid reads the current time once, on first
// use, and then keeps giving that moment.
std::function<QDateTime()> clockAt(const QDateTime &now)
{
    // The moment sits behind a shared pointer because std::function copies its target: with a
    // plain captured value every copy would read the time for itself, and {second} could disagree
    // with {datetime}.
    auto cached = std::make_shared<QDateTime>(now);
    return [cached]() {
        if (!cached->isValid())
            *cached = QDateTime::currentDateTime();
        return *cached;
    };
}

QString expandOnce(const QString &text, const QString &documentPath,
                   const QList<QPair<QString, AliasValues>> &aliases, bool withLastFolder,
                   const std::function<QDateTime()> &clock)
{
    VariableTable table;
    // Alias variables come first, so that an alias named like a global variable wins.
    for (const auto &entry : aliases) {
        const QString &a = entry.first;
        const AliasValues v = entry.second;
        table.add(aliasVariable(a), [v]() { return v.alias; });
        table.add(aliasFileNameVariable(a), [v]() { return v.fileName; });
        table.add(aliasFolderVariable(a), [v]() { return v.folder; });
        // When this is off, the variable is not known at all, so its text remains in the result
        // unchanged rather than turning empty.
        if (withLastFolder)
            table.add(aliasLastFolderVariable(a), [v]() { return v.lastFolder; });
        table.add(aliasExtensionVariable(a), [v]() { return v.extension; });
        table.add(aliasSheetVariable(a), [v]() { return v.sheet; });
    }
    addGlobalVariables(table, documentPath, clock);
    return table.expand(text);
}

} // namespace

QString dateVariable()
{
    return QStringLiteral("{date}");
}
QString timeVariable()
{
    return QStringLiteral("{time}");
}
QString dateTimeVariable()
{
    return QStringLiteral("{datetime}");
}
QString versionVariable()
{
    return QStringLiteral("{version}");
}
QString transformFileNameVariable()
{
    return QStringLiteral("{transformfname}");
}

QString aliasVariable(const QString &alias)
{
    return braced(alias);
}
QString aliasFileNameVariable(const QString &alias)
{
    return aliasPart(alias, "fname");
}
QString aliasFolderVariable(const QString &alias)
{
    return aliasPart(alias, "folder");
}
QString aliasLastFolderVariable(const QString &alias)
{
    return aliasPart(alias, "lastfolder");
}
QString aliasExtensionVariable(const QString &alias)
{
    return aliasPart(alias, "ext");
}
QString aliasSheetVariable(const QString &alias)
{
    return aliasPart(alias, "sheet");
}

void expandGlobalVariables(const QString &documentPath, QString &text)
{
    expandGlobalVariables(documentPath, text, QDateTime());
}

void expandGlobalVariables(const QString &documentPath, QString &text, const QDateTime &now)
{
    // There are no aliases here, so alias variables in the text stay as they are for a later
    // expansion.
    text = expandOnce(text, documentPath, {}, true, clockAt(now));
}

void expandFileNameVariables(const QString &documentPath, const QHash<QString, QString> &inputPaths,
                             QString &path, QString &sheet)
{
    expandFileNameVariables(documentPath, inputPaths, path, sheet, QDateTime());
}

void expandFileNameVariables(const QString &documentPath, const QHash<QString, QString> &inputPaths,
                             QString &path, QString &sheet, const QDateTime &now)
{
    // An invalid `now` means the current time. One clock serves both expansions below, so
    // milliseconds in the path and in the sheet are the same.
    const std::function<QDateTime()> clock = clockAt(now);
    // Sorted aliases make the result independent of the hash order.
    QStringList names = inputPaths.keys();
    // Order matters when two aliases yield the same variable: "a" sorts before an alias named
    // "a.fname", so {a.fname} is the file name of "a".
    names.sort();
    QList<QPair<QString, AliasValues>> aliases;
    for (const QString &name : names)
        aliases.append({name, aliasValues(inputPaths.value(name))});

    path = expandOnce(path, documentPath, aliases, true, clock);
    // An empty sheet name stays empty. The alias values were taken from the input paths
    // beforehand, so the path just expanded has no influence on the sheet.
    if (!sheet.isEmpty())
        sheet = expandOnce(sheet, documentPath, aliases, false, clock);
}

QString fileNameVariablesHelp(const QStringList &aliases, const QMap<QString, bool> &excelAliases)
{
    QStringList lines;
    for (const QString &alias : aliases) {
        // The limit counts lines, not aliases. Each alias adds four lines, or five for Excel, so
        // the count is at most 5 before the second alias and at least 8 before the third: two
        // aliases are described, and further ones become "etc...".
        if (lines.size() >= 6) {
            lines << QStringLiteral("\n  etc...");
            break;
        }
        // Both values go into a single arg call, because chained calls would also replace a "%2"
        // that is part of an alias.
        lines << QStringLiteral("\n  %1 is replaced with the file stem (and Excel sheet, if "
                                "Excel) of the input with alias '%2'")
                     .arg(aliasVariable(alias), alias);
        lines << QStringLiteral("\n  %1 is replaced with the file stem of the input with "
                                "alias '%2'")
                     .arg(aliasFileNameVariable(alias), alias);
        lines << QStringLiteral("\n  %1 is replaced with the folder of the input with alias '%2'")
                     .arg(aliasFolderVariable(alias), alias);
        lines << QStringLiteral("\n  %1 is replaced with the file extension of the input with "
                                "alias '%2'")
                     .arg(aliasExtensionVariable(alias), alias);
        // An alias absent from the map counts as not being Excel.
        if (excelAliases.value(alias, false))
            lines << QStringLiteral("\n  %1 is replaced with the Excel sheet of the input with "
                                    "alias '%2'")
                         .arg(aliasSheetVariable(alias), alias);
    }
    lines << QStringLiteral("\n  %1, %2 and %3 are replaced by the processing date, time and "
                            "datetime.")
                 .arg(dateVariable(), timeVariable(), dateTimeVariable());
    // Each line brings its own leading line break, so the parts are joined with nothing between
    // them, and the result itself starts with a line break.
    return lines.join(QString());
}
