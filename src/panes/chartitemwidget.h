#pragma once

#include "panes/chartaxispage.h"
#include "panes/itemwidget.h"

#include <QPointer>
#include <QStringList>

class BrowseImageFileWidget;
class ChartLabelFormatWidget;
class ChartNode;
class ChartRangeWidget;
class ChartTitleWidget;
class DelayedEditLineEdit;
class MultipleColumnsWidget;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class SingleColumnFilteredWidget;

// Panel of a chart item: a Chart tab with the item's own chart and its tool buttons, and six
// option tabs (Configure, General, X Axis, Y Axis, Series, Output) whose rows show only where
// they apply to the chart type and options. The editors start from the item's settings; every
// edit is one undo step that hands the settings back whole (ChartNode::setSettings) and asks
// for processing after the pane's delay.
class ChartItemWidget : public ItemWidget
{
    Q_OBJECT

public:
    ChartItemWidget(QWidget *pane, ChartNode *item);
    // Hands the chart widget back to the chart item: the panel only shows it.
    ~ChartItemWidget() override;

    void onProcessChanges() override;
    void refresh() override;
    void nodeParameterChanged(Node *item) override;
    void updateTheme() override;
    void updateRunButtonTips() override;
    void onProcessSelected() override;
    void optionsChanged(bool restart) override;
    void updateDataButtons() override;
    void releaseItem() override;

    // The X-as choice shows for Scatter, Line, Smooth Line and Area only.
    void updateXAsVisibility();
    // The facets-across spin shows for the Faceted layout only.
    void updateFacetsVisibility();
    // Enables (and so shows, with relayout) each row by the chart type and options.
    void updateOptionStates(bool relayout);
    int currentChartType() const;
    // The chart item; null once it was deleted.
    ChartNode *chartItem() const;
    // True when the chart item writes a file and the next processing reports overwrites.
    bool isOverwriteCheckPending() const { return m_overwriteCheckPending; }

    // Editors, for tests and the pane.
    QTabWidget *optionTabs() const { return m_optionTabs; }
    QComboBox *chartTypeCombo() const { return m_chartTypeCombo; }
    SingleColumnFilteredWidget *xColumnChooser() const { return m_xColumnChooser; }
    QComboBox *xAsCombo() const { return m_xAsCombo; }
    QLabel *xAsLabel() const { return m_xAsLabel; }
    MultipleColumnsWidget *yColumnsList() const { return m_yColumnsList; }
    QWidget *layoutRow() const { return m_layoutRow; }
    QComboBox *layoutCombo() const { return m_layoutCombo; }
    QSpinBox *facetsSpin() const { return m_facetsSpin; }
    QComboBox *themeCombo() const { return m_themeCombo; }
    ChartTitleWidget *titleWidget() const { return m_titleWidget; }
    QComboBox *legendCombo() const { return m_legendCombo; }
    QLabel *noXAxisLabel() const { return m_xAxis->noAxisLabel; }
    QComboBox *xScaleCombo() const { return m_xAxis->scaleCombo; }
    ChartRangeWidget *xMinWidget() const { return m_xAxis->minWidget; }
    ChartRangeWidget *xMaxWidget() const { return m_xAxis->maxWidget; }
    QCheckBox *xNiceCheck() const { return m_xAxis->niceCheck; }
    QCheckBox *showXAxisCheck() const { return m_xAxis->showAxisCheck; }
    QCheckBox *showXGridCheck() const { return m_xAxis->showGridCheck; }
    QCheckBox *showXLabelsCheck() const { return m_xAxis->showLabelsCheck; }
    QSpinBox *xAngleSpin() const { return m_xAxis->angleSpin; }
    ChartLabelFormatWidget *xFormatWidget() const { return m_xAxis->formatWidget; }
    DelayedEditLineEdit *xDateFormatEdit() const { return m_xAxis->dateFormatEdit; }
    ChartTitleWidget *xTitleWidget() const { return m_xAxis->titleWidget; }
    QLabel *noYAxisLabel() const { return m_yAxis->noAxisLabel; }
    QComboBox *yScaleCombo() const { return m_yAxis->scaleCombo; }
    ChartRangeWidget *yMinWidget() const { return m_yAxis->minWidget; }
    ChartRangeWidget *yMaxWidget() const { return m_yAxis->maxWidget; }
    QCheckBox *sameRangeCheck() const { return m_sameRangeCheck; }
    QCheckBox *yNiceCheck() const { return m_yAxis->niceCheck; }
    QCheckBox *showYAxisCheck() const { return m_yAxis->showAxisCheck; }
    QCheckBox *showYGridCheck() const { return m_yAxis->showGridCheck; }
    QCheckBox *showYLabelsCheck() const { return m_yAxis->showLabelsCheck; }
    QSpinBox *yAngleSpin() const { return m_yAxis->angleSpin; }
    ChartLabelFormatWidget *yFormatWidget() const { return m_yAxis->formatWidget; }
    ChartTitleWidget *yTitleWidget() const { return m_yAxis->titleWidget; }
    QLabel *noSeriesLabel() const { return m_noSeriesLabel; }
    QCheckBox *showPointsCheck() const { return m_showPointsCheck; }
    QWidget *pointSizeRow() const { return m_pointSizeRow; }
    QComboBox *pointSizeCombo() const { return m_pointSizeCombo; }
    QDoubleSpinBox *pointSizeSpin() const { return m_pointSizeSpin; }
    QDoubleSpinBox *lineThicknessSpin() const { return m_lineThicknessSpin; }
    QSpinBox *opacitySpin() const { return m_opacitySpin; }
    QLabel *noOutputLabel() const { return m_noOutputLabel; }
    QCheckBox *writeToFileCheck() const { return m_writeToFileCheck; }
    BrowseImageFileWidget *fileChooser() const { return m_fileChooser; }
    QComboBox *imageTypeCombo() const { return m_imageTypeCombo; }
    QWidget *pixelSizeRow() const { return m_pixelSizeRow; }
    QSpinBox *widthSpin() const { return m_widthSpin; }
    QSpinBox *heightSpin() const { return m_heightSpin; }
    QComboBox *pdfSizeCombo() const { return m_pdfSizeCombo; }
    QComboBox *pdfOrientationCombo() const { return m_pdfOrientationCombo; }
    QSpinBox *pdfResolutionSpin() const { return m_pdfResolutionSpin; }
    DelayedEditLineEdit *aliasEdit() const { return m_aliasEdit; }
    QToolButton *chartClipboardButton() const { return m_clipboardButton; }
    QToolButton *editChartFileButton() const { return m_editFileButton; }
    QToolButton *showChartFolderButton() const { return m_showFolderButton; }

public slots:
    void onChartTypeChanged();
    void onXColumnChanged();
    void onXAsChanged();
    void onYColumnsChanged();
    void onChartLayoutChanged();
    void onFacetsAcrossChanged();
    void onWriteToFileChanged();
    void onPathChanged();
    void onImageTypeChanged();
    void onRasterImageWidthChanged();
    void onRasterImageHeightChanged();
    void onPdfSizeChanged();
    void onPdfOrientationChanged();
    void onPdfResolutionChanged();
    void onAliasEdited();
    void onClickedEditChartFile();
    void onClickedShowChartFolder();
    void onClickedChartToClipboard();
    void onShowXAxisToggled();
    void onShowXAxisGridToggled();
    void onXAxisTitleChanged();
    void onXAxisScaleChanged();
    void onXAxisMinRangeChanged();
    void onXAxisMaxRangeChanged();
    void onXAxisNiceToggled();
    void onXAxisShowLabelsChanged();
    void onXAxisLabelsAngleChanged();
    void onXAxisNumericFormatChanged();
    void onXAxisDateFormatChanged();
    void onShowYAxisToggled();
    void onShowYAxisGridToggled();
    void onYAxisTitleChanged();
    void onYAxisScaleChanged();
    void onYAxisMinRangeChanged();
    void onYAxisMaxRangeChanged();
    void onYAxisSameRangeAllFacetsToggled();
    void onYAxisNiceToggled();
    void onYAxisShowLabelsChanged();
    void onYAxisLabelsAngleChanged();
    void onYAxisFormatChanged();
    void onThemeChanged();
    void onTitleChanged();
    void onLegendPositionChanged();
    void onLineThicknessChanged();
    void onShowLinePointsChanged();
    void onPointSizeOptionChanged();
    void onCustomPointSizeChanged();
    void onOpacityChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QFormLayout *addOptionTab(const QString &title);
    void buildConfigureTab();
    void buildGeneralTab();
    // The X or Y Axis tab with its editors.
    ChartAxisPage *buildAxisTab(bool xAxis);
    // One edit on an axis tab: an undo step named after the editor around the axis's new
    // options, the rows' states again where the editor says so, then processing.
    void onAxisEdited(ChartAxisPage *axis, QWidget *editor);
    using AxisSlot = void (ChartItemWidget::*)();
    // The slot of the axis page's editor; null for an editor that has none.
    static AxisSlot axisEditorSlot(const ChartAxisPage &axis, const QWidget *editor);
    void buildSeriesTab();
    void buildOutputTab();
    void buildChartTab();
    void buildDataTab();
    // Fills the X and Y choosers from the single finished upstream item; empties them when
    // there is none. Refills only when the upstream columns differ from those shown.
    void fillColumnChoosers();
    // The undo step's name: the editor's row label or check box text, also for an editor
    // inside a compound row.
    QString undoName(QWidget *editor) const;
    void updateFileButtons();
    // One settings edit: while the item exists, an undo step named after `editor` around
    // `edit` (given a copy of the item's settings, handed back whole), then the rows' states
    // when `relayout`, then processing. Slots whose edit can delete the panel keep their own
    // guards instead.
    template <typename Edit>
    void changeSettings(QWidget *editor, Edit edit, bool relayout = false,
                        const QString &stepName = QString());
    // The undo step name of an edit on an axis page: the row label with the axis, so that
    // "'X axis title' change" and "'Y axis title' change" tell the two apart; check boxes
    // and editors without a name are named as undoName() names them.
    QString axisUndoName(const ChartAxisPage *axis, QWidget *editor) const;

    bool m_overwriteCheckPending = false;
    QStringList m_loadedColumns;
    bool m_choosersFilled = false;
    // The columns the chart holds that its input lacks now, listed after the input's ("NAME
    // (missing)") and written back while the user leaves them chosen: the X column (null when
    // the chooser has no such entry) and the Y columns, in the order of their entries.
    ColumnRef m_keptX;
    QList<ColumnRef> m_keptY;

    QTabWidget *m_optionTabs = nullptr;
    QComboBox *m_chartTypeCombo = nullptr;
    QWidget *m_xRow = nullptr;
    SingleColumnFilteredWidget *m_xColumnChooser = nullptr;
    QLabel *m_xAsLabel = nullptr;
    QComboBox *m_xAsCombo = nullptr;
    MultipleColumnsWidget *m_yColumnsList = nullptr;
    QWidget *m_layoutRow = nullptr;
    QComboBox *m_layoutCombo = nullptr;
    QSpinBox *m_facetsSpin = nullptr;
    QComboBox *m_themeCombo = nullptr;
    ChartTitleWidget *m_titleWidget = nullptr;
    QComboBox *m_legendCombo = nullptr;
    ChartAxisPage *m_xAxis = nullptr;
    ChartAxisPage *m_yAxis = nullptr;
    QCheckBox *m_sameRangeCheck = nullptr;
    QLabel *m_noSeriesLabel = nullptr;
    QCheckBox *m_showPointsCheck = nullptr;
    QWidget *m_pointSizeRow = nullptr;
    QComboBox *m_pointSizeCombo = nullptr;
    QDoubleSpinBox *m_pointSizeSpin = nullptr;
    QDoubleSpinBox *m_lineThicknessSpin = nullptr;
    QSpinBox *m_opacitySpin = nullptr;
    QLabel *m_noOutputLabel = nullptr;
    QCheckBox *m_writeToFileCheck = nullptr;
    BrowseImageFileWidget *m_fileChooser = nullptr;
    QComboBox *m_imageTypeCombo = nullptr;
    QWidget *m_pixelSizeRow = nullptr;
    QSpinBox *m_widthSpin = nullptr;
    QSpinBox *m_heightSpin = nullptr;
    QComboBox *m_pdfSizeCombo = nullptr;
    QComboBox *m_pdfOrientationCombo = nullptr;
    QSpinBox *m_pdfResolutionSpin = nullptr;
    DelayedEditLineEdit *m_aliasEdit = nullptr;
    QToolButton *m_editFileButton = nullptr;
    QToolButton *m_showFolderButton = nullptr;
    QPointer<QWidget> m_chartView;
};
