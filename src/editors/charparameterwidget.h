#pragma once

#include "editors/parameterwidget.h"

#include <QWidget>

class HighlightEmptyLineEdit;
class QComboBox;

// Editor of a single-character option: "Zeros", "Spaces" or "<Other>" with a one-character
// edit shown only for "<Other>". An empty edit stands for the null character.
class CharParameterWidget : public QWidget, public ParameterEditor<CharParameterWidget>
{
    Q_OBJECT

public:
    CharParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool interactionInProgress() const override;
    QVariant value() const override;

    QComboBox *comboBox() const { return m_combo; }
    HighlightEmptyLineEdit *lineEdit() const { return m_edit; }

public slots:
    void onChanged();
    void onComboChanged();

private:
    enum Choice { Zeros = 0, Spaces = 1, Other = 2 };
    void focusOtherEdit();

    QComboBox *m_combo = nullptr;
    HighlightEmptyLineEdit *m_edit = nullptr;
};
