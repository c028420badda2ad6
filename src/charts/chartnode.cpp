// Chart item: settings, derived texts, limits, identity and the run.

#include "charts/chartnode.h"

#include "app/colors.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "charts/chartplot.h"
#include "charts/charttypes.h"
#include "data/enumerationsui.h"
#include "data/numbertext.h"
#include "data/paths.h"
#include "data/textutils.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "transform/columnrebind.h"
#include "transform/optioncheck.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <climits>

namespace
{

// Longest column name shown before it is cut.
constexpr int MaxNameLength = 30;

// An item in a scene takes its colour from the scene's theme. Outside a scene the application
// colours serve, and the inactive shade is made by lightening the active one.
QColor chartRoleColor(const Node *node, int role, bool active)
{
    if (GraphScene *s = node->graphScene())
        return s->themeColor(role, active);
    const QColor c = applicationColors()->color(role);
    return active ? c : lightenColor(c);
}

// The formats come from the user's settings where a settings store exists; without one, three
// fixed formats stand in, so the list is not empty in that case.
QStringList preferredDateFormats()
{
    if (Settings *store = settings())
        return OptionDefaults(*store).dateFormatList();
    return {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd/MM/yyyy"),
            QStringLiteral("MM/dd/yyyy")};
}

} // namespace

// --- Construction ------------------------------------------------------------------------

ChartNode::ChartNode(const QString &alias) : Node(-1, QString(), alias)
{
    createWidget();
}

// The settings are bounded before they are stored, as in setSettings(), so that later comparisons
// there are between two bounded sets.
ChartNode::ChartNode(int id, const QString &comment, const ChartSettings &settings,
                     const QString &alias)
    : Node(id, comment, alias), m_settings(settings.bounded())
{
    createWidget();
}

ChartNode::~ChartNode()
{
    // The item owns its plot. Deleting a null pointer does nothing, so an item without a chart
    // needs no test here.
    delete m_plot;
}

// May be called repeatedly, since an existing plot is kept. The constructors call it first, and
// takeResultsOf() and process() call it again, so an item built before a factory was available can
// still get its plot later.
void ChartNode::createWidget()
{
    // Widgets need a widget application; data-only programs get an item without a chart.
    ChartPlotFactory *factory = chartPlotFactory();
    if (!m_plot && factory && qobject_cast<QApplication *>(QCoreApplication::instance()))
        m_plot = factory->createPlot(this);
}

// --- Settings ----------------------------------------------------------------------------

void ChartNode::setSettings(const ChartSettings &settings)
{
    const ChartSettings bounded = settings.bounded();
    // Compared after bounding: a value out of range that is cut back to the current one counts as
    // no change and causes no repaint.
    if (bounded == m_settings)
        return;
    m_settings = bounded;
    // Must follow the assignment, because the columns to note are read from m_settings.
    noteColumnNames();
    update();
}

// Records the present name of each used column that the input has. A column not found keeps the
// name noted earlier, which is what reconnectColumns() searches by and what the warnings show.
void ChartNode::noteColumnNames()
{
    const Node *upstream = singleUpstreamNode();
    if (!upstream)
        return;
    const Dataset *data = upstream->dataset();
    for (const ColumnRef &ref : usedColumnRefs()) {
        const ColumnIndex index = data->columnIndexForRef(ref);
        if (index.isValid())
            m_columnNames.insert(ref, data->columnName(index));
    }
}

QString ChartNode::expandedPath() const
{
    return QDir::toNativeSeparators(m_expandedPath);
}

// --- Columns and titles ------------------------------------------------------------------

ColumnIndex ChartNode::xColumnIndex() const
{
    const Node *upstream = singleUpstreamNode();
    return upstream ? upstream->dataset()->columnIndexForRef(m_settings.xColumn) : ColumnIndex();
}

ColumnNumber ChartNode::xColumnNumber() const
{
    const ColumnIndex index = xColumnIndex();
    return index.isValid() ? ColumnNumber(index) : ColumnNumber();
}

QList<ColumnIndex> ChartNode::yColumnIndexes() const
{
    QList<ColumnIndex> indexes;
    const Node *upstream = singleUpstreamNode();
    if (!upstream)
        return indexes;
    for (const ColumnRef &ref : m_settings.yColumns) {
        const ColumnIndex index = upstream->dataset()->columnIndexForRef(ref);
        if (index.isValid())
            indexes.append(index);
    }
    // Dataset order, not the order of selection, decides the facet numbers: with columns 4 and 1
    // chosen in that order, facet 0 shows column 1. Callers that pass a facet number rely on this
    // order.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

QList<ColumnNumber> ChartNode::yColumnNumbers() const
{
    QList<ColumnNumber> numbers;
    for (ColumnIndex index : yColumnIndexes())
        numbers.append(ColumnNumber(index));
    return numbers;
}

QSet<ColumnRef> ChartNode::usedColumnRefs() const
{
    // As a set, a column used for both X and Y appears once. An unset X column goes in as a null
    // reference.
    QSet<ColumnRef> refs(m_settings.yColumns.cbegin(), m_settings.yColumns.cend());
    refs.insert(m_settings.xColumn);
    return refs;
}

// Looks in m_dataset, the data this item holds from a run, and not in the input's present data.
// The name is therefore empty while m_dataset lacks the column.
QString ChartNode::xColumnName() const
{
    if (m_settings.chartType == ChartNone || m_settings.xColumn.isNull())
        return QString();
    const ColumnIndex index = m_dataset.columnIndexForRef(m_settings.xColumn);
    if (!index.isValid())
        return QString();
    return elideText(m_dataset.columnName(index), MaxNameLength);
}

// A negative facet names every Y column found, joined by " / "; a facet past the last one gives an
// empty text.
QString ChartNode::yColumnsName(int facet) const
{
    if (m_settings.chartType == ChartNone || m_settings.yColumns.isEmpty())
        return QString();
    QList<ColumnIndex> indexes = yColumnIndexes();
    if (facet >= 0)
        indexes =
            facet < indexes.size() ? QList<ColumnIndex>{indexes.at(facet)} : QList<ColumnIndex>();
    QStringList names;
    for (ColumnIndex index : qAsConst(indexes)) {
        // The indexes come from the input's dataset but the names from m_dataset, which can have
        // fewer columns, for instance after a clear. An index beyond its end is skipped.
        if (index.value() < m_dataset.columnCount())
            names.append(elideText(m_dataset.columnName(index), MaxNameLength));
    }
    return names.join(QStringLiteral(" / "));
}

QString ChartNode::customTitle(bool expand, int facet) const
{
    QString title = m_settings.customTitle;
    // With X column "Time" and Y columns "A" and "B", "$(Y) by $(X)" becomes "A / B by Time", or
    // "B by Time" for facet 1. Unexpanded, the title comes back as the user typed it.
    if (expand) {
        title.replace(QStringLiteral("$(X)"), xColumnName());
        title.replace(QStringLiteral("$(Y)"), yColumnsName(facet));
    }
    return title;
}

QString ChartNode::xAxisCustomTitle(bool expand) const
{
    QString title = m_settings.xAxis.customTitle;
    if (expand)
        title.replace(QStringLiteral("$(X)"), xColumnName());
    return title;
}

QString ChartNode::yAxisCustomTitle(bool expand, int facet) const
{
    QString title = m_settings.yAxis.customTitle;
    if (expand)
        title.replace(QStringLiteral("$(Y)"), yColumnsName(facet));
    return title;
}

QString ChartNode::chartTitle(int facet) const
{
    if (m_settings.titleOption == ChartTitleCustom)
        return customTitle(true, facet);
    if (m_settings.titleOption == ChartTitleHidden)
        return QString();
    // The automatic title needs both sides: if the X column or the Y names cannot be found there
    // is no title, rather than half of one.
    if (m_settings.chartType == ChartNone || m_settings.xColumn.isNull() ||
        m_settings.yColumns.isEmpty() ||
        !m_dataset.columnIndexForRef(m_settings.xColumn).isValid()) {
        return QString();
    }
    const QString yNames = yColumnsName(facet);
    if (yNames.isEmpty())
        return QString();
    // The two-argument arg() fills both places in one pass, so a "%2" inside a column name is not
    // taken for a placeholder.
    return QStringLiteral("%1 vs %2").arg(xColumnName(), yNames);
}

QString ChartNode::xAxisTitle() const
{
    if (m_settings.xAxis.titleOption == ChartTitleCustom)
        return xAxisCustomTitle(true);
    if (m_settings.xAxis.titleOption == ChartTitleHidden)
        return QString();
    return xColumnName();
}

// A title option that is neither automatic nor custom gives no title here, whereas xAxisTitle()
// falls back to the column name for an option it does not recognise.
QString ChartNode::yAxisTitle(int facet) const
{
    if (m_settings.yAxis.titleOption == ChartTitleAutomatic)
        return yColumnsName(facet);
    if (m_settings.yAxis.titleOption == ChartTitleCustom)
        return yAxisCustomTitle(true, facet);
    return QString();
}

// Resolves the automatic choice into text, numeric or date. Chart types without X values are text
// whatever the setting says, and an explicit setting wins over a look at the data. A missing input
// or column also gives text.
int ChartNode::effectiveXAs() const
{
    if (!chartTypeHasXValues(m_settings.chartType))
        return ChartXText;
    if (m_settings.xAs != ChartXAutomatic)
        return m_settings.xAs;
    const Node *upstream = singleUpstreamNode();
    if (!upstream)
        return ChartXText;
    const Dataset *data = upstream->dataset();
    const ColumnIndex x = data->columnIndexForRef(m_settings.xColumn);
    if (!x.isValid())
        return ChartXText;
    // Numbers are tried before dates, so a column accepted as numeric is not tested against the
    // date formats.
    if (data->isNumericColumn(x, true, 100))
        return ChartXNumeric;
    QString format;
    data->guessDateFormat(x, preferredDateFormats(), &format, 50);
    // An empty format means that no preferred date format was recognised, which leaves text.
    return format.isEmpty() ? ChartXText : ChartXDate;
}

// Gives code outside this file access to the list that effectiveXAs() guesses with, as the helper
// itself is local to the file.
QStringList chartDateFormats()
{
    return preferredDateFormats();
}

// --- Limits ------------------------------------------------------------------------------

int ChartNode::maxPointsPerFacet() const
{
    return chartTypeTraits(m_settings.chartType).maxPoints;
}

// Counts the Y columns found in the input, so a faceted chart with none of them has 0 facets; an
// unfaceted chart counts as 1.
int ChartNode::facetCount() const
{
    return m_settings.chartLayout == ChartFaceted ? yColumnIndexes().size() : 1;
}

bool ChartNode::hasTooManyPoints() const
{
    const Node *upstream = singleUpstreamNode();
    if (!upstream)
        return false;
    // 64-bit: many columns of many rows overflow an int.
    const qint64 points = qint64(yColumnIndexes().size()) * upstream->dataset()->rowCount();
    // The limit grows with the facets. With 3 Y columns, 400 rows and a limit of 1000 there are
    // 1200 points: too many for one chart, but within the 3000 allowed over 3 facets.
    return points > qint64(maxPointsPerFacet()) * facetCount();
}

bool ChartNode::hasTooManyFacetRows() const
{
    if (m_settings.chartLayout != ChartFaceted)
        return false;
    // At least 1, because the next line divides by it.
    const int across = qMax(1, m_settings.facetsAcross);
    // Division rounded up, so that a partly filled last row counts: 7 facets with 3 across give (7
    // + 2) / 3 = 3 rows.
    const int rows = (facetCount() + across - 1) / across;
    return rows > maxFacetGridSize();
}

// --- Node --------------------------------------------------------------------------------

void ChartNode::takeResultsOf(const Node &other)
{
    Node::takeResultsOf(other);
    // The cast is unchecked: the caller must pass another chart item.
    const auto &item = static_cast<const ChartNode &>(other);
    m_expandedPath = item.m_expandedPath;
    m_writtenFilePath = item.m_writtenFilePath;
    m_columnNames = item.m_columnNames;
    // Other states have no finished run to draw, so the plot is left alone.
    if (m_status != StatusDone && m_status != StatusError)
        return;
    // The plot is drawn from the dataset taken over; its checks said what they had to say at
    // the run, in the messages taken over with it.
    createWidget();
    if (m_plot) {
        // Warnings that replot() adds are dropped by putting the saved list back; otherwise the
        // same lines could appear twice.
        const QStringList warnings = m_warnings;
        m_plot->replot();
        m_warnings = warnings;
    }
}

Node *ChartNode::clone()
{
    // A copy in the session holds the columns as this item does, a column the input lacks now
    // included: the copies of the items above carry the identity of their columns, and give
    // them these references whether they run again or take over their results.
    auto *copy = new ChartNode(m_id, m_comment, m_settings, m_alias);
    // The names go along so that the copy can still rebind or report a column that its input
    // lacks.
    copy->m_columnNames = m_columnNames;
    copy->m_expandedPath = m_expandedPath;
    copy->setPos(pos());
    return copy;
}

void ChartNode::holdColumnsAsDocument(const Node &original)
{
    // The items above read their files afresh: the columns go by the references they give
    // then, known by the names the original knows them by.
    const auto &chart = static_cast<const ChartNode &>(original);
    m_settings = chart.documentSettings();
    m_columnNames.clear();
    for (auto it = chart.m_columnNames.cbegin(); it != chart.m_columnNames.cend(); ++it) {
        const ColumnRef ref = chart.documentColumnRef(it.key());
        // A null reference means the column will not be there after a fresh run, so its name has
        // nothing to be filed under.
        if (!ref.isNull())
            m_columnNames.insert(ref, it.value());
    }
}

// An item without a plot counts as having no rows even when its dataset has some, since nothing is
// drawn from them.
bool ChartNode::hasNoRows() const
{
    if (!m_dataset.hasRows())
        return true;
    return !m_plot || m_plot->isEmpty();
}

QString ChartNode::label() const
{
    if (m_settings.chartType == ChartNone)
        return QStringLiteral("Chart");
    return QStringLiteral("%1 chart").arg(chartTypeName(m_settings.chartType));
}

// Takes the most exact text there is: the expanded path, then the path as set with its variables
// unexpanded, then the chart's label.
QString ChartNode::locationText() const
{
    if (!m_expandedPath.isEmpty())
        return expandedPath();
    if (!m_settings.path.isEmpty())
        return m_settings.path;
    return label();
}

QColor ChartNode::borderColor(bool active) const
{
    return chartRoleColor(this, RoleOutputBorder, active);
}

QColor ChartNode::boxColor(bool active) const
{
    return chartRoleColor(this, RoleOutputBox, active);
}

QColor ChartNode::textColor(bool active) const
{
    return chartRoleColor(this, RoleOutputText, active);
}

// Going back to "to do" also wipes the drawn charts, as they no longer match the settings or
// input. process() calls Node::setStatus() directly, which bypasses this override, and clears the
// charts itself.
void ChartNode::setStatus(int status, bool propagate)
{
    Node::setStatus(status, propagate);
    if (status == StatusToDo && m_plot)
        m_plot->clearCharts();
}

QString ChartNode::boxSizeText() const
{
    const int series = m_plot ? m_plot->seriesCount() : 0;
    const int points = m_plot ? m_plot->pointCount() : 0;
    // One point takes the singular, as in "1 series / 1 point"; an item without a plot reads "0
    // series / 0 points".
    return QStringLiteral("%1 series / %2 %3")
        .arg(series)
        .arg(points)
        .arg(points == 1 ? QStringLiteral("point") : QStringLiteral("points"));
}

QString ChartNode::summarySizeText() const
{
    return boxSizeText();
}

bool ChartNode::isReadyToProcess() const
{
    return allUpstreamDone();
}

QString ChartNode::description() const
{
    return QStringLiteral("Output to chart.");
}

QString ChartNode::helpTopic() const
{
    return QString::fromLatin1(chartTypeTraits(m_settings.chartType).helpTopic);
}

// Moves the column references to new item ids; an id absent from the map stays as it is. Each
// reference is looked up once, so with 1 to 2 and 2 to 3 in the map, a reference to item 1 ends at
// 2, not 3.
void ChartNode::remapSourceIds(const QMap<int, int> &idMap)
{
    auto remap = [&idMap](ColumnRef &ref) {
        if (idMap.contains(ref.itemId()))
            ref.setItemId(idMap.value(ref.itemId()));
    };
    remap(m_settings.xColumn);
    for (ColumnRef &ref : m_settings.yColumns)
        remap(ref);
}

// Only sets a flag. The rebinding by name waits for reconnectColumns() in the next run, when the
// input's new columns are known.
void ChartNode::markOwnOptionsNeedUpdating()
{
    m_optionsNeedUpdating = true;
}

// Asks the item a column comes from which reference it would have after a fresh run. Without a
// scene, or when that item is not found, the reference is returned unchanged. A null result for a
// reference that was not null means that the column would be lost.
ColumnRef ChartNode::documentColumnRef(const ColumnRef &ref) const
{
    const GraphScene *scene = graphScene();
    const Node *origin = scene && !ref.isNull() ? scene->nodeById(ref.itemId()) : nullptr;
    return origin ? origin->columnRefRunAfresh(ref) : ref;
}

ChartSettings ChartNode::documentSettings() const
{
    ChartSettings s = m_settings;
    s.xColumn = documentColumnRef(m_settings.xColumn);
    s.yColumns.clear();
    for (const ColumnRef &ref : m_settings.yColumns) {
        const ColumnRef written = documentColumnRef(ref);
        // A Y column that would be lost is dropped from the list, while an entry that was already
        // null is kept. The X column has no list to drop out of and simply becomes null.
        if (!written.isNull() || ref.isNull())
            s.yColumns << written;
    }
    return s;
}

// Names the columns that documentSettings() turns null, grouped by option. An empty list means
// that no column of the requested kind is left out.
QList<QPair<QString, QStringList>> ChartNode::columnsASaveLeavesOut(LeftOutColumns which) const
{
    const Node *up = singleUpstreamNode();
    auto leftOut = [this, up, which](const QList<ColumnRef> &refs) {
        QStringList names;
        for (const ColumnRef &ref : refs) {
            if (ref.isNull() || !documentColumnRef(ref).isNull())
                continue;
            // SameNamed keeps the columns for which lostAmongSameNamed() holds; a value other than
            // All and SameNamed keeps the opposite group. All skips the test.
            if (which != LeftOutColumns::All &&
                (which == LeftOutColumns::SameNamed) !=
                    lostAmongSameNamed(up ? up->dataset() : nullptr, ref, m_columnNames.value(ref),
                                       0))
                continue;
            names << missingColumnName(ref, m_columnNames);
        }
        return names;
    };
    QList<QPair<QString, QStringList>> options;
    const QList<QPair<QString, QStringList>> all{
        {QStringLiteral("X axis data"), leftOut({m_settings.xColumn})},
        {QStringLiteral("Y axis data"), leftOut(m_settings.yColumns)}};
    for (const auto &option : all) {
        if (!option.second.isEmpty())
            options << option;
    }
    return options;
}

// The series and point counts come from the plot, not from the dataset, so they are 0 for an item
// without a chart.
QList<PropertyRow> ChartNode::typeRows(bool brief, bool withProperties)
{
    QList<PropertyRow> rows;
    if (!brief)
        rows << propertyRow(QStringLiteral("Connections in"),
                            QString::number(connections(1).size()));
    if (withProperties)
        rows << propertyRows(false);
    const int series = m_plot ? m_plot->seriesCount() : 0;
    const int points = m_plot ? m_plot->pointCount() : 0;
    rows << propertyRow(QStringLiteral("Chart data series"), intText(series, true))
         << propertyRow(QStringLiteral("Chart data points"), intText(points, true));
    return rows;
}

QList<PropertyRow> ChartNode::propertyRows(bool)
{
    QList<PropertyRow> rows;
    rows << propertyRow(QStringLiteral("Chart type"), chartTypeName(m_settings.chartType));
    if (const Node *upstream = singleUpstreamNode()) {
        const Dataset *data = upstream->dataset();
        const ColumnIndex x = data->columnIndexForRef(m_settings.xColumn);
        rows << propertyRow(QStringLiteral("X axis data"),
                            x.isValid() ? data->columnName(x) : QStringLiteral("<None selected>"));
        rows << propertyRow(QStringLiteral("Y axis data"),
                            upstream->columnListText(m_settings.yColumns, 3));
    }
    rows << propertyRow(QStringLiteral("Chart layout"), chartLayoutName(m_settings.chartLayout));
    rows << propertyRow(QStringLiteral("Write to file"),
                        writesFile() ? QStringLiteral("Yes") : QStringLiteral("No"));
    // The path, image type and alias matter only to the written file, so they are listed only when
    // there is one to write.
    if (writesFile()) {
        rows << fileRows(expandedPath(), false, true);
        rows << propertyRow(QStringLiteral("Image type"), chartImageTypeName(m_settings.imageType));
        rows << propertyRow(QStringLiteral("Alias"), m_alias);
    }
    return rows;
}

// Separates failure from everything else: a status other than an error reads as written or
// plotted, so the text fits an item that has run.
QString ChartNode::statusText() const
{
    const bool error = status() == StatusError;
    if (writesFile())
        return error ? QStringLiteral("Error writing") : QStringLiteral("Written");
    return error ? QStringLiteral("Error plotting") : QStringLiteral("Plotted");
}

// The chart settings follow the base values, so a change in either part changes the result.
QVariantList ChartNode::stateValues() const
{
    return Node::stateValues() + m_settings.values();
}

void ChartNode::reconnectColumns()
{
    const Node *upstream = singleUpstreamNode();
    if (!upstream)
        return;
    const Dataset *data = upstream->dataset();
    // References are rebound only after markOwnOptionsNeedUpdating(). In an ordinary run a missing
    // column stays missing and checkColumns() reports it.
    if (m_optionsNeedUpdating) {
        auto reconnect = [&](ColumnRef &ref, const QString &role) {
            // A reference that still resolves is kept even if its column was renamed. One without
            // a noted name cannot be searched for.
            if (data->columnIndexForRef(ref).isValid() || !m_columnNames.contains(ref))
                return;
            QStringList warnings;
            const ColumnRef found =
                rebindByName(*data, m_columnNames.value(ref), role, warnings, m_info);
            // A failed search leaves the old reference in place, so that checkColumns() can still
            // report the column by its noted name.
            if (!found.isNull())
                ref = found;
            addWarnings(warnings);
        };
        reconnect(m_settings.xColumn, QStringLiteral("X axis data"));
        for (ColumnRef &ref : m_settings.yColumns)
            reconnect(ref, QStringLiteral("Y axis data"));
    }
    // Comes after the rebinding, so that the names are filed under the new references. The flag is
    // cleared even if some column was not found, but it stays set when there is no input.
    noteColumnNames();
    m_optionsNeedUpdating = false;
}

// Warns of chosen columns that the data lacks and tells whether a chart can still be drawn. With
// no chart type, no X column or no columns at all there is nothing to check, and the answer is
// true.
bool ChartNode::checkColumns()
{
    if (m_settings.chartType == ChartNone || m_settings.xColumn.isNull() ||
        m_dataset.columnCount() == 0)
        return true;
    bool drawable = true;
    if (!m_dataset.columnIndexForRef(m_settings.xColumn).isValid()) {
        addWarning(columnsNotFoundLine(QStringLiteral("X axis data"),
                                       {missingColumnName(m_settings.xColumn, m_columnNames)}));
        drawable = false;
    }
    QStringList missing;
    for (const ColumnRef &ref : qAsConst(m_settings.yColumns)) {
        if (!m_dataset.columnIndexForRef(ref).isValid())
            missing << missingColumnName(ref, m_columnNames);
    }
    if (!missing.isEmpty()) {
        addWarning(columnsNotFoundLine(QStringLiteral("Y axis data"), missing));
        // Missing Y columns stop the chart only when none is left: 2 missing of 3 still draws the
        // third, 3 of 3 does not. A missing X column has already decided against drawing.
        drawable = drawable && missing.size() < m_settings.yColumns.size();
    }
    return drawable;
}

// --- Run ---------------------------------------------------------------------------------

void ChartNode::process(bool, bool releaseUpstreamData)
{
    // An item already done is not run again; its status has to change first. The item also waits
    // until everything above it is done.
    if (stopRequested || status() == StatusDone || !isReadyToProcess())
        return;
    createWidget();
    if (m_plot)
        m_plot->clearCharts();
    // The results of the last run go before the new one starts, so that no old warning or file
    // path is taken for a new one. The empty m_writtenFilePath is what the check after the write
    // relies on.
    m_dataset.clear();
    m_warnings.clear();
    m_info.clear();
    m_writtenFilePath.clear();

    // Without exactly one input the run ends as done with a warning, not as an error. This test is
    // also why singleUpstreamNode() is used below without a null check.
    if (upstreamNodes(false).size() != 1) {
        Node::setStatus(StatusDone, false);
        addWarning(QStringLiteral("No transforms or inputs connected"));
    } else {
        Node::setStatus(StatusProcessing, false);
        emit processingStart(this);
        // The item takes the data into its own dataset, which the checks and titles read and which
        // remains when the input's data is released at the end.
        m_dataset = *singleUpstreamNode()->dataset();
        reconnectColumns();
        QElapsedTimer timer;
        timer.start();
        setProgress(0.0);
        // The order matters: the column check runs first and leaves its warnings even where there
        // is no plot, and replot() runs only if the columns allow a chart. An item without a plot
        // therefore ends in error.
        const bool plotted = checkColumns() && m_plot && m_plot->replot();
        stampColumnRefs();
        m_processingMs = timer.elapsed();
        m_lastProcessed = QDateTime::currentDateTime();
        // Up to date before the write: the file's chart must not show the "Processing..."
        // status text.
        Node::setStatus(plotted ? StatusDone : StatusError, false);
        if (plotted && writesFile()) {
            // With no series there is nothing to write, which counts as success for now. If the
            // dataset has rows, the next test turns that into an error; if it has none, the item
            // stays done.
            bool ok = m_plot->seriesCount() == 0 || writeFile(m_settings.path);
            // Rows that were meant to reach a file and reached none are not "Up to date";
            // the reasons (no type, no column, bad X values) are the lines above.
            if (ok && m_writtenFilePath.isEmpty() && m_dataset.hasRows()) {
                addWarning(QStringLiteral("No file written"));
                ok = false;
            }
            if (!ok)
                Node::setStatus(StatusError, false);
        }
        emit processingEnd(this);
        m_dataset.releaseStringPool();
    }
    update();
    // Comes last, after the data has been taken over and the columns have been matched against the
    // input's dataset.
    if (releaseUpstreamData)
        Node::releaseUpstreamData();
}

bool ChartNode::writesTo(const QString &path) const
{
    if (!writesFile())
        return false;
    // Works on a local copy, because expanding the variables changes the string and the setting
    // must keep them. The parameter hides the method of the same name, hence this->.
    QString file = this->path();
    expandPathVariables(file);
    return isSameFile(file, path);
}

std::optional<QString> ChartNode::copyAliasBase() const
{
    return alias();
}

// Clears both the path and the write option, so that running the copy cannot overwrite the
// original's file.
void ChartNode::detachCopyFromFiles()
{
    setPath(QString());
    setWriteToFile(false);
}
