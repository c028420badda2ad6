#pragma once

#include <QMessageBox>
#include <QString>

class Application;
class QPalette;
class QWidget;

// Global accessors of the running program and the message boxes titled "Quarrow".

// Product name, the title of every message box.
QString productName();

// QMessageBox::critical, warning and information titled "Quarrow"; the button pressed.
QMessageBox::StandardButton
criticalMessageBox(QWidget *parent, const QString &text,
                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton
warningMessageBox(QWidget *parent, const QString &text,
                  QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton
informationMessageBox(QWidget *parent, const QString &text,
                      QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                      QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// The running Application; null when there is none or it is of another class.
Application *application();
// Whether the main window's Auto Run action is checked (through the window hooks); false
// without a main window.
bool isAutoRunOn();
// Path of the main window's document (through the window hooks); empty when never saved or
// without a main window.
QString currentDocumentPath();
// True when the desktop uses a dark theme (the platform palette is dark); light when
// unknown.
bool windowsDarkModeOn();
// True when the interface's theme in force is dark: the "ui_theme" setting when it names
// Light or Dark, else the desktop's (windowsDarkModeOn). The canvas colours that nobody
// chose follow it, so that the Dark theme does not keep a white canvas.
bool darkThemeInForce();
// True when the palette's window colour is dark.
bool isDarkPalette(const QPalette &palette);
