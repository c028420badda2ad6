#pragma once

#include "data/indexes.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class ColumnTexts;
class Dataset;

// One value of a Calculate row: a column of the upstream dataset or a constant text.
struct CalculateValue {
    bool isColumn = true;
    // 1-based number of the chosen column; 0 when none is chosen or it is gone.
    int number = 0;
    ColumnIndex index = ColumnIndex(0);
    QString constant;
    // The column's name as messages quote it.
    QString columnName;
};

// The evaluation of one Calculate run: settled once (operation, values, date formats), then
// asked for one cell per row. Collects the capped messages and the counts.
class CalculateRun
{
public:
    // Per-run message cap: failed checks beyond it are only counted.
    static const int MessageCap = 5;

    // `data` is the upstream dataset and must outlive the run. `dateFormats` are the
    // preferred date formats in order.
    CalculateRun(const Dataset &data, int operation, const CalculateValue &value1,
                 const CalculateValue &value2, const QStringList &dateFormats);
    ~CalculateRun();

    // The cell of `row` (0-based); counts the row when it succeeds.
    QString evaluate(int row);

    int successCount() const { return m_successes; }
    int errorCount() const { return m_errors; }
    // The messages written (at most MessageCap).
    const QStringList &messages() const { return m_messages; }
    // The messages, then "+ n other(s)" for the checks not written, then an empty line;
    // empty when nothing failed.
    QStringList warningLines() const;

    bool value1IsDate() const { return m_date1; }
    bool value2IsDate() const { return m_date2; }
    QString dateFormat1() const { return m_format1; }
    QString dateFormat2() const { return m_format2; }

private:
    // Records a failed check: the cell text, the message while under the cap, the count.
    void fail(QString &cell, const QString &cellText, const QString &message);
    // The column form of a message when the value is a column, else the short form, each
    // with the value text and the 1-based row filled in one pass.
    QString valueMessage(const CalculateValue &value, const QString &columnForm,
                         const QString &shortForm, const QString &text, int row) const;
    void detectDates(const QStringList &dateFormats);
    bool detectValue(const CalculateValue &value, const QStringList &formats,
                     QString &format) const;

    bool textRule(const QString &text1, const QString &text2, QString &cell) const;
    bool booleanRule(const QString &text1, const QString &text2, int row, QString &cell);
    bool numberRule(const QString &text1, const QString &text2, int row, QString &cell);
    bool integerRule(const QString &text1, const QString &text2, int row, QString &cell);
    bool unaryNumberRule(const QString &text, int row, QString &cell);

    // Dates, date-times and times (calculaterun_dates.cpp).
    bool dateArithmetic(const QString &text1, const QString &text2, int row, QString &cell);
    bool dateTimeAddition(const QString &text1, const QString &text2, int row, QString &cell);
    bool unaryDateRule(const QString &text, int row, QString &cell);
    bool conversion(const QString &text, int row, QString &cell);
    bool dateExpected(const QString &text, const CalculateValue &value, int row, QString &cell);
    // textToDate with value 1's (or value 2's) format, remembering the texts already read:
    // a date column repeats its days, and reading a date with a format is slow.
    QDate readDate(const QString &text, bool second);

    const Dataset &m_data;
    // The texts of the columns the values name, read from the arenas of compact columns
    // (their cells not made); null for a constant.
    std::unique_ptr<ColumnTexts> m_texts1;
    std::unique_ptr<ColumnTexts> m_texts2;
    const int m_operation;
    const bool m_binary;
    const CalculateValue m_value1;
    const CalculateValue m_value2;
    bool m_date1 = false;
    bool m_date2 = false;
    QString m_format1;
    QString m_format2;
    QHash<QString, QDate> m_dates1;
    QHash<QString, QDate> m_dates2;
    int m_errors = 0;
    int m_successes = 0;
    QStringList m_messages;
};
