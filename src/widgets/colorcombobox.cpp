/*
 * Fills a combo box from colour and name pairs, keeping each colour as Qt::UserRole data, where
 * both accessors look it up.
 */
#include "widgets/colorcombobox.h"

#include "widgets/widgetutils.h"

#include <QImage>
#include <QPixmap>

ColorComboBox::ColorComboBox(QWidget *parent, const QList<QPair<QColor, QString>> &colors)
    : QComboBox(parent)
{
    QImage swatch(16, 16, QImage::Format_RGB32);
    swatch.fill(Qt::black);
    for (const auto &entry : colors) {
        addItem(entry.second);
        const int index = count() - 1;
        setItemData(index, entry.first, Qt::UserRole);
        swatch.fill(Qt::black);
        // Painting only pixels 1 to 14 leaves the one-pixel black frame from the fill above.
        for (int y = 1; y < 15; ++y)
            for (int x = 1; x < 15; ++x)
                swatch.setPixel(x, y, entry.first.rgb());
        setItemData(index, QPixmap::fromImage(swatch), Qt::DecorationRole);
    }
    installWheelFocusFilter(this);
}

QColor ColorComboBox::currentColor() const
{
    if (currentIndex() < 0)
        return QColor();
    const QVariant data = currentData(Qt::UserRole);
    return data.canConvert<QColor>() ? data.value<QColor>() : QColor();
}

void ColorComboBox::setCurrentColor(const QColor &color)
{
    for (int i = 0; i < count(); ++i) {
        // QColor equality includes the alpha value and the colour model, so the same RGB with
        // another alpha does not match.
        if (itemData(i, Qt::UserRole).value<QColor>() == color) {
            setCurrentIndex(i);
            return;
        }
    }
}
