#pragma once

class GraphScene;

// Undo and redo swap whole scenes. The scene that comes back keeps the statuses of its own
// last run, while the files on disk and the data in memory are what the scene going away
// left. Every item of incoming whose result can differ from what outgoing produced is set to
// needs updating, with propagation, so that the canvas never shows an item as done while its
// output file holds another result. An item keeps its status only when outgoing has an item
// with the same id, the same settings (as a document stores them, position aside), the same
// upstream items in the same order, and that item is done. Notes are left alone. Null scenes
// change nothing.
void markItemsChangedSince(GraphScene *incoming, const GraphScene *outgoing);
