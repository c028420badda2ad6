/*
 * Supplies widgets with colours, themed icons, restyling after a font change, size and window
 * geometry helpers, placeholder painting, event filters and text cursor handling. Icons run from
 * themedIcon through themedPixmap to themedIconPath, which picks the folder by the theme in force
 * at the call, so an icon made before a theme change keeps its old look until it is requested
 * again. textCursorPlace and restoreTextCursorPlace work as a pair: the first records the cursor
 * and selection of the line edit behind a widget, the second puts them back, fitted to the text
 * then present.
 */
#include "widgets/widgetutils.h"

#include "app/globals.h"
#include "app/settings.h"
#include "app/windowhooks.h"
#include "data/enumerationsui.h"
#include "widgets/applicationfocus.h"
#include "widgets/mousewheeleventfilter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <cmath>

static void initWidgetIconResources();

namespace
{
QString themedPath(const QString &fileName)
{
    return themedIconPath(fileName);
}

const double FullTurn = 6.2824;
} // namespace

// The icons live in the static library; their resource must be registered by name, outside
// any namespace.
static void initWidgetIconResources()
{
    Q_INIT_RESOURCE(widgeticons);
}

QColor invalidInputColor()
{
    return QColor(0xfc, 0x33, 0x00);
}

// The Active group is read whatever the window's state, so the colour does not fade when the
// window loses the focus. The application palette stands in when there is no dialog parent.
QColor highlightColor()
{
    WindowHooks *hooks = windowHooks();
    if (QWidget *window = hooks ? hooks->dialogParent() : nullptr)
        return window->palette().color(QPalette::Active, QPalette::Highlight);
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

// The Current group follows the state of the palette passed in: one taken from a disabled widget
// gives the disabled colour. The same holds for midColor and textColor.
QColor brightTextColor(const QPalette &palette)
{
    return palette.color(QPalette::Current, QPalette::BrightText);
}

QColor midColor(const QPalette &palette)
{
    return palette.color(QPalette::Current, QPalette::Mid);
}

QColor textColor(const QPalette &palette)
{
    return palette.color(QPalette::Current, QPalette::Text);
}

// Of several items with equal data the first is selected. Without a match the first item becomes
// current but -1 is returned, so -1 does not mean that the selection was left alone.
int selectComboData(QComboBox *combo, const QVariant &value)
{
    if (!combo || combo->count() == 0)
        return -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i, Qt::UserRole) == value) {
            combo->setCurrentIndex(i);
            return i;
        }
    }
    combo->setCurrentIndex(0);
    return -1;
}

int sizeHintHeight(const QWidget *widget)
{
    return widget ? widget->sizeHint().height() : 0;
}

int listRowsHeight(const QListWidget *list)
{
    int height = 0;
    if (list && list->count() > 0) {
        // Row 0 stands for every row's height: 10 rows of 20 pixels give 202. One such row gives
        // 22, which the minimum below raises to 50.
        height = list->sizeHintForRow(0) * list->count() + 2;
        if (list->horizontalScrollBar()->isVisible())
            height += list->horizontalScrollBar()->height();
    }
    height = std::max(height, 50);
    const int screenHeight = availableScreenHeight(list);
    // A screen height of 0 means that no screen is known, and then the height is not capped.
    return screenHeight > 0 ? std::min(height, screenHeight) : height;
}

int availableScreenHeight(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : nullptr;
    return screen ? screen->availableGeometry().height() : 0;
}

static void initDarkStyleResource()
{
    Q_INIT_RESOURCE(qdarkstyle);
}

QString darkStyleSheet()
{
    // The resource has to be registered before the file is opened, or its path would not resolve.
    initDarkStyleResource();
    QFile file(QStringLiteral(":qdarkstyle/style.qss"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void applyApplicationFont(const QFont &font)
{
    // The font is set before any sheet is applied again, so that the restyling below already works
    // with the new font.
    QApplication::setFont(font);
    const QString applicationSheet = qApp->styleSheet();
    if (!applicationSheet.isEmpty())
        qApp->setStyleSheet(applicationSheet);
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        const QString sheet = widget->styleSheet();
        if (!sheet.isEmpty()) {
            // Taking the sheet off and putting it back makes the widget resolve its style afresh.
            widget->setStyleSheet(QString());
            widget->setStyleSheet(sheet);
        }
        widget->updateGeometry();
    }
}

int effectiveUiTheme()
{
    return darkThemeInForce() ? UiThemeDark : UiThemeLight;
}

bool isDarkUiTheme()
{
    return effectiveUiTheme() == UiThemeDark;
}

bool osSupportsDarkTheme()
{
    return true;
}

// Gives ":/icons/dark/open.png" for "open.png" in the dark theme. Both parts go in through one arg
// call, so a percent sign in the file name is not taken for a placeholder.
QString themedIconPath(const QString &fileName)
{
    return QStringLiteral(":/icons/%1/%2")
        .arg(isDarkUiTheme() ? QStringLiteral("dark") : QStringLiteral("light"), fileName);
}

QIcon themedIcon(const QString &fileName)
{
    const QPixmap pixmap = themedPixmap(fileName);
    if (pixmap.isNull())
        return QIcon();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    if (isDarkUiTheme()) {
        // Qt's derived disabled look is too bright on a dark background.
        QPixmap disabled = pixmap;
        QPainter painter(&disabled);
        // SourceAtop tints only where the pixmap already has pixels, so the transparent
        // surroundings of the icon stay transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        // size() counts device pixels while the painter works in logical units: a 32 pixel "@2x"
        // pixmap is 16 units wide, and the excess of the rectangle is clipped.
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(disabled.size())), QColor(48, 47, 47, 128));
        painter.end();
        icon.addPixmap(disabled, QIcon::Disabled, QIcon::Off);
    }
    return icon;
}

QPixmap themedPixmap(const QString &fileName)
{
    // The static initialiser runs the registration once, before the first lookup of an icon path.
    static const bool registered = (initWidgetIconResources(), true);
    Q_UNUSED(registered)
    const QString path = themedPath(fileName);
    if (!QFile::exists(path))
        return QPixmap();
    QPixmap pixmap(path);
    // "@2x" files are drawn at twice the size for sharp output on dense screens.
    if (fileName.contains(QLatin1String("@2x")))
        pixmap.setDevicePixelRatio(2.0);
    return pixmap;
}

double wrapAngle(double radians)
{
    // Without this check fmod would turn an infinity into NaN, which fails both comparisons below
    // and would be returned.
    if (!std::isfinite(radians))
        return 0.0;
    double angle = std::fmod(radians, FullTurn);
    if (angle < 0)
        angle += FullTurn;
    // fmod of a tiny negative angle plus a turn can round up to the turn itself.
    return angle >= FullTurn ? 0.0 : angle;
}

// Cuts the connections that run from descendants at any depth, and from the application object, to
// this object. Its own outgoing signals and connections from other senders remain. The object must
// not be null.
void disconnectChildrenAndApplication(QObject *object)
{
    const QList<QObject *> children = object->findChildren<QObject *>();
    for (QObject *child : children)
        child->disconnect(object);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->disconnect(object);
    ApplicationFocus::disconnectReceiver(object);
}

void saveWidgetGeometry(const QWidget *widget, const QString &key)
{
    Settings *store = settings();
    if (!widget || !store)
        return;
    store->setValue(key, widget->saveGeometry());
}

bool restoreWidgetGeometry(QWidget *widget, const QString &key, bool fitWhenMissing)
{
    if (!widget)
        return false;
    Settings *store = settings();
    // With nothing stored the widget only takes its preferred size; the screen check below is
    // skipped.
    if (fitWhenMissing && (!store || store->value(key).toByteArray().isEmpty())) {
        widget->adjustSize();
        return false;
    }
    const bool restored = store && widget->restoreGeometry(store->value(key).toByteArray());
    QScreen *screen = widget->screen();
    if (!screen)
        return restored;
    const QRect area = screen->availableGeometry();
    QRect g = widget->geometry();
    if (area.contains(g))
        return restored;
    // A window even partly outside the area is first limited to 95% of it, which shrinks an
    // oversized one; the limit stays set afterwards. The geometry is then read again because the
    // size may have changed.
    widget->setMaximumSize(int(0.95 * area.width()), int(0.95 * area.height()));
    g = widget->geometry();
    // Centres the window: in an area from 0 to 1919, a window from 1800 to 2199 gets x = (1919 -
    // 2199 + 1800) / 2 = 760.
    const int x = area.left() + (area.right() - g.right() + g.left() - area.left()) / 2;
    const int y = area.top() + (area.bottom() - g.bottom() + g.top() - area.top()) / 2;
    widget->move(x, y);
    return restored;
}

void fitColumnWidths(QTableWidget *table, int rows)
{
    if (!table)
        return;
    const QFontMetrics metrics(table->font());
    // A negative row count measures the headers alone, and one beyond the table is cut to its
    // rows.
    const int measured = std::min(std::max(rows, 0), table->rowCount());
    for (int column = 0; column < table->columnCount(); ++column) {
        QStringList texts;
        if (QTableWidgetItem *header = table->horizontalHeaderItem(column))
            texts.append(header->text());
        for (int row = 0; row < measured; ++row)
            if (QTableWidgetItem *item = table->item(row, column))
                texts.append(item->text());
        int width = 30;
        for (const QString &text : texts) {
            // A text 100 pixels wide asks for (100 + 16) * 1.1, cut to 127. The column takes its
            // widest text, kept between 30 and 300.
            const int w = int((metrics.horizontalAdvance(text) + 16) * 1.1);
            width = std::min(std::max(width, w), 300);
        }
        table->horizontalHeader()->resizeSection(column, width);
    }
}

QString mimeDataText(const QMimeData *data)
{
    if (!data)
        return QString();
    const QString csv = QStringLiteral("text/csv");
    // CSV wins over plain text whenever the format is present, even if its data is empty.
    if (data->hasFormat(csv))
        return QString::fromUtf8(data->data(csv));
    if (data->hasText())
        return data->text();
    return QString();
}

QFont placeholderFont(const QWidget *widget)
{
    QFont font = widget ? widget->font() : QFont();
    // A font sized in pixels reports a point size of -1 and is left as it is; a 10 point font
    // becomes 12.
    if (font.pointSizeF() > 0 && font.pointSizeF() < 12)
        font.setPointSize(12);
    return font;
}

// Call it from the widget's paint event, after the content, since it paints directly on the
// widget.
void paintPlaceholderText(QWidget *widget, const QString &text, bool box)
{
    if (!widget || text.isEmpty())
        return;
    QPainter painter(widget);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.resetTransform();
    painter.setFont(placeholderFont(widget));
    const QRect rect = widget->rect();
    if (box) {
        const QFontMetrics metrics(painter.font());
        const int h = metrics.height();
        // With a font height of 16 and a text 100 wide, the box is 106 by 22 with a corner radius
        // of 7.
        const int w = int(metrics.horizontalAdvance(text) + 0.4 * h);
        const int boxHeight = int(1.4 * h);
        const QPoint centre = rect.center();
        QColor fill(Qt::lightGray);
        fill.setAlpha(200);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRect(centre.x() - w / 2, centre.y() - boxHeight / 2, w, boxHeight),
                                boxHeight / 3, boxHeight / 3, Qt::AbsoluteSize);
    }
    painter.setPen(QColor(Qt::darkGray));
    const int dx = int(0.1 * rect.width());
    const int dy = int(0.1 * rect.height());
    painter.drawText(rect.adjusted(dx, dy, -dx, -dy), Qt::AlignCenter | Qt::TextWordWrap, text);
}

void paintHighlightBorder(QWidget *widget)
{
    if (!widget)
        return;
    QPainter painter(widget);
    painter.setPen(QPen(invalidInputColor(), 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    // The inset keeps the whole line inside the widget, as a one pixel pen draws one pixel beyond
    // the rectangle at the right and bottom.
    painter.drawRect(widget->rect().adjusted(2, 2, -2, -2));
}

void installWheelFocusFilter(QWidget *widget)
{
    if (!widget)
        return;
    // StrongFocus takes the focus by Tab and click but not by the wheel, so scrolling past the
    // widget does not focus it.
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(new MouseWheelEventFilter(widget));
}

// Meant for an object's destructor. A parent deleting its children clears each one's list entry
// first, while the child still points to the parent; an object deleted on its own is still listed.
bool isDeletedWithParent(const QObject *object)
{
    const QObject *parent = object ? object->parent() : nullptr;
    return parent && !parent->children().contains(const_cast<QObject *>(object));
}

QString plainTextToolTip(const QString &text)
{
    // Converting an empty text would give non-empty markup, and so a blank tool tip. Other text is
    // escaped, so "<b>" shows literally, and its line breaks are kept.
    if (text.isEmpty())
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

// The widget's own eventFilter then sees its events before its event handlers do.
void installSelfEventFilter(QWidget *widget)
{
    if (widget)
        widget->installEventFilter(widget);
}

QLineEdit *lineEditBehind(const QWidget *widget)
{
    // Focus proxies can be chained, so they are followed to the widget that really takes the
    // focus.
    while (widget && widget->focusProxy())
        widget = widget->focusProxy();
    // A spin box holds the focus itself, its text in a line edit of its own.
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return spin->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    return qobject_cast<QLineEdit *>(const_cast<QWidget *>(widget));
}

const char TextCursorPlacedProperty[] = "textCursorPlaced";

TextCursorPlace textCursorPlace(const QWidget *widget)
{
    TextCursorPlace place;
    const QLineEdit *edit = lineEditBehind(widget);
    if (!edit)
        return place;
    place.valid = true;
    place.cursor = edit->cursorPosition();
    // Without a selection the default start and length stay in place.
    if (edit->hasSelectedText()) {
        place.selectionStart = edit->selectionStart();
        place.selectionLength = edit->selectedText().size();
    }
    return place;
}

void restoreTextCursorPlace(QWidget *widget, const TextCursorPlace &place)
{
    QLineEdit *edit = lineEditBehind(widget);
    if (!edit || !place.valid)
        return;
    edit->setProperty(TextCursorPlacedProperty, true);
    // The text may have become shorter: a selection from 3 to 8 with the cursor at 8 becomes 3 to
    // 5 in a text of five characters.
    const int length = edit->text().size();
    const int cursor = qBound(0, place.cursor, length);
    if (place.selectionStart < 0 || place.selectionLength <= 0) {
        edit->deselect();
        edit->setCursorPosition(cursor);
        return;
    }
    const int start = qBound(0, place.selectionStart, length);
    const int end = qBound(start, place.selectionStart + place.selectionLength, length);
    // setSelection leaves the cursor at the end it runs to: a selection made leftwards runs
    // from its end back to its start.
    if (cursor == start)
        edit->setSelection(end, start - end);
    else
        edit->setSelection(start, end - start);
}
