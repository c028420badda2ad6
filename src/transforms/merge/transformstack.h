#pragma once

#include "transform/transform.h"

#include <QList>

// "Stack": puts the rows of all upstream datasets one under another in canvas order,
// aligning columns by header name (exact, then ignoring case, then surrounding spaces, then
// both) or by column number, with optional separator rows and a log of every alignment.
class TransformStack : public Transform
{
    Q_OBJECT

public:
    TransformStack();

    // Options "Align_Cols", "Only_First_Cols", "Add_Separators", "User_Defined_Row_Value";
    // remembers the ids of the upstream items in their order.
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    // Copies the options and the remembered upstream ids.
    Transform *clone() const override;
    // Fails only when stopped; no input gives an empty dataset, inputs without columns are
    // skipped.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // True (and remembers the new order) when the upstream ids differ from those last seen.
    bool inputOrderChanged(const QList<SourceItem *> &inputs) override;
    // The separator text is enabled only while separators are on.
    QList<QPair<QString, bool>> parameterStates() const override;

    // Ids of the upstream items in canvas order as last seen.
    QList<int> rememberedUpstreamIds() const { return m_rememberedUpstreamIds; }

private:
    struct Run;
    // Puts `data`'s rows below the result, each column under the result's column of its name,
    // adding the columns without one; false when the user pressed Stop meanwhile.
    bool alignByName(Run &run, const Dataset &data, int input);
    void alignByNumber(Run &run, const Dataset &data, int input);

    QList<int> m_rememberedUpstreamIds;
};
