/*
 * Feeds a graph with a fixed dataset: the node takes no inputs, reports itself ready at once and,
 * when processed, copies the dataset it was given into m_dataset between beginProcessing and
 * endProcessing. While its status is StatusDone, further runs skip that copy and just pass
 * processing on, so data handed to setData reaches m_dataset only in a run that starts with
 * another status. Its option, property and id-remapping overrides do nothing.
 */
#pragma once

// A source item for output tests: an input-type item that produces a fixed dataset.

#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "graph/ionode.h"
#include "graph/runstate.h"

#include <QColor>

class StubInput : public IONode
{
public:
    StubInput(const QString &path, const QString &alias, const Dataset &data)
        : IONode(MediumFile, -1, FormatDelimited, QString(), alias, path, QString(), DelimiterComma,
                 QLatin1Char(','), QStringLiteral("UTF-8")),
          m_data(data)
    {
    }

    // The dataset the next processing produces.
    void setData(const Dataset &data) { m_data = data; }

    int type() const override { return InputItemType; }
    Node *clone() override { return new StubInput(m_path, m_alias, m_data); }
    QString label() const override { return m_path; }
    QColor borderColor(bool) const override { return Qt::black; }
    QColor boxColor(bool) const override { return Qt::white; }
    QColor textColor(bool) const override { return Qt::black; }
    bool isReadyToProcess() const override { return true; }
    int maxInputs() const override { return 0; }
    int maxOutputs() const override { return 2147483647; }
    QString description() const override { return QStringLiteral("Stub input."); }
    QString helpTopic() const override { return QString(); }
    void resolvePendingOptions() override {}
    void remapSourceIds(const QMap<int, int> &) override {}
    QList<PropertyRow> typeRows(bool, bool) override { return {}; }
    QList<PropertyRow> propertyRows(bool) override { return {}; }
    QString statusText() const override { return QString(); }

    void process(bool propagate, bool releaseUpstreamData) override
    {
        // A stop request ends the run before the copy and before anything is passed on.
        if (stopRequested)
            return;
        if (status() != StatusDone) {
            beginProcessing();
            m_dataset = m_data;
            stampColumnRefs();
            endProcessing(true);
        }
        // Done even when the dataset was already there, so a finished node still passes processing
        // on.
        if (propagate)
            passOnProcessing(releaseUpstreamData);
    }

private:
    Dataset m_data;
};
