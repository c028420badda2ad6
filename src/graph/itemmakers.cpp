/*
 * Holds the program's single, owned set of item makers in a function-local static created on first
 * use.
 */
#include "graph/itemmakers.h"

namespace
{

std::unique_ptr<ItemMakers> &installedMakers()
{
    static std::unique_ptr<ItemMakers> makers;
    return makers;
}

} // namespace

void setItemMakers(std::unique_ptr<ItemMakers> makers)
{
    installedMakers() = std::move(makers);
}

const ItemMakers *itemMakers()
{
    return installedMakers().get();
}
