/*
 * Builds the scroll area around the Input, Transform and Output sections and links them to the
 * window. The constructor makes the content widget, adds the sections from top to bottom, measures
 * the width and connects the signals. Later calls go on to the content widget, while width, filter
 * focus and scrolling are handled here.
 */
#include "panes/actionpane.h"

#include "panes/actionpanewidgets.h"

#include "app/application.h"
#include "app/globals.h"
#include "transform/transform.h"
#include "widgets/delayedfilteredit.h"
#include "widgets/updateblocker.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

ActionPane::ActionPane(QWidget *parent) : QScrollArea(parent), m_content(nullptr)
{
    UpdateBlocker blocker(this);
    setObjectName(QStringLiteral("ActionPane"));
    setWidgetResizable(true);
    // Minimum without stretch: the pane does not shrink below its size hint, and spare width goes
    // to neighbours that do stretch.
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Minimum);
    policy.setHorizontalStretch(0);
    setSizePolicy(policy);

    m_content = new ActionPaneWidgets(this);
    setWidget(m_content);
    m_content->addInputSection();
    Application *app = application();
    // Without an application object the section is built with no transform buttons.
    m_content->addTransformSection(app ? app->transformPrototypes() : QList<Transform *>());
    m_content->addOutputSection();
    m_content->addEndSpacer();
    // Measured before the first refresh() hides any transform button, so the width allows for all
    // their labels.
    fitWidthToContent();
    m_content->updateForSelection({}, {});

    connect(m_content, &ActionPaneWidgets::addedTransform, this, &ActionPane::addedTransform);
    connect(m_content, &ActionPaneWidgets::inputFileClicked, this, &ActionPane::inputFileClicked);
    connect(m_content, &ActionPaneWidgets::inputFolderClicked, this,
            &ActionPane::inputFolderClicked);
    connect(m_content, &ActionPaneWidgets::inputClipboardClicked, this,
            &ActionPane::inputClipboardClicked);
    connect(m_content, &ActionPaneWidgets::outputFileClicked, this, &ActionPane::outputFileClicked);
    connect(m_content, &ActionPaneWidgets::outputChartClicked, this,
            &ActionPane::outputChartClicked);
    connect(m_content, &ActionPaneWidgets::highlightTransformNodes, this,
            &ActionPane::highlightTransformNodes);
    connect(m_content, &ActionPaneWidgets::scrollSoVisible, this, &ActionPane::onScrollSoVisible);
}

// Leaves room for the vertical scroll bar, so that the content is not cut off when it appears:
// content 200 wide and a 17 pixel bar give a minimum of 219.
void ActionPane::fitWidthToContent()
{
    m_content->adjustSize();
    const int width = std::max(m_content->width(), m_content->sizeHint().width());
    setMinimumWidth(width + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
}

// m_content is null until the constructor has made it; a font change before that needs no
// measuring.
void ActionPane::changeEvent(QEvent *event)
{
    QScrollArea::changeEvent(event);
    // The buttons take the font after the pane does: measure once they all have it.
    if (event->type() == QEvent::FontChange && m_content)
        QTimer::singleShot(0, this, &ActionPane::fitWidthToContent);
}

void ActionPane::resetFilter()
{
    m_content->resetFilter();
}

void ActionPane::refresh()
{
    m_content->refresh();
}

void ActionPane::showInputTip()
{
    m_content->showInputTip();
}

void ActionPane::updateTheme()
{
    m_content->updateTheme();
}

void ActionPane::updateItemCounts(const QList<Node *> &items)
{
    m_content->updateItemCounts(items);
}

void ActionPane::updateForSelection(const QList<Node *> &items,
                                    const QList<Connection *> &connections)
{
    m_content->updateForSelection(items, connections);
}

void ActionPane::updateColors()
{
    m_content->updateColors();
    repaint();
}

void ActionPane::focusFilter()
{
    if (m_content->filterEdit())
        m_content->filterEdit()->setFocus(Qt::OtherFocusReason);
}

ActionButton *ActionPane::fileOutputButton() const
{
    return m_content->toFileButton();
}

ActionButton *ActionPane::chartButton() const
{
    return m_content->toChartButton();
}

// The name has to be what Transform::name() returns, because refresh() looks the history up by
// that.
void ActionPane::onTransformNodeAddedByUser(QString internalTransformName)
{
    m_content->recordTransformAdded(internalTransformName);
}

void ActionPane::onScrollSoVisible(QWidget *w)
{
    // The margins keep 50 pixels around the widget in view too.
    if (w)
        ensureWidgetVisible(w, 50, 50);
}
