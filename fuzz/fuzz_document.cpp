// ".transform" documents loaded from a file into a scene: the checked parse, the format
// checks and the rebuilding of items, connections and options.

#include "fuzzenvironment.h"

#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "graph/graphscene.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::prepare();
    const QString path = FuzzEnvironment::scratchPath(QStringLiteral("document.transform"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    if (!FuzzEnvironment::writeFile(path, bytes))
        return 0;

    auto scene = std::make_unique<GraphScene>();
    QString notes;
    BatchSettings batchSettings;
    bool autoRunOn = true;
    QString errorText;
    QString messages;
    bool newerVersion = false;
    QString locale;
    bool pathsChanged = false;
    loadDocument(path, scene.get(), notes, batchSettings, autoRunOn, errorText, messages,
                 newerVersion, locale, pathsChanged);
    return 0;
}
