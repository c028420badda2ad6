#pragma once

#include "ui_scriptwidget.h"

#include <QWidget>

// The form of a script: the script box, the expand button that makes it as tall as the
// screen, and the "Insert variable:" chooser with the "Evaluate" button below.
class ScriptWidget : public QWidget, public Ui_ScriptWidget
{
    Q_OBJECT

public:
    explicit ScriptWidget(QWidget *parent = nullptr);

    QSize sizeHint() const override;

public slots:
    void onExpandChanged();
};
