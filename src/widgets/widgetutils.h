#pragma once

// Helpers shared by the small widgets: themed icons, the red mark of unfinished input and
// the wheel guard of combo and spin boxes.

#include "app/colors.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QLineEdit;
class QListWidget;
class QComboBox;
class QMimeData;
class QObject;
class QPalette;
class QTableWidget;
class QVariant;
class QWidget;

// The colour that marks missing or unfinished input (#fc3300).
QColor invalidInputColor();
// The Highlight colour of the active group of the main window's palette (the application's
// palette without a main window).
QColor highlightColor();
// The BrightText, Mid and Text colours of the palette's current colour group.
QColor brightTextColor(const QPalette &palette);
QColor midColor(const QPalette &palette);
QColor textColor(const QPalette &palette);

// The theme in force as a UiTheme code, never Automatic: the "ui_theme" setting, with
// Automatic resolved by the desktop's colour scheme (light when unknown or without settings).
int effectiveUiTheme();
// The application style sheet of the Dark theme; empty when its resource is missing.
QString darkStyleSheet();
// Makes `font` the application font and applies it to every widget at once: widgets with a
// style sheet of their own (and all of them under an application style sheet) keep the font
// they were polished with until their sheet is set again, so their sheets are set again here
// and the layouts are asked for their sizes anew.
void applyApplicationFont(const QFont &font);
// True for the dark theme in force.
bool isDarkUiTheme();

// The icon or pixmap of that file name in the theme in force (":/icons/light/NAME" or
// ":/icons/dark/NAME"); a null icon or pixmap when the file is not among the resources.
QIcon themedIcon(const QString &fileName);
QPixmap themedPixmap(const QString &fileName);

// A tool tip that shows `text` as it stands: cell text holding markup is escaped and line
// breaks and spaces are kept. Empty for an empty text.
QString plainTextToolTip(const QString &text);
// True when the desktop can switch between light and dark (always on Linux).
bool osSupportsDarkTheme();
// ":/icons/dark/NAME" in the dark theme in force, else ":/icons/light/NAME".
QString themedIconPath(const QString &fileName);

// The angle brought into [0, 6.2824) by whole turns of 6.2824 (the turn the connection
// geometry uses throughout).
double wrapAngle(double radians);

// Cuts every connection from the object's children and from the application (its focus
// changes through ApplicationFocus as well) to the object.
// A widget calls it first thing in its destructor: its children are deleted after it is no
// longer whole (hiding, losing the focus, finishing their edits) and what they signal then
// must not reach its slots.
void disconnectChildrenAndApplication(QObject *object);

// Stores QWidget::saveGeometry of the widget under the settings key.
void saveWidgetGeometry(const QWidget *widget, const QString &key);
// Restores the geometry stored under the key and keeps the widget on its screen: a widget
// reaching past the available area gets 95% of it as maximum size and is centred in it.
// With fitWhenMissing and nothing stored, only adjusts the widget to its contents. A null
// widget is left alone. True when a stored geometry was restored.
bool restoreWidgetGeometry(QWidget *widget, const QString &key, bool fitWhenMissing = false);
// Sets every column of the table to the width of its header and first `rows` texts: each
// text measures int((advance + 16) * 1.1), the column takes the widest within 30 to 300.
void fitColumnWidths(QTableWidget *table, int rows);

// Selects the first item whose Qt::UserRole data equals `value` and returns its index; when
// no item matches, selects item 0 and returns -1. A null or empty combo box is left alone
// (-1).
int selectComboData(QComboBox *combo, const QVariant &value);
// The height of the widget's size hint (a button beside a field is kept no taller than it).
int sizeHintHeight(const QWidget *widget);
// The height a column list asks for: all its rows (and the horizontal scroll bar while it
// shows), at least 50 pixels and at most the available height of its screen.
int listRowsHeight(const QListWidget *list);
// The height of the available area of the widget's screen; 0 for a null widget or one on no
// screen.
int availableScreenHeight(const QWidget *widget);

// The text to paste from clipboard data: its "text/csv" form (read as UTF-8) when it has
// one, else its plain text; empty for null data.
QString mimeDataText(const QMimeData *data);

// The widget's font raised to 12 points when it is smaller.
QFont placeholderFont(const QWidget *widget);
// Paints a hint centred in an empty widget (dark grey, word-wrapped within 80% of the
// widget), over a rounded light-grey box when `box` is set. An empty text paints nothing.
// Call from the widget's paintEvent (for a scroll area, with its viewport).
void paintPlaceholderText(QWidget *widget, const QString &text, bool box);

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
// Installs the widget as an event filter on itself, so that its own eventFilter override
// sees the events sent to it.
void installSelfEventFilter(QWidget *widget);

// Where the text cursor and the selection of a line edit stand: a focus-out deselects, and a
// cell editor or a widget made anew starts elsewhere, so the place is taken before and put
// back after (a run's lock of the window, for one).
// The line edit that holds the text of `widget`: the widget itself, the one its focus proxies
// lead to, or a spin box's own; null for a widget without one.
QLineEdit *lineEditBehind(const QWidget *widget);
struct TextCursorPlace {
    bool valid = false;
    int cursor = 0;
    int selectionStart = -1;
    int selectionLength = 0;
};
// The place in the line edit behind the widget (lineEditBehind); not valid without one.
TextCursorPlace textCursorPlace(const QWidget *widget);
// Puts the cursor and the selection back, clamped to the text the line edit holds now;
// nothing for a place that is not valid or a widget that is no line edit. Marks the line
// edit with TextCursorPlacedProperty (true), so that a selection it would make on its own
// after the focus came back leaves the place alone.
void restoreTextCursorPlace(QWidget *widget, const TextCursorPlace &place);
// The property restoreTextCursorPlace sets.
extern const char TextCursorPlacedProperty[];
