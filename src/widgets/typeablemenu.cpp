/*
 * Filters a popup menu by typed letters. A key press changes the typed text, applyFilter() then
 * shows or hides entries and picks the active one, updateHeader() refreshes the header, and a
 * queued onSizeChanged() moves the menu afterwards. The typed text is the state they share; it
 * holds no spaces and is lowered for matching.
 */
#include "widgets/typeablemenu.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QWidgetAction>

namespace
{
// The text an entry is matched on: lower case, without spaces and mnemonic marks.
QString matchName(const QAction *action)
{
    // "Save &As" becomes "saveas", so typing S, A, V, E, A still matches across the space.
    QString name = action->text().toLower();
    name.remove(QLatin1Char(' '));
    name.remove(QLatin1Char('&'));
    return name;
}
} // namespace

TypeableMenu::TypeableMenu(const QPoint &position, const QString &title, QWidget *parent,
                           const QString &typed)
    : QMenu(title, parent), m_position(position), m_typed(typed), m_headerLabel(new QLabel(this)),
      m_headerAction(new QWidgetAction(this))
{
    // Entries are matched without their spaces, so a space kept here would make every match fail.
    m_typed.remove(QLatin1Char(' '));
    m_headerLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_headerLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_headerLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_headerLabel->setFocusPolicy(Qt::NoFocus);
    m_headerAction->setDefaultWidget(m_headerLabel);
    addAction(m_headerAction);
    updateHeader();
}

void TypeableMenu::keyPressEvent(QKeyEvent *event)
{
    // The base class acts first, so a letter that is an entry's mnemonic may already have
    // triggered it.
    QMenu::keyPressEvent(event);
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return;
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        m_typed.append(QChar('A' + (key - Qt::Key_A)));
        applyFilter();
    } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        if (!m_typed.isEmpty()) {
            m_typed.chop(1);
            applyFilter();
        }
    }
}

void TypeableMenu::applyFilter()
{
    const QString needle = m_typed.toLower();
    const QList<QAction *> entries = actions();
    if (needle.isEmpty()) {
        for (QAction *action : entries)
            action->setVisible(true);
        setActiveAction(nullptr);
    } else {
        QAction *firstStarting = nullptr;
        QAction *firstVisible = nullptr;
        for (QAction *action : entries) {
            // The header is no entry: it must be neither matched nor made active.
            if (action == m_headerAction)
                continue;
            const QString name = matchName(action);
            const bool visible = name.contains(needle);
            action->setVisible(visible);
            if (!visible)
                continue;
            if (!firstVisible)
                firstVisible = action;
            if (!firstStarting && name.startsWith(needle))
                firstStarting = action;
        }
        QAction *active = activeAction();
        // An active entry that still matches stays active. Otherwise a match at the start wins
        // over an earlier one inside a name: "co" picks Copy even when Recode stands above it.
        // With no match both pointers are null and nothing is active.
        if (!active || !active->isVisible() || active == m_headerAction)
            setActiveAction(firstStarting ? firstStarting : firstVisible);
    }
    updateHeader();
    QTimer::singleShot(0, this, &TypeableMenu::onSizeChanged);
}

void TypeableMenu::updateHeader()
{
    // Taken out first, so that the first action found below is a real entry and not the header
    // itself; the menu still owns it as its parent.
    removeAction(m_headerAction);
    m_headerLabel->setText(tr("Matching: %1").arg(m_typed.toLower()));
    if (!m_typed.isEmpty()) {
        const QList<QAction *> entries = actions();
        insertAction(entries.isEmpty() ? nullptr : entries.first(), m_headerAction);
    }
    adjustSize();
}

void TypeableMenu::onSizeChanged()
{
    QAction *active = activeAction();
    // Shifts the menu up by the active entry's offset: with the opening point at y 300 and the
    // entry's top at 44, the menu moves to y 256.
    const int raise = active ? actionGeometry(active).top() : 0;
    move(m_position - QPoint(0, raise));
    if (active)
        setActiveAction(active);
}
