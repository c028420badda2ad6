/*
 * Shows the parameter's verify rules in a tree with one entry per column, and turns the tree's
 * state back into an option value. updateFromParameter joins the source's columns with the stored
 * rules and fills the tree; a change in the tree then comes back through onChanged, which has the
 * parameter updated and announces it. m_keptColumns ties the two directions together: the load
 * fills it, and value() and onUncheckAll consult it to decide which columns may leave the option.
 */
#include "editors/verifyrulesparameterwidget.h"

#include "data/dataset.h"
#include "editors/keptcolumn.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "widgets/signalblocker.h"
#include "widgets/updateblocker.h"
#include "widgets/verifyruleswidget.h"
#include "widgets/widgetutils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

VerifyRulesParameterWidget::VerifyRulesParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterEditor(parameter)
{
    UpdateBlocker updates(this);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *tools = new QHBoxLayout;
    m_expandButton = new QToolButton(this);
    m_expandButton->setToolTip(tr("Expand all.\nCould be slow if there are many columns."));
    m_collapseButton = new QToolButton(this);
    m_collapseButton->setToolTip(tr("Collapse so that rules are hidden."));
    m_uncheckButton = new QToolButton(this);
    m_uncheckButton->setToolTip(tr("Uncheck all."));
    m_countLabel = new QLabel(this);
    m_countLabel->setToolTip(tr("The total number of dataset and column rules active."));
    tools->addWidget(m_expandButton);
    tools->addWidget(m_collapseButton);
    tools->addWidget(m_uncheckButton);
    tools->addStretch();
    tools->addWidget(m_countLabel);
    layout->addLayout(tools);
    m_tree = new VerifyRulesWidget(this);
    installSelfEventFilter(m_tree);
    layout->addWidget(m_tree);

    // The first fill needs the buttons, label and tree made above, and comes before the
    // connections so that loading the tree cannot arrive in onChanged as an edit. The label misses
    // no count by this, as updateFromParameter sets it directly.
    updateFromParameter();
    updateTheme();

    connect(m_expandButton, &QToolButton::clicked, this, &VerifyRulesParameterWidget::onExpandAll);
    connect(m_collapseButton, &QToolButton::clicked, this,
            &VerifyRulesParameterWidget::onCollapseAll);
    connect(m_uncheckButton, &QToolButton::clicked, this,
            &VerifyRulesParameterWidget::onUncheckAll);
    connect(m_tree, &VerifyRulesWidget::contentChanged, this,
            &VerifyRulesParameterWidget::onChanged);
    // The notifier is the connection's context object, so the lambda is no longer called once the
    // notifier is gone.
    connect(m_tree, &VerifyRulesWidget::userInteraction, notifier(), [this] { userInteraction(); });
    connect(m_tree, &VerifyRulesWidget::numCheckedChanged, this,
            &VerifyRulesParameterWidget::onUpdateLabel);
}

void VerifyRulesParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    UpdateBlocker updates(this);
    SignalBlocker blocker;
    blocker.block(this);
    QStringList names, examples;
    QList<ColumnRef> refs;
    const bool ready = sourceReady();
    if (ready) {
        SourceItem *source = m_parameter->sourceNode();
        names = source->columnNames();
        examples = source->columnValuesText(3, 20);
        if (const Dataset *data = source->dataset())
            refs = data->columnRefs();
    }
    VerifyRuleSet rules = shownOption().verifyRules();
    if (holdsDocumentText()) {
        // Rules stored in the document name their columns by number until the item runs:
        // shown on the source's columns of those numbers, or on their own while the source
        // has not run (read-only either way, the tree is disabled below).
        QList<ColumnRef> stored = rules.listedColumns();
        // A column can have a stored type without being listed for rules, so both lists are
        // joined, each column once.
        const QList<ColumnRef> typed = rules.columnTypes().keys();
        for (const ColumnRef &ref : typed) {
            if (!stored.contains(ref))
                stored << ref;
        }
        // The joined list has no order of its own; sorting by number puts the rows added for a
        // source that has not run in column order.
        std::sort(stored.begin(), stored.end(), [](const ColumnRef &a, const ColumnRef &b) {
            return ColumnOptionText::storedColumnNumber(a) <
                   ColumnOptionText::storedColumnNumber(b);
        });
        if (ready) {
            // The loop rewrites rules while it walks, and a source column may equal a reference
            // still to come, so types and rules are looked up in this untouched copy.
            const VerifyRuleSet read = rules;
            for (const ColumnRef &ref : qAsConst(stored)) {
                const int number = ColumnOptionText::storedColumnNumber(ref);
                // With stored numbers 1 and 3 and a source of two columns, 1 moves to refs.at(0),
                // while 3 is skipped and stays in the set under its own reference.
                if (number < 1 || number > refs.size())
                    continue;
                // Removal comes before the two writes below: if the stored reference and the
                // source's column are equal, removing later would delete what was just written.
                rules.removeColumn(ref);
                const ColumnRef column = refs.at(number - 1);
                if (read.columnTypes().contains(ref))
                    rules.setColumnType(column, read.columnType(ref));
                if (read.listedColumns().contains(ref))
                    rules.setColumnRules(column, read.storedColumnRules(ref));
            }
        } else {
            // Here refs and names are still empty, so the stored columns become the only rows.
            for (const ColumnRef &ref : qAsConst(stored)) {
                refs << ref;
                names << missingColumnText(m_parameter, ref);
            }
        }
    }
    // The columns the option keeps that the source lacks follow the source's, with their
    // rules, for the user to see and take out.
    m_keptColumns.clear();
    if (ready && !holdsDocumentText()) {
        for (const KeptColumnRow &row : keptColumnRows(m_parameter)) {
            m_keptColumns << row.ref;
            refs << row.ref;
            names << row.text;
            // A kept column has no values to show; the empty text keeps the examples in step with
            // refs and names.
            examples << QString();
        }
    }
    m_tree->setRules(refs, names, examples, rules);
    // Document text not yet resolved would overwrite any write.
    m_tree->setEnabled(mayWrite());
    m_uncheckButton->setEnabled(mayWrite());
    onUpdateLabel(m_tree->checkedCount());
    rememberSourceState();
}

bool VerifyRulesParameterWidget::interactionInProgress() const
{
    return m_tree->isPopupOpen();
}

void VerifyRulesParameterWidget::updateTheme()
{
    m_expandButton->setIcon(themedIcon(QStringLiteral("expand-tree@2x.png")));
    m_collapseButton->setIcon(themedIcon(QStringLiteral("contract-tree@2x.png")));
    m_uncheckButton->setIcon(themedIcon(QStringLiteral("uncheck@2x.png")));
    m_tree->updateTheme();
    // Setting a style sheet replaces the former one whole, so both branches repeat the item
    // height, and the light one drops the dark borders and check image after a theme switch.
    if (isDarkUiTheme())
        m_tree->setStyleSheet(
            QStringLiteral("QTreeWidget::indicator:unchecked{border:1px solid silver;}"
                           "QTreeWidget::indicator:checked{border:1px solid silver;image: "
                           "url(:/icons/dark/check.png);}QTreeWidget::item{height:40px;}"));
    else
        m_tree->setStyleSheet(
            QStringLiteral("QTreeWidget::indicator:unchecked{}QTreeWidget::indicator:checked{}"
                           "QTreeWidget::item{height:40px;}"));
    update();
}

QVariant VerifyRulesParameterWidget::value() const
{
    // m_keptColumns is empty while the source is not ready or the option holds document text, so
    // no column is dropped then.
    VerifyRuleSet rules = m_tree->rules();
    // A kept column without an active rule leaves the option.
    for (const ColumnRef &ref : m_keptColumns) {
        const QList<VerifyRule> held = rules.storedColumnRules(ref);
        // This is also true of an empty list, so a kept column with no rules at all goes too. One
        // with two rules, one of them active, stays with both.
        if (std::none_of(held.cbegin(), held.cend(),
                         [](const VerifyRule &rule) { return rule.active; }))
            rules.removeColumn(ref);
    }
    return verifyRulesToVariant(rules);
}

void VerifyRulesParameterWidget::onChanged()
{
    // The parameter is updated before the signal goes out, so that listeners find the new value in
    // place.
    updateParameter();
    emit parameterValueChanged(true);
}

void VerifyRulesParameterWidget::onExpandAll()
{
    m_tree->expandEverything();
}

void VerifyRulesParameterWidget::onCollapseAll()
{
    m_tree->collapseAll();
}

void VerifyRulesParameterWidget::onUncheckAll()
{
    UpdateBlocker updates(this);
    // Read before unchecking, as the count is of no use afterwards. With 5 checked, the tree's own
    // change signal leads to onChanged, and a call here would write twice; with 0 checked and a
    // kept column, the call below is the only write.
    const int checked = m_tree->checkedCount();
    m_tree->uncheckAll();
    // With no rule left to uncheck the tree changes nothing, yet the columns the source lacks
    // (whose rules are all unchecked then) still leave the option: the one road to take out
    // such a column whose rules were never checked.
    if (checked == 0 && !m_keptColumns.isEmpty() && mayWrite())
        onChanged();
}

void VerifyRulesParameterWidget::onUpdateLabel(int numChecked)
{
    m_countLabel->setText(
        tr("%1 %2 checked").arg(numChecked).arg(numChecked == 1 ? tr("rule") : tr("rules")));
}
