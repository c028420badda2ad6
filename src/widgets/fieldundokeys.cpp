#include "widgets/fieldundokeys.h"

#include "widgets/applicationfilter.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

#include <optional>

namespace
{

// Whether `widget`, a text field of some kind, has an undo (or, with redo, a redo) step of its
// own; null when it is no text field.
std::optional<bool> hasOwnStep(QObject *widget, bool redo)
{
    if (auto *spinBox = qobject_cast<QAbstractSpinBox *>(widget))
        widget = spinBox->findChild<QLineEdit *>();
    if (auto *line = qobject_cast<QLineEdit *>(widget))
        return redo ? line->isRedoAvailable() : line->isUndoAvailable();
    QTextDocument *document = nullptr;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        document = plain->document();
    else if (auto *rich = qobject_cast<QTextEdit *>(widget))
        document = rich->document();
    if (!document)
        return std::nullopt;
    return redo ? document->isRedoAvailable() : document->isUndoAvailable();
}

// The cell of an item view that holds `widget` (x the column, y the row); (-1, -1) outside
// any view.
QPoint cellOf(QWidget *widget)
{
    for (QWidget *inner = widget; inner && inner->parentWidget(); inner = inner->parentWidget()) {
        QWidget *viewport = inner->parentWidget();
        auto *view = qobject_cast<QAbstractItemView *>(viewport->parentWidget());
        if (view && view->viewport() == viewport) {
            const QModelIndex index = view->indexAt(inner->geometry().center());
            return index.isValid() ? QPoint(index.column(), index.row()) : QPoint(-1, -1);
        }
    }
    return QPoint(-1, -1);
}

// The open typing run: its step name (empty when none is open) and the cell of its field.
QString s_typingHint;
QPoint s_typingCell;

} // namespace

void FieldUndoKeys::install()
{
    installApplicationFilterOnce<FieldUndoKeys>();
}

bool FieldUndoKeys::continuesTyping(const QString &hint)
{
    QWidget *focus = QApplication::focusWidget();
    return !s_typingHint.isEmpty() && hint == s_typingHint &&
           hasOwnStep(focus, false).has_value() && cellOf(focus) == s_typingCell;
}

void FieldUndoKeys::stepKept(const QString &hint)
{
    QWidget *focus = QApplication::focusWidget();
    const bool inField = hasOwnStep(focus, false).has_value();
    s_typingHint = inField ? hint : QString();
    s_typingCell = cellOf(focus);
}

void FieldUndoKeys::endTyping()
{
    s_typingHint.clear();
}

FieldUndoKeys::FieldUndoKeys(QObject *parent) : QObject(parent) {}

bool FieldUndoKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // The user left the field; the program moving the focus (a cell made anew after a
        // run and given the focus back) leaves the run open.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::OtherFocusReason)
            endTyping();
        return false;
    }
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // The desktop's keys, and Ctrl+Z and Ctrl+Y that the window's actions use everywhere.
    const bool control = key->modifiers() == Qt::ControlModifier;
    const bool undo = key->matches(QKeySequence::Undo) || (control && key->key() == Qt::Key_Z);
    const bool redo =
        !undo && (key->matches(QKeySequence::Redo) || (control && key->key() == Qt::Key_Y));
    if (!undo && !redo)
        return false;
    const std::optional<bool> own = hasOwnStep(watched, redo);
    if (!own)
        return false;
    // Text typed here is already a step of the window's history (the open typing run): undo
    // takes it back there, whole, where redo can give it back.
    const bool typed = undo && !s_typingHint.isEmpty() && watched == QApplication::focusWidget();
    if (*own && !typed)
        return false;
    // Not taken by the field: the key goes on to the shortcuts (the window's undo or redo).
    key->ignore();
    return true;
}
