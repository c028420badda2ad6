#pragma once

#include <QComboBox>

class QCompleter;

// Editable combo box that finds a column by any part of its name (case-insensitive). Leaving
// the field (or Return) takes the item whose name equals the typed text exactly, clears the
// choice when nothing matches, and then reports finished().
class CompleterComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CompleterComboBox(QWidget *parent = nullptr);

signals:
    void finished();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QCompleter *m_completer = nullptr;
};
