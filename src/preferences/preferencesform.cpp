/*
 * Makes labels with object names and selects combo box items from stored numbers, falling back to
 * a default when the number does not fit.
 */
#include "preferences/preferencesform.h"

#include <QComboBox>
#include <QLabel>

QLabel *namedLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

void selectComboData(QComboBox *combo, int value, int defaultValue)
{
    int index = combo->findData(value);
    if (index < 0)
        index = combo->findData(defaultValue);
    combo->setCurrentIndex(index < 0 ? 0 : index);
}

void selectComboIndex(QComboBox *combo, int value, int defaultIndex)
{
    // With three items, 0 to 2 are used directly; -1 or 3 gives defaultIndex.
    combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : defaultIndex);
}
