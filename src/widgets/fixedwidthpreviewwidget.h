#pragma once

// Preview of fixed-width sample lines under digit rulers, with the column boundaries drawn
// over the text and the selected columns filled; a click reports the column under it.

#include <QList>
#include <QPlainTextEdit>
#include <QStringList>

class FixedWidthPreviewWidget : public QPlainTextEdit
{
    Q_OBJECT

public:
    // Lines longer than this are cut in the preview, so a huge sample line cannot freeze
    // the text layout; the rulers cover the shown part.
    static constexpr int maxShownLineLength = 10000;

    explicit FixedWidthPreviewWidget(QWidget *parent = nullptr);

    void setLines(const QStringList &lines);
    void setWidths(const QList<int> &widths);
    void setSelectedColumns(const QList<int> &columns);
    int rulerLineCount() const { return m_rulerLines; }
    int maxLineLength() const { return m_maxLineLength; }
    // The column whose span holds the content x position (boundaries belong to the column on
    // their left); -1 beyond the last column.
    int columnAt(double x) const;
    double charWidth() const { return m_charWidth; }
    // The ruler lines for lines of `length` characters: hundreds, tens and units digits,
    // each present once the length needs it.
    static QStringList rulerLines(int length);

signals:
    void colClicked(int colIndex, bool shift);

public slots:
    void onScrolled();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_maxLineLength = 0;
    QList<int> m_widths;
    QList<int> m_selectedColumns;
    int m_rulerLines = 0;
    double m_charWidth = 8;
    double m_lineHeight = 16;
};
