#pragma once

// The chart item: plots the dataset of its one upstream item in its own ChartPlot at every
// run and, when asked, writes the chart to a PNG, JPEG or PDF file.

#include "charts/chartsettings.h"
#include "data/columnref.h"
#include "graph/node.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class ChartPlot;
class GraphScene;

class ChartNode : public Node
{
    Q_OBJECT

public:
    // A new item: next free id, empty comment, every setting at its default.
    explicit ChartNode(const QString &alias = QString());
    // An item from stored settings (documents and clone); values outside the panel ranges
    // are brought inside them (ChartSettings::bounded).
    ChartNode(int id, const QString &comment, const ChartSettings &settings, const QString &alias);
    ~ChartNode() override;

    int type() const override { return ChartItemType; }

    // --- Settings ---------------------------------------------------------------------
    // Editors read the settings, change a copy and hand it back whole.
    const ChartSettings &settings() const { return m_settings; }
    // The settings as a document or a copy of the item holds them: each column by the
    // reference it has once the items above run afresh (Node::columnRefRunAfresh), a column
    // that cannot be named so (another column stands at its place now) left out.
    ChartSettings documentSettings() const;
    // The name the column `ref` was last seen by in the item's input; empty when none is known.
    // The panel names a column the input lacks now by it.
    QString knownColumnName(const ColumnRef &ref) const { return m_columnNames.value(ref); }
    // Stores the settings brought inside the panel ranges; the item's box is drawn again
    // when they differ from the current ones. The names of the columns chosen are noted at
    // once, for a column the input loses before the next run.
    void setSettings(const ChartSettings &settings);

    // The settings that most callers ask for on their own: the chart type (labels, drawing)
    // and the file (batches, command-line runs, pasting, switching writers off).
    int chartType() const { return m_settings.chartType; }
    bool writeToFile() const { return m_settings.writeToFile; }
    void setWriteToFile(bool on) { m_settings.writeToFile = on; }
    // As entered: it may hold file-name variables.
    QString path() const { return m_settings.path; }
    void setPath(const QString &path) { m_settings.path = path; }
    // The path of the latest write attempt after expansion, native separators.
    QString expandedPath() const;
    QString writtenFilePath() const { return m_writtenFilePath; }

    // --- Texts derived from the settings -------------------------------------------------
    // facet -1 stands for all Y columns.
    QString chartTitle(int facet) const;
    // The custom titles as stored, or with "$(X)" and "$(Y)" replaced by the column names.
    QString customTitle(bool expand = false, int facet = -1) const;
    QString xAxisCustomTitle(bool expand = false) const;
    QString yAxisCustomTitle(bool expand = false, int facet = -1) const;
    QString xAxisTitle() const;
    QString yAxisTitle(int facet) const;
    QString xColumnName() const;
    QString yColumnsName(int facet) const;
    ColumnIndex xColumnIndex() const;
    ColumnNumber xColumnNumber() const;
    QList<ColumnIndex> yColumnIndexes() const;
    QList<ColumnNumber> yColumnNumbers() const;
    QSet<ColumnRef> usedColumnRefs() const;
    // Numeric (1), Text (2) or Date (3).
    int effectiveXAs() const;

    // --- Limits ---------------------------------------------------------------------------
    int maxPointsPerFacet() const;
    static int maxFacetGridSize() { return 5; }
    int facetCount() const;
    bool hasTooManyPoints() const;
    bool hasTooManyFacetRows() const;

    // --- Node ---------------------------------------------------------------------------
    Node *clone() override;
    void holdColumnsAsDocument(const Node &original) override;
    void takeResultsOf(const Node &other) override;
    bool hasNoRows() const override;
    QString label() const override;
    QString locationText() const override;
    QColor borderColor(bool active) const override;
    QColor boxColor(bool active) const override;
    QColor textColor(bool active) const override;
    void setStatus(int status, bool propagate) override;
    QString boxSizeText() const override;
    QString summarySizeText() const override;
    bool isReadyToProcess() const override;
    int boxStyle() const override { return 1; }
    int maxInputs() const override { return 1; }
    int maxOutputs() const override { return 0; }
    void process(bool propagate, bool releaseUpstreamData) override;
    QString description() const override;
    QString helpTopic() const override;
    void resolvePendingOptions() override {}
    void remapSourceIds(const QMap<int, int> &idMap) override;
    void markOwnOptionsNeedUpdating() override;
    QList<QPair<QString, QStringList>>
    columnsASaveLeavesOut(LeftOutColumns which = LeftOutColumns::All) const override;
    QList<PropertyRow> typeRows(bool brief, bool withProperties) override;
    QList<PropertyRow> propertyRows(bool toolTip) override;
    QString statusText() const override;
    void reconnectColumns() override;
    // Names the X column and the Y columns the input lacks; true when the chart can still be
    // drawn (its X column there and at least one Y column), the Y columns that remain drawn
    // with a warning, as a transform runs on the columns of a list that remain.
    bool checkColumns();
    // The file of the path with its variables expanded (the same file, links resolved), when
    // the chart writes one.
    bool writesTo(const QString &path) const override;
    // The chart's own alias.
    std::optional<QString> copyAliasBase() const override;
    // No path, and no file written.
    void detachCopyFromFiles() override;
    QVariantList stateValues() const override;

    // The item's plot (owned, made by the installed ChartPlotFactory); null without a widget
    // application or without a factory.
    ChartPlot *plot() const { return m_plot; }

    // --- File output ---------------------------------------------------------------------
    // writeToFile is on and the path is not empty.
    bool writesFile() const;
    // Replaces the file-name variables of the path (input aliases, date and time).
    void expandPathVariables(QString &path) const;
    // Writes the chart to the expanded path; false (with a warning) when no file resulted.
    bool writeFile(const QString &path);
    // The chart drawn off-screen at imageSize; null when it cannot be drawn.
    QImage renderImage();
    // Writes the chart as a PDF page; false when no file resulted, with the system's reason
    // (a missing folder, a failed rename) in *reason where the file gave one.
    bool writePdf(const QString &path, QString *reason);
    // "path (Overwrite)" for every chart of the scene that writes a file, sorted: the files a
    // run of the document would write.
    static QStringList fileListLines(const GraphScene *scene);
    // The path a batch row proposes: with addAliases, "_{alias}" of each of 1 to 3 aliased
    // upstream inputs before the extension.
    QString batchFilePath(bool addAliases) const;

private:
    void createWidget();
    // Notes the names the input gives the columns the settings hold.
    void noteColumnNames();
    // The reference `ref` has once the item that gives the column runs afresh.
    ColumnRef documentColumnRef(const ColumnRef &ref) const;

    ChartSettings m_settings;
    QString m_expandedPath;
    QString m_writtenFilePath;

    ChartPlot *m_plot = nullptr;
    QHash<ColumnRef, QString> m_columnNames;
    bool m_optionsNeedUpdating = false;
};
