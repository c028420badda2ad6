#pragma once

#include <QChar>
#include <QWidget>

class HighlightEmptyLineEdit;
class QComboBox;

// The delimiter chooser of input and output items: a combo box of delimiter names and a
// one-character field for a custom delimiter, shown only while "Custom" is chosen.
class DelimWidget : public QWidget
{
    Q_OBJECT

public:
    // `delimiter` is a Delimiter code; a code the list does not hold (also one outside 0-9
    // from a document) selects the first item.
    DelimWidget(QWidget *parent, int delimiter, QChar customChar, bool offerAutomatic);

    // The chosen Delimiter code (0-9).
    int delimiter() const;
    // The custom character; the null character when the field is empty.
    QChar customDelimiter() const;

    QComboBox *comboBox() const { return m_comboBox; }
    HighlightEmptyLineEdit *customEdit() const { return m_customEdit; }

signals:
    void delimChanged();

public slots:
    void onComboChanged();

private:
    QComboBox *m_comboBox = nullptr;
    HighlightEmptyLineEdit *m_customEdit = nullptr;
};
