// The value readers and writers of the document format: attributes and child values,
// percent-encoded, with their defaults.

#include "data/documentvalues.h"

#include "data/documentkeys.h"
#include "data/textutils.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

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

// Leaves value untouched when the text is no int, so a caller can preset its fallback and ignore
// the result, as readIntAttribute() does. Surrounding spaces are accepted; "12.5" or a number too
// large for int is not.
bool parseInt(const QString &text, int &value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

QString pointPart(double value)
{
    return percentEncode(realToText(value));
}

} // namespace

// The default goes through percentDecode() too, so it must be given in encoded form: a default of
// "%20" yields one space, and a literal percent sign has to be passed as "%25".
QString readTextAttribute(const QDomElement &element, const QString &name,
                          const QString &defaultText)
{
    if (!element.hasAttribute(name))
        return percentDecode(defaultText);
    return percentDecode(element.attribute(name));
}

// Percent sequences stay in place, for values such as option texts that must be split into fields
// before each field is decoded.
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
    if (element.hasAttribute(name))
        parseInt(percentDecode(element.attribute(name)), value);
    return value;
}

// Every number except 0 counts as true. A word such as "true" does not parse as a number and
// therefore gives the default.
bool readBoolAttribute(const QDomElement &element, const QString &name, bool defaultValue)
{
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

// The default stands for a missing attribute only; a text that is present goes to colorFromText()
// whatever it holds. writeColorAttribute() leaves out an invalid color, which then reads back as
// the default.
QColor readColorAttribute(const QDomElement &element, const QString &name,
                          const QColor &defaultColor)
{
    if (!element.hasAttribute(name))
        return defaultColor;
    return colorFromText(percentDecode(element.attribute(name)));
}

QStringList readTextListAttribute(const QDomElement &element, const QString &name)
{
    const QString value = element.attribute(name);
    if (value.isEmpty())
        return QStringList();
    // Splitting comes before decoding, so that a separator inside an item, still encoded at this
    // point, does not cut the item in two.
    return percentDecodeList(splitUnitSeparated(value));
}

// Items that do not parse are dropped rather than replaced, so later numbers move up: items 3, x,
// 5 give the list 3, 5.
QList<int> readIntListAttribute(const QDomElement &element, const QString &name)
{
    QList<int> numbers;
    for (const QString &item : readTextListAttribute(element, name)) {
        int value = 0;
        if (parseInt(item, value))
            numbers.append(value);
    }
    return numbers;
}

// The default replaces the whole point as soon as one coordinate is unusable; a good x is never
// combined with a default y. Coordinates of exactly MaxCoordinate either way are still accepted.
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
    // The finite checks are needed beside the range checks, because a NaN compares false with
    // MaxCoordinate and would pass them.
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
    return parent.firstChildElement(tag);
}

QString readChildValue(const QDomElement &parent, const QString &tag, const QString &defaultText)
{
    const QDomElement child = childElementByTag(parent, tag);
    if (child.isNull())
        return defaultText;
    return readTextAttribute(child, valueKey(K::Value), defaultText);
}

// A missing child or "value" attribute gives defaultValue, while a value that is present but does
// not parse gives 0.
int readChildIntValue(const QDomElement &parent, const QString &tag, int defaultValue)
{
    const QDomElement child = childElementByTag(parent, tag);
    if (child.isNull() || !child.hasAttribute(valueKey(K::Value)))
        return defaultValue;
    int value = 0;
    parseInt(percentDecode(child.attribute(valueKey(K::Value))), value);
    return value;
}

// Gives the fewest digits that read back to the same double, so 0.1 becomes "0.1".
// QString::number() ignores the user's locale, which keeps the decimal point a dot in every file.
QString realToText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QDomDocument newDomDocument(const QString &doctypeName)
{
    QDomImplementation implementation;
    return QDomDocument(implementation.createDocumentType(doctypeName, QString(), QString()));
}

void appendValueElement(QDomDocument &document, QDomElement &parent, const QString &name,
                        const QString &text)
{
    QDomElement e = document.createElement(name);
    writeTextAttribute(e, K::Value, text);
    parent.appendChild(e);
}

void appendIntValueElement(QDomDocument &document, QDomElement &parent, const QString &name,
                           int number)
{
    QDomElement e = document.createElement(name);
    writeIntAttribute(e, K::Value, number);
    parent.appendChild(e);
}

// With skipIfEmpty an empty text writes nothing, and an attribute already on the element keeps its
// value. Pass encode as false for joined lists: their items are already encoded, and encoding the
// whole would also encode the raw separators that the reader splits at.
void writeTextAttribute(QDomElement &element, const QString &name, const QString &text,
                        bool skipIfEmpty, bool encode)
{
    if (skipIfEmpty && text.isEmpty())
        return;
    element.setAttribute(name, encode ? percentEncode(text) : text);
}

void writeIntAttribute(QDomElement &element, const QString &name, int value)
{
    element.setAttribute(name, QString::number(value));
}

void writeBoolAttribute(QDomElement &element, const QString &name, bool value)
{
    writeIntAttribute(element, name, value ? 1 : 0);
}

void writeDoubleAttribute(QDomElement &element, const QString &name, double value)
{
    // The encoding matters for exponents: 1e20 becomes "1e+20", whose plus sign is stored as
    // "%2B".
    element.setAttribute(name, percentEncode(realToText(value)));
}

void writeColorAttribute(QDomElement &element, const QString &name, const QColor &color)
{
    if (color.isValid())
        element.setAttribute(name, percentEncode(colorToText(color)));
}

void writeTextListAttribute(QDomElement &element, const QString &name, const QStringList &list)
{
    writeTextAttribute(element, name, joinUnitSeparated(percentEncodeList(list)), true, false);
}

void writeIntListAttribute(QDomElement &element, const QString &name, const QList<int> &list)
{
    QStringList numbers;
    numbers.reserve(list.size());
    for (const int number : list)
        numbers.append(QString::number(number));
    // Digits and the minus sign are the same in percent-encoded form, so the numbers are joined
    // without encoding them.
    writeTextAttribute(element, name, joinUnitSeparated(numbers), true, false);
}

void writePointAttribute(QDomElement &element, const QString &name, const QPointF &point)
{
    element.setAttribute(name, pointPart(point.x()) + unitSeparator() + pointPart(point.y()));
}

// Writes the older "^" form, for example "1.5^-2" for the point (1.5, -2). A coordinate text
// cannot hold a raw "^", so the separator stays unambiguous.
void writeCaretPointAttribute(QDomElement &element, const QString &name, const QPointF &point)
{
    element.setAttribute(name, pointPart(point.x()) + QLatin1Char('^') + pointPart(point.y()));
}

void writeCharAttribute(QDomElement &element, const QString &name, QChar c)
{
    element.setAttribute(name, percentEncode(QString(c)));
}

// Turns a path with a drive letter or backslashes into one with forward slashes and no drive:
// "C:\data\a.csv" becomes "/data/a.csv" unless a file of the original name exists. Other paths are
// only trimmed.
QString normalizeWindowsPath(const QString &path)
{
    QString p = path.trimmed();
    // A name that exists as it stands (a backslash is a valid character here) is kept.
    if (p.isEmpty() || QFileInfo::exists(p))
        return p;
    // The drive counts only when a slash, a backslash or the end follows the colon, so a name such
    // as "a:b.csv" keeps its first two characters.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:(?=[\\\\/]|$)"));
    const bool hadDrive = drive.match(p).hasMatch();
    if (!hadDrive && !p.contains(QLatin1Char('\\')))
        return p;
    if (hadDrive)
        p.remove(0, 2);
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A bare "C:" has nothing left once the drive is removed; it stands for the root instead of
    // becoming an empty path.
    if (hadDrive && p.isEmpty())
        p = QStringLiteral("/");
    return p;
}
