// Times of the Verify rules and Unique option editors, run by hand on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen ruleeditors [VERIFY_COLUMNS [UNIQUE_COLUMNS]]
// On a generated 500-column dataset: building the Verify tree, expanding every row (each
// column makes its editors then), one check change and uncheck all (each with its write into
// the option); on a generated 10,000-column dataset: building the Unique editor and Apply to
// every column.
#include "data/dataset.h"
#include "data/enumerations.h"
#include "editors/uniqueparameterwidget.h"
#include "editors/verifyrulesparameterwidget.h"
#include "transform/parameter.h"
#include "transform/parameterkinds.h"
#include "transform/records/verifyrule.h"
#include "widgets/verifyruleswidget.h"

#include "support/scratchsettings.h"
#include "support/stubitem.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QToolButton>

#include <cstdio>
#include <ctime>

namespace
{

double cpuMilliseconds()
{
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

double cpuStart = 0;

void restart(QElapsedTimer &timer)
{
    timer.restart();
    cpuStart = cpuMilliseconds();
}

void report(const char *what, const QElapsedTimer &timer)
{
    std::printf("%-52s %8.1f ms wall %8.1f ms cpu\n", what, timer.nsecsElapsed() / 1e6,
                cpuMilliseconds() - cpuStart);
}

void fill(StubItem &source, int columns)
{
    QStringList header;
    QStringList row;
    for (int c = 0; c < columns; ++c) {
        header << QStringLiteral("Column %1").arg(c + 1);
        row << QString::number(c);
    }
    source.setData(header, {row, row, row});
    source.setStatus(StatusDone, false);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ScratchSettings scratch;
    namespace T = ParameterType;
    const int verifyColumns = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    const int uniqueColumns = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000;
    QElapsedTimer timer;
    timer.start();

    {
        StubItem source;
        fill(source, verifyColumns);
        Parameter option(T::VerifyRules, QStringLiteral("Rules"), QStringLiteral("Verify rules"),
                         &source);
        // Every column listed with a checked rule, so uncheck all has work in every column.
        VerifyRuleSet rules;
        for (int c = 0; c < verifyColumns; ++c) {
            QList<VerifyRule> list = rules.columnRules(source.ref(c));
            list[0].active = true;
            rules.setColumnRules(source.ref(c), list);
        }
        option.setValue(verifyRulesToVariant(rules));

        restart(timer);
        VerifyRulesParameterWidget editor(nullptr, &option);
        std::printf("Verify on %d columns, Unique on %d columns\n", verifyColumns, uniqueColumns);
        report("Verify: build the tree", timer);
        editor.resize(600, 800);
        editor.show();
        app.processEvents();

        // Check change and uncheck all, first on the tree as built (column editors not made),
        // then after expand all.
        for (const char *state : {"built", "expanded"}) {
            if (QByteArray(state) == "expanded") {
                option.setValue(verifyRulesToVariant(rules));
                editor.updateFromParameter();
                restart(timer);
                editor.onExpandAll();
                app.processEvents();
                report("Verify: expand all (editors made)", timer);
            }
            restart(timer);
            editor.tree()->datasetRuleRow(0)->setCheckState(0, Qt::Checked);
            app.processEvents();
            report(qPrintable(QStringLiteral("Verify, %1: one check change (with its write)")
                                  .arg(QLatin1String(state))),
                   timer);
            restart(timer);
            editor.uncheckButton()->click();
            app.processEvents();
            report(qPrintable(QStringLiteral("Verify, %1: uncheck all (with its write)")
                                  .arg(QLatin1String(state))),
                   timer);
        }
    }

    {
        StubItem source;
        fill(source, uniqueColumns);
        Parameter option(T::Unique, QStringLiteral("Column_Options"),
                         QStringLiteral("Column options"), &source);

        restart(timer);
        UniqueParameterWidget editor(nullptr, &option);
        report("Unique: build", timer);
        editor.resize(600, 800);
        editor.show();
        app.processEvents();

        editor.operationCombo()->setCurrentIndex(uniqueOperationIndex(UniqueSum));
        restart(timer);
        editor.applyButton()->click();
        app.processEvents();
        report("Unique: Apply to all (with its write)", timer);
    }
    return 0;
}
