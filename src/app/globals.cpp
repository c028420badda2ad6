#include "app/globals.h"

#include "app/application.h"
#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QPalette>

QString productName()
{
    return QStringLiteral("Quarrow");
}

QMessageBox::StandardButton criticalMessageBox(QWidget *parent, const QString &text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::critical(parent, productName(), text, buttons, defaultButton);
}

QMessageBox::StandardButton warningMessageBox(QWidget *parent, const QString &text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::warning(parent, productName(), text, buttons, defaultButton);
}

QMessageBox::StandardButton informationMessageBox(QWidget *parent, const QString &text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::information(parent, productName(), text, buttons, defaultButton);
}

Application *application()
{
    return qobject_cast<Application *>(QCoreApplication::instance());
}

MainWindow *mainWindow()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (auto *window = qobject_cast<MainWindow *>(widget))
            return window;
    }
    return nullptr;
}

bool isAutoRunOn()
{
    const MainWindow *window = mainWindow();
    return window && window->m_runAutoAction && window->m_runAutoAction->isChecked();
}

QString currentDocumentPath()
{
    const MainWindow *window = mainWindow();
    return window ? window->documentPath() : QString();
}

bool isDarkPalette(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    return window.lightness() < text.lightness() && window.lightness() < 128;
}

bool windowsDarkModeOn()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return isDarkPalette(QGuiApplication::palette());
}
