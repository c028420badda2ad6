/*
 * Gathers the resets of program-wide graph values in one call; item ids start again from 0.
 */
#include "graph/runstate.h"

#include "graph/graphscene.h"
#include "graph/memorylimit.h"
#include "graph/node.h"
#include "graph/undohooks.h"

void resetGraphGlobals()
{
    resetRunState();
    resetMemoryLimitStop();
    Node::nextNodeId = 0;
    Node::topZValue = 0.0;
    Node::endRunEpoch();
    GraphScene::resetLastPulse();
    resetUndoFlags();
}
