#pragma once

// The one stand-in canvas item of the tests: a source that produces a fixed or generated
// dataset, or a step that copies its top upstream dataset. It records the order in which
// items did their work, can fail or press Stop on purpose, and holds a dataset that tests
// may fill directly (for transform tests that never run the item).

#include "data/dataset.h"
#include "graph/ionode.h"

#include <QStringList>

#include <functional>

class StubItem : public IONode
{
public:
    // A source without data (id -1 takes the next free id).
    explicit StubItem(int id = -1);
    // A source holding `data` now (columns stamped with the item's id); processing
    // produces the same data again.
    explicit StubItem(const Dataset &data, int id = -1);
    // A source (`source` true: an input item that produces `rows` rows of numbers, or the
    // data given to setData()) or a step (a transform item with any number of inputs that
    // copies its top upstream dataset). `label` is its label and alias.
    StubItem(const QString &label, bool source, int id = -1);
    // A source with a file path (its label) and alias that produces `data`, for output
    // items that name their files after their upstream item.
    StubItem(const QString &path, const QString &alias, const Dataset &data);

    // Labels of the items in the order their work ran, over every stub item.
    static QStringList &processedOrder();
    // Calls of process() on any stub item.
    static int &processCalls();

    // Holds `data` now and produces it from the next processing on; stamps its columns.
    void setData(const Dataset &data);
    // The same from texts: `rows` under `header` (no header when empty).
    void setData(const QStringList &header, const QList<QStringList> &rows = {});
    // The reference of the 0-based column of the held dataset.
    ColumnRef ref(int index) const;

    bool failNext = false;       // the next work fails with a warning
    bool stopDuringWork = false; // the work presses Stop
    int rows = 2;                // rows a source without data produces
    int workCount = 0;           // times the work ran
    bool passesOnError = false;  // in Error, its rows are still passed on (as a Verify's)
    // Called in the middle of the work: a slow item during which a test acts as the user
    // would (presses Stop, types shortcuts, closes the window).
    std::function<void(StubItem *)> duringWork;

    int type() const override;
    Node *clone() override;
    QString label() const override { return m_label; }
    QColor borderColor(bool active) const override;
    QColor boxColor(bool active) const override;
    QColor textColor(bool active) const override;
    bool isReadyToProcess() const override;
    bool passesOutputOnError() const override { return passesOnError; }
    int maxInputs() const override;
    int maxOutputs() const override { return 2147483647; }
    QString description() const override { return QStringLiteral("Test item."); }
    QString helpTopic() const override { return QString(); }
    void resolvePendingOptions() override {}
    void remapSourceIds(const QMap<int, int> &) override {}
    QList<PropertyRow> typeRows(bool, bool) override { return {}; }
    QList<PropertyRow> propertyRows(bool toolTip) override;
    QString statusText() const override;
    void process(bool propagate, bool releaseUpstreamData) override;

private:
    QString m_label;
    bool m_source = true;
    bool m_hasData = false;
    Dataset m_data;
};
