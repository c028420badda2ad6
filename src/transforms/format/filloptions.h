#pragma once

#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/indexes.h"
#include "transform/transform.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <algorithm>

class SourceItem;
class Parameter;

// The "Direction", "For" and "Key_Column" options that Fill, Unfill and Slide share, with
// the rule that shows "For" and "Key_Column" only for vertical directions.
class FillOptions
{
public:
    // New options for Transform::addOption, in this order after "Columns"; the tool tips
    // take the first direction ("Down") and the keyed choice of "For" for their %1.
    static Parameter *newDirectionOption();
    static Parameter *newForOption();
    static Parameter *newKeyColumnOption(SourceItem *source);
    static QStringList directionChoices();
    static QStringList forChoices();
    // ("For", vertical) and ("Key_Column", vertical and "For" is its second choice); empty
    // when "Direction" or "For" is missing.
    static QList<QPair<QString, bool>> states(const Transform &transform);

    // What one run reads from the shared options.
    struct Choices {
        // The "Columns" chosen, in column order.
        QList<ColumnNumber> columns;
        int direction = 0;
        // The 0-based key column when keyed rows were asked for and the key exists.
        ColumnIndex key;
    };
    // Reads the options of `transform`, which hasOptions() found complete; false with
    // `error` set when a stored choice names none of the choices.
    static bool read(const Transform &transform, Choices *choices, QString *error);

    // True when none of the options the three transforms need is missing.
    static bool hasOptions(const Transform &transform);

    // Fill and Unfill look at each cell of the chosen columns beside its neighbour on the side
    // the direction comes from (above for "Down", below for "Up", to the left for "Right", to
    // the right for "Left"): visit(row, column, neighbourRow, neighbourColumn) for every cell
    // that has one, within rows of the same key (upstream's) when a key is chosen.
    // neighbourFirst: a neighbour is visited before the cell beside it, so that what a cell
    // becomes carries on to the next (Fill); otherwise after it, so that each cell meets its
    // neighbour as it was (Unfill). progress(done), 0 to 1, before each column and every 1000
    // cells within one.
    template <typename Visit, typename Progress>
    static void forEachNeighbour(const Dataset &upstream, const Choices &choices,
                                 QList<ColumnIndex> columns, bool neighbourFirst, Visit visit,
                                 Progress progress)
    {
        const int direction = choices.direction;
        // Across columns, the neighbour of a column is the next one in the direction's order.
        if ((direction == FillLeft && neighbourFirst) ||
            (direction == FillRight && !neighbourFirst))
            std::reverse(columns.begin(), columns.end());
        const int rows = upstream.rowCount();
        const int lastColumn = upstream.columnCount() - 1;
        const ColumnIndex key = choices.key;
        const auto sameKey = [&](int a, int b) {
            return !key.isValid() ||
                   upstream.cell(RowIndex(a), key) == upstream.cell(RowIndex(b), key);
        };
        const double columnCount = columns.size();
        for (int done = 0; done < columns.size(); ++done) {
            const ColumnIndex c = columns.at(done);
            progress(done / columnCount);
            // Progress inside the column too, so that one long column does not freeze the run.
            const auto step = [&](int cells) {
                if (cells > 0 && cells % 1000 == 0 && rows > 0)
                    progress((done + double(cells) / rows) / columnCount);
            };
            if (direction == FillLeft || direction == FillRight) {
                const int neighbour = c.value() + (direction == FillLeft ? 1 : -1);
                if (neighbour < 0 || neighbour > lastColumn)
                    continue;
                for (int r = 0; r < rows; ++r) {
                    step(r);
                    visit(r, c, r, ColumnIndex(neighbour));
                }
                continue;
            }
            // The neighbour row is one up for "Down", one down for "Up".
            const int offset = direction == FillUp ? 1 : -1;
            // Rows are visited away from the neighbour (neighbourFirst) or toward it.
            const bool downward = (offset < 0) == neighbourFirst;
            for (int k = 0; k < rows - 1; ++k) {
                step(k);
                const int r = downward ? (offset < 0 ? k + 1 : k)
                                       : (offset < 0 ? rows - 1 - k : rows - 2 - k);
                if (sameKey(r, r + offset))
                    visit(r, c, r + offset, c);
            }
        }
    }
};

// The base of Fill, Unfill and Slide: their options, built, shown and read alike.
class FillOptionsTransform : public Transform
{
public:
    // "Columns", "Direction", "For", "Key_Column".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    QList<QPair<QString, bool>> parameterStates() const override;

protected:
    // The tool tips of "Direction" (its %1 takes the first direction), "For" (%1: the keyed
    // choice) and "Key_Column".
    struct ToolTips {
        QString direction;
        QString keyed;
        QString key;
    };
    FillOptionsTransform(const TransformDescriptor &descriptor, ToolTips toolTips);

    // The single input of a run with its options read into *choices; null when the run ends
    // at once with *early: an empty dataset without an input or a complete set of options,
    // the input itself (failed, and warned of) when a stored choice names no choice.
    const Dataset *readRun(const QList<SourceItem *> &inputs, bool &failed,
                           FillOptions::Choices *choices, Dataset *early);

private:
    ToolTips m_toolTips;
};
