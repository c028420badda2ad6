#pragma once

#include "widgets/tablewidgetwithborders.h"

// Read-only value table of the exploration dialogs: a hint text while empty, a height that
// fits its rows, and copying of the selected block as comma-separated text (quoted where a
// value needs it) and as an HTML table (values escaped). A cell's Qt::UserRole text, when
// not empty, is the value copied in place of its display text.
class ValuesTableWidget : public TableWidgetWithBorders
{
    Q_OBJECT

public:
    explicit ValuesTableWidget(QWidget *parent);
    void setEmptyText(const QString &text) { m_emptyText = text; }
    // Puts the first selected range on the clipboard (hidden columns left out, a hidden row
    // as an empty line), with the header line when asked.
    void copySelected(bool withHeader);
    QSize sizeHint() const override;

public slots:
    void onCopySelectedWithHeader() { copySelected(true); }
    void onCopySelectedWithoutHeader() { copySelected(false); }
    void onHorizontalHeaderRightClicked(const QPoint &pos);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void runCopyMenu(const QPoint &globalPos);

    QString m_emptyText;
};
