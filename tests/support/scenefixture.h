#pragma once

// A fresh canvas for one test: resets the run's globals, owns a GraphScene and places and
// connects items on it the way the program does.

class Connection;
class GraphScene;
class Node;

class SceneFixture
{
public:
    SceneFixture();
    // Deletes the scene with every item on it and resets the run's globals again.
    ~SceneFixture();
    SceneFixture(const SceneFixture &) = delete;
    SceneFixture &operator=(const SceneFixture &) = delete;

    GraphScene *scene() const { return m_scene; }

    // Puts `item` (owned by the scene from then on) at (x, y); with `connectSignals`, the
    // item is also wired to the scene as a placed item is. Returns the item.
    template <class T> T *add(T *item, double x = 0, double y = 0, bool connectSignals = true)
    {
        place(item, x, y, connectSignals);
        return item;
    }
    // Connects `from` into `to` and routes the connection; a transform item then takes its
    // new upstream item like a user-made connection gives it.
    Connection *link(Node *from, Node *to);
    // Runs every item, without a beep.
    void runAll();

private:
    void place(Node *item, double x, double y, bool connectSignals);

    GraphScene *m_scene = nullptr;
};
