#pragma once

#include "panes/itemwidget.h"

class ColorComboBox;
class NoteNode;
class QComboBox;

// Panel of a note: its comment, the side its arrow points from and its colour. Each change is
// one undo step. A note is never processed, so the view buttons are off and the processing
// operations do nothing.
class NoteItemWidget : public ItemWidget
{
    Q_OBJECT

public:
    NoteItemWidget(QWidget *pane, NoteNode *note);

    void refresh() override;
    // Puts the character at the end of the comment and gives the editor the focus.
    void appendToNote(QChar character) override;
    // Reports the note's change to the window (the comment, and the document needs saving).
    void optionsChanged(bool startTimer) override;
    void updateRunButtonTips() override {}
    void updateDataButtons() override {}
    void nodeParameterChanged(Node *) override {}
    void updateTheme() override;

    DelayedEditPlainTextEdit *noteEdit() const { return m_noteEdit; }
    QComboBox *arrowCombo() const { return m_arrowCombo; }
    ColorComboBox *colorCombo() const { return m_colorCombo; }

public slots:
    void onProcessChanges() override {}
    void onProcessSelected() override {}
    void onCommentChanged();
    void onArrowChanged();
    void onColorChanged();

private:
    NoteNode *note() const;
    void updateNoteHeaderColors();

    DelayedEditPlainTextEdit *m_noteEdit = nullptr;
    QComboBox *m_arrowCombo = nullptr;
    ColorComboBox *m_colorCombo = nullptr;
};
