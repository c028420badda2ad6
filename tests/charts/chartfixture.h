#pragma once

// A scene of one stub input feeding one chart item, run headless, for the chart tests.

#include "charts/chartnode.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"
#include "views/chartview.h"
#include "views/chartwidget.h"

#include <QtCharts/QChart>

// Changes a chart's settings the way the options panel does: a copy, edited, handed back.
template <typename Edit> void editSettings(ChartNode *chart, Edit edit)
{
    ChartSettings settings = chart->settings();
    edit(settings);
    chart->setSettings(settings);
}

class ChartFixture
{
public:
    // The dataset's columns are referred to by ref(0), ref(1)...; the chart has no settings.
    explicit ChartFixture(const Dataset &data, bool connected = true)
    {
        input = m_scene.add(
            new StubItem(m_scratch.filePath(QStringLiteral("in.csv")), QStringLiteral("in"), data));
        chart = m_scene.add(new ChartNode(QStringLiteral("chart")), 300, 0);
        if (connected)
            m_scene.link(input, chart);
    }

    ColumnRef ref(int column) const { return ColumnRef(input->id(), uint(column + 1)); }
    QList<ColumnRef> refs(std::initializer_list<int> columns) const
    {
        QList<ColumnRef> list;
        for (int c : columns)
            list.append(ref(c));
        return list;
    }
    // Type, X column and Y columns in one go.
    void plot(int type, int x, std::initializer_list<int> ys, int layout = 0)
    {
        edit([&](ChartSettings &s) {
            s.chartType = type;
            s.xColumn = ref(x);
            s.yColumns = refs(ys);
            s.chartLayout = layout;
        });
    }
    template <typename Edit> void edit(Edit edit) { editSettings(chart, edit); }
    // Brings the chart up to date again (the input stays as it is).
    void run()
    {
        chart->setStatus(StatusToDo, false);
        m_scene.runAll();
    }
    QString filePath(const QString &name) const { return m_scratch.filePath(name); }
    GraphScene *scene() const { return m_scene.scene(); }
    ChartView *view(int i = 0) const { return chartWidgetOf(chart)->views().value(i); }
    QtCharts::QChart *qchart(int i = 0) const { return view(i) ? view(i)->chart() : nullptr; }

    StubItem *input = nullptr;
    ChartNode *chart = nullptr;

private:
    // Declared first: the settings folder outlives the scene that writes into it.
    ScratchSettings m_scratch;
    SceneFixture m_scene;
};
