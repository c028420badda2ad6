#pragma once

#include "transform/transform.h"

#include <QList>
#include <QString>

// The operations of Calculate. The codes live only in memory: options and documents hold
// the display texts of operationName().
enum CalculateOperation {
    CalcAdd = 0,
    CalcSubtract = 1,
    CalcMultiply = 2,
    CalcDivide = 3,
    CalcPower = 4,
    CalcAbs = 5,
    CalcCeiling = 6,
    CalcFloor = 7,
    CalcRound = 8,
    CalcSign = 9,
    CalcIncrement = 10,
    CalcDecrement = 11,
    CalcDayOfWeek = 12,
    CalcDayOfMonth = 13,
    CalcDayOfYear = 14,
    CalcMonth = 15,
    CalcYear = 16,
    CalcMSecsToDateTime = 17,
    CalcDateTimeToMSecs = 18,
    CalcLength = 19,
    CalcLog10 = 20,
    CalcLn = 21,
    CalcModulus = 22,
    CalcWeekOfYear = 23,
    CalcDateToJulianDay = 24,
    CalcLevDistance = 25,
    CalcMaximum = 26,
    CalcMinimum = 27,
    CalcOr = 28,
    CalcAnd = 29,
    CalcXor = 30,
    CalcLog2 = 31,
    CalcIndexOf = 32,
    CalcLastIndexOf = 33,
    CalcJulianDayToDate = 34,
    CalcQuarter = 35,
    CalcWordCount = 36,
    CalcDaysInMonth = 37,
    CalcDaysInYear = 38,
    CalcOccurrences = 39,
    CalcMSecsToTime = 40,
    CalcTimeToMSecs = 41,
    CalcAndBitwise = 42,
    CalcOrBitwise = 43,
    CalcXorBitwise = 44,
    CalcDateTimeAddMSecs = 45,
    CalcDateTimeAddSecs = 46,
    CalcDateTimeAddHours = 47,
    CalcDateTimeAddDays = 48,
    CalcDateTimeAddMonths = 49,
    CalcDateTimeAddYears = 50,
    CalcDateTimeToUTC = 51
};

// Adds one column computed row by row from one or two values (columns or constants) by one
// of 52 operations. Bad values give error texts in their cells, never a failed item.
class TransformCalculate : public Transform
{
public:
    TransformCalculate();

    // "Auto_New_Name", "New_Name", "Operation", "Type1", "Column1", "Constant1", "Type2",
    // "Column2", "Constant2".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformCalculate>(); }
    // The upstream dataset with the new last column. An "Operation" text that names no
    // operation fails the item with the input unchanged.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // The name option follows "Auto_New_Name", each value's column or constant its type, and
    // the second value is shown only for two-value operations. Also sets the value tool tips.
    QList<QPair<QString, bool>> parameterStates() const override;

    // The display text of the code; empty outside 0 to 51.
    static QString operationName(int code);
    // The 52 codes in the order the "Operation" choices list them.
    static QList<int> operationOrder();
    // The first code whose display text equals `text` exactly; 0 (Add) when none does.
    static int operationFromName(const QString &text);
    // True when `text` is exactly the display text of some operation.
    static bool isOperationName(const QString &text);
    // True for the 24 operations that take two values.
    static bool isBinaryOperation(int code);
    // Short name in automatic column names: the symbol of the six symbol operations, else
    // the display text.
    static QString operationKey(int code);
};
