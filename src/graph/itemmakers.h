#pragma once

// The items the scene makes when the user adds them: inputs of a file, a folder or pasted
// text, outputs and charts. Their classes live in the folders above the scene (input, output,
// charts); the program's start installs one set of makers (installItemMakers,
// document/itemmakers.h) as it hands the transform registry to the application, so that the
// scene includes none of them. Each maker returns a new item, not yet on a scene, with the
// defaults a new item of its kind takes from the settings.

#include <memory>

class FolderSpec;
class Node;
class QString;

class ItemMakers
{
public:
    virtual ~ItemMakers() = default;
    // An input of the file (its worksheet for a workbook) in a FileFormat.
    virtual Node *fileInput(int format, const QString &path, const QString &sheet,
                            const QString &alias) const = 0;
    // An input of the files of a folder in a FileFormat.
    virtual Node *folderInput(int format, const FolderSpec &source, const QString &alias) const = 0;
    // An input of pasted text in a FileFormat.
    virtual Node *textInput(int format, const QString &text) const = 0;
    // An output writing the file (its worksheet for a workbook) in a FileFormat.
    virtual Node *output(int fileType, const QString &path, const QString &sheet,
                         const QString &alias) const = 0;
    virtual Node *chart(const QString &alias) const = 0;
};

// Installs the makers, replacing any before; null removes them.
void setItemMakers(std::unique_ptr<ItemMakers> makers);
// The installed makers; null until the program's start installs them, and then the scene
// adds no input, output or chart.
const ItemMakers *itemMakers();
