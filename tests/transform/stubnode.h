#pragma once

#include "data/dataset.h"
#include "graph/node.h"

#include <QStringList>

// Smallest concrete canvas item: holds a dataset that tests fill directly.
class StubNode : public Node
{
public:
    explicit StubNode(int id = -1) : Node(id, QString(), QString()) {}
    // Holds `data` as it is, its columns stamped with this item's id.
    explicit StubNode(const Dataset& data, int id = -1) : Node(id, QString(), QString())
    {
        *dataset() = data;
        stampColumnRefs();
    }

    // Replaces the dataset by `rows` under `header` (no header when empty) and stamps
    // the columns with this item's id.
    void setData(const QStringList& header, const QList<QStringList>& rows = {})
    {
        Dataset data;
        data.setColumnCount(header.isEmpty() && !rows.isEmpty() ? rows.first().size()
                                                                : header.size());
        for (const QStringList& row : rows)
            data.appendRow(row, true);
        if (!header.isEmpty())
            data.setHeader(header);
        *dataset() = data;
        stampColumnRefs();
    }
    ColumnRef ref(int index) const { return dataset()->columnRef(ColumnIndex(index)); }

    Node* clone() override { return nullptr; }
    QString label() const override { return QStringLiteral("stub"); }
    QColor borderColor(bool) const override { return QColor(); }
    QColor boxColor(bool) const override { return QColor(); }
    QColor textColor(bool) const override { return QColor(); }
    bool isReadyToProcess() const override { return true; }
    int maxInputs() const override { return 0; }
    int maxOutputs() const override { return 1; }
    void process(bool, bool) override {}
    QString description() const override { return QString(); }
    QString helpTopic() const override { return QString(); }
    void resolvePendingOptions() override {}
    void remapSourceIds(const QMap<int, int>&) override {}
    QList<PropertyRow> typeRows(bool, bool) override { return {}; }
    QList<PropertyRow> propertyRows(bool) override { return {}; }
    QString statusText() const override { return QString(); }
};
