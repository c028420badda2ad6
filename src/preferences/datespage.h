#pragma once

// The Dates page of the preferences dialog: the date formats a value is read with, one per
// line, and two buttons that replace them with the US or the non-US defaults.

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class Settings;

class DatesPage : public QWidget
{
    Q_OBJECT

public:
    // The page loaded from `store` (null: empty).
    explicit DatesPage(Settings *store, QWidget *parent = nullptr);

    // Writes the formats exactly as typed, empty lines included.
    void save(Settings &store) const;

    void onDefaultUSDateFormats();
    void onDefaultNonUSDateFormats();

    QPushButton *m_defaultUSDatesButton = nullptr;
    QPushButton *m_defaultNonUSDatesButton = nullptr;
    QPlainTextEdit *m_dateTextEdit = nullptr;
};
