#pragma once

// A document per transform kind with its options set (taken from its golden case folders),
// written in the shapes a stored option must hold through: the inputs present, the first
// input's file missing, a Verify that ends in Error (a dataset rule of severity Error,
// which keeps its rows) between the first input and the transform, or a Remove Cols keeping
// every column there (for a test to narrow the transform's input by an edit upstream). The
// document's items: inputs 1.. (top to bottom), the Verify 10 or the Remove Cols 11, the
// transform 20 and a CSV output 30 writing result.csv, every path absolute in the case's
// folder.

#include "goldenfolders.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class GraphScene;
class Node;
class SceneFixture;
class Transform;

// One transform kind and the golden case its document is made from.
struct StoredOptionsCase {
    QString transform;
    // The golden case folder; its options (possibly none) are the document's.
    QString folder;
    // The input files of the case, in item order.
    QStringList inputs;
    GoldenOptions options;
};

enum class StoredOptionsShape { Plain, InputMissing, VerifyInError, Narrowable };

// The item ids of the document.
const int StoredOptionsVerifyId = 10;
const int StoredOptionsNarrowingId = 11;
const int StoredOptionsTransformId = 20;
const int StoredOptionsOutputId = 30;

// One case per registered transform, in registry order: the first golden case (in name order)
// that sets options and ends up to date with no warnings, else the first that sets options
// and ends up to date, else the first that sets options, else the first case; a transform
// without a case gets a small input of fixtures/document/storedoptions and no options.
QList<StoredOptionsCase> storedOptionsCases();
// The case of the transform named `transform`.
StoredOptionsCase storedOptionsCase(const QString &transform);
// A case of the transform whose options name a column after the first: the first such golden
// case (in name order) that ends up to date with no warnings, else the first that ends up to
// date; else storedOptionsCase().
StoredOptionsCase storedOptionsCaseNamingColumns(const QString &transform);

// Writes the document of `shape` into folder `dir` as NAME.transform, with copies of the
// inputs (the first one left out for InputMissing). False (error set) when a file cannot be
// written or the transform lacks an option of the case.
bool writeStoredOptionsDocument(const StoredOptionsCase &c, StoredOptionsShape shape,
                                const QString &dir, const QString &name, QString *path,
                                QString *error);
// Copies the case's inputs into `dir` (mends an InputMissing document).
bool copyStoredOptionsInputs(const StoredOptionsCase &c, const QString &dir, QString *error);

// Sets the Remove Cols of a Narrowable document to keep the first `count` columns of its
// input (or the 1-based `columns` given), as its editor does, and marks it to run again. False
// when the scene has none.
bool keepStoredOptionsColumns(GraphScene *scene, int count);
bool keepStoredOptionsColumns(GraphScene *scene, const QList<int> &columns);

// The item of `id` on the scene; null when there is none.
Node *storedOptionsItem(GraphScene *scene, int id);

// A document text of an option of kind `type` as a list of decoded fields (one for the kinds
// of one field), so that texts equal in meaning compare equal whatever their separators.
QStringList storedOptionFields(int type, const QString &text);
// Option names with their texts as decoded fields, in document order.
using OptionFields = QList<QPair<QString, QStringList>>;
// The option texts of the transform in the document `scene` saves at `path` (a Unique text's
// column names as an option "NAME column_names" of their own); empty when the save fails.
OptionFields savedOptionFields(GraphScene *scene, const QString &path);

// The option texts (name to value attribute, or to the attribute named) of the item `id` of
// the document at `path`.
QList<QPair<QString, QString>>
documentOptionTexts(const QString &path, int id,
                    const QString &attribute = QStringLiteral("value"));

// What the transform item (StoredOptionsTransformId) of a document gave in a run: its status
// (-1 without the item) and its rows as golden CSV text (once it is up to date or in Error).
struct StoredOptionsRun {
    int status = -1;
    QString rows;
};
StoredOptionsRun storedOptionsTransformRun(GraphScene *scene);

// The fresh document's run and saved option texts, run twice to tell whether its runs
// differ by themselves; options whose text is made anew by each load (a generated secret)
// are left out of the texts. The document is written into `dir` as fresh.transform (Unique's
// operations with their column names) and saved by the program, after its first run, as
// saved.transform.
struct FreshDocument {
    StoredOptionsRun run;
    bool reproducible = true;
    OptionFields savedFields;
    QStringList varying;

    OptionFields steady(const OptionFields &fields) const
    {
        OptionFields kept;
        for (const auto &field : fields) {
            if (!varying.contains(field.first))
                kept.append(field);
        }
        return kept;
    }
};
FreshDocument freshDocument(const StoredOptionsCase &c, const QString &dir);
// The transform of the document's transform item; null when there is none.
Transform *storedOptionsTransform(GraphScene *scene);
// A result compared with another: as a whole, or, for a transform whose runs differ by
// themselves (random values), by its first line and its number of lines.
QStringList comparableRows(const QString &text, bool reproducible);
// One CSV field as the golden inputs hold it (quoted when it needs to be).
QString csvFieldText(const QString &text);
// The Narrowable document of `c` written into `dir`, opened and run; null when it could not be.
std::unique_ptr<SceneFixture> openNarrowableDocument(const StoredOptionsCase &c,
                                                     const QString &dir);
