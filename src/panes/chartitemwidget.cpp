/*
 * Builds the option and result panel of one chart item and carries the user's edits back into that
 * item. The constructor makes the editors from the stored settings, tab by tab; after that an edit
 * reaches a slot that copies the settings, alters the copy, stores it inside an undo step and
 * hands over to optionsChanged, which marks the item to do and refreshes the panel. Message boxes,
 * event processing and scene runs can delete the panel or its item, so code that goes on after
 * them looks at a QPointer to the panel and at m_item again. Row states are worked out from the
 * stored settings, so a change has to be stored before updateOptionStates runs.
 */
#include "panes/chartitemwidget.h"

#include "panes/chartaxispage.h"
#include "panes/chartpanelhelpers.h"

#include "app/application.h"
#include "app/globals.h"
#include "charts/chartnode.h"
#include "charts/charttypes.h"
#include "data/dataset.h"
#include "data/enumerationsui.h"
#include "data/numbertext.h"
#include "data/paths.h"
#include "editors/keptcolumn.h"
#include "graph/graphscene.h"
#include "graph/undohooks.h"
#include "views/chartview.h"
#include "views/chartwidget.h"
#include "widgets/balloontip.h"
#include "widgets/browseimagefilewidget.h"
#include "widgets/chartaxiswidgets.h"
#include "widgets/delayededitlineedit.h"
#include "widgets/multiplecolumnswidget.h"
#include "widgets/signalblocker.h"
#include "widgets/singlecolumnfilteredwidget.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>

#include <algorithm>

namespace
{

constexpr int TipMs = 20000;

// An item that ended in an error counts as finished too, so the column choosers are filled from it
// as well. Null counts as not finished.
bool isFinished(const Node *item)
{
    return item && (item->status() == StatusDone || item->status() == StatusError);
}

} // namespace

// The order of the calls matters. The X axis tab comes before the Y axis tab, the choosers are
// filled once their tab exists, and the Chart tab is inserted into m_tabs after addTabs.
ChartItemWidget::ChartItemWidget(QWidget *pane, ChartNode *item) : ItemWidget(pane, item)
{
    UpdateBlocker blocker(this);
    m_optionTabs = new QTabWidget(m_optionsArea);
    addOptionRow(QString(), m_optionTabs);
    buildConfigureTab();
    buildGeneralTab();
    m_xAxis = buildAxisTab(true);
    m_yAxis = buildAxisTab(false);
    buildSeriesTab();
    buildOutputTab();
    fillColumnChoosers();
    addTabs();
    buildChartTab();
    buildDataTab();
    // From here on the updates use editors and buttons without testing them for null:
    // updateFileButtons needs the buttons made by buildChartTab, and updateOptionStates needs the
    // editors of the option tabs.
    updateFileButtons();
    updateXAsVisibility();
    updateFacetsVisibility();
    // Passes false because the rows are laid out once, a few lines below, after the theme has been
    // applied.
    updateOptionStates(false);
    updateRunButtonTips();
    updateTheme();
    layoutOptionRows(true);
    updateEnabled();
}

// A QWidget deletes its children when it is destroyed, and buildChartTab made the chart widget a
// descendant of this panel. Without the detaching, closing the panel would destroy a widget the
// item still owns.
ChartItemWidget::~ChartItemWidget()
{
    // The chart widget belongs to the chart item: take it out before the children go.
    if (m_item && m_chartView) {
        // A widget without a parent is a window of its own, so it is hidden before it loses its
        // parent. The next panel shows it again in buildChartTab.
        m_chartView->hide();
        m_chartView->setParent(nullptr);
    }
}

// Does the same detaching as the destructor, for an item that goes while the panel still exists.
// The test reads m_item, so it comes before the base's part and not after it.
void ChartItemWidget::releaseItem()
{
    // The chart widget belongs to the chart item and goes with it.
    if (m_item && m_chartView) {
        m_chartView->hide();
        m_chartView->setParent(nullptr);
    }
    ItemWidget::releaseItem();
}

// The cast is unchecked and relies on the constructor, which accepts nothing but a ChartNode. The
// result is null once the item is gone, which is why the slots test it before they use it.
ChartNode *ChartItemWidget::chartItem() const
{
    // Read through the base's pointer, which clears itself when the item is deleted.
    return static_cast<ChartNode *>(m_item.data());
}

// Returns the form and not the page. The callers get the page back through form->parentWidget()
// and use it as the parent of their editors.
QFormLayout *ChartItemWidget::addOptionTab(const QString &title)
{
    auto *page = new QWidget(m_optionTabs);
    auto *form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setSpacing(4);
    form->setContentsMargins(1, 6, 1, 6);
    m_optionTabs->addTab(page, title);
    return form;
}

// The combos and spin boxes get their stored value before their signals are connected, so setting
// up the tab records no edit. The two column choosers stay empty here; fillColumnChoosers fills
// them later with their signals blocked.
void ChartItemWidget::buildConfigureTab()
{
    QFormLayout *form = addOptionTab(tr("Configure"));
    QWidget *page = form->parentWidget();
    const ChartSettings &s = chartItem()->settings();

    m_chartTypeCombo = makeCombo(page, chartTypeValues(true), chartTypeName, s.chartType,
                                 tr("Set the chart type."));
    addOptionRow(tr("Chart type:"), m_chartTypeCombo, form);
    connect(m_chartTypeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onChartTypeChanged);

    // The column chooser and the "As:" combo share one form row. Undo names depend on this
    // nesting: undoName climbs from the combo to the row widget to find the row's text.
    m_xRow = makeRowWidget(page);
    auto *xLayout = qobject_cast<QHBoxLayout *>(m_xRow->layout());
    m_xColumnChooser = new SingleColumnFilteredWidget(m_xRow);
    m_xColumnChooser->setComboToolTip(tr("Select a dataset column for the X axis values."));
    xLayout->addWidget(m_xColumnChooser, 3);
    m_xAsLabel = new QLabel(tr("As:"), m_xRow);
    xLayout->addWidget(m_xAsLabel, 0);
    m_xAsCombo = makeCombo(m_xRow, chartXAsValues(), chartXAsName, s.xAs,
                           tr("How to interpret the X axis.\nSetting it to text interprets the X "
                              "column as labels."));
    xLayout->addWidget(m_xAsCombo, 1);
    addOptionRow(tr("X axis data:"), m_xRow, form);
    connect(m_xColumnChooser, QOverload<int>::of(&SingleColumnFilteredWidget::currentIndexChanged),
            this, &ChartItemWidget::onXColumnChanged);
    connect(m_xAsCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onXAsChanged);

    // The list is taller than one line, so its label is moved to the top to stand beside the first
    // entry. addOptionRow may return no label, hence the test.
    m_yColumnsList = new MultipleColumnsWidget(page);
    if (QLabel *label = addOptionRow(tr("Y axis data:"), m_yColumnsList, form))
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(m_yColumnsList, &MultipleColumnsWidget::checkedChanged, this,
            &ChartItemWidget::onYColumnsChanged);

    // The layouts on offer depend on the chart type. This fills the combo for the stored type, and
    // onChartTypeChanged refills it when the type changes.
    m_layoutRow = makeRowWidget(page);
    auto *layoutLayout = qobject_cast<QHBoxLayout *>(m_layoutRow->layout());
    m_layoutCombo = makeCombo(m_layoutRow, chartLayoutValues(s.chartType), chartLayoutName,
                              s.chartLayout, tr("Set the chart layout."));
    layoutLayout->addWidget(m_layoutCombo, 3);
    // One limit serves both directions: it is the maximum of the spin box and also both numbers in
    // its tip.
    const int grid = ChartNode::maxFacetGridSize();
    m_facetsSpin = makeSpin(m_layoutRow, 1, grid, 1, s.facetsAcross, tr(" across"),
                            tr("The number of facets to display across.\nYou can display up to "
                               "%1 facets across and %2 facets down.")
                                .arg(grid)
                                .arg(grid));
    layoutLayout->addWidget(m_facetsSpin);
    addOptionRow(tr("Chart layout:"), m_layoutRow, form);
    connect(m_layoutCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onChartLayoutChanged);
    connect(m_facetsSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ChartItemWidget::onFacetsAcrossChanged);
}

// No row's state depends on the settings of this tab, so its three slots store their value without
// asking for a new layout of the rows.
void ChartItemWidget::buildGeneralTab()
{
    QFormLayout *form = addOptionTab(tr("General"));
    QWidget *page = form->parentWidget();
    const ChartSettings &s = chartItem()->settings();

    m_themeCombo = makeCombo(page, chartThemeValues(), chartThemeName, s.theme,
                             tr("Set the chart colors and fonts."));
    addOptionRow(tr("Theme:"), m_themeCombo, form);
    connect(m_themeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onThemeChanged);

    // The two placeholders are put in through arg, so the translatable text holds just %1 and %2
    // and a translation can't alter $(X) or $(Y).
    m_titleWidget = new ChartTitleWidget(
        page, s.titleOption, s.customTitle,
        tr("Set the chart title text/visibility.\n%1 and %2 will be substituted with the X and "
           "Y axes column names.")
            .arg(QStringLiteral("$(X)"), QStringLiteral("$(Y)")));
    addOptionRow(tr("Title:"), m_titleWidget, form);
    connect(m_titleWidget, &ChartTitleWidget::titleChanged, this, &ChartItemWidget::onTitleChanged);

    m_legendCombo = makeCombo(page, chartLegendPositionValues(), chartLegendPositionName,
                              s.legendPosition, tr("Set the chart legend position/visibility."));
    addOptionRow(tr("Legend:"), m_legendCombo, form);
    connect(m_legendCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onLegendPositionChanged);
}

// Makes the tab of one axis. ChartAxisPage creates the editors and adds them to this form through
// the callback; this method adds what needs the panel: the shared range check box, the values
// shown in the chart and the way to the slots.
ChartAxisPage *ChartItemWidget::buildAxisTab(bool xAxis)
{
    QFormLayout *form = addOptionTab(xAxis ? tr("X Axis") : tr("Y Axis"));
    QWidget *page = form->parentWidget();
    const ChartSettings &s = chartItem()->settings();
    // The check box belongs to the panel, and its flag lies in ChartSettings beside the axis
    // options, so it has its own slot. It is passed below as the row after the range, which is why
    // the X axis has to be built first, while m_sameRangeCheck is still null.
    if (!xAxis) {
        m_sameRangeCheck =
            makeCheck(page, tr("same range all facets"), s.yAxisSameRangeAllFacets,
                      tr("Check to use a common Y axis minimum and maximum across all facets."));
        connect(m_sameRangeCheck, &QCheckBox::toggled, this,
                &ChartItemWidget::onYAxisSameRangeAllFacetsToggled);
    }
    auto *axis = new ChartAxisPage(
        xAxis, xAxis ? s.xAxis : s.yAxis, page,
        [this, form](const QString &label, QWidget *editor) { addOptionRow(label, editor, form); },
        m_sameRangeCheck);
    // A range end switched to Custom starts from what the chart shows there now.
    for (ChartRangeWidget *range : {axis->minWidget, axis->maxWidget}) {
        if (!range)
            continue;
        const bool maximum = range == axis->maxWidget;
        // The chart is looked up when the callback runs and not when it is set: buildChartTab sets
        // m_chartView later than this, and the axes in the view may be different ones by then.
        range->setShownValue([this, xAxis, maximum](double *value) {
            const auto *view = m_chartView ? m_chartView->findChild<ChartView *>() : nullptr;
            // Without a chart view this stays null. qobject_cast passes null through, so both
            // casts below fail and the callback returns false with *value untouched. An axis that
            // is neither a value axis nor a log axis ends the same way.
            QtCharts::QAbstractAxis *shown =
                view ? (xAxis ? view->xAxis() : view->yAxis()) : nullptr;
            if (auto *linear = qobject_cast<QtCharts::QValueAxis *>(shown)) {
                *value = maximum ? linear->max() : linear->min();
                return true;
            }
            if (auto *log = qobject_cast<QtCharts::QLogValueAxis *>(shown)) {
                *value = maximum ? log->max() : log->min();
                return true;
            }
            return false;
        });
    }
    // Each editor of the page reaches its own slot (onShowXAxisToggled, onYAxisTitleChanged,
    // ...), which records the change.
    connect(axis, &ChartAxisPage::edited, this, [this, axis](QWidget *editor) {
        // An editor missing from the slot table still gets recorded, through the direct call of
        // onAxisEdited. The slots end in that same method, so both ways store the change alike.
        if (const AxisSlot slot = axisEditorSlot(*axis, editor))
            (this->*slot)();
        else
            onAxisEdited(axis, editor);
    });
    return axis;
}

// Finds the slot of an editor by comparing pointers in a table built for the given axis. The
// result is null when the page has no such editor in the table.
ChartItemWidget::AxisSlot ChartItemWidget::axisEditorSlot(const ChartAxisPage &axis,
                                                          const QWidget *editor)
{
    const bool x = axis.isXAxis();
    const std::pair<const QWidget *, AxisSlot> editorSlots[] = {
        {axis.showAxisCheck,
         x ? &ChartItemWidget::onShowXAxisToggled : &ChartItemWidget::onShowYAxisToggled},
        {axis.showGridCheck,
         x ? &ChartItemWidget::onShowXAxisGridToggled : &ChartItemWidget::onShowYAxisGridToggled},
        {axis.titleWidget,
         x ? &ChartItemWidget::onXAxisTitleChanged : &ChartItemWidget::onYAxisTitleChanged},
        {axis.scaleCombo,
         x ? &ChartItemWidget::onXAxisScaleChanged : &ChartItemWidget::onYAxisScaleChanged},
        {axis.minWidget,
         x ? &ChartItemWidget::onXAxisMinRangeChanged : &ChartItemWidget::onYAxisMinRangeChanged},
        {axis.maxWidget,
         x ? &ChartItemWidget::onXAxisMaxRangeChanged : &ChartItemWidget::onYAxisMaxRangeChanged},
        {axis.niceCheck,
         x ? &ChartItemWidget::onXAxisNiceToggled : &ChartItemWidget::onYAxisNiceToggled},
        {axis.showLabelsCheck, x ? &ChartItemWidget::onXAxisShowLabelsChanged
                                 : &ChartItemWidget::onYAxisShowLabelsChanged},
        {axis.angleSpin, x ? &ChartItemWidget::onXAxisLabelsAngleChanged
                           : &ChartItemWidget::onYAxisLabelsAngleChanged},
        {axis.formatWidget, x ? &ChartItemWidget::onXAxisNumericFormatChanged
                              : &ChartItemWidget::onYAxisFormatChanged},
        {axis.dateFormatEdit, x ? &ChartItemWidget::onXAxisDateFormatChanged : nullptr},
    };
    for (const auto &entry : editorSlots) {
        // Editors an axis doesn't have are null in the table, such as dateFormatEdit on the Y
        // axis. The first test keeps a null editor from matching one of them.
        if (entry.first && entry.first == editor)
            return entry.second;
    }
    return nullptr;
}

// Common end of the axis slots. It stores the editor's value through ChartAxisPage::write and
// learns from the page whether the rows have to be worked out again.
void ChartItemWidget::onAxisEdited(ChartAxisPage *axis, QWidget *editor)
{
    const ChartNode *chart = chartItem();
    if (!chart)
        return;
    // Picks the X or the Y options once, as a pointer to member. The same choice then serves to
    // read the stored settings here and to write into the copy that changeSettings makes.
    ChartAxisOptions ChartSettings::*member =
        axis->isXAxis() ? &ChartSettings::xAxis : &ChartSettings::yAxis;
    // Has to be asked before the new value is stored, since the page compares the editor with the
    // old options. If the Y minimum goes from automatic to custom, the two differ now; after
    // storing they would be equal and the "same range all facets" row would keep its old state.
    const bool relayout = axis->changesRows(editor, chart->settings().*member);
    changeSettings(
        editor, [axis, editor, member](ChartSettings &s) { axis->write(editor, s.*member); },
        relayout, axisUndoName(axis, editor));
}

// Adds the axis to the undo text, because both tabs have rows with the same labels. For example
// "'Minimum' change" on the Y axis has 16 characters; without the first one and the last 8,
// "Minimum" is left, and the result is "'Y axis minimum' change".
QString ChartItemWidget::axisUndoName(const ChartAxisPage *axis, QWidget *editor) const
{
    // Check boxes keep their own text, which reads as a whole ("show axis").
    const QString name = undoName(editor);
    const QString prefix = QStringLiteral("'");
    const QString suffix = QStringLiteral("' change");
    // A name that doesn't have the quoted form is returned as it is, and that includes the empty
    // name undoName gives when it finds no text.
    if (qobject_cast<QCheckBox *>(editor) || !name.startsWith(prefix) || !name.endsWith(suffix))
        return name;
    QString row = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (!row.isEmpty())
        row[0] = row.at(0).toLower();
    // Both values go in with one arg call, which replaces them in a single pass. A percent sign
    // followed by a digit in the row's text is then not taken for a placeholder.
    return QStringLiteral("'%1 axis %2' change")
        .arg(axis->isXAxis() ? QStringLiteral("X") : QStringLiteral("Y"), row);
}

// The rows for each chart type are made at once, whatever the current type is. updateOptionStates
// then enables those that apply, so a change of type needs no rebuilding.
void ChartItemWidget::buildSeriesTab()
{
    QFormLayout *form = addOptionTab(tr("Series"));
    QWidget *page = form->parentWidget();
    const ChartSettings &s = chartItem()->settings();

    // An empty label that serves as the editor of a message row: the message itself is the row's
    // label text. updateOptionStates enables it when the type is neither line, area nor scatter.
    m_noSeriesLabel = new QLabel(page);
    addOptionRow(tr("No series options for this chart type"), m_noSeriesLabel, form);

    m_showPointsCheck = makeCheck(page, tr("show data points"), s.showLineDataPoints,
                                  tr("Check to show data points."));
    addOptionRow(QString(), m_showPointsCheck, form);
    connect(m_showPointsCheck, &QCheckBox::toggled, this,
            &ChartItemWidget::onShowLinePointsChanged);

    // The option and the custom size share a row. The row is enabled for scatter charts, while the
    // spin box inside it is shown just for the custom option.
    m_pointSizeRow = makeRowWidget(page);
    auto *sizeLayout = qobject_cast<QHBoxLayout *>(m_pointSizeRow->layout());
    m_pointSizeCombo =
        makeCombo(m_pointSizeRow, chartPointSizeOptionValues(), chartPointSizeOptionName,
                  s.pointSizeOption, tr("Set the data point sizing option."));
    sizeLayout->addWidget(m_pointSizeCombo, 1);
    m_pointSizeSpin = makeDoubleSpin(m_pointSizeRow, 5.0, 100.0, 5.0, s.customPointSize,
                                     tr("Set data points to a custom size."));
    sizeLayout->addWidget(m_pointSizeSpin, 1);
    addOptionRow(tr("Data point size:"), m_pointSizeRow, form);
    connect(m_pointSizeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onPointSizeOptionChanged);
    connect(m_pointSizeSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &ChartItemWidget::onCustomPointSizeChanged);

    m_lineThicknessSpin = makeDoubleSpin(page, 0.5, 100.0, 1.0, s.lineThickness,
                                         tr("Set the thickness of data series lines."));
    addOptionRow(tr("Line thickness:"), m_lineThicknessSpin, form);
    connect(m_lineThicknessSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &ChartItemWidget::onLineThicknessChanged);

    // The range starts at 10 and not at 0, so a series can't be made to vanish altogether: 10%
    // opaque is 90% transparent.
    m_opacitySpin = makeSpin(page, 10, 100, 10, s.opacity, QStringLiteral("%"),
                             tr("Set the opacity of data series.\n100%=completely opaque, "
                                "10%=90% transparent."));
    addOptionRow(tr("Opacity:"), m_opacitySpin, form);
    connect(m_opacitySpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ChartItemWidget::onOpacityChanged);
}

// Rows for raster images and for PDF are made side by side. Which of them can be used follows from
// the image type and from "write to file" in updateOptionStates.
void ChartItemWidget::buildOutputTab()
{
    QFormLayout *form = addOptionTab(tr("Output"));
    QWidget *page = form->parentWidget();
    const ChartSettings &s = chartItem()->settings();

    m_noOutputLabel = new QLabel(page);
    addOptionRow(tr("No output options for this chart type"), m_noOutputLabel, form);

    m_writeToFileCheck = makeCheck(page, tr("write to file"), s.writeToFile,
                                   tr("Check to write the chart to a file each time it updates."));
    addOptionRow(QString(), m_writeToFileCheck, form);
    connect(m_writeToFileCheck, &QCheckBox::toggled, this, &ChartItemWidget::onWriteToFileChanged);

    m_fileChooser = new BrowseImageFileWidget(page, s.path);
    addOptionRow(tr("File:"), m_fileChooser, form);
    connect(m_fileChooser, &BrowseImageFileWidget::pathChanged, this,
            &ChartItemWidget::onPathChanged);

    m_imageTypeCombo = makeCombo(page, chartImageTypeValues(), chartImageTypeName, s.imageType,
                                 tr("Set the image type."));
    addOptionRow(tr("Type:"), m_imageTypeCombo, form);
    connect(m_imageTypeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onImageTypeChanged);

    // The first of two rows labelled "Size:". This one is for pixel sizes and the next for PDF
    // pages; updateOptionStates enables at most one of them at a time.
    m_pixelSizeRow = makeRowWidget(page);
    auto *sizeLayout = qobject_cast<QHBoxLayout *>(m_pixelSizeRow->layout());
    m_widthSpin = makeSpin(m_pixelSizeRow, 512, 4096, 256, s.imageSize.width(), tr(" pixels wide"),
                           tr("Set the image width."));
    m_heightSpin = makeSpin(m_pixelSizeRow, 512, 4096, 256, s.imageSize.height(),
                            tr(" pixels high"), tr("Set the image height."));
    sizeLayout->addWidget(m_widthSpin, 1);
    sizeLayout->addWidget(new QLabel(tr(" X "), m_pixelSizeRow), 0);
    sizeLayout->addWidget(m_heightSpin, 1);
    addOptionRow(tr("Size:"), m_pixelSizeRow, form);
    connect(m_widthSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ChartItemWidget::onRasterImageWidthChanged);
    connect(m_heightSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ChartItemWidget::onRasterImageHeightChanged);

    m_pdfSizeCombo = makeCombo(page, pdfPageSizeValues(), pdfPageSizeName, s.pdfPageSize,
                               tr("Set the PDF page size."));
    addOptionRow(tr("Size:"), m_pdfSizeCombo, form);
    connect(m_pdfSizeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onPdfSizeChanged);

    m_pdfOrientationCombo = makeCombo(page, pdfOrientationValues(), pdfOrientationName,
                                      s.pdfOrientation, tr("Set the PDF page orientation."));
    addOptionRow(tr("Orientation:"), m_pdfOrientationCombo, form);
    connect(m_pdfOrientationCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onPdfOrientationChanged);

    m_pdfResolutionSpin = makeSpin(page, 50, 600, 50, s.pdfResolution, tr(" DPI"),
                                   tr("Set the PDF resolution in dots per inch."));
    addOptionRow(tr("Resolution:"), m_pdfResolutionSpin, form);
    connect(m_pdfResolutionSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ChartItemWidget::onPdfResolutionChanged);

    // The alias is kept by the item itself and not in its ChartSettings, so it is read here, and
    // written in onAliasEdited, apart from the other options.
    m_aliasEdit = new DelayedEditLineEdit(page);
    m_aliasEdit->setText(chartItem()->alias());
    m_aliasEdit->setToolTip(tr("Alias for command line arguments and batch processing. See "
                               "'batch processing' in help for more details."));
    addOptionRow(tr("Alias:"), m_aliasEdit, form);
    connect(m_aliasEdit, &DelayedEditLineEdit::delayedEditTextChanged, this,
            &ChartItemWidget::onAliasEdited);
}

// Builds the tab with the status, the buttons and the chart. The chart widget is borrowed from the
// item: adding it to the layout makes it a child of this page, which the destructor and
// releaseItem have to undo.
void ChartItemWidget::buildChartTab()
{
    auto *page = new QWidget(m_tabs);
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(4);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *statusRow = new QHBoxLayout();
    addStatusRow(statusRow);
    layout->addLayout(statusRow);
    auto *buttonRow = new QHBoxLayout();
    addRunButton(buttonRow);
    m_clipboardButton = addToolButton(QStringLiteral("clipboard-arrow-right-circle_2@2x.png"),
                                      tr("Copy the chart image to the clipboard."), page);
    m_editFileButton = addToolButton(
        QStringLiteral("edit@2x.png"),
        tr("Open the chart file in a local editor.\n'Write to file' must be checked for this "
           "Chart item.\nChanges made in the editor may later be overwritten by %1.")
            .arg(productName()),
        page);
    m_showFolderButton = addToolButton(QStringLiteral("folder-open@2x.png"),
                                       tr("Open the folder containing the chart file.\n'Write "
                                          "to file' must be checked for this Chart item."),
                                       page);
    connect(m_clipboardButton, &QToolButton::clicked, this,
            &ChartItemWidget::onClickedChartToClipboard);
    connect(m_editFileButton, &QToolButton::clicked, this,
            &ChartItemWidget::onClickedEditChartFile);
    connect(m_showFolderButton, &QToolButton::clicked, this,
            &ChartItemWidget::onClickedShowChartFolder);
    buttonRow->addWidget(m_clipboardButton);
    buttonRow->addWidget(m_editFileButton);
    buttonRow->addWidget(m_showFolderButton);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    // An item may have no chart widget. The stretch then takes the free space, so the status and
    // the buttons stay at the top of the tab.
    if (ChartWidget *chartWidget = chartWidgetOf(chartItem())) {
        m_chartView = chartWidget;
        layout->addWidget(chartWidget, 1);
        // An earlier panel of the same item hid the widget explicitly when it let it go, and Qt
        // keeps such a widget hidden in a new parent until it is shown explicitly.
        chartWidget->show();
    } else {
        layout->addStretch(1);
    }
    // Goes in front of the tabs that addTabs made, and becomes the one shown first.
    m_tabs->insertTab(0, page, tr("Chart"));
    m_tabs->setCurrentIndex(0);
}

void ChartItemWidget::buildDataTab()
{
    auto *toolRow = new QHBoxLayout();
    toolRow->setSpacing(4);
    finishDataToolRow(toolRow);
    addDataView();
    updateDataButtons();
}

// Brings both choosers in line with the columns of the upstream item. It is called from the
// constructor and again from each refresh outside an interaction, so it returns early when nothing
// it shows has changed. It changes the choosers alone; the chart's settings are only read.
void ChartItemWidget::fillColumnChoosers()
{
    ChartNode *chart = chartItem();
    if (!chart)
        return;
    const Node *upstream = chart->singleUpstreamNode();
    if (!upstream || !isFinished(upstream)) {
        // Choosers that were never filled, or were emptied before, have nothing to clear.
        if (!m_choosersFilled)
            return;
        // The choosers show nothing to choose from; the stored choices stay.
        SignalBlocker blocker;
        // Blocked because emptying the widgets is not a choice of the user and must not reach
        // onXColumnChanged or onYColumnsChanged.
        blocker.block(m_xColumnChooser);
        blocker.block(m_yColumnsList);
        m_xColumnChooser->setColumns({}, {}, 0);
        m_yColumnsList->columnsList()->clear();
        m_yColumnsList->updateCountLabel();
        // Along with the names, the kept columns and the flag are reset, so that the next finished
        // input fills the choosers anew even if it has the same columns as before.
        m_loadedColumns.clear();
        m_keptX = ColumnRef();
        m_keptY.clear();
        m_choosersFilled = false;
        return;
    }
    const QStringList names = upstream->columnNames();
    // The columns the chart holds that the input lacks now, listed after the input's, as the
    // column editors list the columns an option keeps.
    const Dataset *data = upstream->dataset();
    // A null reference means that no column was chosen. It is not a lost column and gets no extra
    // entry.
    const auto lacks = [data](const ColumnRef &ref) {
        return !ref.isNull() && !data->columnIndexForRef(ref).isValid();
    };
    const ChartSettings &s = chart->settings();
    const ColumnRef keptX = lacks(s.xColumn) ? s.xColumn : ColumnRef();
    // Columns the input lacks, in the order the chart holds them. One that is stored twice is
    // listed once.
    QList<ColumnRef> keptY;
    for (const ColumnRef &ref : s.yColumns) {
        if (lacks(ref) && !keptY.contains(ref))
            keptY << ref;
    }
    // An entry the user took out stays until the choosers are filled anew, as in the column
    // editors: a click back puts the column back.
    const bool listed = (keptX.isNull() || keptX == m_keptX) &&
                        std::all_of(keptY.cbegin(), keptY.cend(),
                                    [this](const ColumnRef &ref) { return m_keptY.contains(ref); });
    // Names are compared in order, so a renamed, added or moved column leads to a refill.
    if (m_choosersFilled && names == m_loadedColumns && listed)
        return;
    m_keptX = keptX;
    m_keptY = keptY;
    const auto keptText = [chart](const ColumnRef &ref) {
        return missingColumnLabel(chart->knownColumnName(ref));
    };
    const QStringList examples = upstream->columnValuesText(3, 20);
    // The extra first entry shifts the input's columns by one. The chooser's index therefore
    // equals the 1-based column number: 0 is no column and 1 is the first column.
    QStringList xNames = QStringList{tr("<None selected>")} + names;
    QStringList xExamples = examples;
    int xIndex = chart->xColumnNumber().value();
    // The kept column goes last. With three input columns the entries are none, 1, 2, 3 and the
    // kept one, so there are 5 names and the index is 4. onXColumnChanged relies on this position
    // to recognise it.
    if (!keptX.isNull()) {
        xNames << keptText(keptX);
        xExamples << QString();
        xIndex = xNames.size() - 1;
    }
    QStringList yNames = names;
    QStringList yExamples = examples;
    QList<ColumnNumber> checked = chart->yColumnNumbers();
    // Taking the size after the append gives the 1-based number of the entry just added. With
    // three input columns the first kept column gets number 4 and the second number 5, and both
    // start checked because the chart still uses them.
    for (const ColumnRef &ref : qAsConst(keptY)) {
        yNames << keptText(ref);
        // There are no values to show for a column the input lacks. The empty text keeps names and
        // examples at the same positions.
        yExamples << QString();
        checked << ColumnNumber(yNames.size());
    }
    // Filling the choosers selects and checks entries. With the signals on, that could be stored
    // as if the user had edited the columns.
    SignalBlocker blocker;
    blocker.block(m_xColumnChooser);
    blocker.block(m_yColumnsList);
    m_xColumnChooser->setColumns(xNames, xExamples, xIndex);
    m_yColumnsList->columnsList()->clear();
    m_yColumnsList->setColumns(yNames, yExamples, checked);
    m_loadedColumns = names;
    m_choosersFilled = true;
}

// Finds the text for an undo step. A check box gives its own text; for other editors the search
// climbs from the editor towards this panel until a widget has a description. The width spin box,
// for instance, is named by the "Size:" row around it. The result is empty if none has one.
QString ChartItemWidget::undoName(QWidget *editor) const
{
    if (auto *box = qobject_cast<QCheckBox *>(editor)) {
        const QString text = box->text().trimmed();
        if (!text.isEmpty())
            return QStringLiteral("'%1' change").arg(text);
    }
    for (QWidget *widget = editor; widget && widget != this; widget = widget->parentWidget()) {
        const QString name = changeDescription(widget);
        if (!name.isEmpty())
            return name;
    }
    return QString();
}

// Asks the item and not the check box, so it has to be called after the new settings are stored.
void ChartItemWidget::updateFileButtons()
{
    const bool writes = chartItem() && chartItem()->writesFile();
    m_editFileButton->setEnabled(writes);
    m_showFolderButton->setEnabled(writes);
}

// Reads the combo, which is ahead of the stored settings while a change of type is being handled.
// onChartTypeChanged takes the new type from here.
int ChartItemWidget::currentChartType() const
{
    return comboData(m_chartTypeCombo);
}

void ChartItemWidget::updateXAsVisibility()
{
    const int type = currentChartType();
    const bool shown = chartTypeHasXValues(type);
    m_xAsLabel->setVisible(shown);
    m_xAsCombo->setVisible(shown);
}

// Goes by the combo and not by the stored layout, so onChartLayoutChanged can call it before the
// change is stored.
void ChartItemWidget::updateFacetsVisibility()
{
    m_facetsSpin->setVisible(comboData(m_layoutCombo) == ChartFaceted);
}

// Derives the state of the rows from the stored settings; no editor's value is read. With
// `relayout` the rows are laid out again afterwards, which is needed when a state may have changed
// after the panel was built.
void ChartItemWidget::updateOptionStates(bool relayout)
{
    const ChartNode *chart = chartItem();
    if (!chart)
        return;
    const ChartSettings &s = chart->settings();
    const int type = s.chartType;
    const bool hasAxes = chartTypeHasAxes(type);
    // Taken from the item and not from s.xAs, so the rows follow the reading that is in effect.
    // When it is neither numeric nor date, both flags are false and the X page gets neither kind
    // of row.
    const int xAs = chart->effectiveXAs();
    const bool xNumeric = xAs == ChartXNumeric;
    const bool xDate = xAs == ChartXDate;
    const bool lineType = isLineChart(type);
    const bool areaType = isAreaChart(type);
    const bool scatter = chartTypeTraits(type).series == ChartSeriesKind::Scatter;
    const bool hasType = type != ChartNone;
    const bool writing = hasType && s.writeToFile;
    const bool pdf = s.imageType == ChartImagePdf;
    const bool severalY = s.yColumns.size() > 1;

    // With one Y column, or none, there are no several series to arrange, so the layout can't be
    // chosen.
    m_layoutRow->setEnabled(severalY);

    m_xAxis->updateStates(hasAxes, xNumeric, xDate, s.xAxis);
    // The Y axis is treated as numeric in all cases and never as dates.
    m_yAxis->updateStates(hasAxes, true, false, s.yAxis);
    // When both ends of the Y range are custom they are the same in each facet anyway, and the
    // shared range has nothing left to decide. With one custom end the other still varies, so the
    // check box stays of use.
    const bool bothCustom =
        s.yAxis.minRangeOption == ChartRangeCustom && s.yAxis.maxRangeOption == ChartRangeCustom;
    m_sameRangeCheck->setEnabled(hasAxes && s.chartLayout == ChartFaceted && !bothCustom &&
                                 severalY);

    m_noSeriesLabel->setEnabled(!lineType && !areaType && !scatter);
    m_showPointsCheck->setEnabled(lineType);
    m_pointSizeRow->setEnabled(scatter);
    // This is about visibility inside the row, while the line above enables the row as a whole. A
    // scatter chart without a custom size shows the combo alone.
    m_pointSizeSpin->setVisible(s.pointSizeOption == ChartPointSizeCustom);
    m_lineThicknessSpin->setEnabled(lineType);
    m_opacitySpin->setEnabled(lineType || areaType);

    m_noOutputLabel->setEnabled(!hasType);
    m_writeToFileCheck->setEnabled(hasType);
    m_fileChooser->setEnabled(writing);
    m_imageTypeCombo->setEnabled(writing);
    m_aliasEdit->setEnabled(writing);
    // Pixel size and PDF options exclude each other. While writing with a type other than PDF, the
    // pixel row is on and the three PDF rows are off; without writing all four are off.
    m_pixelSizeRow->setEnabled(writing && !pdf);
    m_pdfSizeCombo->setEnabled(writing && pdf);
    m_pdfOrientationCombo->setEnabled(writing && pdf);
    m_pdfResolutionSpin->setEnabled(writing && pdf);

    if (relayout)
        layoutOptionRows(true);
}

// Shows the first of three linked tips. It asks for a chart type while the combo stands on its
// first entry; choosing a type leads to the tip for X, and choosing X to the one for Y.
void ChartItemWidget::showEvent(QShowEvent *event)
{
    ItemWidget::showEvent(event);
    hideBalloonTip();
    if (m_chartTypeCombo->currentIndex() == 0)
        showTipOnce(m_chartTypeCombo, nullptr, QStringLiteral("tip_chart_type"),
                    tr("Select chart type"), tr("Select the type of chart you want to display."),
                    QString(), TipMs);
}

// The constructor calls this too, after the Configure tab is built, because both choosers are used
// here without a test.
void ChartItemWidget::updateTheme()
{
    ItemWidget::updateTheme();
    m_xColumnChooser->updateIcons();
    m_yColumnsList->updateTheme();
}

// Reads the check box and the path editor and not the stored settings. The slots that change
// either of them call it again.
void ChartItemWidget::updateRunButtonTips()
{
    if (!m_runButton)
        return;
    const bool writes = m_writeToFileCheck->isChecked() && !m_fileChooser->path().isEmpty();
    m_runButton->setToolTip(writes ? tr("Create chart and write to file.") : tr("Create chart."));
}

void ChartItemWidget::updateDataButtons()
{
    // Comes first so that the clipboard button's state set below has the last word, whatever the
    // data tools do with it.
    updateDataTools();
    // The chart goes to the clipboard whatever the data holds.
    if (m_clipboardButton)
        m_clipboardButton->setEnabled(true);
}

// The choosers are left alone during an interaction, since a refill would replace their entries
// while the user is busy. The next refresh after it catches up.
void ChartItemWidget::refresh()
{
    QPointer<ChartItemWidget> self(this);
    ItemWidget::refresh();
    // Choosers opened before the upstream item finished get their columns now.
    if (self && m_item && !isInteractionInProgress())
        fillColumnChoosers();
}

// The editors are not loaded again from the settings here.
void ChartItemWidget::nodeParameterChanged(Node *) {}

// What follows each stored change of the options, apart from the alias: the item becomes to do,
// the outdated chart is cleared, the panel is refreshed and the scene's listeners are told. The
// panel may be gone on return, so callers that go on have to check for that.
void ChartItemWidget::optionsChanged(bool restart)
{
    if (!m_item)
        return;
    m_item->setStatus(StatusToDo, true);
    // Pending events may run a click that deletes this panel (the pane deletes panels later)
    // or the item; look again before going on.
    QPointer<ChartItemWidget> self(this);
    if (Application *app = application())
        app->pulse();
    else
        QCoreApplication::processEvents();
    if (!self || !m_item)
        return;
    // With auto run on, each edit restarts the timer, so a quick series of edits leads to one run
    // after the last of them and not to a run for each.
    if (restart && isAutoRunOn())
        emit restartTimer();
    // The drawn chart belongs to the old settings. It is taken away now and not left standing
    // until the next run.
    if (ChartPlot *plot = chartItem()->plot())
        plot->clearCharts();
    refresh();
    if (!self || !m_item)
        return;
    emit nodeStatusChanged();
    emit changeNeedsSave();
}

// Runs the scene and then brings the panel up to date with the result.
void ChartItemWidget::onProcessChanges()
{
    if (isAutoRunOn()) {
        // During an interaction the run is put off by starting the timer again, so it comes back
        // here later.
        if (isInteractionInProgress()) {
            emit restartTimer();
            return;
        }
        emit stopTimer();
    }
    QPointer<ChartItemWidget> self(this);
    // If the scene didn't run, the rest is skipped and m_overwriteCheckPending stays set, so the
    // warning can still follow a later run.
    if (!runScene() || !self)
        return;
    if (m_item)
        m_item->update();
    refresh();
    if (!self || !m_item)
        return;
    updateFileButtons();
    // The flag is set when the item starts to write or gets a new path. It is cleared before the
    // signal goes out, so a listener that leads back here can't cause the same warning again.
    if (m_overwriteCheckPending) {
        m_overwriteCheckPending = false;
        emit warnOverwritingOutputMoreThanOnce();
    }
}

// Runs the item on request, even when no option changed: it sets the item back to do and then goes
// the same way as a run by timer.
void ChartItemWidget::onProcessSelected()
{
    if (!m_item)
        return;
    if (isAutoRunOn())
        emit stopTimer();
    // A path typed but not yet confirmed counts: it goes through the same checks, undo step
    // and type question as a confirmed one.
    QPointer<ChartItemWidget> self(this);
    m_fileChooser->onPathEdited();
    if (!self || !m_item)
        return;
    // If the path editor didn't already report the new path through its signal, the stored path
    // still differs and the slot is called directly. If it did, the two are equal and nothing is
    // done twice.
    if (m_fileChooser->path() != chartItem()->path())
        onPathChanged();
    if (!self || !m_item)
        return;
    m_item->setStatus(StatusToDo, true);
    refresh();
    if (!self || !m_item)
        return;
    onProcessChanges();
}

// --- Edits ----------------------------------------------------------------------------------

template <typename Edit>
void ChartItemWidget::changeSettings(QWidget *editor, Edit edit, bool relayout,
                                     const QString &stepName)
{
    // The common way for an edit into the settings: name the undo step, copy the settings, let
    // `edit` alter the copy, store it, then update the panel. `edit` runs before any events are
    // processed, so it may safely hold references to the caller's locals and read the editors.
    ChartNode *chart = chartItem();
    if (!chart)
        return;
    // The step lives to the end of the method, so it also spans what optionsChanged sets off. An
    // empty stepName means that the name is derived from the editor.
    UndoStep step(stepName.isEmpty() ? undoName(editor) : stepName);
    ChartSettings settings = chart->settings();
    edit(settings);
    chart->setSettings(settings);
    // Comes after setSettings because the states are read from the item, and before optionsChanged
    // because that call may delete the panel.
    if (relayout)
        updateOptionStates(true);
    optionsChanged(true);
}

// Doesn't use changeSettings because a new type may also force another layout. Both go into one
// copy and one undo step, so a single undo brings back the old type together with its layout.
void ChartItemWidget::onChartTypeChanged()
{
    if (!chartItem())
        return;
    QPointer<ChartItemWidget> self(this);
    {
        UndoStep step(undoName(m_chartTypeCombo));
        ChartSettings settings = chartItem()->settings();
        settings.chartType = currentChartType();
        {
            // Clearing and refilling the combo changes its index several times. With the signals
            // on, onChartLayoutChanged would store those passing values as layouts chosen by the
            // user.
            SignalBlocker blocker;
            blocker.block(m_layoutCombo);
            const int shown = comboData(m_layoutCombo);
            m_layoutCombo->clear();
            const QList<int> offered = chartLayoutValues(currentChartType());
            for (int value : offered)
                m_layoutCombo->addItem(chartLayoutName(value), value);
            // The current layout is kept if the new type offers it too. Otherwise the first one
            // offered is selected and stored, so that the combo and the settings agree.
            if (offered.contains(shown)) {
                selectComboData(m_layoutCombo, shown);
            } else {
                m_layoutCombo->setCurrentIndex(0);
                settings.chartLayout = comboData(m_layoutCombo);
            }
        }
        // Stored before the updates, since updateOptionStates and optionsChanged work from the
        // item's settings.
        chartItem()->setSettings(settings);
        updateXAsVisibility();
        updateFacetsVisibility();
        updateOptionStates(true);
        updateHeaderText();
        optionsChanged(true);
    }
    if (!self)
        return;
    // The inner block has closed the undo step by now, so the tip is not part of it.
    hideBalloonTip();
    if (m_xColumnChooser->currentIndex() == 0)
        showTipOnce(m_xColumnChooser, nullptr, QStringLiteral("tip_chart_x_axis_data"),
                    tr("Select X axis data"), tr("Select the column for the X axis data."),
                    QString(), TipMs);
}

// Turns the chooser's index back into a column reference, the reverse of what fillColumnChoosers
// does. With three input columns and a kept one, 1 to 3 become column indexes 0 to 2, 4 is the
// kept column, and 0 leaves the reference null, which clears the choice.
void ChartItemWidget::onXColumnChanged()
{
    // An empty chooser has nothing to say about the stored column.
    if (!chartItem() || m_xColumnChooser->count() == 0)
        return;
    QPointer<ChartItemWidget> self(this);
    const int n = m_xColumnChooser->currentIndex();
    ColumnRef ref;
    const Node *upstream = chartItem()->singleUpstreamNode();
    // The entry after the input's columns stands for the kept column.
    if (!m_keptX.isNull() && n == m_xColumnChooser->count() - 1)
        ref = m_keptX;
    else if (n >= 1 && upstream && upstream->dataset())
        ref = upstream->dataset()->columnRef(ColumnIndex(n - 1));
    changeSettings(m_xColumnChooser, [&ref](ChartSettings &s) { s.xColumn = ref; });
    if (!self)
        return;
    hideBalloonTip();
    // Leads on to the Y columns, but not if some are checked already.
    if (m_yColumnsList->columnsList()->checkedCount() == 0)
        showTipOnce(m_yColumnsList, nullptr, QStringLiteral("tip_chart_y_axis_data"),
                    tr("Select Y axis data"), tr("Select the column(s) for the Y axis data."),
                    QString(), TipMs);
}

// The reading of the X axis decides which rows of its tab apply, such as the number or the date
// format, so the rows are worked out again.
void ChartItemWidget::onXAsChanged()
{
    changeSettings(
        m_xAsCombo, [this](ChartSettings &s) { s.xAs = comboData(m_xAsCombo); }, true);
}

void ChartItemWidget::onYColumnsChanged()
{
    // Select all or unselect all on an empty list must not wipe the stored columns.
    if (!chartItem() || m_yColumnsList->columnsList()->count() == 0)
        return;
    QPointer<ChartItemWidget> self(this);
    QList<ColumnRef> refs;
    const Node *upstream = chartItem()->singleUpstreamNode();
    if (upstream && upstream->dataset()) {
        // The entries after the input's columns stand for the kept columns.
        const int columns = upstream->dataset()->columnCount();
        // With three input columns, index 2 is the last of them, while index 4 is m_keptY entry 4
        // - 3 = 1, the second kept column. This works because fillColumnChoosers appends the kept
        // columns in the order of m_keptY.
        for (ColumnIndex column : m_yColumnsList->checkedColumns())
            refs.append(column.value() < columns ? upstream->dataset()->columnRef(column)
                                                 : m_keptY.value(column.value() - columns));
    }
    // The number of Y columns decides whether the layout and the shared Y range can be chosen, so
    // the rows are updated too.
    changeSettings(
        m_yColumnsList, [&refs](ChartSettings &s) { s.yColumns = refs; }, true);
    if (self)
        hideBalloonTip();
}

void ChartItemWidget::onChartLayoutChanged()
{
    // Done first because changeSettings may delete the panel.
    updateFacetsVisibility();
    changeSettings(
        m_layoutCombo, [this](ChartSettings &s) { s.chartLayout = comboData(m_layoutCombo); },
        true);
}

void ChartItemWidget::onFacetsAcrossChanged()
{
    changeSettings(m_facetsSpin,
                   [this](ChartSettings &s) { s.facetsAcross = m_facetsSpin->value(); });
}

// Writes the setting itself, without changeSettings, because it may have to ask for a file in
// between while the undo step is open.
void ChartItemWidget::onWriteToFileChanged()
{
    if (!chartItem())
        return;
    QPointer<ChartItemWidget> self(this);
    UndoStep step(undoName(m_writeToFileCheck));
    ChartSettings settings = chartItem()->settings();
    settings.writeToFile = m_writeToFileCheck->isChecked();
    // Stored before the file dialog opens, so that onPathChanged finds writing switched on and
    // asks for the overwrite check.
    chartItem()->setSettings(settings);
    if (settings.writeToFile && settings.path.isEmpty()) {
        // A chosen file comes back through onPathChanged, inside this step.
        m_fileChooser->onBrowseClicked();
        if (!self || !m_item)
            return;
    }
    // The item is asked afresh here: the local copy of the settings doesn't know a path chosen in
    // the dialog just now.
    if (chartItem()->writesFile())
        m_overwriteCheckPending = true;
    updateFileButtons();
    updateRunButtonTips();
    updateOptionStates(true);
    optionsChanged(true);
}

// Stores a new path and, if the file extension calls for it, the image type with it, in one undo
// step.
void ChartItemWidget::onPathChanged()
{
    if (!chartItem())
        return;
    QPointer<ChartItemWidget> self(this);
    UndoStep step(undoName(m_fileChooser));
    // The old path has to be read before the new one is stored. It decides below whether the type
    // follows silently or after a question.
    const QString previous = chartItem()->path();
    const QString path = m_fileChooser->path();
    int followedType = ChartImageTypeUnknown;
    if (!path.isEmpty()) {
        if (Application *app = application())
            app->setLastOutputDataDir(path);
        const QString extension = fileExtension(path);
        const int type = chartImageTypeFromExtension(extension);
        // An unknown extension, or one that fits the current type, leaves the type alone.
        // Otherwise the first path given to an item sets the type without asking, while replacing
        // an earlier path with, say, "plot.pdf" asks first. On No, the path is stored and the type
        // stays.
        if (!extension.isEmpty() && type != ChartImageTypeUnknown &&
            type != chartItem()->settings().imageType) {
            bool follow = true;
            if (!previous.isEmpty()) {
                follow = informationMessageBox(
                             this, tr("Change file type to '%1'?").arg(chartImageTypeName(type)),
                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
                if (!self || !m_item)
                    return;
            }
            if (follow) {
                // The type is stored below together with the path. With the signal on,
                // onImageTypeChanged would store it separately, before the path.
                SignalBlocker blocker;
                blocker.block(m_imageTypeCombo);
                selectComboData(m_imageTypeCombo, type);
                followedType = type;
            }
        }
        // The item writes the new path from now on: that path is what may clash with
        // another item's file.
        if (chartItem()->writeToFile())
            m_overwriteCheckPending = true;
    }
    // Copied after the question and not before, since the settings may change while the message
    // box is open.
    ChartSettings settings = chartItem()->settings();
    settings.path = path;
    if (followedType != ChartImageTypeUnknown)
        settings.imageType = followedType;
    chartItem()->setSettings(settings);
    // The path alone affects no row state; a new type switches between the pixel and the PDF rows.
    if (followedType != ChartImageTypeUnknown)
        updateOptionStates(true);
    updateFileButtons();
    updateRunButtonTips();
    optionsChanged(true);
}

// The counterpart of onPathChanged: here the type is chosen and the file extension may follow it.
void ChartItemWidget::onImageTypeChanged()
{
    if (!chartItem())
        return;
    QPointer<ChartItemWidget> self(this);
    UndoStep step(undoName(m_imageTypeCombo));
    const int chosen = comboData(m_imageTypeCombo);
    ChartSettings settings = chartItem()->settings();
    settings.imageType = chosen;
    // The type is stored before the question, so it holds whatever the answer is. Answering No
    // leaves the path with its old extension.
    chartItem()->setSettings(settings);
    const QString path = m_fileChooser->path();
    const QString extension = fileExtension(path);
    const int pathType = chartImageTypeFromExtension(extension);
    // No question is asked when the path has no extension or an unknown one, or when the extension
    // already fits.
    if (!extension.isEmpty() && pathType != ChartImageTypeUnknown && pathType != chosen) {
        const QString newExtension = chartImageTypeExtension(chosen);
        if (informationMessageBox(this, tr("Change file extension to '%1'?").arg(newExtension),
                                  QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            if (!self || !m_item)
                return;
            // Replaces just the last extension: for "plots/a.b.png" the path is "plots" and the
            // complete base name is "a.b", so with "pdf" the result is "plots/a.b.pdf", with the
            // separators of the platform.
            const QFileInfo info(path);
            const QString newPath =
                QDir::toNativeSeparators(info.path() + QDir::separator() + info.completeBaseName() +
                                         QLatin1Char('.') + newExtension);
            bool replace = true;
            if (QFileInfo::exists(newPath)) {
                // No is the default: a habitual Return keeps the file.
                replace =
                    warningMessageBox(
                        this, tr("%1 already exists.\nDo you want to replace it?").arg(newPath),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
            }
            if (!self || !m_item)
                return;
            if (replace) {
                {
                    // Otherwise the new path could come back through onPathChanged, with its own
                    // undo step and run of the options, before it is stored here.
                    SignalBlocker blocker;
                    blocker.block(m_fileChooser);
                    m_fileChooser->setPath(newPath);
                }
                // The copy made above is older than two message boxes, so a fresh one is taken and
                // just its path is altered.
                settings = chartItem()->settings();
                settings.path = newPath;
                chartItem()->setSettings(settings);
            }
        }
        if (!self || !m_item)
            return;
    }
    updateOptionStates(true);
    optionsChanged(true);
}

// Alters one side of the size in a fresh copy of the settings, so the height stays as stored. The
// height slot does the same the other way round.
void ChartItemWidget::onRasterImageWidthChanged()
{
    changeSettings(m_widthSpin,
                   [this](ChartSettings &s) { s.imageSize.setWidth(m_widthSpin->value()); });
}

void ChartItemWidget::onRasterImageHeightChanged()
{
    changeSettings(m_heightSpin,
                   [this](ChartSettings &s) { s.imageSize.setHeight(m_heightSpin->value()); });
}

void ChartItemWidget::onPdfSizeChanged()
{
    changeSettings(m_pdfSizeCombo,
                   [this](ChartSettings &s) { s.pdfPageSize = comboData(m_pdfSizeCombo); });
}

void ChartItemWidget::onPdfOrientationChanged()
{
    changeSettings(m_pdfOrientationCombo, [this](ChartSettings &s) {
        s.pdfOrientation = comboData(m_pdfOrientationCombo);
    });
}

void ChartItemWidget::onPdfResolutionChanged()
{
    changeSettings(m_pdfResolutionSpin,
                   [this](ChartSettings &s) { s.pdfResolution = m_pdfResolutionSpin->value(); });
}

// Makes an undo step without optionsChanged, so the chart keeps its status and its drawing, and no
// run is started.
void ChartItemWidget::onAliasEdited()
{
    if (!chartItem())
        return;
    UndoStep step(undoName(m_aliasEdit));
    chartItem()->setAlias(m_aliasEdit->text());
    // Only command lines and batches read the alias: nothing to draw again.
    emit changeNeedsSave();
}

void ChartItemWidget::onClickedEditChartFile()
{
    if (chartItem())
        openFile(chartItem()->expandedPath());
}

void ChartItemWidget::onClickedShowChartFolder()
{
    if (chartItem())
        openFolder(chartItem()->expandedPath());
}

void ChartItemWidget::onClickedChartToClipboard()
{
    if (!chartItem())
        return;
    // The image is rendered for this purpose, not taken from the screen. If it comes out null, the
    // clipboard keeps what it held.
    const QImage image = chartItem()->renderImage();
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
}

// This slot and the axis slots after it differ just in the axis and the editor they pass on. They
// are reached through the table in axisEditorSlot, so a new axis editor needs an entry there to
// get a slot of its own.
void ChartItemWidget::onShowXAxisToggled()
{
    onAxisEdited(m_xAxis, m_xAxis->showAxisCheck);
}

void ChartItemWidget::onShowXAxisGridToggled()
{
    onAxisEdited(m_xAxis, m_xAxis->showGridCheck);
}

void ChartItemWidget::onXAxisTitleChanged()
{
    onAxisEdited(m_xAxis, m_xAxis->titleWidget);
}

void ChartItemWidget::onXAxisScaleChanged()
{
    onAxisEdited(m_xAxis, m_xAxis->scaleCombo);
}

void ChartItemWidget::onXAxisMinRangeChanged()
{
    onAxisEdited(m_xAxis, m_xAxis->minWidget);
}

void ChartItemWidget::onXAxisMaxRangeChanged()
{
    onAxisEdited(m_xAxis, m_xAxis->maxWidget);
}

void ChartItemWidget::onXAxisNiceToggled()
{
    onAxisEdited(m_xAxis, m_xAxis->niceCheck);
}

void ChartItemWidget::onXAxisShowLabelsChanged()
{
    onAxisEdited(m_xAxis, m_xAxis->showLabelsCheck);
}

void ChartItemWidget::onXAxisLabelsAngleChanged()
{
    onAxisEdited(m_xAxis, m_xAxis->angleSpin);
}

void ChartItemWidget::onXAxisNumericFormatChanged()
{
    onAxisEdited(m_xAxis, m_xAxis->formatWidget);
}

// The one slot without a counterpart for the Y axis, which has no date format editor.
void ChartItemWidget::onXAxisDateFormatChanged()
{
    onAxisEdited(m_xAxis, m_xAxis->dateFormatEdit);
}

void ChartItemWidget::onShowYAxisToggled()
{
    onAxisEdited(m_yAxis, m_yAxis->showAxisCheck);
}

void ChartItemWidget::onShowYAxisGridToggled()
{
    onAxisEdited(m_yAxis, m_yAxis->showGridCheck);
}

void ChartItemWidget::onYAxisTitleChanged()
{
    onAxisEdited(m_yAxis, m_yAxis->titleWidget);
}

void ChartItemWidget::onYAxisScaleChanged()
{
    onAxisEdited(m_yAxis, m_yAxis->scaleCombo);
}

void ChartItemWidget::onYAxisMinRangeChanged()
{
    onAxisEdited(m_yAxis, m_yAxis->minWidget);
}

void ChartItemWidget::onYAxisMaxRangeChanged()
{
    onAxisEdited(m_yAxis, m_yAxis->maxWidget);
}

// Goes straight to changeSettings and not through onAxisEdited, because the flag is a member of
// ChartSettings and ChartAxisPage::write knows nothing of this check box.
void ChartItemWidget::onYAxisSameRangeAllFacetsToggled()
{
    changeSettings(m_sameRangeCheck, [this](ChartSettings &s) {
        s.yAxisSameRangeAllFacets = m_sameRangeCheck->isChecked();
    });
}

void ChartItemWidget::onYAxisNiceToggled()
{
    onAxisEdited(m_yAxis, m_yAxis->niceCheck);
}

void ChartItemWidget::onYAxisShowLabelsChanged()
{
    onAxisEdited(m_yAxis, m_yAxis->showLabelsCheck);
}

void ChartItemWidget::onYAxisLabelsAngleChanged()
{
    onAxisEdited(m_yAxis, m_yAxis->angleSpin);
}

void ChartItemWidget::onYAxisFormatChanged()
{
    onAxisEdited(m_yAxis, m_yAxis->formatWidget);
}

void ChartItemWidget::onThemeChanged()
{
    changeSettings(m_themeCombo, [this](ChartSettings &s) { s.theme = comboData(m_themeCombo); });
}

// The option and the custom text come from one widget and are stored together, so one undo step
// takes back both.
void ChartItemWidget::onTitleChanged()
{
    changeSettings(m_titleWidget, [this](ChartSettings &s) {
        s.titleOption = m_titleWidget->option();
        s.customTitle = m_titleWidget->text();
    });
}

void ChartItemWidget::onLegendPositionChanged()
{
    changeSettings(m_legendCombo,
                   [this](ChartSettings &s) { s.legendPosition = comboData(m_legendCombo); });
}

void ChartItemWidget::onLineThicknessChanged()
{
    changeSettings(m_lineThicknessSpin,
                   [this](ChartSettings &s) { s.lineThickness = m_lineThicknessSpin->value(); });
}

void ChartItemWidget::onShowLinePointsChanged()
{
    changeSettings(
        m_showPointsCheck,
        [this](ChartSettings &s) { s.showLineDataPoints = m_showPointsCheck->isChecked(); }, true);
}

// Needs the relayout because the custom size spin box appears or disappears with this choice.
void ChartItemWidget::onPointSizeOptionChanged()
{
    changeSettings(
        m_pointSizeCombo,
        [this](ChartSettings &s) { s.pointSizeOption = comboData(m_pointSizeCombo); }, true);
}

void ChartItemWidget::onCustomPointSizeChanged()
{
    changeSettings(m_pointSizeSpin,
                   [this](ChartSettings &s) { s.customPointSize = m_pointSizeSpin->value(); });
}

void ChartItemWidget::onOpacityChanged()
{
    changeSettings(m_opacitySpin, [this](ChartSettings &s) { s.opacity = m_opacitySpin->value(); });
}
