#pragma once

#include <QDialog>
#include <QList>

#include <memory>

namespace Ui
{
class FileExtensionTypeDialog;
}

// Asks which file format an extension stands for: "Select a default file type for extension
// '%1'." with a combo box of the offered formats. Run it modally and read fileFormat() only
// when it was accepted.
class FileExtensionTypeDialog : public QDialog
{
    Q_OBJECT

public:
    // Opens the help topic of a name; set by the part of the program that shows help.
    using HelpTopicHandler = void (*)(QWidget *parent, const QString &topic);

    // `formats` are FileFormat codes in the order to offer them; the first is current.
    FileExtensionTypeDialog(QWidget *parent, const QString &extension, const QList<int> &formats);
    ~FileExtensionTypeDialog() override;

    // The format of the current choice; 11 (no format) when nothing was offered.
    int fileFormat() const;

    // The Help button shows the topic "File_formats" through this handler; without one the
    // button is hidden.
    static void setHelpTopicHandler(HelpTopicHandler handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onHelpRequested();

private:
    std::unique_ptr<Ui::FileExtensionTypeDialog> m_ui;
};
