#pragma once

// The editable table of file extensions and their formats on the Input Extensions and
// Output Extensions pages of the preferences.

#include "widgets/tablewidget.h"

#include <QMap>
#include <QStringList>

class QComboBox;

class FileExtensionsTableWidget : public TableWidget
{
    Q_OBJECT

public:
    explicit FileExtensionsTableWidget(QWidget *parent = nullptr);

    // The formats offered (names sorted by code point) and the side's default map.
    void setFormats(const QList<int> &formats, const QMap<QString, int> &defaults);
    // One row per entry in key order. A format the side does not offer shows no choice and is
    // kept as it is unless the user picks one.
    void setExtensions(const QMap<QString, int> &extensions);
    // The map shown; a row without a choice keeps its stored format (Delimited text for a
    // row that never had one). A later row overwrites an earlier one with the same key.
    QMap<QString, int> extensions() const;
    // The smallest combo position offering the format; -1 when none does.
    int comboIndexOfFormat(int format) const;
    // The row's extension: dots removed, lower case, trimmed; empty without a cell item.
    QString rowExtension(int row) const;
    // False with "Extension '%1' appears more than once" for the first repeated extension.
    bool validate(QString &errorText) const;

    QStringList formatNames;
    QMap<int, int> formatOfIndex;
    QMap<QString, int> defaultExtensions;

signals:
    void contentChanged();

public slots:
    void onAdd();
    void onDel();
    void onDefault();

private:
    QComboBox *makeComboBox(int row, int index);
};
