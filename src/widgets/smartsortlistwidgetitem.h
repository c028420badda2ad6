#pragma once

#include <QListWidgetItem>

// A list item that sorts numbers and dates by value: numbers first (by value), then dates
// in the preferred date formats (by date), then other texts (by character codes); equal
// values are ordered by their text. This is a strict weak ordering, so sorting is stable
// and consistent however the items are mixed.
class SmartSortListWidgetitem : public QListWidgetItem
{
public:
    SmartSortListWidgetitem(const QString &text, QListWidget *list = nullptr);

    bool operator<(const QListWidgetItem &other) const override;

    // The ordering on two texts, with the given preferred date formats.
    static bool lessThan(const QString &left, const QString &right, const QStringList &dateFormats);
};
