/*
 * Lets the user choose a position for meta information and edit its text and column name in a
 * modal dialog. The widget holds the text and column name itself and passes them to a new dialog
 * for each edit, taking them back only if the dialog is accepted. The position lives in the combo
 * box alone. Both a change of position and an accepted edit end in changed(), after which the
 * owner can read the new values.
 */
#include "widgets/metainfowidget.h"

#include "data/enumerationsio.h"
#include "input/metainfo.h"
#include "widgets/helptopics.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace
{
const char *const metaInfoGeometryKey = "meta_info_window_geometry";
}

MetaInfoWidget::MetaInfoWidget(QWidget *parent, int position, const QString &text,
                               const QString &columnName, bool fileVariables)
    : QWidget(parent), m_text(text), m_columnName(columnName), m_fileVariables(fileVariables)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    m_comboBox = new QComboBox(this);
    // The items are added in the order of the position codes because an item's index is used
    // directly as its position, here and in currentIndex(). The codes therefore have to start at 0
    // and have no gaps.
    for (int p = MetaNotAdded; p <= MetaEveryRow; ++p)
        m_comboBox->addItem(metaInfoPositionName(p));
    // A stored position outside the list shows "Not added" until it is edited.
    m_comboBox->setCurrentIndex(position >= MetaNotAdded && position <= MetaEveryRow ? position
                                                                                     : 0);
    m_comboBox->setToolTip(tr("Choose whether to add meta information and where to display it."));
    QSizePolicy comboPolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    comboPolicy.setHorizontalStretch(1);
    m_comboBox->setSizePolicy(comboPolicy);
    installWheelFocusFilter(m_comboBox);
    m_button = new QToolButton(this);
    // The single ellipsis character, given by its code so that it does not depend on the encoding
    // of the source.
    m_button->setText(QString(QChar(0x2026)));
    m_button->setToolTip(tr("Edit the meta information to display."));
    m_button->setMaximumHeight(sizeHintHeight(m_comboBox));
    layout->addWidget(m_comboBox, 1);
    layout->addWidget(m_button);
    // Recorded before the signal is connected, so that the first change by the user is compared
    // with the position the widget started with.
    m_previousIndex = m_comboBox->currentIndex();
    m_button->setVisible(m_comboBox->currentIndex() != MetaNotAdded);
    connect(m_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MetaInfoWidget::onShowChanged);
    connect(m_button, &QToolButton::clicked, this, &MetaInfoWidget::onExpandClicked);
}

int MetaInfoWidget::currentIndex() const
{
    return m_comboBox->currentIndex();
}

// The column name is offered only for MetaEveryRow. For other positions its field is hidden but
// still filled, so accepting the dialog hands the old name back unchanged.
bool MetaInfoWidget::editText()
{
    MetaInfoTextDialog dialog(this, m_text, m_columnName, m_fileVariables,
                              m_comboBox->currentIndex() == MetaEveryRow);
    // The dialog is a local object that outlives exec(), so its fields can still be read after it
    // has closed.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_text = dialog.text();
    m_columnName = dialog.columnName();
    return true;
}

void MetaInfoWidget::onShowChanged()
{
    const int index = m_comboBox->currentIndex();
    m_button->setVisible(index != MetaNotAdded);
    const int previous = m_previousIndex;
    // Updated before the dialog opens, since its event loop runs inside this call. For example,
    // going from "Not added" to another position opens the dialog, going on from there to a third
    // does not, and returning to "Not added" only hides the button; the text is kept, so it is
    // offered again the next time.
    m_previousIndex = index;
    // Leaving "Not added" asks for the text at once; a cancelled dialog keeps the new
    // position with the old text. One signal covers position and text.
    if (previous == MetaNotAdded && index != MetaNotAdded)
        editText();
    emit changed();
}

void MetaInfoWidget::onExpandClicked()
{
    // A cancelled dialog changes nothing here, so no signal is sent, unlike in onShowChanged(),
    // where the position has changed in any case.
    if (editText())
        emit changed();
}

// Builds the form in code, fills it, and only then connects the signals. The given text and name
// are just starting values: edits stay in the fields until the caller reads them through text()
// and columnName().
MetaInfoTextDialog::MetaInfoTextDialog(QWidget *parent, const QString &text,
                                       const QString &columnName, bool fileVariables,
                                       bool showColumnName)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MetaInfoTextDialog"));
    setWindowTitle(tr("Meta Information"));
    resize(435, 122);
    auto *form = new QFormLayout(this);
    form->setObjectName(QStringLiteral("formLayout"));
    auto *textRow = new QHBoxLayout();
    textRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_textEdit = new HighlightEmptyLineEdit(this);
    m_textEdit->setObjectName(QStringLiteral("m_textEdit"));
    QSizePolicy textPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    textPolicy.setHorizontalStretch(1);
    m_textEdit->setSizePolicy(textPolicy);
    m_textEdit->setToolTip(tr("Meta information to display. Select from the 'Insert' list to add "
                              "variables which will be substituted with the appropriate values. "
                              "Click 'Help' for details."));
    m_clearButton = new QPushButton(tr("Clear"), this);
    m_clearButton->setObjectName(QStringLiteral("m_cleaPushButton"));
    m_clearButton->setToolTip(tr("Clear the text."));
    textRow->addWidget(m_textEdit, 1);
    textRow->addWidget(m_clearButton);
    form->addRow(textRow);
    auto *insertLabel = new QLabel(tr("Insert:"), this);
    insertLabel->setObjectName(QStringLiteral("label"));
    m_metaInfoComboBox = new QComboBox(this);
    m_metaInfoComboBox->setObjectName(QStringLiteral("m_metaInfoComboBox"));
    m_metaInfoComboBox->setToolTip(tr("Select an item of meta information to add."));
    installWheelFocusFilter(m_metaInfoComboBox);
    form->addRow(insertLabel, m_metaInfoComboBox);
    m_newColNameLabel = new QLabel(tr("New column name:"), this);
    m_newColNameLabel->setObjectName(QStringLiteral("m_newColNameLabel"));
    m_newColNameLineEdit = new HighlightEmptyLineEdit(this);
    m_newColNameLineEdit->setObjectName(QStringLiteral("m_newColNameLineEdit"));
    m_newColNameLineEdit->setToolTip(tr("The name for the new column."));
    form->addRow(m_newColNameLabel, m_newColNameLineEdit);
    auto *buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->setObjectName(QStringLiteral("m_buttonBox"));
    buttons->setFocusPolicy(Qt::StrongFocus);
    form->addRow(buttons);
    // Each call continues from the widget the previous one ended with, so a field added to the
    // form has to be linked into this chain at its place.
    setTabOrder(m_textEdit, m_clearButton);
    setTabOrder(m_clearButton, m_metaInfoComboBox);
    setTabOrder(m_metaInfoComboBox, m_newColNameLineEdit);
    setTabOrder(m_newColNameLineEdit, buttons);

    m_textEdit->setText(text);
    m_newColNameLineEdit->setText(columnName);
    // This entry takes index 0, which onVariableSelected() ignores and returns to. Adding it to
    // the empty box moves the current index from -1 to 0, a change that reaches no slot because
    // the connection is made further down.
    m_metaInfoComboBox->addItem(tr("<select>"));
    m_metaInfoComboBox->addItems(metaInfoVariables(fileVariables));
    // The label and the field are hidden together, or the row would keep one half of the pair.
    m_newColNameLabel->setVisible(showColumnName);
    m_newColNameLineEdit->setVisible(showColumnName);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &MetaInfoTextDialog::onHelpRequested);
    connect(m_clearButton, &QPushButton::clicked, this, &MetaInfoTextDialog::onClearClicked);
    connect(m_metaInfoComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MetaInfoTextDialog::onVariableSelected);
    // Comes after resize() and the building of the form, so that a restored geometry takes
    // precedence over the default size.
    restoreWidgetGeometry(this, QString::fromLatin1(metaInfoGeometryKey));
}

MetaInfoTextDialog::~MetaInfoTextDialog()
{
    // Runs however the dialog was closed, so the geometry is kept after Cancel too.
    saveWidgetGeometry(this, QString::fromLatin1(metaInfoGeometryKey));
}

QString MetaInfoTextDialog::text() const
{
    return m_textEdit->text();
}

QString MetaInfoTextDialog::columnName() const
{
    return m_newColNameLineEdit->text();
}

void MetaInfoTextDialog::onVariableSelected()
{
    // Index 0 is "<select>" and -1 means no current item; neither is a variable.
    if (m_metaInfoComboBox->currentIndex() < 1)
        return;
    {
        SignalBlocker blocker;
        blocker.block(m_textEdit);
        // insert() puts the variable at the cursor and replaces any selected text, so the rest of
        // the text stays.
        m_textEdit->insert(m_metaInfoComboBox->currentText());
    }
    m_textEdit->setFocus();
    // Back to "<select>", so that the same variable can be inserted again.
    SignalBlocker blocker;
    // Without the block, going back to index 0 would call this slot again from within itself, to
    // be turned away by the check at the top.
    blocker.block(m_metaInfoComboBox);
    m_metaInfoComboBox->setCurrentIndex(0);
}

void MetaInfoTextDialog::onClearClicked()
{
    m_textEdit->clear();
}

void MetaInfoTextDialog::onHelpRequested()
{
    showHelpTopic(QStringLiteral("Meta_info"), this);
}
