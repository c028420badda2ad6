// Times of the rename and filter term editors, run by hand on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen termeditors
// Prints the time of filling the rename table with a generated 10,000-column dataset, of its
// first show, of one bulk button (upper case) and of one filter keystroke over it, and of
// pasting 10,000 filter terms and 10,000 replace terms (one write each).
#include "editors/filtercolumnsparameterwidget.h"
#include "editors/renamecolumnsparameterwidget.h"
#include "editors/replacetermsparameterwidget.h"
#include "transform/parameter.h"
#include "transform/records/columnrename.h"
#include "transform/records/filterterms.h"
#include "transform/records/replaceterm.h"

#include "support/scratchsettings.h"
#include "support/stubitem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

namespace
{

// The write count is a running total held by the caller, so a line shows the writes since the
// caller last zeroed it, not those of the timed step alone.
void report(const QString &what, const QElapsedTimer &timer, int writes)
{
    std::printf("%-48s %8.1f ms  (%d write(s))\n", qPrintable(what), timer.nsecsElapsed() / 1e6,
                writes);
    // Flushed per line so that a finished figure shows before the next long step starts, even when
    // the output goes to a pipe or file.
    std::fflush(stdout);
}

// Counts the editor's writes by adding one at each valueChanged, whatever its bool argument. The
// lambda keeps the bare pointer, so the counter must outlive the connection; here it is declared
// in main ahead of every editor.
int listen(ParameterWidget *editor, QObject *context, int *writes)
{
    ParameterWidgetReceivers receivers;
    receivers.valueChanged = [writes](bool) { ++*writes; };
    receivers.processNow = [] {};
    receivers.userInteraction = [] {};
    editor->connectSignals(context, receivers);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ScratchSettings scratch;
    // The sizes may be given for a quick look: termeditors [COLUMNS [TERMS]].
    const int columns = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    // Text that is not a number becomes 0, which leaves the pasted text empty.
    const int termCount = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000;
    QStringList header;
    QStringList row;
    for (int i = 0; i < columns; ++i) {
        header << QStringLiteral("Column name %1").arg(i + 1);
        row << QString::number(i);
    }
    // Declared outside the blocks because the options of the first two are given its address, so
    // it must outlive them.
    StubItem source;
    source.setData(header, {row});
    source.setStatus(StatusDone, false);

    QElapsedTimer timer;
    int writes = 0;
    {
        Parameter option(ParameterType::RenameColumns, "RenameColumns", "Columns", &source);
        option.setValue(columnRenamesToVariant({}));
        timer.start();
        // Built after the option it points to, and therefore destroyed before it. Its writes are
        // not yet counted, so the build line shows 0.
        RenameColumnsParameterWidget editor(nullptr, &option);
        report(QStringLiteral("rename: build, %1 columns").arg(columns), timer, writes);
        listen(&editor, &editor, &writes);
        timer.restart();
        editor.resize(600, 800);
        editor.show();
        // show() leaves much of the layout and painting to posted events; handling them here
        // brings that work into the measured time.
        QApplication::processEvents();
        report(QStringLiteral("rename: first show"), timer, writes);
        timer.restart();
        editor.table()->onUpper();
        QApplication::processEvents();
        report(QStringLiteral("rename: upper case button"), timer, writes);
        timer.restart();
        // Of the default 10,000 names, 3,439 contain a 9.
        editor.table()->setFilter(QStringLiteral("9"));
        QApplication::processEvents();
        report(QStringLiteral("rename: one filter keystroke"), timer, writes);
    }
    {
        writes = 0;
        Parameter option(ParameterType::FilterColumns, "Columns", "Filtering", &source);
        FilterTerms empty;
        option.setValue(filterTermsToVariant(empty));
        FilterColumnsParameterWidget editor(nullptr, &option);
        listen(&editor, &editor, &writes);
        QString text;
        // The column number cycles from 1: with 3 columns and 5 terms the lines name columns 1, 2,
        // 3, 1, 2.
        for (int i = 0; i < termCount; ++i)
            text += QStringLiteral("%1,1,value %2\r\n").arg(i % columns + 1).arg(i);
        editor.resize(600, 800);
        editor.show();
        QApplication::processEvents();
        // Restarted only now, so that building the text and showing the editor stay out of the
        // paste time.
        timer.restart();
        editor.table()->appendTermsText(text);
        QApplication::processEvents();
        report(QStringLiteral("filter: paste %1 terms").arg(termCount), timer, writes);
    }
    {
        writes = 0;
        Parameter option(ParameterType::ReplaceTerms, "Replace", "Replace", QVariant());
        option.setValue(replaceTermsToVariant({}));
        ReplaceTermsParameterWidget editor(nullptr, &option);
        listen(&editor, &editor, &writes);
        QString text;
        // The first field runs from 0 to 10 and starts over: term 11 is "0,find 11,with 11".
        for (int i = 0; i < termCount; ++i)
            text += QStringLiteral("%1,find %2,with %2\r\n").arg(i % 11).arg(i);
        editor.resize(600, 800);
        editor.show();
        QApplication::processEvents();
        timer.restart();
        editor.table()->appendTermsText(text);
        QApplication::processEvents();
        report(QStringLiteral("replace: paste %1 terms").arg(termCount), timer, writes);
    }
    return 0;
}
