#pragma once

// The XML options of an output (the texts around the root, the root and row names) and their
// document attributes.

#include "output/outputoptionsgroup.h"

#include <QString>

// The XML options, with the values a new item starts with.
struct XmlWriteOptions {
    // Written as they stand before and after the root element.
    QString aboveRoot;
    QString rootName = QStringLiteral("root");
    QString belowRoot;
    QString rowName = QStringLiteral("record");
};

class XmlOutputOptions : public OutputOptionsGroup
{
public:
    void read(const QDomElement &element, int version, OutputRecord &record) const override;
    void write(QDomElement &element, const OutputNode &output) const override;
};
