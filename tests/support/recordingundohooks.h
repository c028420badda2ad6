#pragma once

// Undo hooks that record the names of the steps taken, installed while the object lives.
// Given a scene, they also keep a snapshot as the window does and record the steps that
// changed something (the scene's items or a setting), so a test sees which steps the window's
// history would keep.

#include "graph/graphscene.h"
#include "graph/undohooks.h"

#include <QStringList>

#include <memory>

class RecordingUndoHooks : public UndoHooks
{
public:
    explicit RecordingUndoHooks(GraphScene *scene = nullptr) : m_scene(scene)
    {
        resetUndoFlags();
        setUndoHooks(this);
    }
    ~RecordingUndoHooks() override { setUndoHooks(nullptr); }
    RecordingUndoHooks(const RecordingUndoHooks &) = delete;
    RecordingUndoHooks &operator=(const RecordingUndoHooks &) = delete;

    void prepareUndo(const QString &hint) override
    {
        steps.append(hint);
        if (m_scene) {
            m_snapshot.reset(m_scene->clone());
            m_snapshot->setUndoHint(hint);
        }
    }
    void finishUndo() override
    {
        ++finished;
        if (!m_snapshot)
            return;
        bool settingChanged = false;
        for (const UndoSettingChange &change : m_snapshot->undoSettings())
            settingChanged = settingChanged || change.before != change.after;
        if (settingChanged || !GraphScene::sameItems(m_scene, m_snapshot.get()))
            kept.append(m_snapshot->undoHint());
        m_snapshot.reset();
    }
    void recordSettingChange(const QString &key, const QVariant &before,
                             const QVariant &after) override
    {
        if (m_snapshot)
            m_snapshot->addUndoSetting(key, before, after);
    }

    // Names of the steps opened, in order.
    QStringList steps;
    int finished = 0;
    // With a scene: names of the steps that changed something, in order.
    QStringList kept;

private:
    GraphScene *m_scene = nullptr;
    std::unique_ptr<GraphScene> m_snapshot;
};
