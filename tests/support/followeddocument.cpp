/*
 * Writes a small document with its CSV input files, runs it in a scene and reads back what the
 * items hold. A test calls writeFollowedDocument for the path, gives that path to
 * openFollowedDocument, and may then change the file of input 1 through readFollowedFileAgain,
 * which runs the items again. The remaining functions look items up by id in the same scene and
 * return rows, saved option fields or chart column names as plain text to compare. They show the
 * state after the last run, so they belong after it.
 */
#include "support/followeddocument.h"

#include "support/documentfiles.h"
#include "support/scenefixture.h"
#include "support/storedoptionsdocument.h"
#include "support/testfiles.h"

#include "charts/chartnode.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "graph/transformnode.h"
#include "transform/parameter.h"
#include "transform/transform.h"

#include <QDir>
#include <QFileInfo>

// The document of writeFollowedDocument (followeddocument.h).
QString writeFollowedDocument(const QString &dir, const QList<FollowedInput> &inputs,
                              const QList<FollowedTransform> &transforms,
                              const QList<FollowedChart> &charts, const QString &outputs,
                              const QString &extraConnections)
{
    // The three texts grow side by side, because each transform and chart adds its connections
    // while its own element is built.
    QString inputText, transformText, connections;
    for (const FollowedInput &input : inputs) {
        // The input's path is stored in full, inside dir, and its alias is the file's base name:
        // "in.csv" gets the alias "in".
        const QString path = QDir(dir).filePath(input.file);
        writeFileBytes(path, input.text);
        // Put together without arg(): the delimiter's escape reads as a place marker.
        inputText += QStringLiteral("<input medium=\"0\" id=\"") + QString::number(input.id) +
                     QStringLiteral("\" header=\"1\" path=\"") + path.toHtmlEscaped() +
                     QStringLiteral("\" file_type=\"0\" alias=\"") +
                     QFileInfo(input.file).baseName() + QStringLiteral("\" ignore_empty_cols=\"") +
                     QString::number(int(input.ignoreEmptyColumns)) +
                     QStringLiteral("\" delimiter=\"1\" custom_delimiter=\"%2C\" "
                                    "encoding=\"UTF-8\" pos_v12=\"120&#31;") +
                     QString::number(input.y) + QStringLiteral("\"/>\n");
    }
    for (const FollowedTransform &transform : transforms) {
        QString options;
        for (const auto &option : transform.options) {
            const QString names = std::get<3>(option);
            // The value is escaped for the attribute, while the column names go in as given, since
            // they are already percent-encoded. The column_names piece first closes the value
            // attribute's quote, and the last piece closes whichever attribute came last; without
            // names the attribute is left out altogether.
            options +=
                QStringLiteral("<parameter name=\"") + std::get<0>(option) +
                QStringLiteral("\" type=\"") + QString::number(std::get<1>(option)) +
                QStringLiteral("\" value=\"") + std::get<2>(option).toHtmlEscaped() +
                (names.isEmpty() ? QString() : QStringLiteral("\" column_names=\"") + names) +
                QStringLiteral("\"/>\n");
        }
        // The options go in by replace() after the arg() calls, so that percent escapes inside
        // them are not taken for place markers. The horizontal position follows the id in a cycle
        // of three: id 3 lies at 360, 4 at 600, 5 at 840 and 6 at 360 again.
        transformText += QStringLiteral("<transform id=\"%1\" name=\"%2\" pos_v12=\"%3&#31;%4\">"
                                        "<parameters>\n%5</parameters></transform>\n")
                             .arg(transform.id)
                             .arg(transform.name)
                             .arg(360 + 240 * (transform.id % 3))
                             .arg(transform.y)
                             .replace(QStringLiteral("%5"), options);
        // One connection per source, in the order of the from list; an empty list leaves the
        // transform without an input.
        for (int from : transform.from)
            connections += QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>\n")
                               .arg(from)
                               .arg(transform.id);
    }
    QString chartText;
    for (const FollowedChart &chart : charts) {
        // Both column texts go into one arg() call, which fills its markers in a single pass, so a
        // percent escape in the X column cannot be mistaken for the marker of the Y columns.
        chartText += QStringLiteral("<chart id=\"%1\" chart_type=\"1\" chart_x_column=\"%2\" "
                                    "chart_y_columns=\"%3\" pos_v12=\"600&#31;120\"/>\n")
                         .arg(chart.id)
                         .arg(chart.xColumn, chart.yColumns);
        connections += QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>\n")
                           .arg(chart.from)
                           .arg(chart.id);
    }
    // The sections are joined with + because their texts contain percent escapes that arg() would
    // misread. The caller's outputs and connections are inserted unescaped and must be well-formed
    // elements.
    const QString text = QStringLiteral("<!DOCTYPE Quarrow>\n<root>\n<meta><version "
                                        "value=\"86\"/></meta>\n<inputs>\n") +
                         inputText + QStringLiteral("</inputs>\n<transforms>\n") + transformText +
                         QStringLiteral("</transforms>\n<outputs>\n") + outputs +
                         QStringLiteral("</outputs><charts>\n") + chartText +
                         QStringLiteral("</charts><notes/>\n<connections>\n") + connections +
                         extraConnections + QStringLiteral("</connections>\n</root>\n");
    // The file name is fixed, so one folder holds one such document.
    const QString path = QDir(dir).filePath(QStringLiteral("followed.transform"));
    writeFileBytes(path, text.toUtf8());
    return path;
}

// The cast also yields null for a missing item, so an unknown id and an item of another kind look
// the same to the caller.
Transform *followedTransform(GraphScene *scene, int id)
{
    auto *item = dynamic_cast<TransformNode *>(storedOptionsItem(scene, id));
    return item ? item->transform() : nullptr;
}

// The decoded fields of an option of item `id` in the document the scene saves.
QStringList followedSavedFields(GraphScene *scene, const QString &path, int id,
                                const QString &option, const QString &attribute)
{
    // Failures come back as a one-entry list with a readable reason, so a comparison in a test
    // shows what went wrong instead of an empty list.
    if (!saveDocumentFile(path, scene))
        return {QStringLiteral("not saved")};
    // The option is looked up in the file just written, not in the scene, so the result shows what
    // saving really stores. The first entry with the name wins.
    for (const auto &saved : documentOptionTexts(path, id, attribute)) {
        if (saved.first == option)
            return Parameter::documentTextFields(saved.second);
    }
    return {QStringLiteral("no option")};
}

// Columns a and b with one row 1, 2 give "a,b", a line break and "1,2". Cells are not quoted, so
// the text is meant for comparing, not for parsing. An unknown id gives an empty string; an item
// that is found must have a dataset.
QString followedRows(GraphScene *scene, int id)
{
    const Node *item = storedOptionsItem(scene, id);
    if (!item)
        return QString();
    const Dataset *data = item->dataset();
    QStringList lines{data->columnNames().join(QLatin1Char(','))};
    for (int r = 0; r < data->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < data->columnCount(); ++c)
            cells << data->cell(RowIndex(r), ColumnIndex(c));
        lines << cells.join(QLatin1Char(','));
    }
    return lines.join(QLatin1Char('\n'));
}

// The input item 1 reads its file `path` again with `bytes` in it, and the items run.
bool readFollowedFileAgain(SceneFixture &fixture, const QString &path, const QByteArray &bytes)
{
    if (!writeFileBytes(path, bytes))
        return false;
    // The new bytes must be on disk before the item is marked to do and run, or the run would read
    // the old contents. The document must have an item with id 1.
    storedOptionsItem(fixture.scene(), 1)->setStatus(StatusToDo, true);
    fixture.runAll();
    return true;
}

// Opens the document at `path` into `fixture`'s scene and runs every item.
bool openFollowedDocument(SceneFixture &fixture, const QString &path)
{
    // A document that cannot be loaded is not run.
    if (!loadDocumentFile(path, fixture.scene()))
        return false;
    fixture.runAll();
    return true;
}

// The names of chart `id`'s X column and Y columns among its input's columns ("?" for a
// column the input lacks): "X / Y1,Y2".
QString followedChartColumns(GraphScene *scene, int id)
{
    // An item that is no chart and a chart without an upstream node both end in the same "no chart
    // input" text.
    const auto *chart = dynamic_cast<const ChartNode *>(storedOptionsItem(scene, id));
    const Node *up = chart ? chart->singleUpstreamNode() : nullptr;
    if (!up)
        return QStringLiteral("no chart input");
    const Dataset *data = up->dataset();
    // References are resolved against the upstream dataset as it is now, so a column lost in the
    // last run shows as "?". With X found as a, and Y columns b and a lost one, the result is "a /
    // b,?".
    auto name = [data](const ColumnRef &ref) {
        const ColumnIndex index = data->columnIndexForRef(ref);
        return index.isValid() ? data->columnName(index) : QStringLiteral("?");
    };
    QStringList y;
    for (const ColumnRef &ref : chart->settings().yColumns)
        y << name(ref);
    return name(chart->settings().xColumn) + QStringLiteral(" / ") + y.join(QLatin1Char(','));
}
