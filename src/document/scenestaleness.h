#pragma once

class GraphScene;

// Undo and redo swap whole scenes. The scene that comes back holds copies of its items without
// results (or the results of its own last run), while the files on disk and the data in memory
// are what the scene going away left. An item of incoming takes over the results of its
// counterpart in outgoing (Node::takeResultsOf) when outgoing has an item of the same class
// and id, with the same settings (as a document stores them, position aside), the same
// upstream items in the same order, and that item has run (up to date or in error): the undo
// or redo did not change it, so neither its result nor its output file differs. Every other
// item, and everything downstream of one, is set to needs updating, so that the canvas never
// shows an item as done while its output file holds another result, and a run after the
// undo or redo processes only what it changed. Notes are left alone. Null scenes change
// nothing.
void markItemsChangedSince(GraphScene *incoming, const GraphScene *outgoing);
