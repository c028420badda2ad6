#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <vector>

// Reading JSON text into a light tree of values that keeps each number's source text (no
// rounding of long ids, no "0" for tiny values), for the data tree and the JSON readers.

struct JsonMember;

// A JSON value as the tree builder needs it: its type, the text of a scalar (a number as
// written in the source, or as doubleText gives it for a QJsonValue) and, for arrays and
// objects, the elements or members (objects already in QJsonObject key order).
struct JsonItem {
    int type = QJsonValue::Null;
    QString text;
    std::vector<JsonMember> members;
};

struct JsonMember {
    QString key;
    JsonItem value;
};

// Converts a QJsonValue; an undefined value gives type Undefined, which adds no node.
JsonItem itemFromJsonValue(const QJsonValue &value);

// Deepest nesting of arrays and objects that readJsonText accepts.
constexpr int MaxJsonDepth = 1024;

// Reads JSON text strictly (RFC 8259; a leading UTF-8 byte order mark is skipped) into `item`.
// On failure returns false with "Malformed JSON: %1 at line %2, column %3" in *errorMessage.
bool readJsonText(const QByteArray &text, JsonItem &item, QString *errorMessage);
