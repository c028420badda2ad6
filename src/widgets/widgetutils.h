#pragma once

// Helpers shared by the small widgets: themed icons, the red mark of unfinished input and
// the wheel guard of combo and spin boxes.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QObject;
class QWidget;

// The colour that marks missing or unfinished input (#fc3300).
QColor highlightColor();

// The theme in force as a UiTheme code, never Automatic: the "ui_theme" setting, with
// Automatic resolved by the desktop's colour scheme (light when unknown or without settings).
int effectiveUiTheme();
// True for the dark theme in force.
bool isDarkUiTheme();

// The icon or pixmap of that file name in the theme in force (":/icons/light/NAME" or
// ":/icons/dark/NAME"); a null icon or pixmap when the file is not among the resources.
QIcon themedIcon(const QString &fileName);
QPixmap themedPixmap(const QString &fileName);

// A tool tip that shows `text` as it stands: cell text holding markup is escaped and line
// breaks and spaces are kept. Empty for an empty text.
QString plainTextToolTip(const QString &text);
// True when the colour is light enough to take dark text (perceived lightness at least
// half).
bool isLightColor(const QColor &color);

// Draws the 1-pixel red frame of unfinished input just inside the widget (its rectangle
// shrunk by 2 pixels on every side). Call at the end of the widget's paintEvent.
void paintHighlightBorder(QWidget *widget);

// Lets the widget take the mouse wheel only while it has the focus: sets Qt::StrongFocus and
// installs a MouseWheelEventFilter (a child of the widget) on it.
void installWheelFocusFilter(QWidget *widget);

// True while the object is being destroyed as part of its parent's destruction: the parent
// has already taken it off its list of children. The parent's own (derived) destructor has
// run by then, so nothing may be reported to it.
bool isDeletedWithParent(const QObject *object);
