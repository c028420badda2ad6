#pragma once

// The modal dialog that edits the program-wide settings on six pages, one class each:
// General, User Interface, Dates, Input Extensions, Output Extensions and Colors. Every page
// loads its controls from the store when built; OK writes every page in one pass, Cancel
// writes nothing. Only the store location acts at once: changing it moves the store.

#include <QDialog>

class ColorsPage;
class DatesPage;
class ExtensionsPage;
class GeneralPage;
class QDialogButtonBox;
class QTabWidget;
class UserInterfacePage;

class PreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PreferencesDialog(QWidget *parent);
    ~PreferencesDialog() override;

    // Validates both extension tables (a failure names its page and keeps the dialog open),
    // writes every page, syncs the store and closes.
    void accept() override;
    void onHelpRequested();

    GeneralPage *generalPage() const { return m_generalPage; }
    UserInterfacePage *userInterfacePage() const { return m_userInterfacePage; }
    DatesPage *datesPage() const { return m_datesPage; }
    ExtensionsPage *inputExtensionsPage() const { return m_inputExtensionsPage; }
    ExtensionsPage *outputExtensionsPage() const { return m_outputExtensionsPage; }
    ColorsPage *colorsPage() const { return m_colorsPage; }

    QTabWidget *m_tabWidget = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;

private:
    // False (with the message shown) when the page's table does not validate.
    bool validateExtensions(ExtensionsPage *page);

    GeneralPage *m_generalPage = nullptr;
    UserInterfacePage *m_userInterfacePage = nullptr;
    DatesPage *m_datesPage = nullptr;
    ExtensionsPage *m_inputExtensionsPage = nullptr;
    ExtensionsPage *m_outputExtensionsPage = nullptr;
    ColorsPage *m_colorsPage = nullptr;
};
