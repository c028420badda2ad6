#pragma once

#include "ui_localedialog.h"

#include <QDialog>
#include <QLocale>

// Asks for the locale of the current document. The title shows the modified mark once the
// user changed the locale; "Default" picks the preferences' default locale.
class LocaleDialog : public QDialog, public Ui_LocaleDialog
{
    Q_OBJECT

public:
    LocaleDialog(QWidget *parent, const QLocale &locale);
    // Stores the window geometry under "locale_window_geometry".
    ~LocaleDialog() override;

    QLocale locale() const;

public slots:
    void onModified();
    void onHelpRequested();
};
