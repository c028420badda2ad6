/*
 * Edits a note's comment, arrow and colour in an item panel. Each control's signal leads to a slot
 * that changes the node inside an undo step and then calls optionsChanged, which announces the
 * change. In the other direction, refresh copies the node into the controls with signals blocked,
 * so that a reload does not come back as an edit. The panel header takes its background from the
 * note's colour and is recoloured whenever that colour or the theme is applied.
 */
#include "panes/noteitemwidget.h"

#include "app/application.h"
#include "app/globals.h"
#include "data/enumerationsui.h"
#include "graph/notenode.h"
#include "graph/undohooks.h"
#include "widgets/colorcombobox.h"
#include "widgets/delayededitplaintextedit.h"
#include "widgets/headerlabel.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

#include <QComboBox>
#include <QSizePolicy>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

// Accepts a null note, in which case the controls keep their defaults and the slots do nothing to
// a node. Each control gets its starting value before its signal is connected, so building the
// panel records no undo step.
NoteItemWidget::NoteItemWidget(QWidget *pane, NoteNode *note) : ItemWidget(pane, note)
{
    for (QToolButton *button : {m_showOptionsAndDataButton, m_showOptionsButton, m_showDataButton})
        button->setEnabled(false);

    m_noteEdit = new DelayedEditPlainTextEdit(m_optionsArea, note ? note->comment() : QString());
    m_noteEdit->setMinimumHeight(200);
    QSizePolicy editPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    editPolicy.setHorizontalStretch(1);
    editPolicy.setVerticalStretch(1);
    m_noteEdit->setSizePolicy(editPolicy);
    // Tab moves to the next control instead of inserting a tab character.
    m_noteEdit->setTabChangesFocus(true);
    m_noteEdit->setToolTip(tr("Add a useful comment for a colleague or your future self."));
    connect(m_noteEdit, &DelayedEditPlainTextEdit::delayedEditTextChanged, this,
            &NoteItemWidget::onCommentChanged);
    // The pane flushes the comment box before it drops the panel.
    m_commentEdit = m_noteEdit;
    addOptionRow(QString(), m_noteEdit);

    m_arrowCombo = new QComboBox(m_optionsArea);
    // The arrow value travels as item data, so reading and writing go through the data and never
    // depend on list position.
    for (int arrow : noteArrowTypeValues())
        m_arrowCombo->addItem(noteArrowTypeName(arrow), arrow);
    m_arrowCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    {
        SignalBlocker blocker;
        blocker.block(m_arrowCombo);
        // An arrow outside the list (from a document) shows as None, as it is drawn.
        const int index = note ? m_arrowCombo->findData(note->arrow()) : -1;
        // This changes only what is displayed; the node keeps its value until the user picks
        // another entry.
        m_arrowCombo->setCurrentIndex(index < 0 ? 0 : index);
    }
    m_arrowCombo->setToolTip(tr("Set arrow status and direction."));
    installWheelFocusFilter(m_arrowCombo);
    connect(m_arrowCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &NoteItemWidget::onArrowChanged);
    addOptionRow(tr("Arrow:"), m_arrowCombo);

    QList<QPair<QColor, QString>> colors;
    // The source pairs hold name then colour, while the combo takes colour then name.
    for (const auto &entry : NoteNode::noteColors())
        colors.append(qMakePair(entry.second, entry.first));
    m_colorCombo = new ColorComboBox(m_optionsArea, colors);
    m_colorCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (note) {
        SignalBlocker blocker;
        blocker.block(m_colorCombo);
        m_colorCombo->setCurrentColor(note->color());
    }
    m_colorCombo->setToolTip(tr("Set background color. Set the text and border color in "
                                "'Preferences>Colors'."));
    connect(m_colorCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &NoteItemWidget::onColorChanged);
    addOptionRow(tr("Color:"), m_colorCombo);

    // The comment box takes the height the panel has to spare.
    QSizePolicy areaPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    areaPolicy.setHorizontalStretch(1);
    areaPolicy.setVerticalStretch(1);
    m_optionsArea->setSizePolicy(areaPolicy);
    m_mainLayout->setStretchFactor(m_optionsArea, 1);
    layoutOptionRows(true);
    // Called during construction, this runs this class's version, which also colours the header.
    updateTheme();
}

// Null when there is no item or it is not a note, so callers test the result before using it.
NoteNode *NoteItemWidget::note() const
{
    return dynamic_cast<NoteNode *>(item());
}

void NoteItemWidget::updateNoteHeaderColors()
{
    const NoteNode *shown = note();
    if (!shown)
        return;
    Application *app = application();
    // The background belongs to the note, while text and border come from the application's
    // colours. Without an application both are passed as invalid colours.
    m_header->setColors(shown->color(), app ? app->color(RoleNoteText) : QColor(),
                        app ? app->color(RoleNoteBorder) : QColor());
}

void NoteItemWidget::updateTheme()
{
    // The base goes first so that the note's colours are the last ones applied to the header.
    ItemWidget::updateTheme();
    updateNoteHeaderColors();
}

void NoteItemWidget::refresh()
{
    NoteNode *shown = note();
    if (!shown)
        return;
    SignalBlocker blocker;
    blocker.block(m_arrowCombo);
    blocker.block(m_colorCombo);
    // Typing that has not yet been reported is left alone, since replacing it would lose the
    // user's words. Equal text is skipped too, because setPlainText() resets the caret and the
    // editor's undo history.
    if (!m_noteEdit->isPending() && m_noteEdit->toPlainText() != shown->comment()) {
        blocker.block(m_noteEdit);
        m_noteEdit->setPlainText(shown->comment());
    }
    const int index = m_arrowCombo->findData(shown->arrow());
    m_arrowCombo->setCurrentIndex(index < 0 ? 0 : index);
    m_colorCombo->setCurrentColor(shown->color());
    updateHeaderText();
    updateNoteHeaderColors();
}

void NoteItemWidget::onCommentChanged()
{
    NoteNode *edited = note();
    // Text equal to the node's would only add an undo step that changes nothing.
    if (!edited || edited->comment() == m_noteEdit->toPlainText())
        return;
    {
        // The inner scope ends the undo step before optionsChanged tells others about the new
        // comment.
        UndoStep step(tr("comment changed"));
        edited->setComment(m_noteEdit->toPlainText());
    }
    optionsChanged(false);
}

void NoteItemWidget::onArrowChanged()
{
    NoteNode *edited = note();
    if (!edited)
        return;
    {
        UndoStep step(changeDescription(m_arrowCombo));
        edited->setArrow(m_arrowCombo->currentData().toInt());
    }
    optionsChanged(false);
}

// Ignores a selection without a valid colour, so the note keeps its present one.
void NoteItemWidget::onColorChanged()
{
    NoteNode *edited = note();
    const QColor chosen = m_colorCombo->currentColor();
    if (!edited || !chosen.isValid())
        return;
    {
        UndoStep step(changeDescription(m_colorCombo));
        edited->setColor(chosen);
    }
    updateNoteHeaderColors();
    optionsChanged(false);
}

// Ignores its argument and serves all three slots, so nodeCommentChanged is also emitted for arrow
// and colour changes.
void NoteItemWidget::optionsChanged(bool)
{
    if (Node *edited = item())
        emit nodeCommentChanged(edited);
    emit changeNeedsSave();
}

// Adds the character at the end of the text, wherever the caret was. Only the editor is changed
// here; the node receives the text later through the delayed signal and onCommentChanged.
void NoteItemWidget::appendToNote(QChar character)
{
    QTextCursor cursor = m_noteEdit->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString(character));
    // textCursor() returned a copy, so the visible caret moves behind the new character only when
    // the copy is set back.
    m_noteEdit->setTextCursor(cursor);
    m_noteEdit->setFocus();
}
