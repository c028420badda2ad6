/*
 * Lets the user switch an input's schema on or off and edit it, working on a copy taken from the
 * item at construction. The edit button runs onExpandClicked() directly; a change to "Yes" reaches
 * it through onShowChanged(). The slots can also run the other way round: onExpandClicked() may
 * set the box back to "No", and that index change enters onShowChanged() again. Each route ends
 * with the box and m_schema.inUse saying the same.
 */
#include "widgets/schemawidget.h"

#include "input/inputnode.h"
#include "widgets/schemadialog.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>

SchemaWidget::SchemaWidget(QWidget *parent, InputNode *item) : QWidget(parent), m_item(item)
{
    // Without an item the widget starts from a default Schema.
    if (item)
        m_schema = item->schema();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    m_comboBox = new QComboBox(this);
    m_comboBox->addItem(tr("No"));
    m_comboBox->addItem(tr("Yes"));
    m_comboBox->setCurrentIndex(m_schema.inUse ? 1 : 0);
    m_comboBox->setToolTip(tr("Use a schema to manage what happens if columns are added, "
                              "removed or change position in the input."));
    QSizePolicy comboPolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    comboPolicy.setHorizontalStretch(1);
    m_comboBox->setSizePolicy(comboPolicy);
    installWheelFocusFilter(m_comboBox);
    m_editButton = new QToolButton(this);
    m_editButton->setText(QString(QChar(0x2026)));
    m_editButton->setToolTip(tr("Edit the input schema."));
    m_editButton->setMaximumHeight(sizeHintHeight(m_comboBox));
    m_editButton->setVisible(m_comboBox->currentIndex() == 1);
    layout->addWidget(m_comboBox, 1);
    layout->addWidget(m_editButton);
    // Connected after the initial index is set, so that building the widget for a schema in use
    // neither opens the dialog nor emits changed().
    connect(m_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SchemaWidget::onShowChanged);
    connect(m_editButton, &QToolButton::clicked, this, &SchemaWidget::onExpandClicked);
}

void SchemaWidget::onShowChanged()
{
    const bool yes = m_comboBox->currentIndex() == 1;
    m_editButton->setVisible(yes);
    // Only the step from unused to used opens the dialog. While it runs, the box already shows
    // "Yes" but m_schema.inUse is still false, which is how onExpandClicked() recognizes a
    // cancelled start.
    if (!m_schema.inUse && yes) {
        QPointer<SchemaWidget> self(this);
        onExpandClicked();
        // The dialog may have set the box back to "No", which reported the change already.
        if (!self || m_comboBox->currentIndex() != 1)
            return;
    }
    // "No" keeps the names, values and handlings for a later "Yes".
    m_schema.inUse = m_comboBox->currentIndex() == 1;
    emit changed();
}

void SchemaWidget::onExpandClicked()
{
    QStringList columns;
    // An item that is gone or not finished leaves the list empty, and the dialog opens without
    // column names.
    if (m_item && m_item->isFinished())
        columns = m_item->inputColumnNames();
    QPointer<SchemaWidget> self(this);
    {
        SchemaDialog dialog(this, m_schema, columns);
        const bool accepted = dialog.exec() == QDialog::Accepted;
        if (!self)
            return;
        // Accepting the dialog without a difference keeps the copy and sends no signal.
        if (accepted && dialog.schema() != m_schema) {
            m_schema = dialog.schema();
            emit changed();
            if (!self)
                return;
        }
    }
    // True after a cancelled start or an accepted schema that is not in use. Moving the box to
    // "No" runs onShowChanged(), which hides the edit button and emits changed().
    if (!m_schema.inUse && m_comboBox->currentIndex() == 1)
        m_comboBox->setCurrentIndex(0);
}
