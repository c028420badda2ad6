#pragma once

// The folder location of an input item that reads a whole folder: root folder, file
// wildcard, sheet wildcard and recursion in their one-line text form, edited in a line edit
// with a "…" button.

#include "data/folderspec.h"

#include <QWidget>

class HighlightEmptyLineEdit;
class InputNode;
class QToolButton;

class BrowseFolderWidget : public QWidget
{
    Q_OBJECT

public:
    // Starts from the node's own folder, wildcard and options; the node is not owned.
    BrowseFolderWidget(QWidget *parent, InputNode *node);

    FolderSpec folderSpec() const { return m_folderSpec; }
    // The held folder source's text, with the sheet part for every type but delimited text
    // (the form the batch table stores).
    QString folderText() const;
    InputNode *inputNode() const { return m_inputNode; }
    // Holds and shows the folder source; emits nothing.
    void setFolderSpec(const FolderSpec &source);
    HighlightEmptyLineEdit *lineEdit() const { return m_lineEdit; }

signals:
    void folderPathChanged();

public slots:
    // Shows the folder dialog for the held folder source (no file type choice); an
    // accepted change is held and reported.
    void onBrowseClicked();
    // Takes the typed text when it names another folder source.
    void onPathEdited();

private:
    bool isWorkbook() const;
    void showSpec();

    InputNode *m_inputNode = nullptr;
    FolderSpec m_folderSpec;
    HighlightEmptyLineEdit *m_lineEdit = nullptr;
    QToolButton *m_browseButton = nullptr;
};
