/*
 * Checks how the interpolating transform sets up its options, picks columns, computes values and
 * reacts to swapped inputs. The fixture places two stub items one above the other;
 * createParameters() ties the options to them, and only then can columns be chosen and execute()
 * be called. The calculation runs on plain and on compact inputs with the same expected values.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/merge/transforminterpolate.h"

#include <QtTest>

#include <memory>

// Interpolate's option handling and the cases golden folders cannot show (inputs without a
// header, the column defaults of a new item); the numbers themselves are covered by the
// folders under tests/fixtures/transforms/Interpolate.

namespace
{

struct InterpolateFixture {
    StubItem top;
    StubItem bottom;
    // Declared after the two items so that it is destroyed before them; its options hold pointers
    // to them as source nodes.
    std::unique_ptr<TransformInterpolate> interpolate{new TransformInterpolate};

    InterpolateFixture()
    {
        top.setPos(0, 0);
        bottom.setPos(0, 100);
    }
    QList<SourceItem *> inputs() { return {&top, &bottom}; }
    Parameter *option(const char *name) { return interpolate->parameter(QLatin1String(name)); }
    void setColumn(const char *name, int number)
    {
        // The column number counts from 1 and is resolved by the option itself, so
        // createParameters() must have run and the source item must already have its data.
        option(name)->setValue(option(name)->columnRefVariantAt(number));
    }
};

} // namespace

class TstTransformInterpolate : public QObject
{
    Q_OBJECT

private slots:
    void optionsAndStates();
    void numericColumnsChosenForANewItem();
    void headerlessTopAndTies_data();
    void headerlessTopAndTies();
    void swapFollowsItems();
};

void TstTransformInterpolate::optionsAndStates()
{
    InterpolateFixture f;
    f.interpolate->createParameters(f.inputs(), false);
    QStringList order;
    for (const Parameter *option : f.interpolate->parameters())
        order.append(option->name());
    // The order is compared as well as the names, so adding or moving an option fails here.
    QCOMPARE(order,
             (QStringList{"Auto_New_Name", "New_Name", "Top_Sample_Column", "Bottom_Sample_Column",
                          "Bottom_Value_Column", "Interpolation_Type"}));
    QCOMPARE(f.option("Interpolation_Type")->stringValue(), QStringLiteral("Linear"));
    QCOMPARE(f.option("Bottom_Sample_Column")->toolTip(),
             QStringLiteral("Select a column in the bottom upstream dataset matching "
                            "'Top sample column'."));
    QCOMPARE(f.option("Interpolation_Type")->toolTip(),
             QStringLiteral("The type of interpolation.\nClick the ? button for more details."));
    QCOMPARE(f.option("Bottom_Value_Column")->sourceNode(), &f.bottom);
    using State = QPair<QString, bool>;
    // The state of New_Name is the opposite of Auto_New_Name: false while automatic naming is on,
    // true once it is switched off.
    QCOMPARE(f.interpolate->parameterStates(), QList<State>{State("New_Name", false)});
    f.option("Auto_New_Name")->setValue(false);
    QCOMPARE(f.interpolate->parameterStates(), QList<State>{State("New_Name", true)});

    // setUpstream gives both bottom options the second item, not one item each.
    StubItem other;
    f.interpolate->setUpstream({&f.top, &other}, true);
    QCOMPARE(f.option("Bottom_Sample_Column")->sourceNode(), &other);
    QCOMPARE(f.option("Bottom_Value_Column")->sourceNode(), &other);
}

void TstTransformInterpolate::numericColumnsChosenForANewItem()
{
    InterpolateFixture f;
    f.top.setData({"name", "x"}, {{"a", "1"}, {"b", "2"}});
    f.bottom.setData({"label", "x", "y"}, {{"p", "1", "10"}, {"q", "2", "20"}});
    // Passing true asks for column defaults. The text columns "name" and "label" are passed over,
    // so the samples come from column 2 of both inputs, and the value column is the next numeric
    // one, 3, rather than the sample column again.
    f.interpolate->createParameters(f.inputs(), true);
    QCOMPARE(f.option("Top_Sample_Column")->columnNumber().value(), 2);
    QCOMPARE(f.option("Bottom_Sample_Column")->columnNumber().value(), 2);
    QCOMPARE(f.option("Bottom_Value_Column")->columnNumber().value(), 3);
}

void TstTransformInterpolate::headerlessTopAndTies_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("values");
    // Samples (0, 0) and (10, 100); x 2.5, 5, 6 and 10.
    QTest::newRow("linear") << "Linear" << QStringList{"25", "50", "60", "100"};
    // The nearest sample wins: 2.5 takes 0 and 6 takes 100. At 5 both are equally far away, and
    // the lower one gives 0.
    QTest::newRow("piecewise, a tie goes to the lower sample")
        << "Piecewise" << QStringList{"0", "0", "100", "100"};
}

void TstTransformInterpolate::headerlessTopAndTies()
{
    QFETCH(QString, type);
    QFETCH(QStringList, values);
    // Inputs held as strings and as read (compact columns, whose cells are read from the
    // arenas without being made).
    const Dataset top = makeDataset({{"2.5"}, {"5"}, {"6"}, {"10"}});
    // The samples stand in descending order, so the expected values also depend on the transform
    // coping with unsorted input.
    const Dataset bottom = makeDataset({{"10", "100"}, {"0", "0"}}, {"x", "Price"});
    for (const bool compact : {false, true}) {
        InterpolateFixture f;
        f.top.setData(compact ? compactDataset(top, 2) : top);
        f.bottom.setData(compact ? compactDataset(bottom, 1) : bottom);
        f.interpolate->createParameters(f.inputs(), false);
        f.setColumn("Top_Sample_Column", 1);
        f.setColumn("Bottom_Sample_Column", 1);
        f.setColumn("Bottom_Value_Column", 2);
        f.option("Interpolation_Type")->setValue(type);
        // Starts as true so that the check below proves execute() cleared it.
        bool failed = true;
        const Dataset result = f.interpolate->execute(f.inputs(), failed);
        QVERIFY(!failed);
        // The top has no header, so its column is named by its number; the new column takes its
        // name from the header of the bottom value column.
        QCOMPARE(result.headerNames(), (QStringList{"1", "Interpolate Price"}));
        QCOMPARE(columnOf(result, 1), values);
        QCOMPARE(f.interpolate->summary(), QStringLiteral("4 values interpolated"));
        std::vector<CompactColumn::Piece> pieces;
        for (const StubItem *item : {&f.top, &f.bottom}) {
            const CompactColumns columns = item->dataset()->compactColumns();
            // Plain inputs have no compact columns, so the inner loop does work only in the
            // compact pass. There pieces() must still succeed after execute(), which shows that
            // the run did not turn the columns into ordinary cells.
            QCOMPARE(columns.isEmpty(), !compact);
            for (const std::shared_ptr<CompactColumn> &column : columns)
                QVERIFY(column->pieces(&pieces));
        }
    }
}

void TstTransformInterpolate::swapFollowsItems()
{
    InterpolateFixture f;
    f.top.setData({"x"}, {{"1"}});
    f.bottom.setData({"x", "y"}, {{"1", "2"}});
    f.interpolate->createParameters(f.inputs(), false);
    f.setColumn("Top_Sample_Column", 1);
    f.setColumn("Bottom_Sample_Column", 1);
    f.setColumn("Bottom_Value_Column", 2);
    // Setting up the options is enough for the order to be known here; no execute() has come
    // before.
    QVERIFY(!f.interpolate->inputOrderChanged(f.inputs()));
    f.bottom.setPos(0, -10);
    // At y -10 the former bottom is now above the top at 0. The call does more than answer: once
    // it returns, the options point at the items by their new places.
    QVERIFY(f.interpolate->inputOrderChanged({&f.bottom, &f.top}));
    QCOMPARE(f.option("Top_Sample_Column")->sourceNode(), &f.bottom);
    QCOMPARE(f.option("Bottom_Sample_Column")->sourceNode(), &f.top);
    QCOMPARE(f.option("Bottom_Value_Column")->sourceNode(), &f.top);
    // The value column was number 2, but the item now at the bottom has one column, so the choice
    // is lost and the number is 0.
    QCOMPARE(f.option("Bottom_Value_Column")->columnNumber().value(), 0);
}

QTEST_GUILESS_MAIN(TstTransformInterpolate)
#include "tst_transforminterpolate.moc"
