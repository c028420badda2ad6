/*
 * Builds the shell text that runs a saved document from the command line, and gathers the reasons
 * why items were left out. The argument list grows in a fixed order: program, document, input
 * overrides, output overrides, chart overrides, then the general options. The alias set filled by
 * the input pass is read by the output and chart passes, so inputs must come first. Arguments that
 * come from names, paths or aliases are quoted as they are added, which lets the finished list be
 * joined with blanks and then wrapped in a loop or a script.
 */
#include "document/commandlinetext.h"

#include "charts/chartnode.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/paths.h"
#include "graph/graphscene.h"
#include "input/inputnode.h"
#include "output/outputnode.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QStringList>

namespace
{

QString trText(const char *text)
{
    return QCoreApplication::translate("CommandLineText", text);
}

// The result goes into the command unquoted, so the name must hold no character that is special to
// a shell.
QString option(const char *name)
{
    return QStringLiteral("-%1").arg(QLatin1String(name));
}

// Dereferences the scene without a check, so callers test for null first.
template <typename T> QList<T *> itemsOf(const GraphScene *scene, int type)
{
    QList<T *> items;
    const QList<Node *> nodes = scene->nodesOfType(type, false);
    for (Node *node : nodes) {
        // A node of the right type number but another class is dropped, so the returned list holds
        // no null pointers.
        if (auto *item = dynamic_cast<T *>(node))
            items << item;
    }
    return items;
}

// True only when the column is set and also found in the data of the single upstream node. Without
// an upstream node or its dataset the answer is false, even if a column was chosen.
bool hasFilesColumn(const OutputNode *output)
{
    if (output->filesColumn().isNull())
        return false;
    const Node *upstream = output->singleUpstreamNode();
    const Dataset *data = upstream ? upstream->dataset() : nullptr;
    return data && data->columnIndexForRef(output->filesColumn()).isValid();
}

} // namespace

// Nothing is special to the shell between single quotes except the closing quote itself. Each one
// in the text therefore ends the quoted piece, adds an escaped quote and opens a new piece: it's
// becomes 'it'\''s'. Empty text gives '', which still counts as one argument.
QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Collects ordinary characters until a wildcard or the end of the text, then quotes them as one
// piece: my file*.csv becomes 'my file'*'.csv'. A bracket is quoted too, so it matches only
// itself.
QString shellWildcard(const QString &wildcard)
{
    QString result;
    QString literal;
    for (const QChar c : wildcard) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?')) {
            if (!literal.isEmpty())
                result += shellQuoted(literal);
            literal.clear();
            result += c;
        } else {
            literal += c;
        }
    }
    if (!literal.isEmpty())
        result += shellQuoted(literal);
    return result;
}

// A null scene is allowed: the command then has no overrides and the warnings say so.
QString commandLineText(const GraphScene *scene, const QString &programPath,
                        const QString &documentPath, bool modified,
                        const CommandLineTextOptions &options, QString *warningsText)
{
    QStringList parts;
    QStringList warnings;
    parts << shellQuoted(programPath) << shellQuoted(documentPath);

    // Inputs: every file or folder input that feeds an output gets one override.
    QSet<QString> inputAliases;
    const QList<InputNode *> inputs =
        scene ? itemsOf<InputNode>(scene, InputItemType) : QList<InputNode *>();
    for (InputNode *input : inputs) {
        if (!input->isFile() && !input->isFolder())
            continue;
        const QString alias = input->alias();
        // Checked before the alias, so an unconnected input never claims its alias and a connected
        // one can still use it.
        if (input->downstreamOfType(OutputItemType, false).isEmpty()) {
            warnings << trText("Input with alias '%1' is not connected to an output and will be "
                               "ignored.")
                            .arg(alias);
        } else if (alias.isEmpty()) {
            warnings << trText("Empty input alias.");
        } else if (inputAliases.contains(alias)) {
            warnings << trText("Input alias '%1' occurs more than once.").arg(alias);
        } else {
            inputAliases.insert(alias);
            if (input->isFile()) {
                parts << option("file");
                if (options.loop && alias == options.loopAlias) {
                    // The loop variable stays outside the quotes so the shell fills it in;
                    // the adjacent quoted pieces make one argument.
                    QString value =
                        shellQuoted(alias + QLatin1Char('=')) + QStringLiteral("\"$f\"");
                    // With alias in and suffix [A] the argument reads 'in='"$f"'[A]', which the
                    // shell passes on as one word.
                    if (!options.sheetSuffix.isEmpty())
                        value += shellQuoted(options.sheetSuffix);
                    parts << value;
                } else {
                    parts << shellQuoted(alias + QLatin1Char('=') + input->nativePath(true));
                }
            } else {
                parts << option("folder")
                      << shellQuoted(alias + QLatin1Char('=') + input->folderSpecText());
            }
        }
    }
    if (inputAliases.isEmpty())
        warnings << trText("No input aliases that can be used.");

    // Outputs: one override per single-file output; a multi-file output names its files
    // from a column and needs none.
    bool written = false;
    QSet<QString> outputAliases;
    const QList<OutputNode *> outputs =
        scene ? itemsOf<OutputNode>(scene, OutputItemType) : QList<OutputNode *>();
    for (OutputNode *output : outputs) {
        const QString alias = output->alias();
        if (output->upstreamOfType(InputItemType, false).isEmpty()) {
            warnings << trText("Output with alias '%1' is not connected to an input and will be "
                               "ignored.")
                            .arg(alias);
        } else if (output->writeMode() == WriteDisabled) {
            // An output that is switched off does not count as written, so it cannot hold back the
            // closing warning that nothing is written.
            warnings << trText("Output with alias '%1' has 'Write mode'='%2' and will be ignored.")
                            .arg(alias, writeModeName(output->writeMode()));
        } else if (inputAliases.contains(alias)) {
            // One override carries one value, so a shared alias would point the input and the
            // output at the same file.
            warnings << trText("Alias '%1' occurs for both input and output.").arg(alias);
        } else if (alias.isEmpty()) {
            warnings << trText("Empty output alias");
        } else if (outputAliases.contains(alias)) {
            warnings << trText("Output alias '%1' occurs more than once.").arg(alias);
        } else if (output->singleOrMulti() == MultipleFiles) {
            // Counts as written although no override is added.
            if (hasFilesColumn(output))
                written = true;
            else
                warnings << trText("Files column not set for multi-file output with alias '%1'.")
                                .arg(alias);
        } else {
            parts << option("file")
                  << shellQuoted(alias + QLatin1Char('=') + output->nativePath(true));
            written = true;
            outputAliases.insert(alias);
        }
    }

    QSet<QString> chartAliases;
    const QList<ChartNode *> charts =
        scene ? itemsOf<ChartNode>(scene, ChartItemType) : QList<ChartNode *>();
    for (ChartNode *chart : charts) {
        if (!chart->writesFile())
            continue;
        const QString alias = chart->alias();
        if (chart->upstreamOfType(InputItemType, false).isEmpty()) {
            warnings << trText("Chart with alias '%1' is not connected to an Input item and will "
                               "be ignored.")
                            .arg(alias);
        } else if (inputAliases.contains(alias)) {
            warnings << trText("Alias '%1' occurs for both Input and Chart items.").arg(alias);
        } else if (alias.isEmpty()) {
            warnings << trText("Empty chart alias");
        } else if (chartAliases.contains(alias)) {
            warnings << trText("Chart alias '%1' occurs more than once.").arg(alias);
        } else {
            parts << option("file") << shellQuoted(alias + QLatin1Char('=') + chart->path());
            chartAliases.insert(alias);
            written = true;
        }
    }
    if (!written)
        warnings << trText("No %1 are written to.").arg(trText("Output/Chart items"));

    parts << option("cli");
    if (options.verbosity != VerbositySilent) {
        parts << option("verbosity") << QString::number(options.verbosity);
        const QString logPath = options.logPath.trimmed();
        // Reached only above Silent. Verbosity 2, path /tmp/a.log and append off give: -verbosity
        // 2 -log '/tmp/a.log' -overwrite.
        if (options.logging && !logPath.isEmpty()) {
            parts << option("log") << shellQuoted(logPath);
            if (!options.append)
                parts << option("overwrite");
        }
    }
    QString text = parts.join(QLatin1Char(' '));

    if (options.loop) {
        QString folder = options.loopFolder;
        QString glob = shellWildcard(options.loopMatching);
        if (!folder.isEmpty()) {
            // Trailing slashes go, but a lone "/" stays: /data/in// becomes /data/in.
            while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
                folder.chop(1);
            // The root folder adds nothing before the slash, otherwise the pattern would start
            // with two. An empty folder skips this block, and the pattern is then matched in the
            // shell's working folder.
            glob = (folder == QLatin1String("/") ? QString() : shellQuoted(folder)) +
                   QLatin1Char('/') + glob;
        }
        QString body = text;
        if (options.pauseSeconds >= 1)
            body += QStringLiteral("; sleep %1").arg(options.pauseSeconds);
        // A pattern that matches nothing is left by the shell as plain text, so the -e test skips
        // that single false name. Both texts are filled in by one arg call, so a %2 inside a
        // folder name is not taken for a placeholder.
        text =
            QStringLiteral("for f in %1; do [ -e \"$f\" ] || continue; %2; done").arg(glob, body);
    }
    // The interpreter line must be the very first text of a script, so it is added after the loop
    // is wrapped.
    if (!options.terminal)
        text = QStringLiteral("#!/bin/sh\n") + text + QLatin1Char('\n');

    // The command reads the document from disk, where unsaved changes are absent.
    if (modified)
        warnings << trText("This .transform file has unsaved changes.");
    // Assigned even when there are no warnings, which clears any earlier text of the caller.
    if (warningsText)
        *warningsText = warnings.join(QLatin1Char('\n'));
    return text;
}
