#pragma once

// Runs one transform the way a document does: source items holding the given datasets,
// stacked top to bottom on a canvas and connected into a transform item whose options are
// set from their document text; the run gives the result with the item's status and
// messages. Transforms are found by name in the registry, like the document reader does.

#include "data/dataset.h"
#include "scenefixture.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class SourceItem;
class StubItem;
class Transform;
class TransformNode;

// What one run of the transform item gave.
struct TransformRunResult {
    Dataset data;
    // The item's RunStatus after the run (StatusDone, StatusError, ...).
    int status = -1;
    QStringList warnings;
    QStringList info;
    // The item's status text (the transform's summary when it set one).
    QString summary;
};

// A new transform of the registered class `name` without options yet (its owner calls
// createParameters), or null for a name the registry does not know.
std::unique_ptr<Transform> createRegisteredTransform(const QString &name);
// The same with its options made for the upstream items (createParameters), using the
// user's remembered defaults or not.
std::unique_ptr<Transform> createTransformWithOptions(const QString &name,
                                                      const QList<SourceItem *> &upstream = {},
                                                      bool useUserDefaults = true);

class TransformFixture
{
public:
    TransformFixture();
    ~TransformFixture();

    // Adds a source item holding `data` below the previous ones.
    StubItem *addInput(const Dataset &data);
    // Creates the registered transform `name` with its options for the inputs added so far
    // (no user defaults) and connects every input into it. False (error set) for a name
    // the registry does not know or a second call.
    bool create(const QString &name, QString *error = nullptr);
    // Gives option `name` its document text (columns as 1-based numbers, fields joined by
    // U+001F or "^"); it is read when the item runs, as a loaded document's options are.
    // False (error set) when the transform has no such option.
    bool setOption(const QString &name, const QString &text, QString *error = nullptr);
    // Runs the canvas and collects the transform item's result.
    TransformRunResult run();

    TransformNode *item() const { return m_item; }
    Transform *transform() const;
    SceneFixture &scene() { return m_scene; }

private:
    SceneFixture m_scene;
    QList<StubItem *> m_inputs;
    TransformNode *m_item = nullptr;
};
