/*
 * Builds the data tab of a transform's panel and handles its controls: export, change comparison,
 * and the colors of changes and verification fails. buildDataTab adds the compare and verify rows
 * just for transforms that support them, so the widget pointers of a row left out stay null. The
 * compare check box drives onCompareToggled, which switches the highlighting in the data view and
 * shows or hides the rest of its row, while the view sends its change messages back to the label
 * there. Export runs from the file dialog in onClickedExport to exportToPath, which stores the
 * folder and extension that the next suggestion starts from.
 */
#include "panes/transformitemwidget.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "graph/transformnode.h"
#include "views/datatableview.h"
#include "widgets/colorbutton.h"
#include "widgets/filedialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

void TransformItemWidget::buildDataTab()
{
    auto *statusRow = new QHBoxLayout();
    statusRow->setSpacing(4);
    addStatusRow(statusRow);
    m_dataTabLayout->addLayout(statusRow);

    auto *toolRow = new QHBoxLayout();
    toolRow->setSpacing(4);
    addRunButton(toolRow);
    m_exportButton = addToolButton(QStringLiteral("document-corner-arrow-right-circle@2x.png"),
                                   tr("Export the dataset to a file.\nNot affected by filtering "
                                      "of the data table."));
    connect(m_exportButton, &QToolButton::clicked, this, &TransformItemWidget::onClickedExport);
    toolRow->addWidget(m_exportButton);
    addClipboardButton(toolRow);
    m_editTempButton = addToolButton(
        QStringLiteral("edit@2x.png"),
        tr("Open the whole dataset as a temporary .csv file in a local editor.\nChanges made in "
           "the editor will not change the dataset in %1.\nNot affected by filtering of the "
           "data table.")
            .arg(productName()));
    connect(m_editTempButton, &QToolButton::clicked, this, &ItemWidget::onClickedEditTemp);
    toolRow->addWidget(m_editTempButton);
    finishDataToolRow(toolRow);

    // The view has to exist before the two optional rows are added, because both read their
    // starting colors from m_dataView.
    addDataView();
    // With the item already deleted there is no transform to ask, and the tab is left with the
    // status row, the tool row and the view.
    Transform *transform = transformItem() ? transformItem()->transform() : nullptr;
    if (transform && transformItem()->canCompareChanges())
        addCompareRow();
    if (transform && transformItem()->keepsVerifyMarks())
        addVerifyRow();
}

void TransformItemWidget::addCompareRow()
{
    auto *row = new QHBoxLayout();
    row->setSpacing(10);
    m_compareCheck = new QCheckBox(tr("compare changes"), this);
    m_compareCheck->setToolTip(tr("Highlight changes made by the transform. Click or hover over "
                                  "cell to see details of the change.\nCan be slow for large "
                                  "datasets."));
    connect(m_compareCheck, &QCheckBox::toggled, this, &TransformItemWidget::onCompareToggled);
    row->addWidget(m_compareCheck);
    auto *navigation = new QHBoxLayout();
    navigation->setSpacing(4);
    m_nextChangeButton =
        addToolButton(QStringLiteral("arrow-down@2x.png"),
                      tr("Next change. Skips changes hidden by data table filtering."));
    connect(m_nextChangeButton, &QToolButton::clicked, this, &TransformItemWidget::onNextChange);
    m_prevChangeButton =
        addToolButton(QStringLiteral("arrow-up@2x.png"),
                      tr("Previous change. Skips changes hidden by data table filtering."));
    connect(m_prevChangeButton, &QToolButton::clicked, this, &TransformItemWidget::onPrevChange);
    navigation->addWidget(m_nextChangeButton);
    navigation->addWidget(m_prevChangeButton);
    row->addLayout(navigation);
    m_changeMessageLabel = new QLabel(this);
    row->addWidget(m_changeMessageLabel);
    row->addStretch();
    m_changesColorLabel = new QLabel(tr("Changes color:"), this);
    row->addWidget(m_changesColorLabel);
    m_changesColorButton = new ColorButton(this, m_dataView->changedDataColor());
    m_changesColorButton->setMaximumHeight(m_nextChangeButton->sizeHint().height());
    m_changesColorButton->setToolTip(tr("The color to show differences in."));
    connect(m_changesColorButton, &ColorButton::colorChanged, this,
            &TransformItemWidget::onChangeColorChanged);
    row->addWidget(m_changesColorButton);
    m_dataTabLayout->addLayout(row);
    connect(m_dataView, &DataTableView::changeMessage, this, &TransformItemWidget::onChangeMessage);
    // A new check box is unchecked and has emitted no toggled signal yet, so the slot is called by
    // hand to hide the arrows, the message and the color controls. It must come last, since it
    // uses all the widgets created above.
    onCompareToggled();
}

void TransformItemWidget::addVerifyRow()
{
    auto *row = new QHBoxLayout();
    row->setSpacing(10);
    row->addStretch();
    // One table row per severity, so that the three color buttons are built and connected by the
    // same loop. The button field points to the member that receives the new button, and the slot
    // field holds the handler that its colorChanged signal is connected to.
    struct Entry {
        QString label;
        ColorButton **button;
        QColor color;
        QString toolTip;
        void (TransformItemWidget::*slot)(const QColor &);
    };
    const Entry entries[] = {
        {tr("Error:"), &m_verifyErrorColorButton, m_dataView->verifyFailErrorColor(),
         tr("The color for verification error fails."),
         &TransformItemWidget::onVerifyFailErrorColorChanged},
        {tr("Warning:"), &m_verifyWarningColorButton, m_dataView->verifyFailWarningColor(),
         tr("The color for verification warning fails."),
         &TransformItemWidget::onVerifyFailWarningColorChanged},
        {tr("Info:"), &m_verifyInfoColorButton, m_dataView->verifyFailInfoColor(),
         tr("The color for verification information fails."),
         &TransformItemWidget::onVerifyFailInfoColorChanged},
    };
    for (const Entry &entry : entries) {
        auto *label = new QLabel(entry.label, this);
        auto *button = new ColorButton(this, entry.color);
        button->setMaximumHeight(label->sizeHint().height());
        button->setToolTip(entry.toolTip);
        connect(button, &ColorButton::colorChanged, this, entry.slot);
        row->addWidget(label);
        row->addWidget(button);
        *entry.button = button;
    }
    m_dataTabLayout->addLayout(row);
    // Verification marks have no check box of their own, unlike compared changes: having this row
    // is what turns them on.
    m_dataView->setShowVerifyFails(true);
}

void TransformItemWidget::onCompareToggled()
{
    // The check box is null when the transform has no compare row; the widgets used below are
    // created together with it.
    if (!m_compareCheck || !m_dataView)
        return;
    const bool on = m_compareCheck->isChecked();
    m_dataView->setShowChanges(on);
    // The element type is spelled out because the list mixes label and button pointers, from which
    // the loop could not deduce a common type.
    for (QWidget *widget : std::initializer_list<QWidget *>{
             m_nextChangeButton, m_prevChangeButton, m_changeMessageLabel, m_changesColorLabel,
             m_changesColorButton})
        widget->setVisible(on);
    // Without this the message of the last visited change would show again when comparing is
    // switched back on.
    if (!on)
        m_changeMessageLabel->clear();
}

void TransformItemWidget::onNextChange()
{
    if (m_dataView)
        m_dataView->selectNextChange();
}

void TransformItemWidget::onPrevChange()
{
    if (m_dataView)
        m_dataView->selectPreviousChange();
}

void TransformItemWidget::onChangeMessage(const QString &message)
{
    if (m_changeMessageLabel)
        m_changeMessageLabel->setText(message);
}

// The new color goes to the view, and then the viewport is told to repaint: a scroll area draws
// its cells there, so updating the view widget itself would not redraw them. The three
// verification color handlers below work the same way.
void TransformItemWidget::onChangeColorChanged(const QColor &color)
{
    if (m_dataView) {
        m_dataView->setChangedDataColor(color);
        m_dataView->viewport()->update();
    }
}

void TransformItemWidget::onVerifyFailErrorColorChanged(const QColor &color)
{
    if (m_dataView) {
        m_dataView->setVerifyFailErrorColor(color);
        m_dataView->viewport()->update();
    }
}

void TransformItemWidget::onVerifyFailWarningColorChanged(const QColor &color)
{
    if (m_dataView) {
        m_dataView->setVerifyFailWarningColor(color);
        m_dataView->viewport()->update();
    }
}

void TransformItemWidget::onVerifyFailInfoColorChanged(const QColor &color)
{
    if (m_dataView) {
        m_dataView->setVerifyFailInfoColor(color);
        m_dataView->viewport()->update();
    }
}

void TransformItemWidget::onClickedExport()
{
    Application *app = application();
    // Without a settings store the extension is empty: the suggested name is then a plain "export"
    // and no filter is preselected. With "csv" stored, the name becomes "export.csv".
    const QString extension = settings() ? settings()->defaultExportExtension() : QString();
    QString suggested = (app ? app->lastOutputDataDir() : QString()) + QStringLiteral("export");
    if (!extension.isEmpty())
        suggested += QLatin1Char('.') + extension;
    const QString filters = optionDefaults().outputFileDialogFilter();
    QString selectedFilter;
    // Qt separates the filters of a file dialog with ";;". The first one whose extension equals
    // the stored one is preselected, whatever its case.
    for (const QString &filter : filters.split(QStringLiteral(";;"))) {
        if (!extension.isEmpty() &&
            extensionOfFilter(filter).compare(extension, Qt::CaseInsensitive) == 0) {
            selectedFilter = filter;
            break;
        }
    }
    const QString path =
        chooseSaveFileName(this, tr("Output"), suggested, filters, &selectedFilter);
    // An empty path means the dialog was cancelled; the remembered folder and extension then stay
    // as they were.
    if (!path.isEmpty())
        exportToPath(path);
}

bool TransformItemWidget::exportToPath(const QString &path)
{
    // Folder and extension are stored before writing, so they are kept even when the write fails
    // and the user tries again.
    if (Application *app = application())
        app->setLastOutputDataDir(path);
    // Only the part after the last dot is kept, in lower case: "Sales.2.CSV" stores "csv". A name
    // without a dot stores an empty extension.
    if (Settings *store = settings())
        store->setDefaultExportExtension(QFileInfo(path).suffix().trimmed().toLower());
    QString error;
    if (writeDatasetToFile(path, &error))
        return true;
    // The writer's own error text is preferred; the general message with the path stands in when
    // it gave none.
    criticalMessageBox(
        this, error.isEmpty() ? tr("Unable to write to '%1'.").arg(QDir::toNativeSeparators(path))
                              : error);
    return false;
}
