/*
 * Builds the search window and turns its widgets into a query on the scene. Two static tables
 * describe the check boxes and drive their creation, loading and saving, so a box is tied to its
 * table row by position. Each change to an input runs onUpdateButtons, which decides whether a
 * search is possible and says what it would look for. The select buttons then clear the selection,
 * run matchingItems afresh and select all or one of the results. No result list is kept between
 * clicks: the scene's own selection marks the current position.
 */
#include "canvas/finditemsdialog.h"

#include "app/busycursor.h"
#include "app/settings.h"
#include "canvas/graphpane.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "widgets/filteredit.h"
#include "widgets/widgetutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace
{

// Used by both constructor and destructor; the two have to name the same key for the window to
// reopen where it was.
const char *const FindItemsGeometryKey = "find_items_window_geometry";

// One row per check box. The text and tool tip stay untranslated here, as QT_TRANSLATE_NOOP only
// marks them for the translation tools; makeBox looks up the translation when the box is made.
struct CheckBoxEntry {
    const char *objectName;
    const char *text;
    const char *toolTip;
    const char *key;
    bool byDefault;
};

// The row order is a contract: matchingItems picks the boxes by number (0 names, 1 ids, 2
// comments, 3 option values, 4 column names, 5 data values), and loading and saving pair box i
// with row i. Add new rows at the end, or renumber there.
const CheckBoxEntry PlaceBoxes[] = {
    {"m_inNamesCheckBox", QT_TRANSLATE_NOOP("FindItemsDialog", "names"),
     QT_TRANSLATE_NOOP("FindItemsDialog", "Check to match in item names."), "find_in_names", true},
    {"m_inIdsCheckBox", QT_TRANSLATE_NOOP("FindItemsDialog", "ids"),
     QT_TRANSLATE_NOOP("FindItemsDialog", "Check to match in item ids. Matches as text.\n"
                                          "E.g. '7' matches '7', '17' and '71'."),
     "find_in_ids", false},
    {"m_inCommentsCheckBox", QT_TRANSLATE_NOOP("FindItemsDialog", "comments"),
     QT_TRANSLATE_NOOP("FindItemsDialog", "Check to match in item comments."), "find_in_comments",
     false},
    {"m_inOptionsCheckBox", QT_TRANSLATE_NOOP("FindItemsDialog", "option values"),
     QT_TRANSLATE_NOOP("FindItemsDialog",
                       "Check to match in item option values. \nOptions are matched using the "
                       "text version of the values shown in the 'Details' tab."),
     "find_in_options", false},
    {"m_inColNamesCheckBox", QT_TRANSLATE_NOOP("FindItemsDialog", "column names"),
     QT_TRANSLATE_NOOP("FindItemsDialog",
                       "Check to match in item column names. \nAn item is matched if 1 or more "
                       "column names contains the 'Find' term."),
     "find_in_col_names", false},
    {"m_inDataCheckBox", QT_TRANSLATE_NOOP("FindItemsDialog", "data values (slow)"),
     QT_TRANSLATE_NOOP("FindItemsDialog",
                       "Check to match in item data values. \nAn item is matched if 1 or more "
                       "data values contains the 'Find' term.\nCan be slow for large datasets."),
     "find_in_data", false},
};

// Same contract as the table above, with 0 to 4 for inputs, transforms, outputs, charts and notes.
const CheckBoxEntry KindBoxes[] = {
    {"m_inputsCheckBox", QT_TRANSLATE_NOOP("FindItemsDialog", "Inputs"),
     QT_TRANSLATE_NOOP("FindItemsDialog", "Check to match in Input items."), "find_of_inputs",
     true},
    {"m_transformsCheckBox", QT_TRANSLATE_NOOP("FindItemsDialog", "Transforms"),
     QT_TRANSLATE_NOOP("FindItemsDialog", "Check to match in Transform items."),
     "find_of_transforms", true},
    {"m_outputsCheckBox", QT_TRANSLATE_NOOP("FindItemsDialog", "Outputs"),
     QT_TRANSLATE_NOOP("FindItemsDialog", "Check to match in Output items."), "find_of_outputs",
     true},
    {"m_chartsCheckBox", QT_TRANSLATE_NOOP("FindItemsDialog", "Charts"),
     QT_TRANSLATE_NOOP("FindItemsDialog", "Check to match in Chart items."), "find_of_charts",
     true},
    {"m_notesCheckBox", QT_TRANSLATE_NOOP("FindItemsDialog", "Notes"),
     QT_TRANSLATE_NOOP("FindItemsDialog", "Check to match in Note items."), "find_of_notes", true},
};

// Calls tr through FindItemsDialog because the context has to equal the one given in the tables;
// with another context the lookup would miss and show the source text.
QCheckBox *makeBox(QWidget *parent, const CheckBoxEntry &entry)
{
    auto *box = new QCheckBox(FindItemsDialog::tr(entry.text), parent);
    box->setObjectName(QLatin1String(entry.objectName));
    box->setToolTip(FindItemsDialog::tr(entry.toolTip));
    return box;
}

} // namespace

// The order matters: the widgets must exist before the settings are loaded into them, and the
// signals are connected only after loading, so that filling in a dozen widgets does not run
// onUpdateButtons over and over.
FindItemsDialog::FindItemsDialog(QWidget *parent, GraphScene *scene)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_scene(scene)
{
    // Closing destroys the window, and the destructor is where the choices get saved.
    setAttribute(Qt::WA_DeleteOnClose);
    buildForm();
    m_matchingComboBox->setVisible(false);
    readSettings();
    connect(m_findLineEdit, &QLineEdit::textChanged, this, &FindItemsDialog::onUpdateButtons);
    connect(m_matchingComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FindItemsDialog::onUpdateButtons);
    // The zoom box is included although onUpdateButtons does not read it; toggling it thus
    // replaces the message of the last search with the description of the next one.
    for (QCheckBox *box :
         m_places + m_kinds + QList<QCheckBox *>{m_zoomSelectedCheckBox, m_caseSensitiveCheckBox})
        connect(box, &QCheckBox::toggled, this, &FindItemsDialog::onUpdateButtons);
    connect(m_selectAllButton, &QPushButton::clicked, this, &FindItemsDialog::onSelectAll);
    connect(m_selectNextButton, &QPushButton::clicked, this, &FindItemsDialog::onSelectNext);
    connect(m_selectPrevButton, &QPushButton::clicked, this, &FindItemsDialog::onSelectPrev);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QWidget::close);
    // Does once what the signals did not do during loading: sets the buttons, the combo box and
    // the message to fit the loaded values.
    onUpdateButtons();
    restoreWidgetGeometry(this, QLatin1String(FindItemsGeometryKey), true);
    updateTheme();
}

// The child widgets are still alive here, since QWidget's destructor deletes them after this body
// has run, so their states can still be read.
FindItemsDialog::~FindItemsDialog()
{
    writeSettings();
    saveWidgetGeometry(this, QLatin1String(FindItemsGeometryKey));
}

void FindItemsDialog::buildForm()
{
    setObjectName(QStringLiteral("FindItemsDialog"));
    setWindowTitle(tr("Find Items"));
    resize(578, 175);
    auto *form = new QFormLayout(this);
    form->setObjectName(QStringLiteral("formLayout"));

    // Created without a parent; addRow hands the row layout over to the form, which then owns it.
    auto *findRow = new QHBoxLayout;
    m_findLineEdit = new FilterEdit(this, tr("Search term(s)"));
    m_findLineEdit->setObjectName(QStringLiteral("m_findLineEdit"));
    m_findLineEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_findLineEdit->setToolTip(tr("Text to be matched in items in the Center pane."));
    m_matchingComboBox = new QComboBox(this);
    m_matchingComboBox->setObjectName(QStringLiteral("m_matchingComboBox"));
    // The position is the meaning: 0 is all, 1 is any. The index is saved as such and compared
    // with 0 when searching, so the entries cannot be swapped or sorted.
    m_matchingComboBox->addItems({tr("Matching all"), tr("Matching any")});
    m_matchingComboBox->setToolTip(
        tr("Set whether any or all search terms have to be matched for each item."));
    findRow->addWidget(m_findLineEdit);
    findRow->addWidget(m_matchingComboBox);
    form->addRow(tr("Find:"), findRow);

    auto *inRow = new QHBoxLayout;
    for (const CheckBoxEntry &entry : PlaceBoxes) {
        // Appending in table order is what makes box i belong to row i everywhere else.
        m_places.append(makeBox(this, entry));
        inRow->addWidget(m_places.last());
    }
    inRow->addStretch();
    form->addRow(tr("In:"), inRow);

    auto *ofRow = new QHBoxLayout;
    for (const CheckBoxEntry &entry : KindBoxes) {
        m_kinds.append(makeBox(this, entry));
        ofRow->addWidget(m_kinds.last());
    }
    ofRow->addStretch();
    form->addRow(tr("Of:"), ofRow);

    auto *optionsRow = new QHBoxLayout;
    m_zoomSelectedCheckBox = new QCheckBox(tr("zoom selected"), this);
    m_zoomSelectedCheckBox->setObjectName(QStringLiteral("m_zoomSelectedCheckBox"));
    m_zoomSelectedCheckBox->setToolTip(tr("Check to zoom in on items selected."));
    m_caseSensitiveCheckBox = new QCheckBox(tr("case sensitive"), this);
    m_caseSensitiveCheckBox->setObjectName(QStringLiteral("m_caseSensitiveCheckBox"));
    m_caseSensitiveCheckBox->setToolTip(tr("Check for case sensitive matching."));
    optionsRow->addWidget(m_zoomSelectedCheckBox);
    optionsRow->addWidget(m_caseSensitiveCheckBox);
    optionsRow->addStretch();
    form->addRow(tr("Options:"), optionsRow);

    m_resultsLabel = new QLabel(this);
    m_resultsLabel->setObjectName(QStringLiteral("m_resultsLabel"));
    QFont italic = m_resultsLabel->font();
    italic.setItalic(true);
    m_resultsLabel->setFont(italic);
    m_resultsLabel->setAlignment(Qt::AlignCenter);
    form->addRow(m_resultsLabel);
    // Takes up the spare height when the window is enlarged, which keeps the buttons at the bottom
    // edge.
    form->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->setFocusPolicy(Qt::TabFocus);
    // The action role makes the button box emit neither accepted nor rejected, so the window stays
    // open after a search and the user can step on.
    m_selectAllButton = m_buttonBox->addButton(tr("Select &All"), QDialogButtonBox::ActionRole);
    m_selectAllButton->setToolTip(tr("Select all matching items in the Center pane."));
    m_selectNextButton = m_buttonBox->addButton(tr("Select &Next"), QDialogButtonBox::ActionRole);
    m_selectNextButton->setToolTip(tr("Select the next matching item in the Center pane."));
    m_selectPrevButton =
        m_buttonBox->addButton(tr("Select &Previous"), QDialogButtonBox::ActionRole);
    m_selectPrevButton->setToolTip(tr("Select the previous matching item in the Center pane."));
    QPushButton *close = m_buttonBox->button(QDialogButtonBox::Close);
    close->setText(tr("&Close"));
    close->setToolTip(tr("Close this window"));
    form->addRow(m_buttonBox);
}

// Without a Settings object the widgets stay as buildForm left them: no text, "Matching all" and
// every box clear. The defaults in the tables apply only when there is a store to ask.
void FindItemsDialog::readSettings()
{
    Settings *store = settings();
    if (!store)
        return;
    m_findLineEdit->setText(store->cachedValue(QStringLiteral("find_text"), QString()).toString());
    const int any = store->cachedValue(QStringLiteral("find_all_any"), 0).toInt();
    // Maps any stored number onto the two entries: 1 selects "Matching any", while 0, -1 or 7
    // select "Matching all". An index out of range would otherwise leave the combo box with no
    // current entry.
    m_matchingComboBox->setCurrentIndex(any == 1 ? 1 : 0);
    for (int i = 0; i < m_places.size(); ++i)
        m_places[i]->setChecked(
            store->cachedValue(QLatin1String(PlaceBoxes[i].key), PlaceBoxes[i].byDefault).toBool());
    for (int i = 0; i < m_kinds.size(); ++i)
        m_kinds[i]->setChecked(
            store->cachedValue(QLatin1String(KindBoxes[i].key), KindBoxes[i].byDefault).toBool());
    m_caseSensitiveCheckBox->setChecked(
        store->cachedValue(QStringLiteral("find_case_senstive"), false).toBool());
    m_zoomSelectedCheckBox->setChecked(
        store->cachedValue(QStringLiteral("find_zoom_selected"), false).toBool());
}

// Saves the state at destruction only; changes made while the window is open are not written as
// they happen.
void FindItemsDialog::writeSettings()
{
    Settings *store = settings();
    if (!store)
        return;
    store->setCachedValue(QStringLiteral("find_text"), m_findLineEdit->text());
    store->setCachedValue(QStringLiteral("find_all_any"), m_matchingComboBox->currentIndex());
    for (int i = 0; i < m_places.size(); ++i)
        store->setCachedValue(QLatin1String(PlaceBoxes[i].key), m_places[i]->isChecked());
    for (int i = 0; i < m_kinds.size(); ++i)
        store->setCachedValue(QLatin1String(KindBoxes[i].key), m_kinds[i]->isChecked());
    store->setCachedValue(QStringLiteral("find_case_senstive"),
                          m_caseSensitiveCheckBox->isChecked());
    store->setCachedValue(QStringLiteral("find_zoom_selected"),
                          m_zoomSelectedCheckBox->isChecked());
}

// Leaves the message alone, so it may still describe a search of the former scene until an input
// changes or a button is clicked.
void FindItemsDialog::setScene(GraphScene *scene)
{
    m_scene = scene;
}

void FindItemsDialog::updateTheme()
{
    m_findLineEdit->updateStyle();
}

QStringList FindItemsDialog::searchWords() const
{
    // Only the space character separates words, and quotes have no special role: typing "red car"
    // with its quotes gives the two words "red and car", each keeping its quote mark.
    return m_findLineEdit->text().trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// For the words a and b, matching all, with names and ids checked, the result is "a" AND "b" IN
// names OR ids. The kinds of item are not mentioned. The place names come from the boxes and so
// are translated, unlike the joining words.
QString FindItemsDialog::searchDescription() const
{
    QStringList quoted;
    for (const QString &word : searchWords())
        quoted.append(QStringLiteral("\"%1\"").arg(word));
    QString description = quoted.join(
        m_matchingComboBox->currentIndex() == 0 ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    QStringList places;
    for (QCheckBox *box : m_places)
        if (box->isChecked())
            places.append(box->text());
    if (!places.isEmpty())
        description += QStringLiteral(" IN ") + places.join(QStringLiteral(" OR "));
    return description;
}

QList<Node *> FindItemsDialog::matchingItems() const
{
    if (!m_scene)
        return {};
    // The places are passed in the order 0, 2, 3, 1, 4, 5, so ids come after option values and not
    // second as on screen. All of these arguments are bools, so the compiler would not notice two
    // of them swapped.
    return m_scene->findItems(
        searchWords(), m_matchingComboBox->currentIndex() == 0, m_places[0]->isChecked(),
        m_places[2]->isChecked(), m_places[3]->isChecked(), m_places[1]->isChecked(),
        m_places[4]->isChecked(), m_places[5]->isChecked(), m_kinds[0]->isChecked(),
        m_kinds[1]->isChecked(), m_kinds[2]->isChecked(), m_kinds[3]->isChecked(),
        m_kinds[4]->isChecked(),
        m_caseSensitiveCheckBox->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// A search needs at least one word, one place and one kind. The message names the first of these
// that is missing, in that order, so the user is led through them one at a time.
void FindItemsDialog::onUpdateButtons()
{
    const QStringList words = searchWords();
    const bool anyPlace = std::any_of(m_places.cbegin(), m_places.cend(),
                                      [](QCheckBox *b) { return b->isChecked(); });
    const bool anyKind =
        std::any_of(m_kinds.cbegin(), m_kinds.cend(), [](QCheckBox *b) { return b->isChecked(); });
    const bool ready = !words.isEmpty() && anyPlace && anyKind;
    m_selectAllButton->setEnabled(ready);
    m_selectNextButton->setEnabled(ready);
    m_selectPrevButton->setEnabled(ready);
    // All or any makes a difference only from two words on. The hidden combo box keeps its index,
    // so the earlier choice returns with the second word.
    m_matchingComboBox->setVisible(words.size() >= 2);
    if (words.isEmpty())
        m_resultsLabel->setText(tr("Type one or more search terms"));
    else if (!anyPlace)
        m_resultsLabel->setText(tr("Choose what to search in"));
    else if (!anyKind)
        m_resultsLabel->setText(tr("Choose type(s) of item to search"));
    else
        m_resultsLabel->setText(tr("Find items matching %1").arg(searchDescription()));
}

void FindItemsDialog::zoomIfAsked()
{
    // The pane may never have been set or may be gone by now; the QPointer is null in both cases
    // and the zoom is skipped.
    if (m_zoomSelectedCheckBox->isChecked() && m_graphPane)
        m_graphPane->zoomSelected();
}

void FindItemsDialog::onSelectAll()
{
    // While the scene is busy the click is dropped altogether: selection and message stay as they
    // were.
    if (!m_scene || m_scene->isBusy())
        return;
    BusyCursor busy;
    // Done before the search, so that when nothing matches, nothing stays selected and the message
    // agrees with the canvas.
    m_scene->clearSelection();
    const QList<Node *> found = matchingItems();
    if (found.isEmpty()) {
        m_resultsLabel->setText(tr("No items matching %1").arg(searchDescription()));
        return;
    }
    for (Node *node : found)
        node->setSelected(true);
    m_scene->update();
    // The description is filled in last because it contains what the user typed: a "%1" in a
    // search word would be taken for a place marker by any arg call after it.
    m_resultsLabel->setText(
        tr("Selected %1 item(s) matching %2").arg(found.size()).arg(searchDescription()));
    zoomIfAsked();
}

void FindItemsDialog::onSelectNext()
{
    selectNeighbour(true);
}

void FindItemsDialog::onSelectPrev()
{
    selectNeighbour(false);
}

// Finds its position from the selection each time, so it follows a click on the canvas and also
// copes with matches that have come or gone since the last step.
void FindItemsDialog::selectNeighbour(bool forward)
{
    if (!m_scene || m_scene->isBusy())
        return;
    BusyCursor busy;
    // Has to be taken before clearSelection, or the position to step from would be lost.
    const QList<Node *> selected = m_scene->nodes(true);
    m_scene->clearSelection();
    const QList<Node *> found = matchingItems();
    if (found.isEmpty()) {
        m_resultsLabel->setText(tr("No items matching %1").arg(searchDescription()));
        return;
    }
    // The starting point when there is no position to continue from, that is with no item or
    // several selected, or with one that is not a match: the first match going forward, the last
    // going back.
    int index = forward ? 0 : found.size() - 1;
    if (selected.size() == 1) {
        const int p = found.indexOf(selected.first());
        // Wraps at both ends. With 5 matches, forward from 4 gives 5 % 5 = 0, and back from 0
        // gives (0 - 1 + 5) % 5 = 4. The size is added because -1 % 5 is -1 in C++, which is no
        // valid index. A single match leads back to itself.
        if (p >= 0)
            index = forward ? (p + 1) % found.size() : (p - 1 + found.size()) % found.size();
    }
    found.at(index)->setSelected(true);
    m_scene->update();
    // Shown counting from 1, so index 0 of 5 reads as item 1 of 5. The user's text again goes in
    // last.
    m_resultsLabel->setText(tr("Selected item %1 of %2 item(s) matching %3")
                                .arg(index + 1)
                                .arg(found.size())
                                .arg(searchDescription()));
    zoomIfAsked();
}

// Until this is called the zoom box has no effect, as the constructor sets no pane.
void FindItemsDialog::setGraphPane(GraphPane *pane)
{
    m_graphPane = pane;
}
