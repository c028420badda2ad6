#pragma once

// The "Use schema:" editor of an input: "No" or "Yes", and while "Yes" is chosen a "…"
// button that edits the schema in SchemaDialog. The widget keeps its own copy of the schema
// and reports a change with changed().

#include "input/schema.h"

#include <QPointer>
#include <QWidget>

class InputNode;
class QComboBox;
class QToolButton;

class SchemaWidget : public QWidget
{
    Q_OBJECT

public:
    // Copies the item's schema; the item is not owned and may be deleted meanwhile.
    SchemaWidget(QWidget *parent, InputNode *item);

    Schema schema() const { return m_schema; }
    QComboBox *comboBox() const { return m_comboBox; }
    QToolButton *editButton() const { return m_editButton; }

signals:
    void changed();

public slots:
    void onShowChanged();
    void onExpandClicked();

private:
    QComboBox *m_comboBox = nullptr;
    QToolButton *m_editButton = nullptr;
    QPointer<InputNode> m_item;
    Schema m_schema;
};
