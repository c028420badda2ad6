// Impute: option states, the warning cap, and the indexed matching against the plain rule
// (every empty row compared with every filled row) on small generated data.

#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "data/numberstatistics.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transforms/other/transformimpute.h"

#include <QLocale>
#include <QMap>
#include <QRandomGenerator>
#include <QtTest>

// These cases call execute() directly on StubItem inputs instead of going through a fixture. The
// order matters: createParameters() first, since the options are looked up afterwards, then the
// option values, then execute().
class TstTransformImpute : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void optionStates();
    void warningCap();
    void matchingAgreesWithPlainRule_data();
    void matchingAgreesWithPlainRule();
};

namespace
{

// Takes column numbers counted from 1. The option itself converts the list to its variant form, so
// callers need not know how it stores columns.
void setColumns(Parameter *option, const QList<int> &numbers)
{
    QList<ColumnNumber> list;
    for (int n : numbers)
        list << ColumnNumber(n);
    option->setValue(option->columnNumbersToVariant(list));
}

// The matching rule as stated: for every empty row, every filled row in order; the value
// of the matches by mode (first in text order) or by mean / median.
QStringList plainMatching(const Dataset &data, int column, const QList<int> &keys, bool best,
                          bool matchCase, int using_)
{
    QStringList out;
    // The key stays a list of cells instead of one joined text, so {"a", ""} and {"", "a"} can't
    // be confused. Without matchCase both sides are lowered, which makes "A" equal "a".
    auto key = [&](int r) {
        QStringList cells;
        for (int k : keys) {
            const QString cell = data.cell(RowIndex(r), ColumnIndex(k));
            cells << (matchCase ? cell : cell.toLower());
        }
        return cells;
    };
    // Filled cells are passed through as they are; only empty ones are worked out, and always from
    // the original data, so a value filled earlier never serves as a match for a later row.
    for (int e = 0; e < data.rowCount(); ++e) {
        const QString own = data.cell(RowIndex(e), ColumnIndex(column));
        if (!own.isEmpty()) {
            out << own;
            continue;
        }
        const QStringList ke = key(e);
        QList<int> matches;
        int top = 0;
        for (int f = 0; f < data.rowCount(); ++f) {
            if (data.cell(RowIndex(f), ColumnIndex(column)).isEmpty())
                continue;
            const QStringList kf = key(f);
            int score = 0;
            for (int j = 0; j < ke.size(); ++j)
                score += ke.at(j) == kf.at(j) ? 1 : 0;
            // An exact match needs every key cell equal, so a score of 3 for three keys.
            if (!best) {
                if (score == ke.size())
                    matches << f;
            } else if (score > top) {
                // A higher score drops all earlier matches. With scores 0, 1, 1, 2 for rows f0 to
                // f3 the list goes {f0}, {f1}, {f1, f2}, {f3}.
                matches = {f};
                top = score;
            } else if (score == top) {
                // As top starts at 0, filled rows that share no key cell are collected too, until
                // one scores higher. If none does, every filled row counts as a match.
                matches << f;
            }
        }
        QString value;
        if (!matches.isEmpty() && using_ == 2) {
            // QMap iterates in key order, so the first entry with the highest count is the tie
            // winner by text: if "10" and "4" both occur twice, "10" is taken.
            QMap<QString, int> counts;
            for (int f : matches)
                ++counts[data.cell(RowIndex(f), ColumnIndex(column))];
            int most = 0;
            for (int c : counts)
                most = qMax(most, c);
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                if (it.value() == most) {
                    value = it.key();
                    break;
                }
            }
        } else if (!matches.isEmpty()) {
            QList<double> numbers;
            for (int f : matches) {
                bool ok = false;
                const double v =
                    textToDouble(data.cell(RowIndex(f), ColumnIndex(column)), false, false, &ok);
                // Text that is not a number, such as "x", is left out of the mean or median. If no
                // match is numeric, the cell stays empty.
                if (ok)
                    numbers << v;
            }
            if (!numbers.isEmpty())
                value = doubleText(using_ == 0 ? meanValue(numbers) : medianValue(numbers));
        }
        out << value;
    }
    return out;
}

} // namespace

void TstTransformImpute::initTestCase()
{
    // The expected summary "1,200 changed" depends on the locale's digit grouping, so the locale
    // is fixed instead of taken from the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformImpute::optionStates()
{
    TransformImpute transform;
    transform.createParameters({}, false);
    for (const auto &state : transform.parameterStates())
        QVERIFY(!state.second);
    // Until Of asks for matching rows, all reported options are disabled. The comparison below
    // also fixes the order in which they are reported.
    transform.parameter("Of")->setValue(QStringLiteral("Rows with matching values for:"));
    const QList<QPair<QString, bool>> expected = {
        {"Matching_Columns", true}, {"Match_Type", true}, {"Case_Sensitive", true}};
    QCOMPARE(transform.parameterStates(), expected);
}

void TstTransformImpute::warningCap()
{
    // Every empty row has two tied modes among its matches: one warning per row.
    QList<QStringList> rows;
    // Each key i occurs in three rows, so the empty one matches exactly one "a" and one "b", a
    // tie. That gives 1200 possible warnings, 200 more than are kept.
    for (int i = 0; i < 1200; ++i) {
        const QString k = QString::number(i);
        rows << QStringList{k, "a"} << QStringList{k, "b"} << QStringList{k, ""};
    }
    StubItem input(makeDataset(rows, {"k", "v"}));
    TransformImpute transform;
    // The second pass reuses the same transform, so a warning count carried over from the first
    // would show up as a different total.
    for (int run = 0; run < 2; ++run) {
        transform.createParameters({&input}, false);
        setColumns(transform.parameter("Columns"), {2});
        transform.parameter("Of")->setValue(QStringLiteral("Rows with matching values for:"));
        setColumns(transform.parameter("Matching_Columns"), {1});
        transform.clearMessages();
        bool failed = true;
        const Dataset result = transform.execute({&input}, failed);
        QVERIFY(!failed);
        // 1000 warnings plus the closing "...etc" entry. The cap limits only the messages: all
        // 1200 cells are still filled, as the summary shows.
        QCOMPARE(transform.warnings().size(), 1001);
        QCOMPARE(transform.warnings().last(), QStringLiteral("\n...etc"));
        QVERIFY(transform.warnings().first().endsWith("for row 3:\na,b\nJust 'a' was used as "
                                                      "the mode value"));
        QCOMPARE(transform.summary(), QStringLiteral("1,200 changed"));
    }
}

void TstTransformImpute::matchingAgreesWithPlainRule_data()
{
    QTest::addColumn<bool>("best");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("using_");
    for (int using_ = 0; using_ < 3; ++using_) {
        const QByteArray u = QByteArray::number(using_);
        QTest::newRow("exact " + u) << false << true << using_;
        QTest::newRow("exact folded " + u) << false << false << using_;
        QTest::newRow("best " + u) << true << true << using_;
        QTest::newRow("best folded " + u) << true << false << using_;
    }
}

void TstTransformImpute::matchingAgreesWithPlainRule()
{
    QFETCH(bool, best);
    QFETCH(bool, matchCase);
    QFETCH(int, using_);
    // The fixed seed produces the same 300 rows for each case, so a mismatch can be reproduced.
    QRandomGenerator random(42);
    // "a" and "A" are equal only when case is ignored, and the empty text makes empty key cells
    // match one another.
    const QStringList keyTexts{"a", "A", "b", "", "c"};
    QList<QStringList> rows;
    for (int i = 0; i < 300; ++i) {
        // v runs from 0 to 11: 0 to 2 give an empty cell to fill, 3 gives the non-numeric "x", and
        // 4 to 11 give numbers, of which "10" and "11" sort before "4" as text. The braces fix the
        // order of the draws from left to right.
        const int v = random.bounded(12);
        rows << QStringList{keyTexts.at(random.bounded(keyTexts.size())),
                            keyTexts.at(random.bounded(keyTexts.size())),
                            keyTexts.at(random.bounded(keyTexts.size())),
                            v < 3 ? QString()
                                  : (v == 3 ? QStringLiteral("x") : QString::number(v))};
    }
    const Dataset data = makeDataset(rows, {"k1", "k2", "k3", "v"});
    StubItem input(data);
    TransformImpute transform;
    transform.createParameters({&input}, false);
    setColumns(transform.parameter("Columns"), {4});
    // The position in this list is the meaning of using_ in plainMatching(): 0 mean, 1 median, 2
    // mode.
    transform.parameter("Using")->setValue(QStringList{"Average", "Median", "Mode"}.at(using_));
    transform.parameter("Of")->setValue(QStringLiteral("Rows with matching values for:"));
    setColumns(transform.parameter("Matching_Columns"), {1, 2, 3});
    transform.parameter("Match_Type")
        ->setValue(best ? QStringLiteral("Best match") : QStringLiteral("Exact match"));
    transform.parameter("Case_Sensitive")->setValue(matchCase);
    bool failed = true;
    const Dataset result = transform.execute({&input}, failed);
    QVERIFY(!failed);
    // The options named columns 4 and 1 to 3 counting from 1; here the same columns are 3 and 0 to
    // 2.
    QCOMPARE(columnOf(result, 3), plainMatching(data, 3, {0, 1, 2}, best, matchCase, using_));
}

QTEST_GUILESS_MAIN(TstTransformImpute)
#include "tst_transformimpute.moc"
