#include "panes/chartitemwidget.h"

#include "app/application.h"
#include "app/globals.h"
#include "charts/chartnode.h"
#include "data/dataset.h"
#include "data/enumerationsui.h"
#include "data/numbertext.h"
#include "data/paths.h"
#include "graph/graphscene.h"
#include "graph/undohooks.h"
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

namespace
{

constexpr int TipMs = 20000;

QSpinBox *makeSpin(QWidget *parent, int low, int high, int step, int value, const QString &suffix,
                   const QString &toolTip)
{
    auto *spin = new QSpinBox(parent);
    spin->setRange(low, high);
    spin->setSingleStep(step);
    spin->setSuffix(suffix);
    spin->setValue(value);
    spin->setToolTip(toolTip);
    return spin;
}

QDoubleSpinBox *makeDoubleSpin(QWidget *parent, double low, double high, double step, double value,
                               const QString &toolTip)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setDecimals(1);
    spin->setRange(low, high);
    spin->setSingleStep(step);
    spin->setValue(value);
    spin->setToolTip(toolTip);
    return spin;
}

QCheckBox *makeCheck(QWidget *parent, const QString &text, bool checked, const QString &toolTip)
{
    auto *box = new QCheckBox(text, parent);
    box->setChecked(checked);
    box->setToolTip(toolTip);
    return box;
}

int comboData(const QComboBox *combo)
{
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

bool isFinished(const Node *item)
{
    return item && (item->status() == StatusDone || item->status() == StatusError);
}

} // namespace

ChartItemWidget::ChartItemWidget(QWidget *pane, ChartNode *item)
    : ItemWidget(pane, item), m_chart(item)
{
    UpdateBlocker blocker(this);
    m_optionTabs = new QTabWidget(m_optionsArea);
    addOptionRow(QString(), m_optionTabs);
    buildConfigureTab();
    buildGeneralTab();
    buildXAxisTab();
    buildYAxisTab();
    buildSeriesTab();
    buildOutputTab();
    fillColumnChoosers();
    addTabs();
    buildChartTab();
    buildDataTab();
    updateFileButtons();
    updateXAsVisibility();
    updateFacetsVisibility();
    updateOptionStates(false);
    updateRunButtonTips();
    updateTheme();
    layoutOptionRows(true);
    updateEnabled();
}

ChartItemWidget::~ChartItemWidget()
{
    // The chart widget belongs to the chart item: take it out before the children go.
    if (m_item && m_chartView) {
        m_chartView->hide();
        m_chartView->setParent(nullptr);
    }
}

ChartNode *ChartItemWidget::chartItem() const
{
    return m_item ? m_chart : nullptr;
}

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

QComboBox *ChartItemWidget::addCombo(QWidget *parent, const QList<int> &values,
                                     QString (*name)(int), int selected, const QString &toolTip)
{
    auto *combo = new QComboBox(parent);
    for (int value : values)
        combo->addItem(name(value), value);
    selectComboData(combo, selected);
    combo->setToolTip(toolTip);
    installWheelFocusFilter(combo);
    return combo;
}

QWidget *ChartItemWidget::addRowWidget(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return row;
}

void ChartItemWidget::buildConfigureTab()
{
    QFormLayout *form = addOptionTab(tr("Configure"));
    QWidget *page = form->parentWidget();
    const ChartSettings &s = m_chart->settings();

    m_chartTypeCombo = addCombo(page, chartTypeValues(true), chartTypeName, s.chartType,
                                tr("Set the chart type."));
    addOptionRow(tr("Chart type:"), m_chartTypeCombo, form);
    connect(m_chartTypeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onChartTypeChanged);

    m_xRow = addRowWidget(page);
    auto *xLayout = qobject_cast<QHBoxLayout *>(m_xRow->layout());
    m_xColumnChooser = new SingleColumnFilteredWidget(m_xRow);
    m_xColumnChooser->setComboToolTip(tr("Select a dataset column for the X axis values."));
    xLayout->addWidget(m_xColumnChooser, 3);
    m_xAsLabel = new QLabel(tr("As:"), m_xRow);
    xLayout->addWidget(m_xAsLabel, 0);
    m_xAsCombo = addCombo(m_xRow, chartXAsValues(), chartXAsName, s.xAs,
                          tr("How to interpret the X axis.\nSetting it to text interprets the X "
                             "column as labels."));
    xLayout->addWidget(m_xAsCombo, 1);
    addOptionRow(tr("X axis data:"), m_xRow, form);
    connect(m_xColumnChooser, QOverload<int>::of(&SingleColumnFilteredWidget::currentIndexChanged),
            this, &ChartItemWidget::onXColumnChanged);
    connect(m_xAsCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onXAsChanged);

    m_yColumnsList = new MultipleColumnsWidget(page);
    if (QLabel *label = addOptionRow(tr("Y axis data:"), m_yColumnsList, form))
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(m_yColumnsList, &MultipleColumnsWidget::checkedChanged, this,
            &ChartItemWidget::onYColumnsChanged);

    m_layoutRow = addRowWidget(page);
    auto *layoutLayout = qobject_cast<QHBoxLayout *>(m_layoutRow->layout());
    m_layoutCombo = addCombo(m_layoutRow, chartLayoutValues(s.chartType), chartLayoutName,
                             s.chartLayout, tr("Set the chart layout."));
    layoutLayout->addWidget(m_layoutCombo, 3);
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

void ChartItemWidget::buildGeneralTab()
{
    QFormLayout *form = addOptionTab(tr("General"));
    QWidget *page = form->parentWidget();
    const ChartSettings &s = m_chart->settings();

    m_themeCombo = addCombo(page, chartThemeValues(), chartThemeName, s.theme,
                            tr("Set the chart colors and fonts."));
    addOptionRow(tr("Theme:"), m_themeCombo, form);
    connect(m_themeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onThemeChanged);

    m_titleWidget = new ChartTitleWidget(
        page, s.titleOption, s.customTitle,
        tr("Set the chart title text/visibility.\n%1 and %2 will be substituted with the X and "
           "Y axes column names.")
            .arg(QStringLiteral("$(X)"), QStringLiteral("$(Y)")));
    addOptionRow(tr("Title:"), m_titleWidget, form);
    connect(m_titleWidget, &ChartTitleWidget::titleChanged, this, &ChartItemWidget::onTitleChanged);

    m_legendCombo = addCombo(page, chartLegendPositionValues(), chartLegendPositionName,
                             s.legendPosition, tr("Set the chart legend position/visibility."));
    addOptionRow(tr("Legend:"), m_legendCombo, form);
    connect(m_legendCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onLegendPositionChanged);
}

void ChartItemWidget::buildXAxisTab()
{
    QFormLayout *form = addOptionTab(tr("X Axis"));
    QWidget *page = form->parentWidget();
    const ChartSettings &s = m_chart->settings();

    m_noXAxisLabel = new QLabel(page);
    addOptionRow(tr("No X axis options for this chart type"), m_noXAxisLabel, form);

    m_xScaleCombo = addCombo(page, chartAxisScaleValues(), chartAxisScaleName, s.xAxis.scale,
                             tr("Set the X axis scale"));
    addOptionRow(tr("Scale:"), m_xScaleCombo, form);
    connect(m_xScaleCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onXAxisScaleChanged);

    m_xMinWidget = new ChartRangeWidget(page, s.xAxis.minRangeOption, s.xAxis.minRangeCustomValue,
                                        tr("Set the X axis minimum."));
    addOptionRow(tr("Minimum:"), m_xMinWidget, form);
    connect(m_xMinWidget, &ChartRangeWidget::valueChanged, this,
            &ChartItemWidget::onXAxisMinRangeChanged);
    m_xMaxWidget = new ChartRangeWidget(page, s.xAxis.maxRangeOption, s.xAxis.maxRangeCustomValue,
                                        tr("Set the X axis maximum."));
    addOptionRow(tr("Maximum:"), m_xMaxWidget, form);
    connect(m_xMaxWidget, &ChartRangeWidget::valueChanged, this,
            &ChartItemWidget::onXAxisMaxRangeChanged);

    m_xNiceCheck = makeCheck(page, tr("use 'nice' values"), s.xAxis.niceValues,
                             tr("Check to use X axis values that are multiples of 10^n, 2x10^n "
                                "and 5x10^n.\nThis may increase the axis range."));
    addOptionRow(QString(), m_xNiceCheck, form);
    connect(m_xNiceCheck, &QCheckBox::toggled, this, &ChartItemWidget::onXAxisNiceToggled);

    m_xChecksRow = addRowWidget(page);
    auto *checks = qobject_cast<QHBoxLayout *>(m_xChecksRow->layout());
    m_showXAxisCheck =
        makeCheck(m_xChecksRow, tr("show axis"), s.xAxis.showAxis, tr("Check to show the X axis."));
    m_showXGridCheck = makeCheck(m_xChecksRow, tr("show grid"), s.xAxis.showGrid,
                                 tr("Check to show the X axis grid."));
    m_showXLabelsCheck = makeCheck(m_xChecksRow, tr("show labels"), s.xAxis.showLabels,
                                   tr("Check to show X axis labels."));
    checks->addWidget(m_showXAxisCheck);
    checks->addWidget(m_showXGridCheck);
    checks->addWidget(m_showXLabelsCheck);
    addOptionRow(QString(), m_xChecksRow, form);
    connect(m_showXAxisCheck, &QCheckBox::toggled, this, &ChartItemWidget::onShowXAxisToggled);
    connect(m_showXGridCheck, &QCheckBox::toggled, this, &ChartItemWidget::onShowXAxisGridToggled);
    connect(m_showXLabelsCheck, &QCheckBox::toggled, this,
            &ChartItemWidget::onXAxisShowLabelsChanged);

    m_xAngleSpin = makeSpin(page, 0, 360, 45, s.xAxis.labelAngle, tr(" degrees"),
                            tr("Degrees to rotate X axis labels (0=horizontal)."));
    addOptionRow(tr("Label angle:"), m_xAngleSpin, form);
    connect(m_xAngleSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ChartItemWidget::onXAxisLabelsAngleChanged);

    m_xFormatWidget = new ChartLabelFormatWidget(page, s.xAxis.labelFormat, s.xAxis.labelPrecision);
    addOptionRow(tr("Label format:"), m_xFormatWidget, form);
    connect(m_xFormatWidget, &ChartLabelFormatWidget::valueChanged, this,
            &ChartItemWidget::onXAxisNumericFormatChanged);

    m_xDateFormatEdit = new DelayedEditLineEdit(page);
    m_xDateFormatEdit->setText(s.xAxis.labelDateFormat);
    m_xDateFormatEdit->setToolTip(tr("Format for date labels, e.g. dd/MM/yy.\n%1\nClick the ? "
                                     "button for more details.")
                                      .arg(dateFormatHelpLines().join(QLatin1Char('\n'))));
    addOptionRow(tr("Label format:"), m_xDateFormatEdit, form);
    connect(m_xDateFormatEdit, &DelayedEditLineEdit::delayedEditTextChanged, this,
            &ChartItemWidget::onXAxisDateFormatChanged);

    m_xTitleWidget = new ChartTitleWidget(
        page, s.xAxis.titleOption, s.xAxis.customTitle,
        tr("Set the X axis title text/visibility.\n%1 will be substituted with the X axis column "
           "name.")
            .arg(QStringLiteral("$(X)")));
    addOptionRow(tr("Title:"), m_xTitleWidget, form);
    connect(m_xTitleWidget, &ChartTitleWidget::titleChanged, this,
            &ChartItemWidget::onXAxisTitleChanged);
}

void ChartItemWidget::buildYAxisTab()
{
    QFormLayout *form = addOptionTab(tr("Y Axis"));
    QWidget *page = form->parentWidget();
    const ChartSettings &s = m_chart->settings();

    m_noYAxisLabel = new QLabel(page);
    addOptionRow(tr("No Y axis options for this chart type"), m_noYAxisLabel, form);

    m_yScaleCombo = addCombo(page, chartAxisScaleValues(), chartAxisScaleName, s.yAxis.scale,
                             tr("Set the Y axis scale"));
    addOptionRow(tr("Scale:"), m_yScaleCombo, form);
    connect(m_yScaleCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onYAxisScaleChanged);

    m_yMinWidget = new ChartRangeWidget(page, s.yAxis.minRangeOption, s.yAxis.minRangeCustomValue,
                                        tr("Set the Y axis minimum."));
    addOptionRow(tr("Minimum:"), m_yMinWidget, form);
    connect(m_yMinWidget, &ChartRangeWidget::valueChanged, this,
            &ChartItemWidget::onYAxisMinRangeChanged);
    m_yMaxWidget = new ChartRangeWidget(page, s.yAxis.maxRangeOption, s.yAxis.maxRangeCustomValue,
                                        tr("Set the Y axis maximum."));
    addOptionRow(tr("Maximum:"), m_yMaxWidget, form);
    connect(m_yMaxWidget, &ChartRangeWidget::valueChanged, this,
            &ChartItemWidget::onYAxisMaxRangeChanged);

    m_sameRangeCheck =
        makeCheck(page, tr("same range all facets"), s.yAxisSameRangeAllFacets,
                  tr("Check to use a common Y axis minimum and maximum across all facets."));
    addOptionRow(QString(), m_sameRangeCheck, form);
    connect(m_sameRangeCheck, &QCheckBox::toggled, this,
            &ChartItemWidget::onYAxisSameRangeAllFacetsToggled);

    m_yNiceCheck = makeCheck(page, tr("use 'nice' values"), s.yAxis.niceValues,
                             tr("Check to use Y axis values that are multiples of 10^n, 2x10^n "
                                "and 5x10^n.\nThis may increase the axis range."));
    addOptionRow(QString(), m_yNiceCheck, form);
    connect(m_yNiceCheck, &QCheckBox::toggled, this, &ChartItemWidget::onYAxisNiceToggled);

    m_yChecksRow = addRowWidget(page);
    auto *checks = qobject_cast<QHBoxLayout *>(m_yChecksRow->layout());
    m_showYAxisCheck =
        makeCheck(m_yChecksRow, tr("show axis"), s.yAxis.showAxis, tr("Check to show the Y axis."));
    m_showYGridCheck = makeCheck(m_yChecksRow, tr("show grid"), s.yAxis.showGrid,
                                 tr("Check to show the Y axis grid."));
    m_showYLabelsCheck = makeCheck(m_yChecksRow, tr("show labels"), s.yAxis.showLabels,
                                   tr("Check to show Y axis labels."));
    checks->addWidget(m_showYAxisCheck);
    checks->addWidget(m_showYGridCheck);
    checks->addWidget(m_showYLabelsCheck);
    addOptionRow(QString(), m_yChecksRow, form);
    connect(m_showYAxisCheck, &QCheckBox::toggled, this, &ChartItemWidget::onShowYAxisToggled);
    connect(m_showYGridCheck, &QCheckBox::toggled, this, &ChartItemWidget::onShowYAxisGridToggled);
    connect(m_showYLabelsCheck, &QCheckBox::toggled, this,
            &ChartItemWidget::onYAxisShowLabelsChanged);

    m_yAngleSpin = makeSpin(page, 0, 360, 45, s.yAxis.labelAngle, tr(" degrees"),
                            tr("Degrees to rotate Y axis labels (0=horizontal)."));
    addOptionRow(tr("Label angle:"), m_yAngleSpin, form);
    connect(m_yAngleSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ChartItemWidget::onYAxisLabelsAngleChanged);

    m_yFormatWidget = new ChartLabelFormatWidget(page, s.yAxis.labelFormat, s.yAxis.labelPrecision);
    addOptionRow(tr("Label format:"), m_yFormatWidget, form);
    connect(m_yFormatWidget, &ChartLabelFormatWidget::valueChanged, this,
            &ChartItemWidget::onYAxisFormatChanged);

    m_yTitleWidget = new ChartTitleWidget(
        page, s.yAxis.titleOption, s.yAxis.customTitle,
        tr("Set the Y axis title text/visibility.\n%1 will be substituted with the Y axis column "
           "name(s).")
            .arg(QStringLiteral("$(Y)")));
    addOptionRow(tr("Title:"), m_yTitleWidget, form);
    connect(m_yTitleWidget, &ChartTitleWidget::titleChanged, this,
            &ChartItemWidget::onYAxisTitleChanged);
}

void ChartItemWidget::buildSeriesTab()
{
    QFormLayout *form = addOptionTab(tr("Series"));
    QWidget *page = form->parentWidget();
    const ChartSettings &s = m_chart->settings();

    m_noSeriesLabel = new QLabel(page);
    addOptionRow(tr("No series options for this chart type"), m_noSeriesLabel, form);

    m_showPointsCheck = makeCheck(page, tr("show data points"), s.showLineDataPoints,
                                  tr("Check to show data points."));
    addOptionRow(QString(), m_showPointsCheck, form);
    connect(m_showPointsCheck, &QCheckBox::toggled, this,
            &ChartItemWidget::onShowLinePointsChanged);

    m_pointSizeRow = addRowWidget(page);
    auto *sizeLayout = qobject_cast<QHBoxLayout *>(m_pointSizeRow->layout());
    m_pointSizeCombo =
        addCombo(m_pointSizeRow, chartPointSizeOptionValues(), chartPointSizeOptionName,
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

    m_opacitySpin = makeSpin(page, 10, 100, 10, s.opacity, QStringLiteral("%"),
                             tr("Set the opacity of data series.\n100%=completely opaque, "
                                "10%=90% transparent."));
    addOptionRow(tr("Opacity:"), m_opacitySpin, form);
    connect(m_opacitySpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ChartItemWidget::onOpacityChanged);
}

void ChartItemWidget::buildOutputTab()
{
    QFormLayout *form = addOptionTab(tr("Output"));
    QWidget *page = form->parentWidget();
    const ChartSettings &s = m_chart->settings();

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

    m_imageTypeCombo = addCombo(page, chartImageTypeValues(), chartImageTypeName, s.imageType,
                                tr("Set the image type."));
    addOptionRow(tr("Type:"), m_imageTypeCombo, form);
    connect(m_imageTypeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onImageTypeChanged);

    m_pixelSizeRow = addRowWidget(page);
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

    m_pdfSizeCombo = addCombo(page, pdfPageSizeValues(), pdfPageSizeName, s.pdfPageSize,
                              tr("Set the PDF page size."));
    addOptionRow(tr("Size:"), m_pdfSizeCombo, form);
    connect(m_pdfSizeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onPdfSizeChanged);

    m_pdfOrientationCombo = addCombo(page, pdfOrientationValues(), pdfOrientationName,
                                     s.pdfOrientation, tr("Set the PDF page orientation."));
    addOptionRow(tr("Orientation:"), m_pdfOrientationCombo, form);
    connect(m_pdfOrientationCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onPdfOrientationChanged);

    m_pdfResolutionSpin = makeSpin(page, 50, 600, 50, s.pdfResolution, tr(" DPI"),
                                   tr("Set the PDF resolution in dots per inch."));
    addOptionRow(tr("Resolution:"), m_pdfResolutionSpin, form);
    connect(m_pdfResolutionSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ChartItemWidget::onPdfResolutionChanged);

    m_aliasEdit = new DelayedEditLineEdit(page);
    m_aliasEdit->setText(m_chart->alias());
    m_aliasEdit->setToolTip(tr("Alias for command line arguments and batch processing. See "
                               "'batch processing' in help for more details."));
    addOptionRow(tr("Alias:"), m_aliasEdit, form);
    connect(m_aliasEdit, &DelayedEditLineEdit::delayedEditTextChanged, this,
            &ChartItemWidget::onAliasEdited);
}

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
    if (ChartWidget *chartWidget = chartWidgetOf(m_chart)) {
        m_chartView = chartWidget;
        layout->addWidget(chartWidget, 1);
        chartWidget->show();
    } else {
        layout->addStretch(1);
    }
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

void ChartItemWidget::fillColumnChoosers()
{
    ChartNode *chart = chartItem();
    if (!chart)
        return;
    const Node *upstream = chart->singleUpstreamNode();
    if (!upstream || !isFinished(upstream)) {
        if (!m_choosersFilled)
            return;
        // The choosers show nothing to choose from; the stored choices stay.
        SignalBlocker blocker;
        blocker.block(m_xColumnChooser);
        blocker.block(m_yColumnsList);
        m_xColumnChooser->setColumns({}, {}, 0);
        m_yColumnsList->columnsList()->clear();
        m_yColumnsList->updateCountLabel();
        m_loadedColumns.clear();
        m_choosersFilled = false;
        return;
    }
    const QStringList names = upstream->columnNames();
    if (m_choosersFilled && names == m_loadedColumns)
        return;
    const QStringList examples = upstream->columnValuesText(3, 20);
    SignalBlocker blocker;
    blocker.block(m_xColumnChooser);
    blocker.block(m_yColumnsList);
    m_xColumnChooser->setColumns(QStringList{tr("<None selected>")} + names, examples,
                                 chart->xColumnNumber().value());
    m_yColumnsList->columnsList()->clear();
    m_yColumnsList->setColumns(names, examples, chart->yColumnNumbers());
    m_loadedColumns = names;
    m_choosersFilled = true;
}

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

bool ChartItemWidget::isRowShown(QWidget *editor) const
{
    return editor && !editor->isHidden() && editor->isEnabledTo(m_optionsArea);
}

void ChartItemWidget::updateFileButtons()
{
    const bool writes = chartItem() && m_chart->writesFile();
    m_editFileButton->setEnabled(writes);
    m_showFolderButton->setEnabled(writes);
}

int ChartItemWidget::currentChartType() const
{
    return comboData(m_chartTypeCombo);
}

void ChartItemWidget::updateXAsVisibility()
{
    const int type = currentChartType();
    const bool shown =
        type == ChartScatter || type == ChartLine || type == ChartSmoothLine || type == ChartArea;
    m_xAsLabel->setVisible(shown);
    m_xAsCombo->setVisible(shown);
}

void ChartItemWidget::updateFacetsVisibility()
{
    m_facetsSpin->setVisible(comboData(m_layoutCombo) == ChartFaceted);
}

void ChartItemWidget::updateOptionStates(bool relayout)
{
    const ChartNode *chart = chartItem();
    if (!chart)
        return;
    const ChartSettings &s = chart->settings();
    const int type = s.chartType;
    const bool hasAxes = chartTypeHasAxes(type);
    const int xAs = chart->effectiveXAs();
    const bool xNumeric = xAs == ChartXNumeric;
    const bool xDate = xAs == ChartXDate;
    const bool xShown = s.xAxis.showAxis;
    const bool xLabels = s.xAxis.showLabels;
    const bool yShown = s.yAxis.showAxis;
    const bool yLabels = s.yAxis.showLabels;
    const bool lineType = isLineChart(type);
    const bool areaType = isAreaChart(type);
    const bool scatter = type == ChartScatter;
    const bool hasType = type != ChartNone;
    const bool writing = hasType && s.writeToFile;
    const bool pdf = s.imageType == ChartImagePdf;
    const bool severalY = s.yColumns.size() > 1;

    m_layoutRow->setEnabled(severalY);

    m_noXAxisLabel->setEnabled(!hasAxes);
    for (QWidget *editor :
         {static_cast<QWidget *>(m_xScaleCombo), static_cast<QWidget *>(m_xMinWidget),
          static_cast<QWidget *>(m_xMaxWidget)})
        editor->setEnabled(hasAxes && xNumeric);
    m_xNiceCheck->setEnabled(hasAxes && xNumeric && s.xAxis.scale == AxisLinear);
    m_showXAxisCheck->setEnabled(hasAxes);
    m_showXGridCheck->setVisible(hasAxes && xShown);
    m_showXLabelsCheck->setVisible(hasAxes && xShown);
    m_xAngleSpin->setEnabled(hasAxes && xShown && xLabels);
    m_xFormatWidget->setEnabled(hasAxes && xShown && xLabels && xNumeric);
    m_xDateFormatEdit->setEnabled(hasAxes && xShown && xLabels && xDate);
    m_xTitleWidget->setEnabled(hasAxes && xShown);

    m_noYAxisLabel->setEnabled(!hasAxes);
    for (QWidget *editor :
         {static_cast<QWidget *>(m_yScaleCombo), static_cast<QWidget *>(m_yMinWidget),
          static_cast<QWidget *>(m_yMaxWidget)})
        editor->setEnabled(hasAxes);
    const bool bothCustom =
        s.yAxis.minRangeOption == ChartRangeCustom && s.yAxis.maxRangeOption == ChartRangeCustom;
    m_sameRangeCheck->setEnabled(hasAxes && s.chartLayout == ChartFaceted && !bothCustom &&
                                 severalY);
    m_yNiceCheck->setEnabled(hasAxes && s.yAxis.scale == AxisLinear);
    m_showYAxisCheck->setEnabled(hasAxes);
    m_showYGridCheck->setVisible(hasAxes && yShown);
    m_showYLabelsCheck->setVisible(hasAxes && yShown);
    m_yAngleSpin->setEnabled(hasAxes && yShown && yLabels);
    m_yFormatWidget->setEnabled(hasAxes && yShown && yLabels);
    m_yTitleWidget->setEnabled(hasAxes && yShown);

    m_noSeriesLabel->setEnabled(!lineType && !areaType && !scatter);
    m_showPointsCheck->setEnabled(lineType);
    m_pointSizeRow->setEnabled(scatter);
    m_pointSizeSpin->setVisible(s.pointSizeOption == ChartPointSizeCustom);
    m_lineThicknessSpin->setEnabled(lineType);
    m_opacitySpin->setEnabled(lineType || areaType);

    m_noOutputLabel->setEnabled(!hasType);
    m_writeToFileCheck->setEnabled(hasType);
    m_fileChooser->setEnabled(writing);
    m_imageTypeCombo->setEnabled(writing);
    m_aliasEdit->setEnabled(writing);
    m_pixelSizeRow->setEnabled(writing && !pdf);
    m_pdfSizeCombo->setEnabled(writing && pdf);
    m_pdfOrientationCombo->setEnabled(writing && pdf);
    m_pdfResolutionSpin->setEnabled(writing && pdf);

    if (relayout)
        layoutOptionRows(true);
}

void ChartItemWidget::showEvent(QShowEvent *event)
{
    ItemWidget::showEvent(event);
    hideBalloonTip();
    if (m_chartTypeCombo->currentIndex() == 0)
        showTipOnce(m_chartTypeCombo, nullptr, QStringLiteral("tip_chart_type"),
                    tr("Select chart type"), tr("Select the type of chart you want to display."),
                    QString(), TipMs);
}

void ChartItemWidget::updateTheme()
{
    ItemWidget::updateTheme();
    m_xColumnChooser->updateIcons();
    m_yColumnsList->updateTheme();
}

void ChartItemWidget::updateRunButtonTips()
{
    if (!m_runButton)
        return;
    const bool writes = m_writeToFileCheck->isChecked() && !m_fileChooser->path().isEmpty();
    m_runButton->setToolTip(writes ? tr("Create chart and write to file.") : tr("Create chart."));
}

void ChartItemWidget::updateDataButtons()
{
    updateDataTools();
    // The chart goes to the clipboard whatever the data holds.
    if (m_clipboardButton)
        m_clipboardButton->setEnabled(true);
}

void ChartItemWidget::refresh()
{
    QPointer<ChartItemWidget> self(this);
    ItemWidget::refresh();
    // Choosers opened before the upstream item finished get their columns now.
    if (self && m_item && !isInteractionInProgress())
        fillColumnChoosers();
}

void ChartItemWidget::nodeParameterChanged(Node *) {}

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
    if (restart && isAutoRunOn())
        emit restartTimer();
    if (ChartPlot *plot = m_chart->plot())
        plot->clearCharts();
    refresh();
    if (!self || !m_item)
        return;
    emit nodeStatusChanged();
    emit changeNeedsSave();
}

void ChartItemWidget::onProcessChanges()
{
    if (isAutoRunOn()) {
        if (isInteractionInProgress()) {
            emit restartTimer();
            return;
        }
        emit stopTimer();
    }
    QPointer<ChartItemWidget> self(this);
    if (!runScene() || !self)
        return;
    if (m_item)
        m_item->update();
    refresh();
    if (!self || !m_item)
        return;
    updateFileButtons();
    if (m_overwriteCheckPending) {
        m_overwriteCheckPending = false;
        emit warnOverwritingOutputMoreThanOnce();
    }
}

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
    if (m_fileChooser->path() != m_chart->path())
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
void ChartItemWidget::changeSettings(QWidget *editor, Edit edit, bool relayout)
{
    ChartNode *chart = chartItem();
    if (!chart)
        return;
    UndoStep step(undoName(editor));
    ChartSettings settings = chart->settings();
    edit(settings);
    chart->setSettings(settings);
    if (relayout)
        updateOptionStates(true);
    optionsChanged(true);
}

void ChartItemWidget::onChartTypeChanged()
{
    if (!chartItem())
        return;
    QPointer<ChartItemWidget> self(this);
    {
        UndoStep step(undoName(m_chartTypeCombo));
        ChartSettings settings = m_chart->settings();
        settings.chartType = currentChartType();
        {
            SignalBlocker blocker;
            blocker.block(m_layoutCombo);
            const int shown = comboData(m_layoutCombo);
            m_layoutCombo->clear();
            const QList<int> offered = chartLayoutValues(currentChartType());
            for (int value : offered)
                m_layoutCombo->addItem(chartLayoutName(value), value);
            if (offered.contains(shown)) {
                selectComboData(m_layoutCombo, shown);
            } else {
                m_layoutCombo->setCurrentIndex(0);
                settings.chartLayout = comboData(m_layoutCombo);
            }
        }
        m_chart->setSettings(settings);
        updateXAsVisibility();
        updateFacetsVisibility();
        updateOptionStates(true);
        updateHeaderText();
        optionsChanged(true);
    }
    if (!self)
        return;
    hideBalloonTip();
    if (m_xColumnChooser->currentIndex() == 0)
        showTipOnce(m_xColumnChooser, nullptr, QStringLiteral("tip_chart_x_axis_data"),
                    tr("Select X axis data"), tr("Select the column for the X axis data."),
                    QString(), TipMs);
}

void ChartItemWidget::onXColumnChanged()
{
    // An empty chooser has nothing to say about the stored column.
    if (!chartItem() || m_xColumnChooser->count() == 0)
        return;
    QPointer<ChartItemWidget> self(this);
    const int n = m_xColumnChooser->currentIndex();
    ColumnRef ref;
    const Node *upstream = m_chart->singleUpstreamNode();
    if (n >= 1 && upstream && upstream->dataset())
        ref = upstream->dataset()->columnRef(ColumnIndex(n - 1));
    changeSettings(m_xColumnChooser, [&ref](ChartSettings &s) { s.xColumn = ref; });
    if (!self)
        return;
    hideBalloonTip();
    if (m_yColumnsList->columnsList()->checkedCount() == 0)
        showTipOnce(m_yColumnsList, nullptr, QStringLiteral("tip_chart_y_axis_data"),
                    tr("Select Y axis data"), tr("Select the column(s) for the Y axis data."),
                    QString(), TipMs);
}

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
    const Node *upstream = m_chart->singleUpstreamNode();
    if (upstream && upstream->dataset()) {
        for (ColumnIndex column : m_yColumnsList->checkedColumns())
            refs.append(upstream->dataset()->columnRef(column));
    }
    changeSettings(
        m_yColumnsList, [&refs](ChartSettings &s) { s.yColumns = refs; }, true);
    if (self)
        hideBalloonTip();
}

void ChartItemWidget::onChartLayoutChanged()
{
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

void ChartItemWidget::onWriteToFileChanged()
{
    if (!chartItem())
        return;
    QPointer<ChartItemWidget> self(this);
    UndoStep step(undoName(m_writeToFileCheck));
    ChartSettings settings = m_chart->settings();
    settings.writeToFile = m_writeToFileCheck->isChecked();
    m_chart->setSettings(settings);
    if (settings.writeToFile && settings.path.isEmpty()) {
        // A chosen file comes back through onPathChanged, inside this step.
        m_fileChooser->onBrowseClicked();
        if (!self || !m_item)
            return;
    }
    if (m_chart->writesFile())
        m_overwriteCheckPending = true;
    updateFileButtons();
    updateRunButtonTips();
    updateOptionStates(true);
    optionsChanged(true);
}

void ChartItemWidget::onPathChanged()
{
    if (!chartItem())
        return;
    QPointer<ChartItemWidget> self(this);
    UndoStep step(undoName(m_fileChooser));
    const QString previous = m_chart->path();
    const QString path = m_fileChooser->path();
    int followedType = ChartImageTypeUnknown;
    if (!path.isEmpty()) {
        if (Application *app = application())
            app->setLastOutputDataDir(path);
        const QString extension = fileExtension(path);
        const int type = chartImageTypeFromExtension(extension);
        if (!extension.isEmpty() && type != ChartImageTypeUnknown &&
            type != m_chart->settings().imageType) {
            bool follow = true;
            if (!previous.isEmpty()) {
                follow = informationMessageBox(
                             this, tr("Change file type to '%1'?").arg(chartImageTypeName(type)),
                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
                if (!self || !m_item)
                    return;
            }
            if (follow) {
                SignalBlocker blocker;
                blocker.block(m_imageTypeCombo);
                selectComboData(m_imageTypeCombo, type);
                followedType = type;
            }
        }
        // The item writes the new path from now on: that path is what may clash with
        // another item's file.
        if (m_chart->writeToFile())
            m_overwriteCheckPending = true;
    }
    ChartSettings settings = m_chart->settings();
    settings.path = path;
    if (followedType != ChartImageTypeUnknown)
        settings.imageType = followedType;
    m_chart->setSettings(settings);
    if (followedType != ChartImageTypeUnknown)
        updateOptionStates(true);
    updateFileButtons();
    updateRunButtonTips();
    optionsChanged(true);
}

void ChartItemWidget::onImageTypeChanged()
{
    if (!chartItem())
        return;
    QPointer<ChartItemWidget> self(this);
    UndoStep step(undoName(m_imageTypeCombo));
    const int chosen = comboData(m_imageTypeCombo);
    ChartSettings settings = m_chart->settings();
    settings.imageType = chosen;
    m_chart->setSettings(settings);
    const QString path = m_fileChooser->path();
    const QString extension = fileExtension(path);
    const int pathType = chartImageTypeFromExtension(extension);
    if (!extension.isEmpty() && pathType != ChartImageTypeUnknown && pathType != chosen) {
        const QString newExtension = chartImageTypeExtension(chosen);
        if (informationMessageBox(this, tr("Change file extension to '%1'?").arg(newExtension),
                                  QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            if (!self || !m_item)
                return;
            const QFileInfo info(path);
            const QString newPath =
                QDir::toNativeSeparators(info.path() + QDir::separator() + info.completeBaseName() +
                                         QLatin1Char('.') + newExtension);
            bool replace = true;
            if (QFileInfo::exists(newPath)) {
                replace =
                    warningMessageBox(
                        this, tr("%1 already exists.\nDo you want to replace it?").arg(newPath),
                        QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
            }
            if (!self || !m_item)
                return;
            if (replace) {
                {
                    SignalBlocker blocker;
                    blocker.block(m_fileChooser);
                    m_fileChooser->setPath(newPath);
                }
                settings = m_chart->settings();
                settings.path = newPath;
                m_chart->setSettings(settings);
            }
        }
        if (!self || !m_item)
            return;
    }
    updateOptionStates(true);
    optionsChanged(true);
}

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

void ChartItemWidget::onAliasEdited()
{
    if (!chartItem())
        return;
    UndoStep step(undoName(m_aliasEdit));
    m_chart->setAlias(m_aliasEdit->text());
    // Only command lines and batches read the alias: nothing to draw again.
    emit changeNeedsSave();
}

void ChartItemWidget::onClickedEditChartFile()
{
    if (chartItem())
        openFile(m_chart->expandedPath());
}

void ChartItemWidget::onClickedShowChartFolder()
{
    if (chartItem())
        openFolder(m_chart->expandedPath());
}

void ChartItemWidget::onClickedChartToClipboard()
{
    if (!chartItem())
        return;
    const QImage image = m_chart->renderImage();
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
}

void ChartItemWidget::onShowXAxisToggled()
{
    changeSettings(
        m_showXAxisCheck,
        [this](ChartSettings &s) { s.xAxis.showAxis = m_showXAxisCheck->isChecked(); }, true);
}

void ChartItemWidget::onShowXAxisGridToggled()
{
    changeSettings(m_showXGridCheck,
                   [this](ChartSettings &s) { s.xAxis.showGrid = m_showXGridCheck->isChecked(); });
}

void ChartItemWidget::onXAxisTitleChanged()
{
    changeSettings(m_xTitleWidget, [this](ChartSettings &s) {
        s.xAxis.titleOption = m_xTitleWidget->option();
        s.xAxis.customTitle = m_xTitleWidget->text();
    });
}

void ChartItemWidget::onXAxisScaleChanged()
{
    changeSettings(
        m_xScaleCombo, [this](ChartSettings &s) { s.xAxis.scale = comboData(m_xScaleCombo); },
        true);
}

void ChartItemWidget::onXAxisMinRangeChanged()
{
    changeSettings(m_xMinWidget, [this](ChartSettings &s) {
        s.xAxis.minRangeOption = m_xMinWidget->option();
        s.xAxis.minRangeCustomValue = m_xMinWidget->value();
    });
}

void ChartItemWidget::onXAxisMaxRangeChanged()
{
    changeSettings(m_xMaxWidget, [this](ChartSettings &s) {
        s.xAxis.maxRangeOption = m_xMaxWidget->option();
        s.xAxis.maxRangeCustomValue = m_xMaxWidget->value();
    });
}

void ChartItemWidget::onXAxisNiceToggled()
{
    changeSettings(m_xNiceCheck,
                   [this](ChartSettings &s) { s.xAxis.niceValues = m_xNiceCheck->isChecked(); });
}

void ChartItemWidget::onXAxisShowLabelsChanged()
{
    changeSettings(
        m_showXLabelsCheck,
        [this](ChartSettings &s) { s.xAxis.showLabels = m_showXLabelsCheck->isChecked(); }, true);
}

void ChartItemWidget::onXAxisLabelsAngleChanged()
{
    changeSettings(m_xAngleSpin,
                   [this](ChartSettings &s) { s.xAxis.labelAngle = m_xAngleSpin->value(); });
}

void ChartItemWidget::onXAxisNumericFormatChanged()
{
    changeSettings(m_xFormatWidget, [this](ChartSettings &s) {
        s.xAxis.labelFormat = m_xFormatWidget->format();
        s.xAxis.labelPrecision = m_xFormatWidget->precision();
    });
}

void ChartItemWidget::onXAxisDateFormatChanged()
{
    changeSettings(m_xDateFormatEdit, [this](ChartSettings &s) {
        s.xAxis.labelDateFormat = m_xDateFormatEdit->text();
    });
}

void ChartItemWidget::onShowYAxisToggled()
{
    changeSettings(
        m_showYAxisCheck,
        [this](ChartSettings &s) { s.yAxis.showAxis = m_showYAxisCheck->isChecked(); }, true);
}

void ChartItemWidget::onShowYAxisGridToggled()
{
    changeSettings(m_showYGridCheck,
                   [this](ChartSettings &s) { s.yAxis.showGrid = m_showYGridCheck->isChecked(); });
}

void ChartItemWidget::onYAxisTitleChanged()
{
    changeSettings(m_yTitleWidget, [this](ChartSettings &s) {
        s.yAxis.titleOption = m_yTitleWidget->option();
        s.yAxis.customTitle = m_yTitleWidget->text();
    });
}

void ChartItemWidget::onYAxisScaleChanged()
{
    changeSettings(
        m_yScaleCombo, [this](ChartSettings &s) { s.yAxis.scale = comboData(m_yScaleCombo); },
        true);
}

void ChartItemWidget::onYAxisMinRangeChanged()
{
    if (!chartItem())
        return;
    // The "same range all facets" row depends on both options, not on the values.
    const bool optionChanged = m_yMinWidget->option() != m_chart->settings().yAxis.minRangeOption;
    changeSettings(
        m_yMinWidget,
        [this](ChartSettings &s) {
            s.yAxis.minRangeOption = m_yMinWidget->option();
            s.yAxis.minRangeCustomValue = m_yMinWidget->value();
        },
        optionChanged);
}

void ChartItemWidget::onYAxisMaxRangeChanged()
{
    if (!chartItem())
        return;
    const bool optionChanged = m_yMaxWidget->option() != m_chart->settings().yAxis.maxRangeOption;
    changeSettings(
        m_yMaxWidget,
        [this](ChartSettings &s) {
            s.yAxis.maxRangeOption = m_yMaxWidget->option();
            s.yAxis.maxRangeCustomValue = m_yMaxWidget->value();
        },
        optionChanged);
}

void ChartItemWidget::onYAxisSameRangeAllFacetsToggled()
{
    changeSettings(m_sameRangeCheck, [this](ChartSettings &s) {
        s.yAxisSameRangeAllFacets = m_sameRangeCheck->isChecked();
    });
}

void ChartItemWidget::onYAxisNiceToggled()
{
    changeSettings(m_yNiceCheck,
                   [this](ChartSettings &s) { s.yAxis.niceValues = m_yNiceCheck->isChecked(); });
}

void ChartItemWidget::onYAxisShowLabelsChanged()
{
    changeSettings(
        m_showYLabelsCheck,
        [this](ChartSettings &s) { s.yAxis.showLabels = m_showYLabelsCheck->isChecked(); }, true);
}

void ChartItemWidget::onYAxisLabelsAngleChanged()
{
    changeSettings(m_yAngleSpin,
                   [this](ChartSettings &s) { s.yAxis.labelAngle = m_yAngleSpin->value(); });
}

void ChartItemWidget::onYAxisFormatChanged()
{
    changeSettings(m_yFormatWidget, [this](ChartSettings &s) {
        s.yAxis.labelFormat = m_yFormatWidget->format();
        s.yAxis.labelPrecision = m_yFormatWidget->precision();
    });
}

void ChartItemWidget::onThemeChanged()
{
    changeSettings(m_themeCombo, [this](ChartSettings &s) { s.theme = comboData(m_themeCombo); });
}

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
