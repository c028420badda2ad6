/*
 * Gives each test its own scene between two resets of the graph's globals, so that state from one
 * test does not reach the next. Items are positioned before they join the scene, and their signals
 * are connected last.
 */
#include "scenefixture.h"

#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "graph/runstate.h"
#include "graph/transformnode.h"

SceneFixture::SceneFixture()
{
    resetGraphGlobals();
    m_scene = new GraphScene();
}

SceneFixture::~SceneFixture()
{
    // The scene goes before the reset, so its items are gone when the globals start afresh.
    delete m_scene;
    resetGraphGlobals();
}

void SceneFixture::place(Node *item, double x, double y, bool connectSignals)
{
    item->setPos(x, y);
    m_scene->addItem(item);
    if (connectSignals)
        item->connectToScene(m_scene);
}

Connection *SceneFixture::link(Node *from, Node *to)
{
    auto *connection = new Connection(from, to);
    m_scene->addItem(connection);
    Connection::updatePaths({from, to});
    if (auto *transform = dynamic_cast<TransformNode *>(to)) {
        transform->setUpstream(true);
        transform->markOptionsNeedUpdating();
    }
    return connection;
}

void SceneFixture::runAll()
{
    m_scene->run(RunEverything, true);
}
