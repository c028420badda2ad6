#include "widgets/widgetutils.h"

#include "app/globals.h"
#include "app/settings.h"
#include "data/enumerationsui.h"
#include "widgets/mousewheeleventfilter.h"

#include <QFile>
#include <QPainter>
#include <QTextDocument>
#include <QWidget>

static void initWidgetIconResources();

namespace
{
QString themedPath(const QString &fileName)
{
    return QStringLiteral(":/icons/%1/%2")
        .arg(isDarkUiTheme() ? QStringLiteral("dark") : QStringLiteral("light"), fileName);
}
} // namespace

// The icons live in the static library; their resource must be registered by name, outside
// any namespace.
static void initWidgetIconResources()
{
    Q_INIT_RESOURCE(widgeticons);
}

QColor highlightColor()
{
    return QColor(0xfc, 0x33, 0x00);
}

int effectiveUiTheme()
{
    Settings *store = settings();
    const int code = store ? store->uiTheme() : int(UiThemeAutomatic);
    if (code == UiThemeLight || code == UiThemeDark)
        return code;
    return windowsDarkModeOn() ? UiThemeDark : UiThemeLight;
}

bool isDarkUiTheme()
{
    return effectiveUiTheme() == UiThemeDark;
}

QIcon themedIcon(const QString &fileName)
{
    const QPixmap pixmap = themedPixmap(fileName);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QPixmap themedPixmap(const QString &fileName)
{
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

bool isLightColor(const QColor &color)
{
    return color.lightnessF() >= 0.5;
}

void paintHighlightBorder(QWidget *widget)
{
    if (!widget)
        return;
    QPainter painter(widget);
    painter.setPen(QPen(highlightColor(), 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(widget->rect().adjusted(2, 2, -2, -2));
}

void installWheelFocusFilter(QWidget *widget)
{
    if (!widget)
        return;
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(new MouseWheelEventFilter(widget));
}

bool isDeletedWithParent(const QObject *object)
{
    const QObject *parent = object ? object->parent() : nullptr;
    return parent && !parent->children().contains(const_cast<QObject *>(object));
}

QString plainTextToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}
