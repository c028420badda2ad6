#pragma once

#include <QMenu>
#include <QPoint>

class QLabel;
class QWidgetAction;

// A menu that narrows itself as the user types: letters typed while it is open keep only the
// entries whose text (lower case, spaces left out) contains them, with a bold "Matching: …"
// header on top; Backspace and Delete take the last letter back. The active entry stays at
// the point where the menu was opened.
class TypeableMenu : public QMenu
{
    Q_OBJECT

public:
    // `position` is the global point where the menu opens; `typed` the letters already
    // typed (spaces are dropped).
    TypeableMenu(const QPoint &position, const QString &title, QWidget *parent = nullptr,
                 const QString &typed = QString());

    // Shows the entries that match the typed letters and picks the active one; the owner
    // calls it once the actions are added, before exec.
    void applyFilter();
    // The letters typed so far, upper case.
    QString typed() const { return m_typed; }
    QLabel *headerLabel() const { return m_headerLabel; }
    QWidgetAction *headerAction() const { return m_headerAction; }

public slots:
    void onSizeChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateHeader();

    QPoint m_position;
    QString m_typed;
    QLabel *m_headerLabel;
    QWidgetAction *m_headerAction;
};
