/*
 * Base panel for one graph item: a header with view buttons, an options area whose rows are
 * registered by subclasses, and optional tabs with the item's results. addOptionRow() records rows
 * and layoutOptionRows() places them, so hiding a row means laying out the forms anew. User
 * activity makes the panel ask its pane by signal to put off or flush processing, and runScene()
 * runs the graph and then puts the keyboard focus back. A run or a view's refresh lets in events
 * that may delete the panel or its item, so such code keeps a QPointer to the panel and tests both
 * afterwards.
 */
#include "panes/itemwidget.h"

#include "app/application.h"
#include "app/busycursor.h"
#include "app/globals.h"
#include "app/settings.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "graph/runstate.h"
#include "graph/undohooks.h"
#include "views/charswidget.h"
#include "views/datatableview.h"
#include "widgets/applicationfocus.h"
#include "widgets/delayededitplaintextedit.h"
#include "widgets/headerlabel.h"
#include "widgets/helpbutton.h"
#include "widgets/labelwithellipsis.h"
#include "widgets/signalblocker.h"
#include "widgets/tablewidget.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

ItemWidget::ItemWidget(QWidget *pane, Node *item) : QFrame(pane), m_item(item), m_parentWidget(pane)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    setFrameShape(QFrame::Box);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setSpacing(4);
    m_mainLayout->setContentsMargins(1, 1, 1, 1);

    m_headerLayout = new QHBoxLayout();
    // A null item is accepted: the header then has an empty title and invalid colours.
    m_header = new HeaderLabel(
        item ? item->title() : QString(), item ? item->boxColor(false) : QColor(),
        item ? item->textColor(false) : QColor(), item ? item->borderColor(false) : QColor(), this);
    m_headerLayout->addWidget(m_header);

    // One entry of the table below. The button field points at the member that receives the new
    // button, so one loop both builds and stores them; %1 in the tip is replaced by the shortcut's
    // name on this platform.
    struct ViewButton {
        QToolButton **button;
        const char *icon;
        const char *tip;
        const char *key;
        bool checked;
    };
    const ViewButton buttons[] = {
        {&m_showOptionsAndDataButton, "gears+table@2x.png", "Show options and data. (%1)", "F8",
         true},
        {&m_showOptionsButton, "gears@2x.png", "Show only options. (%1)", "F9", false},
        {&m_showDataButton, "table@2x.png", "Show only data. (%1)", "F10", false},
        {&m_fullscreenButton, "fullscreen@2x.png",
         "Toggle fullscreen on/off. (%1)\n'Esc' key also cancels fullscreen.", "F11", false},
    };
    for (const ViewButton &view : buttons) {
        const QKeySequence key(QString::fromLatin1(view.key));
        QToolButton *button =
            addToolButton(QString::fromLatin1(view.icon),
                          tr(view.tip).arg(key.toString(QKeySequence::NativeText)), this);
        // The order matters: setChecked() has no effect on a button that is not yet checkable.
        button->setCheckable(true);
        button->setChecked(view.checked);
        button->setShortcut(key);
        // Without its icon the button would be blank, so it shows its key, such as F8.
        if (button->icon().isNull())
            button->setText(QString::fromLatin1(view.key));
        *view.button = button;
        m_headerLayout->addWidget(button);
    }
    connect(m_showOptionsAndDataButton, &QToolButton::pressed, this,
            &ItemWidget::onClickedShowOptionsAndData);
    connect(m_showOptionsButton, &QToolButton::pressed, this, &ItemWidget::onClickedShowOptions);
    connect(m_showDataButton, &QToolButton::pressed, this, &ItemWidget::onClickedShowData);
    connect(m_fullscreenButton, &QToolButton::clicked, this, &ItemWidget::onClickedFullscreen);
    m_mainLayout->addLayout(m_headerLayout);

    // Stays hidden until updateEnabled() finds the item not ready. It sits outside the options
    // area, so it is not greyed along with the options it explains.
    m_notReadyLabel = new QLabel(this);
    m_notReadyLabel->setObjectName(QStringLiteral("notReadyLabel"));
    m_notReadyLabel->setWordWrap(true);
    m_notReadyLabel->setContentsMargins(4, 2, 4, 2);
    m_notReadyLabel->hide();
    m_mainLayout->addWidget(m_notReadyLabel);

    m_optionsArea = new QWidget(this);
    m_optionsArea->setAutoFillBackground(true);
    m_optionsAreaLayout = new QVBoxLayout(m_optionsArea);
    m_optionsAreaLayout->setContentsMargins(0, 0, 0, 0);
    m_optionsAreaLayout->setSpacing(0);
    // Maximum keeps the options at the height they ask for and leaves the rest to the tabs.
    // updateOptionsStretch() changes this policy when the options are shown alone.
    QSizePolicy areaPolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    areaPolicy.setHorizontalStretch(1);
    areaPolicy.setVerticalStretch(1);
    m_optionsArea->setSizePolicy(areaPolicy);

    const QString description = item ? item->description() : QString();
    // An item without a description gets neither help button nor description row, which is why
    // m_helpButton is tested before use.
    if (!description.isEmpty()) {
        auto *row = new QHBoxLayout();
        row->setSpacing(5);
        row->setContentsMargins(2, 2, 2, 2);
        m_helpButton = new HelpButton(m_optionsArea, item);
        m_helpButton->setToolTip(tr("Click for more details."));
        m_buttonIcons.insert(m_helpButton, QStringLiteral("question-mark-button@2x.png"));
        m_descriptionLabel = new LabelWithEllipsis(description, m_optionsArea);
        m_descriptionLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        row->addWidget(m_helpButton);
        row->addWidget(m_descriptionLabel);
        m_optionsAreaLayout->addLayout(row);
    }

    m_optionsForm = new QFormLayout();
    m_optionsForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_optionsForm->setSpacing(4);
    m_optionsForm->setContentsMargins(1, 1, 1, 6);
    m_optionsAreaLayout->addLayout(m_optionsForm);
    // The main form is registered here; other forms join when addOptionRow() gets their first row.
    m_optionForms.append(m_optionsForm);
    m_mainLayout->addWidget(m_optionsArea);

    // The focus usually sits in an editor, whose focus-out never reaches the panel: watch
    // the focus leaving the panel as a whole.
    connect(ApplicationFocus::instance(), &ApplicationFocus::focusChanged, this,
            &ItemWidget::onFocusChanged);
}

void ItemWidget::onFocusChanged(const QPointer<QWidget> &old, const QPointer<QWidget> &now)
{
    // A move between two widgets of the panel does nothing. The panel's own loss of focus is left
    // to focusOutEvent(), hence the test against this. No focus widget at all counts as outside,
    // and so does a dialog, because isAncestorOf() does not look across windows.
    const bool wasInside = old && old != this && isAncestorOf(old);
    const bool isInside = now && (now == this || isAncestorOf(now));
    if (wasInside && !isInside && isAutoRunOn())
        flushOnceFocusHasLeft();
}

void ItemWidget::flushOnceFocusHasLeft()
{
    // Not while the focus change is being delivered: processing lets events run, and these
    // may delete the widgets the change is about (the editor that had the focus, in a panel a
    // run replaces; the one that takes it) while Qt and the other listeners of the change
    // still read them. Once the change has been delivered, then.
    if (m_flushPosted)
        return;
    // One move of the focus may be reported by both focusOutEvent() and onFocusChanged(); the flag
    // folds the two into a single posted call. With the panel as context, the call is dropped if
    // the panel is deleted first.
    m_flushPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the flush, so that a focus change during it can post the next call.
            m_flushPosted = false;
            // Back in the panel meanwhile: the user is at work in it again.
            QWidget *focus = QApplication::focusWidget();
            if (focus && (focus == this || isAncestorOf(focus)))
                return;
            // Auto run may have been switched off since the call was posted.
            if (isAutoRunOn())
                emit flushTimer();
        },
        Qt::QueuedConnection);
}

ItemWidget::~ItemWidget()
{
    // Connections go first: Qt deletes the child widgets after this class's own part is gone, and
    // a signal sent then would reach a half-destroyed panel.
    disconnectChildrenAndApplication(this);
    // The filter mode is written to the settings as the panel goes; a panel without that combo box
    // writes nothing.
    if (m_filterModeCombo && settings())
        settings()->setFilterDataIndex(m_filterModeCombo->currentIndex());
    m_item = nullptr;
}

void ItemWidget::releaseItem()
{
    // A released panel still exists until its deferred deletion, and so does its data view, so
    // both let go of the item's data. From here on item() is null and the methods that test m_item
    // return early.
    if (m_dataView)
        m_dataView->releaseDataset();
    m_item = nullptr;
}

Node *ItemWidget::item() const
{
    return m_item;
}

void ItemWidget::rememberSetting(const QString &key, const QVariant &value)
{
    Settings *store = settings();
    if (!store)
        return;
    // Read before it is overwritten, so that the undo record holds the old value. An invalid
    // QVariant stands for a key that was not set. Outside an open undo step the setting changes
    // without a record.
    const QVariant before = store->contains(key) ? store->cachedValue(key) : QVariant();
    store->setCachedValue(key, value);
    if (isUndoStepOpen() && undoHooks())
        undoHooks()->recordSettingChange(key, before, value);
}

QToolButton *ItemWidget::addToolButton(const QString &iconName, const QString &toolTip,
                                       QWidget *parent)
{
    auto *button = new QToolButton(parent ? parent : this);
    button->setIcon(themedIcon(iconName));
    button->setToolTip(toolTip);
    // The icon's name is kept so that updateTheme() can load it again for another theme. That
    // method uses each entry untested, so a button registered here has to last as long as the
    // panel.
    m_buttonIcons.insert(button, iconName);
    return button;
}

// --- tabs and status ---------------------------------------------------------------------

void ItemWidget::addTabs()
{
    m_tabs = new QTabWidget(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    m_tabs->setSizePolicy(policy);
    // Tab titles stay whole and in view at every interface font: the tabs ask for the width
    // of their titles instead of eliding them or scrolling some out of sight.
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setUsesScrollButtons(false);
    // Wraps the content in a page with its own margins. The tab widget therefore knows the page
    // and not the content, which is why pageIndexOf() looks up the content's parent.
    auto addPage = [this](QWidget *content, const QString &title) {
        auto *page = new QWidget(m_tabs);
        auto *layout = new QVBoxLayout(page);
        layout->setSpacing(4);
        layout->setContentsMargins(1, 1, 1, 1);
        content->setParent(page);
        layout->addWidget(content);
        return m_tabs->addTab(page, title);
    };
    // The data page starts with just an empty layout, kept in m_dataTabLayout to be filled later.
    auto *dataPage = new QWidget(m_tabs);
    m_dataTabLayout = new QVBoxLayout(dataPage);
    m_dataTabLayout->setSpacing(4);
    m_dataTabLayout->setContentsMargins(1, 1, 1, 1);
    m_tabs->addTab(dataPage, tr("Data"));
    m_charsWidget = new CharsWidget(nullptr, m_item);
    addPage(m_charsWidget, tr("Characters"));
    m_charsWidget->setNeedsUpdate(true);
    m_warningsEdit = new QPlainTextEdit();
    m_warningsEdit->setReadOnly(true);
    m_warningsEdit->setToolTip(tr("Warnings from the most recent processing."));
    addPage(m_warningsEdit, tr("Warnings"));
    m_infoEdit = new QPlainTextEdit();
    m_infoEdit->setReadOnly(true);
    m_infoEdit->setToolTip(tr("Information from the most recent processing."));
    addPage(m_infoEdit, tr("Info"));
    m_commentEdit = new DelayedEditPlainTextEdit(nullptr, m_item ? m_item->comment() : QString());
    // Tab moves on to the next control instead of being typed into the comment.
    m_commentEdit->setTabChangesFocus(true);
    m_commentEdit->setToolTip(tr("Add a useful comment for a colleague or your future self."));
    connect(m_commentEdit, &DelayedEditPlainTextEdit::delayedEditTextChanged, this,
            &ItemWidget::onCommentChanged);
    addPage(m_commentEdit, tr("Comment"));
    m_detailsEdit = new QTextEdit();
    m_detailsEdit->setReadOnly(true);
    m_detailsEdit->setToolTip(tr("Details of the most recent processing."));
    addPage(m_detailsEdit, tr("Details"));
    // Connected once the pages are in place, because adding the first one already changes the
    // current tab and would be passed on as a choice of the user.
    connect(m_tabs, &QTabWidget::currentChanged, this, &ItemWidget::currentTabChanged);
    m_mainLayout->addWidget(m_tabs);
    // These look up tabs by their page, so they can run only after the pages have been added.
    updateCommentTabTitle();
    updateWarningsTab();
    updateInfoTab();
    updateDetailsTab();
}

void ItemWidget::addStatusRow(QBoxLayout *layout)
{
    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_statusIconLabel = new QLabel(this);
    m_statusLabel = new QLabel(this);
    m_statusLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(m_sizeLabel);
    layout->addStretch();
    layout->addWidget(m_statusIconLabel);
    layout->addWidget(m_statusLabel);
    updateSizeText();
    updateStatusText();
}

void ItemWidget::addRunButton(QBoxLayout *layout)
{
    m_runButton = addToolButton(QStringLiteral("run-selected@2x.png"), QString());
    connect(m_runButton, &QToolButton::clicked, this, &ItemWidget::onClickedRunButton);
    layout->addWidget(m_runButton);
}

void ItemWidget::updateStatusText()
{
    if (!m_statusLabel || !m_item)
        return;
    QString text;
    // Status 0 means the item needs a run and 1 that it is running; for other values the item
    // supplies its own message. An empty message hides the label. The icon is chosen separately,
    // from statusIcon().
    switch (m_item->status()) {
    case 0:
        text = isAutoRunOn() ? tr("Awaiting update") : tr("Run to update");
        break;
    case 1:
        text = tr("Processing...");
        break;
    default:
        text = m_item->statusMessage();
        break;
    }
    m_statusLabel->setText(text);
    m_statusLabel->setVisible(!text.isEmpty());
    // The icon is kept a little smaller than a line of text: a line spacing of 16 gives 14.4, cut
    // to 14 pixels.
    const int side = int(m_statusLabel->fontMetrics().lineSpacing() * 0.9);
    QIcon icon;
    switch (m_item->statusIcon()) {
    case StatusIconUpToDate:
        icon = style()->standardIcon(QStyle::SP_DialogApplyButton);
        break;
    case StatusIconWarnings:
        icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
        break;
    case StatusIconError:
        icon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
        break;
    // Both states share the reload icon; the text beside it tells them apart.
    case StatusIconProcessing:
    case StatusIconNeedsUpdate:
        icon = style()->standardIcon(QStyle::SP_BrowserReload);
        break;
    default:
        icon = QIcon();
        break;
    }
    m_statusIconLabel->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(side, side));
}

void ItemWidget::updateSizeText()
{
    if (!m_sizeLabel || !m_item)
        return;
    // An unfinished item shows no size, so that a figure from an earlier run does not linger.
    m_sizeLabel->setText(m_item->isFinished() ? m_item->sizeText() : QString());
}

void ItemWidget::updateWarningsTab()
{
    if (!m_warningsEdit || !m_item)
        return;
    QString text;
    QIcon icon;
    // Three outcomes: an unfinished item clears both text and icon, a finished one without
    // warnings says so, and one with warnings also marks the tab title, so that they are noticed
    // from another tab.
    if (m_item->isFinished()) {
        text = m_item->warningsText(true, QString());
        if (text.isEmpty())
            text = tr("No messages");
        else
            icon = themedIcon(QStringLiteral("warning-button@1x.png"));
    }
    m_warningsEdit->setPlainText(text);
    m_tabs->setTabIcon(pageIndexOf(m_warningsEdit), icon);
}

int ItemWidget::pageIndexOf(const QWidget *content) const
{
    // Needs m_tabs unless the content is null, which gives -1, the index Qt uses for no tab.
    return content ? m_tabs->indexOf(content->parentWidget()) : -1;
}

void ItemWidget::updateInfoTab()
{
    if (!m_infoEdit || !m_item)
        return;
    QString text;
    QIcon icon;
    // Follows the same three cases as updateWarningsTab().
    if (m_item->isFinished()) {
        text = m_item->infoText(true, QString());
        if (text.isEmpty())
            text = tr("No messages");
        else
            icon = themedIcon(QStringLiteral("info-button@1x.png"));
    }
    m_infoEdit->setPlainText(text);
    m_tabs->setTabIcon(pageIndexOf(m_infoEdit), icon);
}

void ItemWidget::updateDetailsTab()
{
    if (!m_detailsEdit || !m_item)
        return;
    m_detailsEdit->setHtml(m_item->dataHtmlTable(false, true, -1, -1, -1));
}

void ItemWidget::updateCommentTabTitle()
{
    if (!m_tabs || !m_commentEdit)
        return;
    // The star follows the text in the editor; a comment of nothing but blanks does not count.
    const bool hasComment = !m_commentEdit->toPlainText().trimmed().isEmpty();
    m_tabs->setTabText(pageIndexOf(m_commentEdit), hasComment ? tr("Comment*") : tr("Comment"));
}

void ItemWidget::updateEnabled()
{
    // A panel without an item counts as not ready: its options are greyed, but no message appears,
    // since there is nothing upstream to wait for.
    const bool ready = m_item && m_item->isReadyToProcess();
    m_optionsArea->setEnabled(ready);
    if (m_tabs)
        m_tabs->setEnabled(ready);
    // Keys typed at greyed options go nowhere: the panel says so, and what to do.
    if (m_item && !ready) {
        m_notReadyLabel->setText(
            tr("<i>The options can be changed once the items upstream are up to date: %1.</i>")
                .arg(isAutoRunOn() ? tr("awaiting update") : tr("run to update")));
    }
    m_notReadyLabel->setVisible(m_item && !ready);
}

void ItemWidget::updateHeaderText()
{
    if (m_item)
        m_header->setText(QStringLiteral(" %1").arg(m_item->title()));
}

void ItemWidget::updateHeaderColors()
{
    if (m_item)
        m_header->setColors(m_item->boxColor(false), m_item->textColor(false),
                            m_item->borderColor(false));
}

void ItemWidget::refresh()
{
    if (!m_item)
        return;
    BusyCursor busy;
    if (m_dataView) {
        // The view's refresh runs pending events, which may delete this panel or its item.
        QPointer<ItemWidget> self(this);
        m_dataView->refresh();
        if (!self || !m_item)
            return;
    }
    // Begins after the view's refresh, so that events run there are handled with painting still
    // on; the updates below then show together.
    UpdateBlocker blocker(this);
    updateStatusText();
    updateSizeText();
    if (m_charsWidget) {
        // A visible characters tab fills at once, running pending events first.
        QPointer<ItemWidget> self(this);
        m_charsWidget->setNeedsUpdate(true);
        // The second point where the panel or its item may be gone; the updates below read both.
        if (!self || !m_item)
            return;
    }
    updateDetailsTab();
    updateWarningsTab();
    updateInfoTab();
    updateGeometry();
    updateDataButtons();
    updateEnabled();
    onUpdateDataScrollButtons();
}

void ItemWidget::nodeParameterChanged(Node *) {}

void ItemWidget::appendToNote(QChar) {}

void ItemWidget::updateTheme()
{
    // White behind the options in the light theme; the style's own colour in the dark one.
    QPalette palette = style()->standardPalette();
    // The palette starts from the style's own each time, so the white of the light theme does not
    // survive a change to the dark one.
    if (!isDarkUiTheme())
        palette.setBrush(QPalette::All, m_optionsArea->backgroundRole(), QBrush(Qt::white));
    m_optionsArea->setPalette(palette);
    m_header->updateStyle();
    for (auto it = m_buttonIcons.constBegin(); it != m_buttonIcons.constEnd(); ++it)
        it.key()->setIcon(themedIcon(it.value()));
    if (m_helpButton)
        m_helpButton->updateTheme();
    if (m_charsWidget)
        m_charsWidget->updateTheme();
}

void ItemWidget::setDataFont(const QFont &font)
{
    if (m_dataView) {
        m_dataView->setFont(font);
        // Row height depends on the font, so it is worked out after the font is set.
        m_dataView->updateRowHeight();
    }
    if (m_charsWidget)
        m_charsWidget->setDataFont(font);
}

// --- comment -----------------------------------------------------------------------------

void ItemWidget::onCommentChanged()
{
    if (!m_item)
        return;
    // Opened before the item is changed, so that the change falls inside the undo step.
    UndoStep step(tr("comment changed"));
    m_item->setComment(m_commentEdit->toPlainText());
    emit nodeCommentChanged(m_item);
    updateCommentTabTitle();
    // A comment asks for saving but not for processing, so no timer is started.
    emit changeNeedsSave();
}

void ItemWidget::flushEdits()
{
    // Brings forward an edit still waiting for its typing delay, which leads to onCommentChanged()
    // while the item is still there to take the text.
    if (m_commentEdit)
        m_commentEdit->flush();
}

// --- option rows -------------------------------------------------------------------------

QLabel *ItemWidget::addOptionRow(const QString &labelText, QWidget *editor, QFormLayout *form)
{
    // This records the row without placing it; it appears at the next layoutOptionRows(), in the
    // order in which rows were added. A null form means the main one. An empty label text makes a
    // row without a label, whose editor spans the form.
    if (!form)
        form = m_optionsForm;
    if (!m_optionForms.contains(form))
        m_optionForms.append(form);
    OptionRow row;
    if (!labelText.isEmpty())
        row.label = new QLabel(labelText, this);
    row.editor = editor;
    m_optionRows[form].append(row);
    return row.label;
}

// Takes the forms apart and builds them again from the recorded rows, so the order stays the same
// whichever rows are left out. With hideDisabled a disabled row is hidden; without it every row
// that has an editor is placed.
void ItemWidget::layoutOptionRows(bool hideDisabled)
{
    SignalBlocker blocker;
    blocker.block(this);
    for (QFormLayout *form : qAsConst(m_optionForms)) {
        // The rows' widgets stay to be placed again; the layout items holding them go.
        for (int i = form->rowCount() - 1; i >= 0; --i) {
            // Rows are taken from the last up, so the indexes of those still to go stay valid.
            // takeRow() gives the layout items to the caller, who must delete them; an item may be
            // null, which delete accepts.
            const QFormLayout::TakeRowResult taken = form->takeRow(i);
            delete taken.labelItem;
            delete taken.fieldItem;
        }
    }
    for (QFormLayout *form : qAsConst(m_optionForms)) {
        for (const OptionRow &row : m_optionRows.value(form)) {
            // Only the row's own state counts: a row laid out while the pane is disabled for
            // a run, with its editor out of the options area, is placed as well.
            bool enabled = true;
            // WA_ForceDisabled marks a widget that was itself disabled, while isEnabled() is also
            // false when some parent is. The climb covers containers between the editor and the
            // options area but stops there: greying the whole area in updateEnabled() must not
            // make its rows vanish.
            for (const QWidget *w = row.editor; w && w != m_optionsArea && w != this;
                 w = w->parentWidget()) {
                if (w->testAttribute(Qt::WA_ForceDisabled)) {
                    enabled = false;
                    break;
                }
            }
            const bool place = row.editor && (!hideDisabled || enabled);
            // A widget taken out of the form keeps its old position, so label and editor have to
            // be hidden or they would be drawn over the other rows.
            if (!place) {
                if (row.label)
                    row.label->hide();
                if (row.editor)
                    row.editor->hide();
                continue;
            }
            // An earlier layout may have hidden the row.
            row.editor->show();
            if (row.label) {
                row.label->show();
                form->addRow(row.label, row.editor);
            } else {
                form->addRow(row.editor);
            }
        }
    }
    updateGeometry();
}

// Gives the undo text for a row's editor. A row labelled "Encoding:" yields "'Encoding' change". A
// row labelled " " is empty once trimmed, so the check box's own text is used. An editor found in
// no row, or a row without usable text, yields an empty string.
QString ItemWidget::changeDescription(QWidget *editor) const
{
    for (auto it = m_optionRows.constBegin(); it != m_optionRows.constEnd(); ++it) {
        for (const OptionRow &row : it.value()) {
            // The row's editor, or the control it hands the focus to.
            if (!editor ||
                (row.editor != editor && !(row.editor && row.editor->focusProxy() == editor)))
                continue;
            QString text = row.label ? row.label->text().trimmed() : QString();
            if (text.isEmpty()) {
                if (auto *box = qobject_cast<QCheckBox *>(editor))
                    text = box->text().trimmed();
            }
            if (text.endsWith(QLatin1Char(':')))
                text.chop(1);
            return text.isEmpty() ? QString() : QStringLiteral("'%1' change").arg(text);
        }
    }
    return QString();
}

bool ItemWidget::isInteractionInProgress() const
{
    // Counts as interaction: a modal dialog, an editor that reports itself busy, or an open list
    // of a combo box in an option row.
    if (QApplication::activeModalWidget() || optionEditorInteractionInProgress())
        return true;
    auto popupShown = [](const QComboBox *box) { return box->view() && box->view()->isVisible(); };
    for (auto it = m_optionRows.constBegin(); it != m_optionRows.constEnd(); ++it) {
        for (const OptionRow &row : it.value()) {
            if (!row.editor)
                continue;
            // A row that is itself a combo box is tested directly, because findChildren() leaves
            // out the widget it is called on.
            if (auto *box = qobject_cast<QComboBox *>(row.editor)) {
                if (popupShown(box))
                    return true;
                continue;
            }
            const QList<QComboBox *> boxes = row.editor->findChildren<QComboBox *>();
            for (const QComboBox *box : boxes) {
                if (popupShown(box))
                    return true;
            }
        }
    }
    return false;
}

namespace
{

// The widget that takes typing when the keyboard enters `field`: the field itself when it is
// a Tab stop, else its first Tab stop in the focus chain; null for a field without one.
QWidget *keyboardStop(QWidget *field)
{
    // Follows focus proxies to their end, since a widget with a proxy passes the focus on. What
    // counts is whether the last one is enabled, visible and reachable by Tab.
    const auto takes = [](QWidget *widget) {
        QWidget *target = widget;
        while (target->focusProxy())
            target = target->focusProxy();
        return target->isEnabled() && target->isVisible() && (target->focusPolicy() & Qt::TabFocus)
                   ? target
                   : nullptr;
    };
    if (QWidget *target = takes(field))
        return target;
    // The focus chain is a ring through the whole window, so the walk ends on coming back to the
    // field and passes over widgets outside it.
    for (QWidget *next = field->nextInFocusChain(); next && next != field;
         next = next->nextInFocusChain()) {
        if (!field->isAncestorOf(next))
            continue;
        if (QWidget *target = takes(next))
            return target;
    }
    return nullptr;
}

} // namespace

void ItemWidget::focusFirstOption()
{
    // Walks the form as it is laid out now, so rows left out by layoutOptionRows() are not
    // considered. If no row has a place for the keyboard, the focus stays where it is.
    for (int i = 0; i < m_optionsForm->rowCount(); ++i) {
        QLayoutItem *field = m_optionsForm->itemAt(i, QFormLayout::FieldRole);
        // A row without a label holds its editor in the spanning role, not the field role.
        if (!field)
            field = m_optionsForm->itemAt(i, QFormLayout::SpanningRole);
        QWidget *stop = field && field->widget() && field->widget()->isEnabled()
                            ? keyboardStop(field->widget())
                            : nullptr;
        if (stop) {
            // A key's reason: the window shows where the keyboard now is (the focus frame).
            stop->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

// --- tabs across items -------------------------------------------------------------------

QString ItemWidget::currentTabText() const
{
    return m_tabs ? m_tabs->tabText(m_tabs->currentIndex()) : QString();
}

void ItemWidget::selectTabByText(const QString &text)
{
    if (!m_tabs)
        return;
    // Matches by the title shown. Without a match the first tab is chosen, which is the data page.
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabText(i) == text) {
            m_tabs->setCurrentIndex(i);
            return;
        }
    }
    m_tabs->setCurrentIndex(0);
}

void ItemWidget::showItemHelp()
{
    if (m_helpButton)
        m_helpButton->onClicked();
}

// --- view buttons ------------------------------------------------------------------------

void ItemWidget::setViewButtons(QToolButton *checked)
{
    for (QToolButton *button :
         {m_showOptionsAndDataButton, m_showOptionsButton, m_showDataButton}) {
        if (button != checked)
            button->setChecked(false);
    }
}

void ItemWidget::onClickedShowOptionsAndData()
{
    m_optionsArea->setVisible(true);
    if (m_tabs)
        m_tabs->setVisible(true);
    setViewButtons(m_showOptionsAndDataButton);
    // Comes last here and in the other two view slots, because it reads which parts have just been
    // shown or hidden.
    updateOptionsStretch();
}

void ItemWidget::onClickedShowOptions()
{
    m_optionsArea->setVisible(true);
    if (m_tabs)
        m_tabs->setVisible(false);
    setViewButtons(m_showOptionsButton);
    updateOptionsStretch();
}

void ItemWidget::onClickedShowData()
{
    m_optionsArea->setVisible(false);
    if (m_tabs)
        m_tabs->setVisible(true);
    setViewButtons(m_showDataButton);
    updateOptionsStretch();
}

void ItemWidget::updateOptionsStretch()
{
    // Options shown alone fill the panel, and a stretch at the end takes the spare height so that
    // the rows stay at the top. Once the tabs are back, the stretch goes and the area shrinks to
    // its rows. The spacer itself records the current state, so a repeated call changes nothing.
    const int count = m_optionsAreaLayout->count();
    QLayoutItem *last = count > 0 ? m_optionsAreaLayout->itemAt(count - 1) : nullptr;
    const bool hasSpacer = last && last->spacerItem();
    // isHidden() tells of an explicit hide, so the answer holds even while the panel itself is not
    // on screen, when isVisible() would be false.
    const bool optionsOnly = !m_optionsArea->isHidden() && (!m_tabs || m_tabs->isHidden());
    if (optionsOnly && !hasSpacer) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        policy.setHorizontalStretch(1);
        policy.setVerticalStretch(1);
        m_optionsArea->setSizePolicy(policy);
        m_optionsAreaLayout->addStretch(1);
    } else if (!optionsOnly && hasSpacer) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Maximum);
        policy.setHorizontalStretch(1);
        policy.setVerticalStretch(1);
        m_optionsArea->setSizePolicy(policy);
        // takeAt() removes the spacer from the layout but leaves its deletion to the caller.
        delete m_optionsAreaLayout->takeAt(count - 1);
    }
}

// --- full screen -------------------------------------------------------------------------

void ItemWidget::showFullscreen(bool on)
{
    // Both branches test the current mode, so a repeated call just sets the button again.
    if (on && !m_fullscreen) {
        // The screen comes from the pane's window, so that the panel fills the screen the user is
        // working on.
        QWidget *top = m_parentWidget ? m_parentWidget->window() : this;
        QScreen *screen = top->screen();
        {
            UpdateBlocker blocker(this);
            // Without a parent the panel becomes a window of its own. setParent() hides it, so it
            // must be shown again, and only then is a window handle there to be given the screen.
            setParent(nullptr);
            show();
            if (windowHandle() && screen)
                windowHandle()->setScreen(screen);
            if (screen) {
                move(screen->geometry().topLeft());
                resize(screen->geometry().size());
            }
        }
        m_fullscreen = true;
        showFullScreen();
        setFocus();
    } else if (!on && m_fullscreen) {
        m_fullscreen = false;
        setParent(m_parentWidget);
        showNormal();
        // The panel is a child of the pane again but in no layout; on this signal the pane puts it
        // back into its own.
        emit fullScreenReleased(this);
        if (m_parentWidget)
            m_parentWidget->window()->show();
    }
    // Esc and the pane change the mode without the button, so its state is brought in line here,
    // with its signals held back.
    SignalBlocker blocker;
    blocker.block(m_fullscreenButton);
    m_fullscreenButton->setChecked(m_fullscreen);
}

// --- input events ------------------------------------------------------------------------

void ItemWidget::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    // A click shows that the user is still at work, so a waiting run is put off; with none waiting
    // the pane does nothing.
    if (isAutoRunOn())
        emit restartTimerIfActive();
}

void ItemWidget::keyPressEvent(QKeyEvent *event)
{
    // Keys that an editor uses up do not arrive here, just those passed on to the panel.
    QFrame::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape && m_fullscreen)
        showFullscreen(false);
    if (isAutoRunOn())
        emit restartTimerIfActive();
}

void ItemWidget::focusOutEvent(QFocusEvent *event)
{
    // Covers the case that onFocusChanged() leaves out: the panel itself had the focus.
    if (isAutoRunOn())
        flushOnceFocusHasLeft();
    QFrame::focusOutEvent(event);
}

void ItemWidget::leaveEvent(QEvent *event)
{
    // A leave event alone does not prove that the pointer is outside, as a popup opening over the
    // panel can cause one too; the pointer's position decides.
    if (isAutoRunOn() && !rect().contains(mapFromGlobal(QCursor::pos())))
        emit flushTimer();
    QFrame::leaveEvent(event);
}

void ItemWidget::closeEvent(QCloseEvent *event)
{
    // In full screen the panel is a window that could be closed by itself. Refusing keeps it there
    // for showFullscreen(false) to return to the pane.
    if (m_fullscreen) {
        event->ignore();
        return;
    }
    QFrame::closeEvent(event);
}

void ItemWidget::onClickedRunButton()
{
    onProcessSelected();
}

// --- processing --------------------------------------------------------------------------

QWidget *ItemWidget::optionEditorHolding(QWidget *) const
{
    // The base panel names no editor, so focusPlace() then records neither class nor index.
    return nullptr;
}

namespace
{

// The editor's shown widgets of the class, in creation order.
QList<QWidget *> shownOfClass(QWidget *editor, const QByteArray &className)
{
    QList<QWidget *> shown;
    const QList<QWidget *> children = editor->findChildren<QWidget *>();
    for (QWidget *child : children) {
        // Compares the exact class name, so an object of a derived class does not count. The index
        // in a FocusPlace depends on this list having the same order before and after a rebuild.
        if (child->isVisible() && className == child->metaObject()->className())
            shown << child;
    }
    return shown;
}

} // namespace

// Describes the focus in ways that can outlast a rebuild: the widget, its cell in an item view,
// and its rank among the editor's shown widgets of the same class, so the third such widget gets
// index 2. restoreFocus() tries them in that order.
ItemWidget::FocusPlace ItemWidget::focusPlace(QWidget *focus) const
{
    FocusPlace place;
    place.widget = focus;
    place.editor = optionEditorHolding(focus);
    place.text = textCursorPlace(focus);
    if (focus && place.editor) {
        place.className = focus->metaObject()->className();
        place.index = shownOfClass(place.editor, place.className).indexOf(focus);
    }
    // Climbs from the focus until the parent is a view's viewport. By then inner is the widget
    // lying directly on the viewport, so its centre is in the coordinates indexAt() expects and
    // falls within its cell, however deep the focus sits inside it.
    for (QWidget *up = focus ? focus->parentWidget() : nullptr, *inner = focus; up && up != this;
         inner = up, up = up->parentWidget()) {
        auto *view = qobject_cast<QAbstractItemView *>(up->parentWidget());
        if (view && up == view->viewport()) {
            place.view = view;
            // The cell whose widget or editor holds the focus (a click into a cell's widget
            // leaves the view's current cell where it was).
            const QModelIndex cell = view->indexAt(inner->geometry().center());
            place.row = cell.isValid() ? cell.row() : view->currentIndex().row();
            place.column = cell.isValid() ? cell.column() : view->currentIndex().column();
            break;
        }
    }
    // The focus may be on the view itself; its current cell is taken, with -1 for row and column
    // if there is none.
    if (!place.view) {
        if (auto *view = qobject_cast<QAbstractItemView *>(focus)) {
            place.view = view;
            place.row = view->currentIndex().row();
            place.column = view->currentIndex().column();
        }
    }
    return place;
}

void ItemWidget::restoreFocus(const FocusPlace &place, bool evenInPanel)
{
    // A focus already inside the panel is left alone. With evenInPanel it is moved all the same,
    // unless it is on the remembered widget.
    QWidget *now = QApplication::focusWidget();
    if (now && (now == this || isAncestorOf(now)) && (!evenInPanel || now == place.widget))
        return;
    // A widget qualifies while it still belongs to this panel and can take typing; one that a
    // rebuild hid or disabled does not, and the next way is tried.
    const auto takes = [this](QWidget *widget) {
        return widget && isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
               (widget->focusPolicy() & Qt::TabFocus);
    };
    if (takes(place.widget)) {
        place.widget->setFocus(Qt::OtherFocusReason);
        restoreTextCursorPlace(place.widget, place.text);
        return;
    }
    // A cell's editor or widget is gone (the cells were made anew): the same cell of its table
    // takes the focus, into its new widget or an editor opened again there.
    if (place.view && isAncestorOf(place.view) && place.view->isVisible() &&
        place.view->isEnabled()) {
        auto *table = qobject_cast<TableWidget *>(place.view.data());
        // A tree that made its rows anew gives the focus back to the new widget of the cell
        // itself, with the text typed there: it keeps it.
        if (!table && now && now != place.view && place.view->isAncestorOf(now))
            return;
        // restoreCellFocus() tells whether it worked. Where it did not, where no cell is known, or
        // where the view is no TableWidget, the view as a whole takes the focus.
        if (!table || place.row < 0 ||
            !table->restoreCellFocus(place.row, place.column, place.text))
            place.view->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget *editor = place.editor;
    if (!editor || !isAncestorOf(editor))
        return;
    if (place.index >= 0) {
        const QList<QWidget *> peers = shownOfClass(editor, place.className);
        // With fewer widgets than before the last one is used: index 3 among 2 peers gives min(3,
        // 1) = 1. With no peers the index becomes -1, for which value() returns null, and takes()
        // refuses that.
        QWidget *peer = peers.value(std::min<int>(place.index, peers.size() - 1));
        if (takes(peer)) {
            peer->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Last resort: the first widget in the editor that can take typing.
    const QList<QWidget *> children = editor->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (takes(child)) {
            child->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Returns true if the panel is alive and still has its item after the run. After false a caller
// must not touch the panel, since it may have been deleted.
bool ItemWidget::runScene()
{
    QPointer<ItemWidget> self(this);
    // The panel's focusWidget() is the child that has the focus or last had it here, which may
    // differ from the application's focus widget.
    m_lastFocusWidget = focusWidget();
    // Its place too: a run may rebuild the editor, and the focus then goes back to the same
    // place among its new widgets.
    const FocusPlace place = focusPlace(m_lastFocusWidget);
    if (!m_item)
        return false;
    GraphScene *scene = m_item->graphScene();
    if (scene) {
        BusyCursor busy;
        // Cleared before the run, so that an earlier request to stop does not end it, and again
        // afterwards, so that a request made during it does not carry over.
        stopRequested = false;
        scene->run(isAutoRunOn() ? RunChanges : RunSelected);
        stopRequested = false;
    }
    // Comes before any use of a member, since the run may have deleted the panel.
    if (!self)
        return false;
    // Skipped when no focus was known before the run, so the panel does not claim one it did not
    // have.
    if (place.widget || place.editor)
        restoreFocus(place);
    // Kept just for the length of the run; afterwards the widget may be replaced.
    m_lastFocusWidget = nullptr;
    return m_item != nullptr;
}
