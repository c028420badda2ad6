#pragma once

// Help topics: HTML pages in the "help" folder beside the program, one page per topic
// ("Introduction" is help/Introduction.html), shown in the program's help window. A topic may
// end in "#anchor" to open the page at that anchor.

#include <QRect>
#include <QString>

class QWidget;

// The absolute path of the help folder: "help" in the program's folder. Pages are never
// taken from anywhere else (not from the working folder).
QString helpFilePath();

// Whether the topic is a plain page name, with an optional "#anchor": not empty, holding no
// "/", "\" or "..", so that it can only name a page inside the help folder.
bool isPlainHelpTopic(const QString &topic);

// The absolute path of the topic's page. Empty when the topic is not a plain page name or its
// page does not exist; `error` then receives the message that names the topic and the path.
QString helpPagePath(const QString &topic, QString *error = nullptr);

// Opens the topic in the help window (placed over the main window the first time help opens
// at all, setting "first_help_show" to false). A topic that cannot be shown gets a critical
// message box parented to `parent` (none in a command-line run). True when the page opened.
bool showHelpTopic(const QString &topic, QWidget *parent);

// Makes F1 in any dialog with a Help button do what that button does (once per run; later
// calls do nothing). The main window's own F1 is its Help action; a modal dialog blocks it.
void installDialogHelpKey();

// Where the help window goes the first time: inside the main window's geometry by a margin of
// min(width / 10, 200), never smaller than 800 x 600 and never left of or above (0, 0).
QRect helpWindowGeometry(const QRect &mainWindowGeometry);
