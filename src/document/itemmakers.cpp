/*
 * Builds new inputs, outputs and charts behind the ItemMakers interface, so code that knows just
 * that interface can add them; installItemMakers has to run before such code asks for an item.
 */
#include "document/itemmakers.h"

#include "charts/chartnode.h"
#include "graph/itemmakers.h"
#include "input/inputnode.h"
#include "output/outputnode.h"

namespace
{

class SceneItemMakers : public ItemMakers
{
public:
    Node *fileInput(int format, const QString &path, const QString &sheet,
                    const QString &alias) const override
    {
        auto *input = new InputNode(format, path, sheet, alias);
        // Defaults are applied once the item exists with its format and source, and before the
        // caller sees it.
        input->applyDefaultOptions();
        return input;
    }

    Node *folderInput(int format, const FolderSpec &source, const QString &alias) const override
    {
        auto *input = new InputNode(format, source, alias);
        input->applyDefaultOptions();
        return input;
    }

    Node *textInput(int format, const QString &text) const override
    {
        auto *input = new InputNode(format, text);
        input->applyDefaultOptions();
        return input;
    }

    Node *output(int fileType, const QString &path, const QString &sheet,
                 const QString &alias) const override
    {
        auto *output = new OutputNode(fileType, path, sheet, alias);
        output->applySettingsDefaults();
        return output;
    }

    // Charts get no separate defaults step here; the constructor alone sets them up.
    Node *chart(const QString &alias) const override { return new ChartNode(alias); }
};

} // namespace

void installItemMakers()
{
    // Ownership of the makers moves to setItemMakers.
    setItemMakers(std::make_unique<SceneItemMakers>());
}
