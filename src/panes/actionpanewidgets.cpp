/*
 * Builds the column of headers and buttons in the left pane and decides which transform buttons
 * are shown, in what order, and which are enabled. Changes to the category, the advanced box, the
 * keywords or the item counts lead to refresh(), which sets the visibility; updateForSelection()
 * sets the enabled state. Clicks leave as signals, and transforms added by the user come back
 * through recordTransformAdded(), which feeds the "last used" and "most used" rows. That history
 * is read from the settings at construction and written back at destruction. Sections have to be
 * added from top to bottom, with the spacer last.
 */
#include "panes/actionpanewidgets.h"

#include "panes/transformbutton.h"

#include "app/busycursor.h"
#include "app/colors.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "graph/transformnode.h"
#include "transform/transform.h"
#include "widgets/actionbutton.h"
#include "widgets/balloontip.h"
#include "widgets/collapsibleheaderlabel.h"
#include "widgets/delayedfilteredit.h"
#include "widgets/highlightuncheckedcheckbox.h"
#include "widgets/hoverbutton.h"
#include "widgets/moviedialogs.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// A string list of transform names, newest first.
const char *const RecentTransformsKey = "recent_transforms_added";
// A string list with one "name:count" entry per transform, such as "abc:12".
const char *const UseCountsKey = "all_transforms_added_count";

// The combo's item data holds both kinds of code: -1 to -5 are the "last used" rows, -6 to -10 the
// "most used" rows, and CategoryAll to CategoryOther the real categories.
bool isHistoryCode(int code)
{
    return code >= -10 && code <= -1;
}

// Without a settings store a tip counts as not shown yet.
bool tipShown(const char *key)
{
    Settings *store = settings();
    return store && OptionDefaults(*store).tipShown(QLatin1String(key));
}

QColor canvasColor(int role)
{
    return applicationColors()->color(role);
}

// Gives the shortcut as the platform writes it, for use in tool tips and tips.
QString filterKeys()
{
    return QKeySequence(QStringLiteral("Ctrl+K")).toString(QKeySequence::NativeText);
}

} // namespace

ActionPaneWidgets::ActionPaneWidgets(QWidget *parent) : QWidget(parent)
{
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setSpacing(2);
    m_mainLayout->setContentsMargins(1, 1, 1, 1);

    // The history is read straight from the store: it is written once, at destruction.
    if (Settings *store = settings()) {
        m_recentTransforms =
            store->QSettings::value(QLatin1String(RecentTransformsKey)).toStringList();
        const QStringList counts =
            store->QSettings::value(QLatin1String(UseCountsKey)).toStringList();
        for (const QString &entry : counts) {
            // Damaged entries are skipped one by one: "abc:3" gives 3, while "abc" and "abc:x" are
            // dropped. A name must not contain a colon itself, since the count is taken from the
            // second part.
            const QStringList parts = entry.split(QLatin1Char(':'));
            if (parts.size() < 2)
                continue;
            bool ok = false;
            const int count = parts.at(1).toInt(&ok, 10);
            if (!ok)
                continue;
            m_useCounts[parts.at(0)] = count;
        }
    }
}

// Saves the history and the advanced setting. The child widgets are still alive here, because
// QWidget deletes them only after this body has run, so the check box can be read.
ActionPaneWidgets::~ActionPaneWidgets()
{
    Settings *store = settings();
    if (!store)
        return;
    // If the transform section was never added, the stored setting stays as it is.
    if (m_showAdvancedCheckBox)
        store->setShowAdvancedTransforms(m_showAdvancedCheckBox->isChecked());
    store->QSettings::setValue(QLatin1String(RecentTransformsKey), m_recentTransforms);
    QStringList counts;
    for (auto it = m_useCounts.cbegin(); it != m_useCounts.cend(); ++it)
        counts << it.key() + QLatin1Char(':') + QString::number(it.value());
    store->QSettings::setValue(QLatin1String(UseCountsKey), counts);
}

// Appends to the main layout, so the order of the calls is the order on screen.
CollapsibleHeaderLabel *ActionPaneWidgets::addHeader(const QString &text, const QColor &box,
                                                     const QColor &textColor, const QColor &border)
{
    auto *header = new CollapsibleHeaderLabel(text, box, textColor, border, this);
    header->setAlignment(Qt::AlignCenter);
    m_mainLayout->addWidget(header);
    return header;
}

// Makes a button that emits the given signal of this class when clicked, and registers it with its
// header. The tool tip is passed on with its %1 still open, together with the shortcut.
ActionButton *ActionPaneWidgets::addButton(CollapsibleHeaderLabel *header, const QString &label,
                                           const QString &shortcut, const QString &topic,
                                           const QString &toolTip,
                                           void (ActionPaneWidgets::*signal)())
{
    auto *button = new ActionButton(this, label, toolTip, topic, shortcut);
    m_mainLayout->addWidget(button);
    connect(button, &ActionButton::clicked, this, signal);
    header->addWidget(button);
    return button;
}

// The three buttons only emit signals; reading the data is up to whoever is connected to them.
void ActionPaneWidgets::addInputSection()
{
    m_inputHeader = addHeader(itemTypeName(InputItemType), canvasColor(RoleInputBox),
                              canvasColor(RoleInputText), canvasColor(RoleInputBorder));
    m_fromFileButton = addButton(
        m_inputHeader, tr("From File"), QStringLiteral("Alt+I"), QStringLiteral("Input_data"),
        tr("Input a dataset from a single file. (%1)<br>CSV/Excel/fixed width/JSON/plain "
           "text/TSV/vCard/XML formats are supported."),
        &ActionPaneWidgets::inputFileClicked);
    m_fromFolderButton = addButton(
        m_inputHeader, tr("From Folder"), QStringLiteral("Alt+Ctrl+I"),
        QStringLiteral("Input_data"),
        tr("Input a dataset from multiple files in a folder. (%1)<br>Can include sub-folders. "
           "All files must be in the same format (e.g. all CSV)."),
        &ActionPaneWidgets::inputFolderClicked);
    m_fromClipboardButton =
        addButton(m_inputHeader, tr("From Clipboard"), QStringLiteral("Alt+Shift+I"),
                  QStringLiteral("Input_data"),
                  tr("Input a dataset from the clipboard. (%1)<br>CSV/Excel/fixed width/JSON/plain "
                     "text/TSV/vCard/XML formats are supported."),
                  &ActionPaneWidgets::inputClipboardClicked);
}

// Both buttons need a single source item, so updateForSelection() can gray them, and refresh()
// hides the whole section while there is no Input or Transform item.
void ActionPaneWidgets::addOutputSection()
{
    m_outputHeader = addHeader(itemTypeName(OutputItemType), canvasColor(RoleOutputBox),
                               canvasColor(RoleOutputText), canvasColor(RoleOutputBorder));
    m_toFileButton = addButton(
        m_outputHeader, tr("To File"), QStringLiteral("Alt+O"), QStringLiteral("Output_data"),
        tr("Output a dataset to a file. (%1)<br>CSV/Excel/HTML/JSON/Markdown/plain "
           "text/TSV/vCard/XML/YAML formats are supported.<br>Select <b>1</b> "
           "Input/Transform item in the center pane and then click the button to add an "
           "Output."),
        &ActionPaneWidgets::outputFileClicked);
    m_toChartButton = addButton(
        m_outputHeader, tr("To Chart"), QStringLiteral("Alt+C"), QStringLiteral("Chart_data"),
        tr("Output a dataset to a chart. (%1)<br>Select <b>1</b> input/transform item in the "
           "center pane and then click the button to add a chart."),
        &ActionPaneWidgets::outputChartClicked);
}

// Takes up the spare height so that the sections stay together at the top. Anything appended after
// it would end up at the bottom of the pane.
void ActionPaneWidgets::addEndSpacer()
{
    m_mainLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// Needs m_transformHeader and m_transformControlsLayout, so addTransformSection() sets both before
// calling it.
void ActionPaneWidgets::createCategoryCombo()
{
    m_categoryCombo = new QComboBox(this);
    m_categoryCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_categoryCombo->setAttribute(Qt::WA_MacSmallSize);
    m_categoryCombo->setToolTip(tr("Filter the type of transforms to display."));
    installWheelFocusFilter(m_categoryCombo);
    // Each row carries its code as item data, and the code, not the row number, is what the rest
    // of the class reads. CategoryAll comes first, which resetFilter() relies on when it selects
    // row 0.
    for (int code = CategoryAll; code <= CategoryOther; ++code) {
        m_categoryCombo->addItem(
            QIcon(), tr("%1 transforms").arg(Transform::categoryName(code, false)), code);
    }
    updateHistoryItems(m_categoryCombo);
    m_transformControlsLayout->addWidget(m_categoryCombo);
    // Connected after the rows are in: the first row added to an empty combo becomes the current
    // one, and that change would run refresh() while the section is half built.
    connect(m_categoryCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ActionPaneWidgets::onCategoryChanged);
    m_transformHeader->addWidget(m_categoryCombo);
}

// Typing reaches refresh() after the edit's delay, by way of onMatchTextChanged(). Return takes
// the topmost match at once.
void ActionPaneWidgets::createFilterRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_filterEdit = new DelayedFilterEdit(this, tr("Transform keywords"), true);
    m_filterEdit->setToolTip(tr("Type one or more keywords, separated by Spaces, to find the "
                                "transform you want. (%1)")
                                 .arg(filterKeys()));
    connect(m_filterEdit, &DelayedFilterEdit::delayedEditTextChanged, this,
            &ActionPaneWidgets::onMatchTextChanged);
    connect(m_filterEdit, &QLineEdit::returnPressed, this,
            &ActionPaneWidgets::onFilterReturnPressed);
    row->addWidget(m_filterEdit);
    m_transformControlsLayout->addLayout(row);
    m_transformHeader->addWidget(m_filterEdit);
}

// Adds the header, the category combo, the advanced box, the filter and then one button per
// prototype. The buttons have to follow each other in the layout without a gap, because
// placeExactMatchFirst() works out their places from the first one.
void ActionPaneWidgets::addTransformSection(const QList<Transform *> &prototypes)
{
    m_transformHeader = addHeader(itemTypeName(TransformItemType), canvasColor(RoleTransformBox),
                                  canvasColor(RoleTransformText), canvasColor(RoleTransformBorder));
    m_transformControlsLayout = new QVBoxLayout;
    m_transformControlsLayout->setContentsMargins(0, 0, 0, 0);
    createCategoryCombo();

    m_showAdvancedCheckBox = new HighlightUncheckedCheckBox(tr("show advanced"), this);
    m_showAdvancedCheckBox->setAttribute(Qt::WA_MacSmallSize);
    m_showAdvancedCheckBox->setToolTip(
        tr("Check to show all available transforms, including the advanced ones."));
    Settings *store = settings();
    // Set before the signal is connected: restoring the saved state must not run
    // onAdvancedChanged(), which would mark the tip about this box as shown. Without a store the
    // box starts checked.
    m_showAdvancedCheckBox->setChecked(store ? store->showAdvancedTransforms() : true);
    m_transformControlsLayout->addWidget(m_showAdvancedCheckBox);
    connect(m_showAdvancedCheckBox, &QCheckBox::toggled, this,
            &ActionPaneWidgets::onAdvancedChanged);
    m_transformHeader->addWidget(m_showAdvancedCheckBox);

    createFilterRow();
    m_mainLayout->addLayout(m_transformControlsLayout);

    for (Transform *prototype : prototypes) {
        // Null and hidden prototypes get no button, so the search cannot find them either.
        if (!prototype || prototype->isHidden())
            continue;
        auto *button = new TransformButton(this, prototype);
        m_mainLayout->addWidget(button);
        connect(button, &ActionButton::clicked, this, &ActionPaneWidgets::onTransformButtonClicked);
        connect(button, &ActionButton::hoverStatusChange, this,
                &ActionPaneWidgets::onHoverStatusChange);
        // This list keeps the order of the prototypes for good; only the layout is rearranged
        // later.
        m_transformButtons.append(button);
        m_transformHeader->addWidget(button);
    }
    // Opening the section counts as a category change, so a history row gets its sets computed
    // again before the buttons are shown.
    connect(m_transformHeader, &CollapsibleHeaderLabel::opened, this,
            &ActionPaneWidgets::onCategoryChanged);
}

// Returns null when no button has that internal name, for instance because the transform is
// hidden.
TransformButton *ActionPaneWidgets::transformButton(const QString &name) const
{
    for (TransformButton *button : m_transformButtons) {
        if (button->transform() && button->transform()->name() == name)
            return button;
    }
    return nullptr;
}

// Without a combo all categories apply.
int ActionPaneWidgets::currentCode() const
{
    return m_categoryCombo ? m_categoryCombo->currentData().toInt() : CategoryAll;
}

// Splits text into lower case words. Commas and hyphens separate words, while other punctuation is
// dropped without a break: "Left-Join, a.b" gives "left", "join" and "ab". Names and typed text
// both go through here, so that they compare alike.
QStringList ActionPaneWidgets::keywordWords(const QString &text)
{
    QString cleaned = text.trimmed().toLower();
    cleaned.replace(QLatin1Char(','), QLatin1Char(' '));
    cleaned.replace(QLatin1Char('-'), QLatin1Char(' '));
    QString kept;
    kept.reserve(cleaned.size());
    for (const QChar c : qAsConst(cleaned)) {
        if (c.isLetterOrNumber() || c == QLatin1Char(' '))
            kept.append(c);
    }
    return kept.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Sets the visibility of everything below the input section from the item counts, the open
// headers, the keywords and the category. It only reads the history sets, so a caller that changes
// the row or the history has to run recomputeHistorySets() first.
void ActionPaneWidgets::refresh()
{
    BusyCursor busy;
    UpdateBlocker paneBlocker(this);
    UpdateBlocker headerBlocker(m_transformHeader);
    UpdateBlocker viewportBlocker(parentWidget());

    // With no Input or Transform item there is nothing to work on, so the Transform and Output
    // sections are hidden completely.
    const bool present = m_inputCount + m_transformCount > 0;
    if (m_transformHeader)
        m_transformHeader->setVisible(present);
    const bool open = present && m_transformHeader && m_transformHeader->isOpen();
    if (m_categoryCombo)
        m_categoryCombo->setVisible(open);
    if (m_showAdvancedCheckBox)
        m_showAdvancedCheckBox->setVisible(open);
    if (m_filterEdit)
        m_filterEdit->setVisible(open);

    const QStringList words = keywordWords(m_filterEdit ? m_filterEdit->text() : QString());
    // One single character is too little to search by and leaves the category in charge: "a" does
    // not rank, but "ab" and "a b" do.
    const bool ranking = !words.isEmpty() && !(words.size() == 1 && words.first().size() == 1);
    const int code = currentCode();
    const bool advanced = m_showAdvancedCheckBox && m_showAdvancedCheckBox->isChecked();

    // Only the buttons with the best score stay, and a score below 1 never counts as a match.
    // Scores 0, 2, 1, 2 show the second and the fourth button; if all are 0, none is shown.
    // Category and advanced setting play no part, so a search can bring up advanced transforms
    // while the box is unchecked.
    if (ranking && open) {
        QList<int> scores;
        int best = 0;
        for (TransformButton *button : qAsConst(m_transformButtons)) {
            const int score = button->transform()->searchMatch(words);
            scores.append(score);
            best = std::max(best, score);
        }
        for (int i = 0; i < m_transformButtons.size(); ++i)
            m_transformButtons.at(i)->setVisible(scores.at(i) >= best && scores.at(i) >= 1);
    }
    // The empty text puts the buttons back in their normal order once the search ends.
    placeExactMatchFirst(ranking && open ? words.join(QLatin1Char(' ')) : QString());
    // Also runs for a closed section with keywords typed, where it hides every button.
    if (!(ranking && open)) {
        for (TransformButton *button : qAsConst(m_transformButtons)) {
            const Transform *transform = button->transform();
            bool visible = false;
            // The history rows go by name alone and show advanced transforms whatever the box
            // says; only the category rows respect it.
            if (!open)
                visible = false;
            else if (code >= -10 && code <= -6)
                visible = m_mostUsedSet.contains(transform->name());
            else if (code >= -5 && code <= -1)
                visible = m_lastUsedSet.contains(transform->name());
            else if (code >= CategoryAll && code <= CategoryOther)
                visible = (code == CategoryAll || transform->category() == code) &&
                          (advanced || !transform->isAdvanced());
            button->setVisible(visible);
        }
    }
    // A control that has no effect at the moment is disabled: both during a search, and the
    // advanced box on a history row too.
    if (m_categoryCombo)
        m_categoryCombo->setEnabled(!ranking);
    if (m_showAdvancedCheckBox)
        m_showAdvancedCheckBox->setEnabled(!ranking && code >= CategoryAll &&
                                           code <= CategoryOther);

    if (m_outputHeader) {
        m_outputHeader->setVisible(present);
        const bool outputOpen = present && m_outputHeader->isOpen();
        if (m_toFileButton)
            m_toFileButton->setVisible(outputOpen);
        if (m_toChartButton)
            m_toChartButton->setVisible(outputOpen);
    }
    // Pending events are handled here, so other slots, and even another refresh(), may run before
    // this call returns. The visibility has to be complete by this point.
    QCoreApplication::processEvents();
}

void ActionPaneWidgets::placeExactMatchFirst(const QString &typed)
{
    // The buttons stay in registry order, except that the transforms whose name is the typed
    // text come first, then those whose name begins with it ("datetime" lists DateTime Format
    // before Calculate, which only has it as a keyword): the user is naming what they want.
    // Names compare by their words, with and without the spaces between them.
    if (m_transformButtons.isEmpty())
        return;
    // Sorting a copy leaves the member in registry order, which is the starting point for the next
    // search.
    QList<TransformButton *> order = m_transformButtons;
    if (!typed.isEmpty()) {
        // The joined form lets "date time" find DateTime Format: "datetimeformat" begins with
        // "datetime", although "datetime format" does not begin with "date time".
        const QString typedJoined = QString(typed).remove(QLatin1Char(' '));
        const auto rank = [&typed, &typedJoined](const TransformButton *button) {
            const QString name =
                keywordWords(button->transform()->displayName()).join(QLatin1Char(' '));
            const QString joined = QString(name).remove(QLatin1Char(' '));
            if (name == typed || joined == typedJoined)
                return 0;
            if (name.startsWith(typed) || joined.startsWith(typedJoined))
                return 1;
            return 2;
        };
        // The sort has to be stable, since buttons of equal rank are to keep their registry order.
        std::stable_sort(order.begin(), order.end(),
                         [&rank](const TransformButton *a, const TransformButton *b) {
                             return rank(a) < rank(b);
                         });
    }
    // The first place taken by a button is where the run of buttons begins, whichever button holds
    // it after an earlier search.
    int start = m_mainLayout->count();
    for (TransformButton *button : qAsConst(m_transformButtons))
        start = std::min(start, m_mainLayout->indexOf(button));
    // Places are filled from the top. Those before start + i are final, so taking a button out
    // further down and inserting it here moves only buttons still to be placed.
    for (int i = 0; i < order.size(); ++i) {
        if (m_mainLayout->indexOf(order.at(i)) == start + i)
            continue;
        m_mainLayout->removeWidget(order.at(i));
        m_mainLayout->insertWidget(start + i, order.at(i));
    }
}

// Counts only Input and Transform items, the ones refresh() needs to decide whether there is
// anything to transform or output.
void ActionPaneWidgets::updateItemCounts(const QList<Node *> &items)
{
    m_inputCount = 0;
    m_transformCount = 0;
    for (const Node *item : items) {
        if (item->type() == InputItemType)
            ++m_inputCount;
        else if (item->type() == TransformItemType)
            ++m_transformCount;
    }
    refresh();
    // Meant for the moment when data is there but no transform yet. The flag is set before the
    // dialog opens, so that another count update does not open a second one.
    if (isVisible() && m_inputCount >= 1 && m_transformCount == 0 &&
        !tipShown("tip_transform_button")) {
        setTipFlag(QStringLiteral("tip_transform_button"));
        // Modal to the window without a nested event loop: the count update that shows it
        // may come from inside an edit that is still unwinding.
        auto *dialog = new TransformMovieDlg(this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
}

// Enables the buttons that fit the selected items and, once the basic tips have been seen, offers
// the tips on the advanced box and the filter.
void ActionPaneWidgets::updateForSelection(const QList<Node *> &items,
                                           const QList<Connection *> &connections)
{
    int inputs = 0, transforms = 0, outputs = 0, notes = 0, charts = 0;
    for (const Node *item : items) {
        switch (item->type()) {
        case InputItemType:
            ++inputs;
            break;
        case TransformItemType:
            ++transforms;
            break;
        case OutputItemType:
            ++outputs;
            break;
        case NoteItemType:
            ++notes;
            break;
        case ChartItemType:
            ++charts;
            break;
        default:
            break;
        }
    }
    const int connectionCount = connections.size();
    Settings *store = settings();
    // With graying switched off, or without a store, every button stays enabled whatever is
    // selected.
    const bool gray = store && store->grayLeftPaneButtons();
    for (TransformButton *button : qAsConst(m_transformButtons)) {
        button->setButtonEnabled(!gray || canAddTransform(button->transform(), inputs, transforms,
                                                          outputs, charts, notes, connectionCount));
    }
    // An output or a chart takes its data from one item, so both buttons share this test.
    const bool single = isSingleSourceSelection(inputs, transforms, outputs, charts);
    if (m_toFileButton)
        m_toFileButton->setButtonEnabled(!gray || single);
    if (m_toChartButton)
        m_toChartButton->setButtonEnabled(!gray || single);

    // The tips below are for someone with a transform and no input selected, and they wait until
    // the two tips on editing and help have been shown.
    if (!isVisible() || inputs != 0 || transforms < 1)
        return;
    if (!tipShown("tip_edit_transform") || !tipShown("tip_help_transform"))
        return;
    // QScrollArea puts its widget inside a viewport, so the scroll area is the grandparent. The
    // result is null if this widget sits anywhere else.
    auto *scrollArea =
        qobject_cast<QScrollArea *>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
    // Pointless once the box is checked, as the advanced transforms are on show already.
    if (m_showAdvancedCheckBox && !m_showAdvancedCheckBox->isChecked()) {
        showTipOnce(m_showAdvancedCheckBox, scrollArea, QStringLiteral("tip_advanced_transform"),
                    tr("Advanced transforms"),
                    tr("Check to show all transforms, including advanced."), QString(), 20000, true,
                    true, false);
    }
    if (m_filterEdit) {
        showTipOnce(m_filterEdit, scrollArea, QStringLiteral("tip_filter_transform"),
                    tr("Find transforms"),
                    tr("Type keywords in the transforms filter to find the right transform "
                       "(%1).")
                        .arg(filterKeys()),
                    QString(), 20000, true, true, false);
    }
}

// Does nothing while the pane is hidden or before addInputSection() has made the button the tip
// points to.
void ActionPaneWidgets::showInputTip()
{
    if (!isVisible() || !m_fromFileButton)
        return;
    auto *scrollArea =
        qobject_cast<QScrollArea *>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
    showTipOnce(m_fromFileButton, scrollArea, QStringLiteral("tip_input_button"),
                tr("Add datasets to transform"),
                tr("Click an input button to add your dataset (or drag the file(s) onto the "
                   "Center pane).\nCSV/Excel/fixed width/JSON/plain text/TSV/vCard/XML formats "
                   "are supported."),
                QString(), 20000, true, true, false);
}

// Reads the canvas colors again and hands them to the headers that exist. The buttons are left to
// updateTheme().
void ActionPaneWidgets::updateColors()
{
    if (m_inputHeader)
        m_inputHeader->setColors(canvasColor(RoleInputBox), canvasColor(RoleInputText),
                                 canvasColor(RoleInputBorder));
    if (m_transformHeader)
        m_transformHeader->setColors(canvasColor(RoleTransformBox), canvasColor(RoleTransformText),
                                     canvasColor(RoleTransformBorder));
    if (m_outputHeader)
        m_outputHeader->setColors(canvasColor(RoleOutputBox), canvasColor(RoleOutputText),
                                  canvasColor(RoleOutputBorder));
}

// Sections that have not been added are skipped. The canvas colors of the headers are not read
// again here; updateColors() does that.
void ActionPaneWidgets::updateTheme()
{
    for (CollapsibleHeaderLabel *header : {m_inputHeader, m_transformHeader, m_outputHeader}) {
        if (header)
            header->updateTheme();
    }
    for (ActionButton *button : {m_fromFileButton, m_fromFolderButton, m_fromClipboardButton}) {
        if (button)
            button->updateTheme();
    }
    if (m_filterEdit)
        m_filterEdit->updateStyle();
    if (m_showAdvancedCheckBox)
        m_showAdvancedCheckBox->update();
    for (TransformButton *button : qAsConst(m_transformButtons))
        button->updateTheme();
    for (ActionButton *button : {m_toFileButton, m_toChartButton}) {
        if (button)
            button->updateTheme();
    }
}

// Moves the name to the front of the recent list, so each name is in it once: adding b to a, b, c
// gives b, a, c. A name without a count starts from 0. The store is not written until destruction.
void ActionPaneWidgets::recordTransformAdded(const QString &name)
{
    m_recentTransforms.removeAll(name);
    m_recentTransforms.prepend(name);
    while (m_recentTransforms.size() > MaxRecentTransforms)
        m_recentTransforms.removeLast();
    m_useCounts[name] += 1;
    // The new entry may be the one that makes a longer history row available.
    updateHistoryItems(m_categoryCombo);
    // A category row does not depend on the history, and a set with the same names needs no new
    // layout.
    if (isHistoryCode(currentCode()) && recomputeHistorySets())
        refresh();
}

// Both groups run from 10 to 30 in steps of 5: -1 and -6 give 10, -3 and -8 give 20, -5 and -10
// give 30. Any other code gives 0.
int ActionPaneWidgets::historyCount(int code)
{
    if (code <= -1 && code >= -5)
        return 10 + (-code - 1) * 5;
    if (code <= -6 && code >= -10)
        return 10 + (-code - 6) * 5;
    return 0;
}

// Offers a history row only when there are enough names to fill it: with 17 recent names the rows
// for 10 and 15 are there, but not the one for 20. Rows already in place are left alone, so it can
// be called after every addition.
void ActionPaneWidgets::updateHistoryItems(QComboBox *combo)
{
    if (!combo)
        return;
    for (int i = 0; i < 10; ++i) {
        const int code = -1 - i;
        const int position = 7 + i;
        const int n = historyCount(code);
        const bool lastUsed = code >= -5;
        const bool wanted = lastUsed ? m_recentTransforms.size() >= n : m_useCounts.size() >= n;
        const int index = combo->findData(code);
        if (!wanted && index >= 0) {
            combo->removeItem(index);
        } else if (wanted && index < 0) {
            const QString text = lastUsed ? tr("%1 last used").arg(n) : tr("%1 most used").arg(n);
            // The place is limited to the end of the list, since rows before it may be missing:
            // code -6 asks for place 12, but in a combo of 8 rows it is appended as the ninth.
            combo->insertItem(std::min(position, combo->count()), QIcon(), text, code);
        }
    }
}

// Fills the set that belongs to the chosen history row and leaves the other empty; on a category
// row both end up empty. Returns whether either set changed, so that the caller can do without a
// refresh.
bool ActionPaneWidgets::recomputeHistorySets()
{
    const QSet<QString> oldLast = m_lastUsedSet;
    const QSet<QString> oldMost = m_mostUsedSet;
    m_lastUsedSet.clear();
    m_mostUsedSet.clear();
    const int code = currentCode();
    const int n = historyCount(code);
    if (code >= -10 && code <= -6) {
        // Highest count first; among equal counts the names that sort last win.
        QList<QPair<int, QString>> entries;
        for (auto it = m_useCounts.cbegin(); it != m_useCounts.cend(); ++it)
            entries.append(qMakePair(it.value(), it.key()));
        std::sort(entries.begin(), entries.end(),
                  [](const QPair<int, QString> &a, const QPair<int, QString> &b) {
                      if (a.first != b.first)
                          return a.first > b.first;
                      return a.second > b.second;
                  });
        for (const auto &entry : qAsConst(entries)) {
            // With one place left and "A" and "B" both used 3 times, "B" gets it.
            if (m_mostUsedSet.size() >= n)
                break;
            m_mostUsedSet.insert(entry.second);
        }
    } else if (code >= -5 && code <= -1) {
        // The list is newest first, so the first n names are the ones wanted.
        for (const QString &name : qAsConst(m_recentTransforms)) {
            if (m_lastUsedSet.size() >= n)
                break;
            m_lastUsedSet.insert(name);
        }
    }
    return m_lastUsedSet != oldLast || m_mostUsedSet != oldMost;
}

// Clears the keywords and sets a category back to CategoryAll. A chosen history row and the
// advanced box are kept.
void ActionPaneWidgets::resetFilter()
{
    if (!m_categoryCombo || !m_filterEdit)
        return;
    if (currentCode() >= CategoryAll && currentCode() <= CategoryOther) {
        // Keeps the change of row from running onCategoryChanged().
        const QSignalBlocker blocker(m_categoryCombo);
        m_categoryCombo->setCurrentIndex(0);
    }
    m_filterEdit->clear();
}

// Relies on sender(), so it works only as a slot of a transform button. The use is not counted
// here but in recordTransformAdded().
void ActionPaneWidgets::onTransformButtonClicked()
{
    auto *button = qobject_cast<TransformButton *>(sender());
    if (!button || !button->transform())
        return;
    emit addedTransform(button->transform());
    // Whoever has used a transform button no longer needs the dialog that updateItemCounts()
    // opens.
    setTipFlag(QStringLiteral("tip_transform_button"));
}

void ActionPaneWidgets::onFilterReturnPressed()
{
    // The list follows the typed text at once, not after the typing delay.
    m_filterEdit->flush();
    // Looks for the topmost button by its place in the layout, because placeExactMatchFirst()
    // rearranges the layout and not the list. Grayed buttons are passed over, and if none is left
    // Return does nothing.
    TransformButton *first = nullptr;
    int firstIndex = m_mainLayout->count();
    for (TransformButton *button : qAsConst(m_transformButtons)) {
        const int index = m_mainLayout->indexOf(button);
        if (button->isVisibleTo(this) && button->button()->isEnabled() && index >= 0 &&
            index < firstIndex) {
            first = button;
            firstIndex = index;
        }
    }
    if (!first || !first->transform())
        return;
    emit addedTransform(first->transform());
    setTipFlag(QStringLiteral("tip_transform_button"));
}

// Passes on both the start and the end of hovering, with the type of the transform, so that its
// nodes can be highlighted and released again.
void ActionPaneWidgets::onHoverStatusChange(bool on)
{
    auto *button = qobject_cast<TransformButton *>(sender());
    if (button && button->transform())
        emit highlightTransformNodes(on, button->transform()->typeId());
}

// The history sets have to be up to date before refresh() reads them.
void ActionPaneWidgets::onCategoryChanged()
{
    if (isHistoryCode(currentCode()))
        recomputeHistorySets();
    refresh();
}

void ActionPaneWidgets::onAdvancedChanged()
{
    // Using the box makes its tip needless; updateForSelection() offers it under the same flag.
    setTipFlag(QStringLiteral("tip_advanced_transform"));
    refresh();
    for (TransformButton *button : qAsConst(m_transformButtons))
        button->updateToolTips();
}

void ActionPaneWidgets::onMatchTextChanged()
{
    // Same here: whoever types in the filter has found it, so its tip is not offered any more.
    setTipFlag(QStringLiteral("tip_filter_transform"));
    refresh();
}
