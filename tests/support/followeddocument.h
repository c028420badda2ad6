#pragma once

// Documents of a few inputs read from CSV files, transforms with their options as document
// texts, and charts, written into a folder, opened into a scene and run; the file of input 1
// read again; the rows, the saved option texts and the chart columns of the items. For the
// tests of how options follow their columns when the items above give them anew.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <tuple>

class GraphScene;
class SceneFixture;
class Transform;

// One input item of a followed document: its id, file name, contents and height, and
// whether it ignores empty columns.
struct FollowedInput {
    int id;
    QString file;
    QByteArray text;
    int y;
    bool ignoreEmptyColumns = false;
};

// One transform item: id, name, options (name, type, text and the column names of a Unique
// text, percent-encoded and joined by "^", or none), its inputs by id, height.
struct FollowedTransform {
    int id;
    QString name;
    QList<std::tuple<QString, int, QString, QString>> options;
    QList<int> from;
    int y;
};

// A chart item: id, its X column and Y columns as references in document text, its input.
struct FollowedChart {
    int id;
    QString xColumn;
    QString yColumns;
    int from;
};

// Writes the document with the inputs' files into `dir`; its path. `outputs` is put into
// the document's outputs section as it stands (each output's connection written by the caller
// into `connections`).
QString writeFollowedDocument(const QString &dir, const QList<FollowedInput> &inputs,
                              const QList<FollowedTransform> &transforms,
                              const QList<FollowedChart> &charts = {},
                              const QString &outputs = QString(),
                              const QString &connections = QString());
// The transform of item `id`; null when it is none.
Transform *followedTransform(GraphScene *scene, int id);
// The decoded fields of an option of item `id` in the document the scene saves at `path`.
QStringList followedSavedFields(GraphScene *scene, const QString &path, int id,
                                const QString &option,
                                const QString &attribute = QStringLiteral("value"));
// The column names and rows of item `id`'s dataset, one line each, cells joined by ",".
QString followedRows(GraphScene *scene, int id);
// The input item 1 reads its file `path` again with `bytes` in it, and the items run.
bool readFollowedFileAgain(SceneFixture &fixture, const QString &path, const QByteArray &bytes);
// Opens the document at `path` into `fixture`'s scene and runs every item.
bool openFollowedDocument(SceneFixture &fixture, const QString &path);
// The names of chart `id`'s X column and Y columns among its input's columns ("?" for a
// column the input lacks): "X / Y1,Y2".
QString followedChartColumns(GraphScene *scene, int id);
