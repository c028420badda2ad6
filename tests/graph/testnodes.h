/*
 * Gives graph tests items whose work is trivial but can be counted, made to fail or made to
 * request a stop. A source makes numbered rows and a step copies its first input's data, both
 * through the same process(), which then hands the call downstream. The order list and call
 * counter are shared by all items and outlive them, so a test must reset them or compare with
 * earlier values.
 */
#pragma once

// Small concrete items for tests of the graph layer: a source (no inputs) and a step (any
// number of inputs). Each records the order in which items were processed.

#include "graph/node.h"
#include "graph/runstate.h"

#include <QColor>
#include <QStringList>

class TestNode : public Node
{
public:
    // Labels of the items in the order their work ran.
    static QStringList& processedOrder()
    {
        // Returned by reference, so a test can clear it.
        static QStringList order;
        return order;
    }

    // Calls of process() on any test item.
    static int& processCalls()
    {
        static int calls = 0;
        return calls;
    }

    TestNode(const QString& label, bool source, int id = -1)
        : Node(id, QString(), label), m_label(label), m_source(source)
    {
    }

    // process() reads this without resetting it, so work goes on failing until the test sets it
    // back.
    bool failNext = false;      // the next work fails
    bool stopDuringWork = false; // the work presses Stop
    int rows = 2;               // rows a source produces
    int workCount = 0;

    int type() const override { return m_source ? InputItemType : TransformItemType; }
    // Only label, kind and id carry over; the switches, rows and workCount start at their
    // defaults.
    Node* clone() override { return new TestNode(m_label, m_source, id()); }
    QString label() const override { return m_label; }
    QColor borderColor(bool) const override { return Qt::black; }
    QColor boxColor(bool) const override { return Qt::white; }
    QColor textColor(bool) const override { return Qt::black; }
    bool isReadyToProcess() const override { return m_source || allUpstreamDone(); }
    int maxInputs() const override { return m_source ? 0 : 2147483647; }
    int maxOutputs() const override { return 2147483647; }
    QString description() const override { return QStringLiteral("Test item."); }
    QString helpTopic() const override { return QString(); }
    void resolvePendingOptions() override {}
    void remapSourceIds(const QMap<int, int>&) override {}
    QList<PropertyRow> typeRows(bool, bool) override { return {}; }
    QList<PropertyRow> propertyRows(bool) override
    {
        return {propertyRow(QStringLiteral("Option ") + m_label, QStringLiteral("x"))};
    }
    QString statusText() const override
    {
        return status() == StatusError ? QStringLiteral("Failed") : QStringLiteral("Done");
    }

    void process(bool propagate, bool releaseUpstreamData) override
    {
        // Counted before any check, so calls that do no work count too.
        ++processCalls();
        if (stopRequested)
            return;
        if (status() != StatusDone && isReadyToProcess()) {
            beginProcessing();
            ++workCount;
            processedOrder().append(m_label);
            // This item still finishes its work; test items called afterwards return at the check
            // above.
            if (stopDuringWork)
                stopRequested = true;
            bool ok = !failNext;
            if (ok) {
                if (m_source) {
                    m_dataset.setColumnCount(1);
                    // With rows at 2 the single column holds "0" and "1".
                    for (int r = 0; r < rows; ++r)
                        m_dataset.appendRow({QString::number(r)});
                } else if (!upstreamNodes(false).isEmpty()) {
                    m_dataset = *upstreamNodes(true).first()->dataset();
                }
            } else {
                addWarning(QStringLiteral("failed on purpose"));
            }
            onProcessed(0.5);
            endProcessing(ok);
            // The parameter of the same name hides the method, hence the qualified call.
            if (releaseUpstreamData)
                Node::releaseUpstreamData();
        }
        // Outside the block above, so an item already done still passes the call on.
        if (propagate)
            passOnProcessing(releaseUpstreamData);
    }

private:
    QString m_label;
    bool m_source;
};
