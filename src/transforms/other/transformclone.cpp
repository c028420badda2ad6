/*
 * Hands back a copy of its single input's dataset and sets a short summary.
 */
#include "transforms/other/transformclone.h"

#include "data/dataset.h"
#include "transform/sourceitem.h"

TransformClone::TransformClone()
    : Transform(
          TransformDescriptor(4, QStringLiteral("Clone"), QStringLiteral("Clone"), CategoryOther)
              .traits(TransformTrait::Advanced)
              .description(QStringLiteral("Make a copy of the upstream dataset. Can be "
                                          "useful to improve the Center pane layout."))
              .keywords({"clones", "copy", "copies", "exact", "duplicates"}))
{
}

Dataset TransformClone::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    // Anything but exactly one non-null input gives an empty dataset without failing, and the
    // summary is then not set here.
    if (inputs.size() != 1 || !inputs.first())
        return Dataset();
    m_summary = QStringLiteral("Cloned");
    return *inputs.first()->dataset();
}
