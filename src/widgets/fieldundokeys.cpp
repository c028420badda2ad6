#include "widgets/fieldundokeys.h"

#include "widgets/applicationfilter.h"

#include <QAbstractSpinBox>
#include <QApplication>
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

} // namespace

void FieldUndoKeys::install()
{
    installApplicationFilterOnce<FieldUndoKeys>();
}

FieldUndoKeys::FieldUndoKeys(QObject *parent) : QObject(parent) {}

bool FieldUndoKeys::eventFilter(QObject *watched, QEvent *event)
{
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
    if (!own || *own)
        return false;
    // Not taken by the field: the key goes on to the shortcuts (the window's undo or redo).
    key->ignore();
    return true;
}
