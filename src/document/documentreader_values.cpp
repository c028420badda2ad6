// The value readers of the document format: attributes and child values, decoded, with their
// defaults.

#include "document/documentreader.h"

#include "data/textutils.h"
#include "document/documentkeys.h"

#include <QDomElement>

#include <cmath>

namespace K = DocumentKeys;

namespace
{

// Positions further out than this are taken as damage, not as a place on the canvas.
constexpr double MaxCoordinate = 1.0e7;

QString valueKey(QLatin1String name)
{
    return QString(name);
}

// On failure the passed-in value is left as it was, so a caller can preload its default. Blanks
// around the number are dropped, but the rest must be a whole decimal number in the range of int:
// " 12 " gives 12, while "12px" and "3000000000" fail.
bool parseInt(const QString &text, int &value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

} // namespace

// The default passes through percentDecode just like a stored value, so callers give it in encoded
// form.
QString readTextAttribute(const QDomElement &element, const QString &name,
                          const QString &defaultText)
{
    if (!element.hasAttribute(name))
        return percentDecode(defaultText);
    return percentDecode(element.attribute(name));
}

QString readRawAttribute(const QDomElement &element, const QString &name,
                         const QString &defaultText)
{
    if (!element.hasAttribute(name))
        return defaultText;
    const QString value = element.attribute(name);
    // An attribute that is there but empty stays distinguishable from a missing one.
    return value.isNull() ? QString(QLatin1String("")) : value;
}

int readIntAttribute(const QDomElement &element, const QString &name, int defaultValue)
{
    int value = defaultValue;
    // The result of parseInt can be ignored: text that is no number leaves the default in place.
    if (element.hasAttribute(name))
        parseInt(percentDecode(element.attribute(name)), value);
    return value;
}

bool readBoolAttribute(const QDomElement &element, const QString &name, bool defaultValue)
{
    // Any number but 0 counts as true, so "2" and "-1" do too. A word such as "true" is no number
    // and gives the default.
    return readIntAttribute(element, name, defaultValue ? 1 : 0) != 0;
}

double readDoubleAttribute(const QDomElement &element, const QString &name, double defaultValue)
{
    if (!element.hasAttribute(name))
        return defaultValue;
    bool ok = false;
    const double value = percentDecode(element.attribute(name)).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : defaultValue;
}

QChar readCharAttribute(const QDomElement &element, const QString &name, QChar defaultChar)
{
    const QString text = readTextAttribute(element, name);
    return text.isEmpty() ? defaultChar : text.at(0);
}

QColor readColorAttribute(const QDomElement &element, const QString &name,
                          const QColor &defaultColor)
{
    if (!element.hasAttribute(name))
        return defaultColor;
    // The default stands for a missing attribute only. One that is present goes to colorFromText
    // whatever its text, even when empty.
    return colorFromText(percentDecode(element.attribute(name)));
}

QStringList readTextListAttribute(const QDomElement &element, const QString &name)
{
    const QString value = element.attribute(name);
    if (value.isEmpty())
        return QStringList();
    // Splitting comes before decoding, so a separator that is encoded inside an item does not cut
    // that item in two.
    return percentDecodeList(splitUnitSeparated(value));
}

QList<int> readIntListAttribute(const QDomElement &element, const QString &name)
{
    QList<int> numbers;
    for (const QString &item : readTextListAttribute(element, name)) {
        int value = 0;
        // Items that are no number are dropped, not replaced by 0, so later ones move up: "3",
        // "x", "5" gives the two numbers 3 and 5.
        if (parseInt(item, value))
            numbers.append(value);
    }
    return numbers;
}

QPointF readPointAttribute(const QDomElement &element, const QString &name,
                           const QPointF &defaultPoint)
{
    const QStringList parts = readTextListAttribute(element, name);
    if (parts.size() != 2)
        return defaultPoint;
    bool okX = false;
    bool okY = false;
    const double x = parts.at(0).trimmed().toDouble(&okX);
    const double y = parts.at(1).trimmed().toDouble(&okY);
    // One bad coordinate rejects the whole point, so a stored x is never paired with a default y.
    // The limit itself still passes: 10000000 is accepted, 10000001 is not.
    if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y) || std::abs(x) > MaxCoordinate ||
        std::abs(y) > MaxCoordinate) {
        return defaultPoint;
    }
    return QPointF(x, y);
}

bool hasAttributeText(const QDomElement &element, const QString &name)
{
    return !element.attribute(name).isEmpty();
}

QDomElement childElementByTag(const QDomElement &parent, const QString &tag)
{
    if (parent.isNull())
        return QDomElement();
    // Looks at direct children only and takes the first with this tag; further ones are ignored.
    return parent.firstChildElement(tag);
}

QString readChildValue(const QDomElement &parent, const QString &tag, const QString &defaultText)
{
    const QDomElement child = childElementByTag(parent, tag);
    if (child.isNull())
        return defaultText;
    return readTextAttribute(child, valueKey(K::Value), defaultText);
}

int readChildIntValue(const QDomElement &parent, const QString &tag, int defaultValue)
{
    const QDomElement child = childElementByTag(parent, tag);
    if (child.isNull() || !child.hasAttribute(valueKey(K::Value)))
        return defaultValue;
    // Unlike readIntAttribute, this starts from 0: the default covers a missing child or
    // attribute, while text that does not parse gives 0.
    int value = 0;
    parseInt(percentDecode(child.attribute(valueKey(K::Value))), value);
    return value;
}
