/*
 * Runs two dialogs that bulk-edit the names held by a rename table, each on top of a single table
 * method. The last flag of that method decides its use: every change of a control calls it with
 * false through onEdited(), which only asks for a count and an example for the preview, and Apply
 * calls it with true through onApply(). Both calls read the controls afresh, so the dialogs keep
 * no copy of the settings. The small helpers build the parts the two forms share, and each dialog
 * keeps its window geometry under a key of its own.
 */
#include "editors/namechangedialogs.h"

#include "app/busycursor.h"
#include "editors/renamecolumnsparameterwidget.h"
#include "widgets/widgetutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

// Each key is read by the constructor and written by the destructor of its dialog. Renaming one
// drops the geometry users have stored, and sharing one would make the two dialogs overwrite each
// other's.
const char PrefixSuffixGeometryKey[] = "prefix_suffix_col_names_window_geometry";
const char ReplaceGeometryKey[] = "replace_col_names_window_geometry";

// Naming the hints explicitly limits the title bar to the title, the system menu and the close
// button, so there is no minimise, maximise or context help button.
Qt::WindowFlags dialogFlags()
{
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

// Gives the field the spare width of its row, through the expanding policy and the stretch of 1,
// while its height stays fixed.
QLineEdit *expandingLineEdit(QWidget *parent, const QString &name, const QString &toolTip)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    edit->setSizePolicy(policy);
    edit->setToolTip(toolTip);
    return edit;
}

QLabel *formLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The preview label: column names are data, so it never reads them as markup.
QLabel *resultsLabel(QWidget *parent)
{
    auto *label = new QLabel(QObject::tr("No changes"), parent);
    label->setObjectName(QStringLiteral("m_resultsLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// Close has the reject role, so the box reports it through rejected(), connected here. Apply
// causes neither accepted() nor rejected(), which is why each dialog connects the clicked() signal
// of that button itself.
QDialogButtonBox *applyCloseBox(QDialog *dialog)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Close, dialog);
    box->setObjectName(QStringLiteral("m_buttonBox"));
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

// Enables Apply only while there is something to change. A count of 0 therefore also ends the
// disabled state's alternative, the "Changes applied" text, with "No changes".
void showPreview(QLabel *label, QDialogButtonBox *box, int count, const QString &example)
{
    label->setText(nameChangePreview(count, example));
    box->button(QDialogButtonBox::Apply)->setEnabled(count > 0);
}

} // namespace

QString nameChangePreview(int count, const QString &example)
{
    if (count == 0)
        return QObject::tr("No changes");
    // One change gives "'Apply' will change 1 name, " and the example; three give "'Apply' will
    // change 3 names, E.g.: " and the example. The example is filled in last because it holds
    // column names: a name containing "%1" put in earlier would be taken for a marker by the next
    // arg().
    return QObject::tr("'Apply' will change %1 %2, %3%4")
        .arg(count)
        .arg(count == 1 ? QObject::tr("name") : QObject::tr("names"))
        .arg(count == 1 ? QString() : QObject::tr("E.g.: "))
        .arg(example);
}

// The table is both the parent and the target of the edits, so Qt deletes a dialog still open when
// its table goes.
PrefixSuffixDialog::PrefixSuffixDialog(RenameColumnsTableWidget *table)
    : QDialog(table, dialogFlags()), m_table(table)
{
    setObjectName(QStringLiteral("PrefixSuffixDialog"));
    setWindowTitle(tr("Add Prefix/Suffix"));
    resize(416, 170);
    auto *form = new QFormLayout(this);
    form->setObjectName(QStringLiteral("formLayout"));
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_typeComboBox = new QComboBox(this);
    m_typeComboBox->setObjectName(QStringLiteral("m_typeComboBox"));
    m_typeComboBox->addItems({tr("Prefix"), tr("Suffix")});
    QSizePolicy comboPolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    comboPolicy.setHorizontalStretch(1);
    m_typeComboBox->setSizePolicy(comboPolicy);
    form->addRow(formLabel(this, QStringLiteral("label"), tr("Add as:")), m_typeComboBox);
    m_lineEdit = expandingLineEdit(this, QStringLiteral("m_lineEdit"),
                                   tr("The text to add as the Prefix/Suffix."));
    form->addRow(formLabel(this, QStringLiteral("label_2"), tr("Text:")), m_lineEdit);
    m_ignoreAlreadyCheckBox = new QCheckBox(tr("ignore if already added"), this);
    m_ignoreAlreadyCheckBox->setObjectName(QStringLiteral("m_ignoreAlreadyCheckBox"));
    m_ignoreAlreadyCheckBox->setToolTip(
        tr("Check if you don't want add to names where the Prefix/Suffix has already been "
           "added.\nE.g. If Prefix is \"x:\" and this checkbox is checked then a column called "
           "\"x:1\" will be unchanged."));
    form->addRow(QString(), m_ignoreAlreadyCheckBox);
    m_resultsLabel = resultsLabel(this);
    form->addRow(formLabel(this, QStringLiteral("label_3"), tr("Preview:")), m_resultsLabel);
    m_buttonBox = applyCloseBox(this);
    form->addRow(m_buttonBox);

    // Fills the first preview by hand, as no signal is connected yet. It must follow the creation
    // of all the controls, since onEdited() reads the inputs and writes to the label and the
    // button box.
    onEdited();
    connect(m_buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &PrefixSuffixDialog::onApply);
    connect(m_typeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PrefixSuffixDialog::onEdited);
    // textEdited() reports typing but not setText(), so code that sets the text itself has to call
    // onEdited() to refresh the preview.
    connect(m_lineEdit, &QLineEdit::textEdited, this, &PrefixSuffixDialog::onEdited);
    connect(m_ignoreAlreadyCheckBox, &QCheckBox::toggled, this, &PrefixSuffixDialog::onEdited);
    restoreWidgetGeometry(this, QLatin1String(PrefixSuffixGeometryKey), true);
    // Typing goes into the text at once, not into the combo box.
    m_lineEdit->setFocus(Qt::OtherFocusReason);
}

// Saving happens on destruction, not on closing, so a dialog that is only hidden has not stored
// its geometry yet.
PrefixSuffixDialog::~PrefixSuffixDialog()
{
    saveWidgetGeometry(this, QLatin1String(PrefixSuffixGeometryKey));
}

// Asks for a width of 600 and leaves the height to the layout. The constructor's resize() has
// already set an explicit size, so the hint counts only where something asks for it, such as
// adjustSize().
QSize PrefixSuffixDialog::sizeHint() const
{
    return QSize(600, QDialog::sizeHint().height());
}

void PrefixSuffixDialog::onEdited()
{
    BusyCursor busy;
    QString example;
    // Index 0 is "Prefix", the first entry added in the constructor; reordering the entries would
    // swap prefix and suffix here and in onApply().
    const int count =
        m_table->addPrefixSuffix(m_typeComboBox->currentIndex() == 0, m_lineEdit->text(),
                                 m_ignoreAlreadyCheckBox->isChecked(), false, example);
    showPreview(m_resultsLabel, m_buttonBox, count, example);
}

// Repeats the call of the preview with the flag true, so the table is changed with the same
// settings that were shown.
void PrefixSuffixDialog::onApply()
{
    BusyCursor busy;
    QString example;
    m_table->addPrefixSuffix(m_typeComboBox->currentIndex() == 0, m_lineEdit->text(),
                             m_ignoreAlreadyCheckBox->isChecked(), true, example);
    // Apply stays disabled until a control changes and onEdited() counts again; otherwise a second
    // click would add the same text once more.
    m_buttonBox->button(QDialogButtonBox::Apply)->setEnabled(false);
    m_resultsLabel->setText(tr("Changes applied"));
}

ReplaceDialog::ReplaceDialog(RenameColumnsTableWidget *table)
    : QDialog(table, dialogFlags()), m_table(table)
{
    setObjectName(QStringLiteral("ReplaceDialog"));
    setWindowTitle(tr("Replace"));
    resize(410, 185);
    auto *form = new QFormLayout(this);
    form->setObjectName(QStringLiteral("formLayout"));
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Created without a parent: addRow() below hands the layout to the form, which then owns it.
    auto *typeRow = new QHBoxLayout;
    typeRow->setObjectName(QStringLiteral("horizontalLayout"));
    m_replaceTypeComboBox = new QComboBox(this);
    m_replaceTypeComboBox->setObjectName(QStringLiteral("m_replaceTypeComboBox"));
    // The position of an entry is the match type code passed to replaceInNames(): 0 for text, 1
    // for exact text, 2 for a regular expression. New entries must keep these positions.
    m_replaceTypeComboBox->addItems({tr("Text"), tr("Exact text"), tr("Regex")});
    QSizePolicy comboPolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    comboPolicy.setHorizontalStretch(1);
    m_replaceTypeComboBox->setSizePolicy(comboPolicy);
    m_replaceTypeComboBox->setToolTip(tr("The match type."));
    typeRow->addWidget(m_replaceTypeComboBox);
    m_caseSensitiveCheckBox = new QCheckBox(tr("case sensitive"), this);
    m_caseSensitiveCheckBox->setObjectName(QStringLiteral("m_caseSensitiveCheckBox"));
    m_caseSensitiveCheckBox->setToolTip(tr("Check for case sensitive matching."));
    typeRow->addWidget(m_caseSensitiveCheckBox);
    form->addRow(formLabel(this, QStringLiteral("label"), tr("Match type:")), typeRow);
    m_replaceLineEdit =
        expandingLineEdit(this, QStringLiteral("m_replaceLineEdit"), tr("The text to replace."));
    form->addRow(formLabel(this, QStringLiteral("label_2"), tr("Replace:")), m_replaceLineEdit);
    m_withLineEdit = expandingLineEdit(this, QStringLiteral("m_withLineEdit"),
                                       tr("The text to replace it with."));
    form->addRow(formLabel(this, QStringLiteral("label_3"), tr("With:")), m_withLineEdit);
    m_resultsLabel = resultsLabel(this);
    form->addRow(formLabel(this, QStringLiteral("label_4"), tr("Preview:")), m_resultsLabel);
    m_buttonBox = applyCloseBox(this);
    form->addRow(m_buttonBox);

    // Runs after the last control is built and before the connections, for the same reasons as in
    // PrefixSuffixDialog.
    onEdited();
    connect(m_buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &ReplaceDialog::onApply);
    connect(m_replaceTypeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ReplaceDialog::onEdited);
    connect(m_replaceLineEdit, &QLineEdit::textEdited, this, &ReplaceDialog::onEdited);
    connect(m_withLineEdit, &QLineEdit::textEdited, this, &ReplaceDialog::onEdited);
    connect(m_caseSensitiveCheckBox, &QCheckBox::toggled, this, &ReplaceDialog::onEdited);
    restoreWidgetGeometry(this, QLatin1String(ReplaceGeometryKey), true);
    m_replaceLineEdit->setFocus(Qt::OtherFocusReason);
}

ReplaceDialog::~ReplaceDialog()
{
    saveWidgetGeometry(this, QLatin1String(ReplaceGeometryKey));
}

QSize ReplaceDialog::sizeHint() const
{
    return QSize(600, QDialog::sizeHint().height());
}

// Previews with the flag false; count and example come from the table, which also interprets the
// match type.
void ReplaceDialog::onEdited()
{
    BusyCursor busy;
    QString example;
    const int count = m_table->replaceInNames(m_replaceTypeComboBox->currentIndex(),
                                              m_replaceLineEdit->text(), m_withLineEdit->text(),
                                              m_caseSensitiveCheckBox->isChecked(), false, example);
    showPreview(m_resultsLabel, m_buttonBox, count, example);
}

// Applies with the flag true and ignores the returned count and the example, as the label then
// shows a fixed text. The next edit replaces that text with a new preview.
void ReplaceDialog::onApply()
{
    BusyCursor busy;
    QString example;
    m_table->replaceInNames(m_replaceTypeComboBox->currentIndex(), m_replaceLineEdit->text(),
                            m_withLineEdit->text(), m_caseSensitiveCheckBox->isChecked(), true,
                            example);
    m_buttonBox->button(QDialogButtonBox::Apply)->setEnabled(false);
    m_resultsLabel->setText(tr("Changes applied"));
}
