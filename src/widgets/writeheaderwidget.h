#pragma once

#include <QWidget>

class QCheckBox;

// Edits whether an output writes its header line, and whether it writes it only into an
// empty file (sheet for workbooks). The second box shows only for the Append write mode
// while the header is written. Holds no option values itself: the owner reads the boxes on
// changed().
class WriteHeaderWidget : public QWidget
{
    Q_OBJECT

public:
    WriteHeaderWidget(QWidget *parent, int writeMode, bool writeHeader, bool headerOnlyIfEmpty);

    bool writeHeader() const;
    bool headerOnlyIfEmpty() const;
    // Stores the WriteMode code and shows or hides "if empty" accordingly.
    void setWriteMode(int mode);

    QCheckBox *writeHeaderBox() const { return m_writeHeaderBox; }
    QCheckBox *ifEmptyBox() const { return m_ifEmptyBox; }

signals:
    // Either box was toggled.
    void changed();

public slots:
    void onWriteHeaderChecked();
    void onFirstAppendOnlyChecked();

private:
    void updateVisibility();

    int m_writeMode = 0;
    QCheckBox *m_writeHeaderBox = nullptr;
    QCheckBox *m_ifEmptyBox = nullptr;
};
