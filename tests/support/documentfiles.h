#pragma once

// A document loaded into and saved from a scene as the window does, without the window.

#include "document/batchsettings.h"
#include "document/documentfile.h"

#include <QString>

class GraphScene;

// Loads the document at `path` into `scene`; false when it cannot be read.
inline bool loadDocumentFile(const QString &path, GraphScene *scene)
{
    QString notes, errorText, messages, locale;
    BatchSettings batch;
    bool autoRunOn = false, newer = false, pathsChanged = false;
    return loadDocument(path, scene, notes, batch, autoRunOn, errorText, messages, newer, locale,
                        pathsChanged);
}

// Saves `scene` as the document at `path`; false when it cannot be written.
inline bool saveDocumentFile(const QString &path, GraphScene *scene)
{
    QString errorText;
    return saveDocument(nullptr, scene, path, QString(), false, BatchSettings(), errorText);
}
