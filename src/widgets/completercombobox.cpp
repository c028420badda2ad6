/*
 * Turns an editable combo box into a search field: typing pops up the items that contain the text,
 * and leaving the field settles which item is current before finished() is sent. Return takes the
 * same path by moving the focus on.
 */
#include "widgets/completercombobox.h"

#include "widgets/columncombobox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>

CompleterComboBox::CompleterComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // With the default policy Return would add the typed text as a new item.
    setInsertPolicy(QComboBox::NoInsert);
    m_completer = new QCompleter(this);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchContains);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setModel(model());
    setCompleter(m_completer);
    lineEdit()->setPlaceholderText(tr("Type column name"));
    m_completer->popup()->setItemDelegate(new ColumnComboDelegate(this));
}

void CompleterComboBox::keyPressEvent(QKeyEvent *event)
{
    QComboBox::keyPressEvent(event);
    if (event->key() == Qt::Key_Return)
        focusNextChild();
}

void CompleterComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    const QString typed = lineEdit()->text();
    if (typed != itemText(currentIndex())) {
        // Unlike the popup, this lookup respects case: typing "price" does not find an item
        // "Price".
        const int match = findText(typed, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (match >= 0)
            setCurrentIndex(match);
        else if (!m_completer->currentIndex().isValid() || currentIndex() < 0)
            setCurrentIndex(-1);
    }
    emit finished();
}
