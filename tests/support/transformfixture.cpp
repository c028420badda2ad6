/*
 * Builds a small canvas around one registered transform, runs it and collects what came out. The
 * calls have an order: addInput for each source, then create, then setOption, then run. create
 * makes the options from the inputs known at that moment and links just those, so an input added
 * later stays unconnected. Before create there is no transform item, which setOption and run both
 * check for.
 */
#include "transformfixture.h"

#include "stubitem.h"

#include "data/documentkeys.h"
#include "graph/transformnode.h"
#include "transform/parameter.h"
#include "transform/transform.h"
#include "transforms/registry.h"

namespace
{

const double InputSpacing = 100;

} // namespace

std::unique_ptr<Transform> createRegisteredTransform(const QString &name)
{
    std::unique_ptr<Transform> created;
    const QList<Transform *> prototypes = createTransformPrototypes();
    for (Transform *prototype : prototypes) {
        // Only the first prototype with the name is cloned. The loop hands out a clone because the
        // whole prototype list is deleted right after it.
        if (!created && prototype->name() == name)
            created.reset(prototype->clone());
    }
    qDeleteAll(prototypes);
    return created;
}

std::unique_ptr<Transform> createTransformWithOptions(const QString &name,
                                                      const QList<SourceItem *> &upstream,
                                                      bool useUserDefaults)
{
    std::unique_ptr<Transform> item = createRegisteredTransform(name);
    if (item)
        item->createParameters(upstream, useUserDefaults);
    return item;
}

TransformFixture::TransformFixture() = default;

TransformFixture::~TransformFixture() = default;

StubItem *TransformFixture::addInput(const Dataset &data)
{
    auto *input = new StubItem(data);
    // The y position grows with the inputs already held: the first lands at 0, the third at 100 *
    // 2 = 200.
    m_scene.add(input, 0, InputSpacing * m_inputs.size());
    m_inputs.append(input);
    return input;
}

bool TransformFixture::create(const QString &name, QString *error)
{
    if (m_item) {
        if (error)
            *error = QStringLiteral("The transform was created already");
        return false;
    }
    Transform *transform = createRegisteredTransform(name).release();
    if (!transform) {
        if (error)
            *error = QStringLiteral("No transform is registered as '%1'").arg(name);
        return false;
    }
    QList<SourceItem *> upstream;
    for (StubItem *input : qAsConst(m_inputs))
        upstream.append(input);
    transform->createParameters(upstream, false);
    m_item = m_scene.add(new TransformNode(transform), 240, 0);
    for (StubItem *input : qAsConst(m_inputs))
        m_scene.link(input, m_item);
    return true;
}

bool TransformFixture::setOption(const QString &name, const QString &text, QString *error)
{
    // Before create() the transform is null, so setOption fails with the same message as for an
    // unknown option name.
    Parameter *option = transform() ? transform()->parameter(name) : nullptr;
    if (!option) {
        if (error)
            *error = QStringLiteral("The transform has no option '%1'").arg(name);
        return false;
    }
    option->setPendingText(text, DocumentKeys::CurrentVersion);
    return true;
}

TransformRunResult TransformFixture::run()
{
    TransformRunResult result;
    // Without an item the result goes back as constructed, with status -1 and an empty dataset.
    if (!m_item)
        return result;
    m_scene.runAll();
    result.data = *m_item->dataset();
    result.status = m_item->status();
    result.warnings = m_item->warnings();
    result.info = m_item->info();
    result.summary = m_item->statusText();
    return result;
}

Transform *TransformFixture::transform() const
{
    return m_item ? m_item->transform() : nullptr;
}
