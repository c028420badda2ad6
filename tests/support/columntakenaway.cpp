#include "support/columntakenaway.h"

#include "support/documentfiles.h"
#include "support/goldenfolders.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/storedoptionsdocument.h"
#include "support/testfiles.h"

#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "document/documentwriter.h"
#include "document/scenestaleness.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "transform/optioncheck.h"
#include "transform/parameter.h"
#include "transform/records/filterterms.h"
#include "transform/records/ifrules.h"
#include "transform/sourceitem.h"
#include "transform/transform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

// The first input of the case as a file in `dir` with a column of its own after the others
// ("Pad"), so that every column a case names has one after it; the case reads that file.
bool padFirstInput(StoredOptionsCase &c, const QString &dir, QString *error)
{
    Dataset data;
    if (c.inputs.isEmpty() || !readGoldenCsv(c.inputs.first(), &data, error))
        return false;
    QStringList header;
    for (const QString &name : data.headerNames())
        header << csvFieldText(name);
    header << QStringLiteral("Pad");
    QStringList lines{header.join(QLatin1Char(','))};
    for (int r = 0; r < data.rowCount(); ++r) {
        QStringList row;
        for (int col = 0; col < data.columnCount(); ++col)
            row << csvFieldText(data.cell(RowIndex(r), ColumnIndex(col)));
        row << QStringLiteral("p");
        lines << row.join(QLatin1Char(','));
    }
    const QString padded = QDir(dir).filePath(QStringLiteral("padded.csv"));
    if (!writeFileBytes(padded, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8())) {
        *error = QStringLiteral("cannot write %1").arg(padded);
        return false;
    }
    c.inputs.first() = padded;
    return true;
}

// The CSV file at `from` written to `to` without its column `taken` (1-based).
bool writeWithoutColumn(const QString &from, const QString &to, int taken, QString *error)
{
    Dataset data;
    if (!readGoldenCsv(from, &data, error))
        return false;
    QStringList lines;
    QStringList header;
    for (int col = 0; col < data.columnCount(); ++col) {
        if (col + 1 != taken)
            header << csvFieldText(data.headerNames().value(col));
    }
    lines << header.join(QLatin1Char(','));
    for (int r = 0; r < data.rowCount(); ++r) {
        QStringList row;
        for (int col = 0; col < data.columnCount(); ++col) {
            if (col + 1 != taken)
                row << csvFieldText(data.cell(RowIndex(r), ColumnIndex(col)));
        }
        lines << row.join(QLatin1Char(','));
    }
    if (!writeFileBytes(to, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8())) {
        *error = QStringLiteral("cannot write %1").arg(to);
        return false;
    }
    return true;
}

// The names of the columns each column option of the transform names in the text it writes
// now, against its source's columns (numbers beyond them by their numbers, "#N").
QHash<QString, QStringList> namedColumns(GraphScene *scene)
{
    QHash<QString, QStringList> named;
    Transform *transform = storedOptionsTransform(scene);
    if (!transform)
        return named;
    for (const Parameter *option : transform->parameters()) {
        if (!option->isColumnRelated() || !option->sourceNode())
            continue;
        const QStringList names = option->sourceNode()->columnNames();
        QStringList &list = named[option->name()];
        for (int number : documentTextColumnNumbers(option->type(), option->toString()))
            list << (number <= names.size() ? names.at(number - 1)
                                            : QStringLiteral("#%1").arg(number));
    }
    return named;
}

// The terms (Filter) or conditions (If) of a value on no column, which test every column.
int termsOnEveryColumn(int type, const QVariant &value)
{
    int count = 0;
    if (type == ParameterType::FilterColumns) {
        for (const ColumnCondition &term : filterTermsFromVariant(value).terms)
            count += term.column().isNull() ? 1 : 0;
    } else if (type == ParameterType::If) {
        for (const IfClause &clause : ifRulesFromVariant(value).clauses) {
            for (const ColumnCondition &condition : clause.conditions)
                count += condition.column().isNull() ? 1 : 0;
        }
    }
    return count;
}

// An option of the transform whose text writes a term or condition on every column (column 0)
// that its value holds on a column; empty when none does.
QString termWrittenOnEveryColumn(GraphScene *scene)
{
    Transform *transform = storedOptionsTransform(scene);
    for (const Parameter *option : transform ? transform->parameters() : QList<Parameter *>()) {
        if (option->type() != ParameterType::FilterColumns && option->type() != ParameterType::If)
            continue;
        Parameter written(*option);
        written.setPendingText(option->toString(), 86);
        if (termsOnEveryColumn(option->type(), written.columnText().storedValue(written)) >
            termsOnEveryColumn(option->type(), option->value()))
            return option->name();
    }
    return QString();
}

// The smallest column after the first that a column option of the transform names; 0 when
// none does.
int laterNamedColumn(GraphScene *scene)
{
    int found = 0;
    Transform *transform = storedOptionsTransform(scene);
    if (!transform)
        return found;
    for (const Parameter *option : transform->parameters()) {
        if (!option->isColumnRelated())
            continue;
        for (int number : documentTextColumnNumbers(option->type(), option->toString())) {
            if (number > 1 && (found == 0 || number < found))
                found = number;
        }
    }
    return found;
}

// The column (1-based) the case takes away from its input of `width` columns: the first, or
// a middle one the transform names (the second when it names none).
int columnToTake(GraphScene *scene, TakenFrom takenFrom, int width)
{
    if (takenFrom == TakenFrom::Left)
        return 1;
    const int taken = laterNamedColumn(scene);
    return taken < 2 || taken >= width ? 2 : taken;
}

} // namespace

void addColumnTakenAwayRows(TakenFrom takenFrom, Narrowed narrowed)
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<TakenFrom>("takenFrom");
    QTest::addColumn<Narrowed>("narrowed");
    QTest::addColumn<bool>("autoRun");
    for (const StoredOptionsCase &c : storedOptionsCases()) {
        for (bool autoRun : {true, false}) {
            QTest::newRow(qPrintable(
                QStringLiteral("%1, %2, %3, auto run %4")
                    .arg(c.transform,
                         takenFrom == TakenFrom::Left ? QStringLiteral("left column")
                                                      : QStringLiteral("middle column"),
                         narrowed == Narrowed::UpstreamEdit ? QStringLiteral("upstream edit")
                                                            : QStringLiteral("input file"),
                         autoRun ? QStringLiteral("on") : QStringLiteral("off"))))
                << c.transform << takenFrom << narrowed << autoRun;
        }
    }
}

void checkColumnTakenAway()
{
    // The transform's first input has a column after every column the case names. A column
    // is taken away from the left (the first) or from the middle (the first after it that an
    // option names), by an edit of the Remove Cols above or by a file without it, and the
    // document is saved before the items run again (auto run off) and after. A document names
    // columns by their places, and the place of a column taken from the left or the middle is
    // another column's now: the text never names that other column, and a save that leaves
    // a column out says so (columnChoicesASaveLeavesOut) naming only columns truly gone. Open,
    // the options keep the column: once it is back they give the first run's rows; the saved
    // document gives the rows the open one gives on the narrowed input, and, once the column is
    // back, the first run's rows unless the save said it left a column out.
    QFETCH(QString, transform);
    QFETCH(TakenFrom, takenFrom);
    QFETCH(Narrowed, narrowed);
    QFETCH(bool, autoRun);
    StoredOptionsCase c = storedOptionsCaseNamingColumns(transform);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    QVERIFY2(padFirstInput(c, dir.path(), &error), qPrintable(error));
    const QString input = dir.filePath(QStringLiteral("input1.csv"));

    // The first run, twice to tell whether the transform's runs differ by themselves.
    auto fixture = openNarrowableDocument(c, dir.path());
    QVERIFY(fixture);
    const StoredOptionsRun first = storedOptionsTransformRun(fixture->scene());
    const bool reproducible =
        first.rows ==
        storedOptionsTransformRun(openNarrowableDocument(c, dir.path())->scene()).rows;
    const QHash<QString, QStringList> firstNamed = namedColumns(fixture->scene());
    const QStringList firstColumns =
        storedOptionsItem(fixture->scene(), 1)->dataset()->columnNames();
    const int width = firstColumns.size();
    QVERIFY(width >= 2);
    const int taken = columnToTake(fixture->scene(), takenFrom, width);
    const QString takenName = firstColumns.value(taken - 1);
    QList<int> keep;
    for (int column = 1; column <= width; ++column) {
        if (column != taken)
            keep << column;
    }

    // Each saved text names no column but those it named, or numbers past the source's
    // columns; the question names the taken column only.
    const auto checkSaved = [&](const QString &name) -> QStringList {
        const QStringList leftOut = columnChoicesASaveLeavesOut(fixture->scene());
        for (const QString &line : leftOut) {
            if (!line.endsWith(QStringLiteral(": '%1'").arg(takenName)))
                return {QStringLiteral("FAULT: the question names a column that is there: ") +
                        line};
        }
        if (!saveDocumentFile(dir.filePath(name), fixture->scene()))
            return {QStringLiteral("FAULT: not saved")};
        const QString everyColumn = termWrittenOnEveryColumn(fixture->scene());
        if (!everyColumn.isEmpty())
            return {QStringLiteral("FAULT: '%1' writes a term on every column").arg(everyColumn)};
        const QHash<QString, QStringList> named = namedColumns(fixture->scene());
        for (auto it = named.cbegin(); it != named.cend(); ++it) {
            for (const QString &column : it.value()) {
                if (!column.startsWith(QLatin1Char('#')) &&
                    !firstNamed.value(it.key()).contains(column))
                    return {
                        QStringLiteral("'%1' names '%2' for another column").arg(it.key(), column)};
            }
        }
        return leftOut;
    };

    if (narrowed == Narrowed::UpstreamEdit) {
        QVERIFY(keepStoredOptionsColumns(fixture->scene(), keep));
    } else {
        QVERIFY2(writeWithoutColumn(c.inputs.first(), input, taken, &error), qPrintable(error));
        storedOptionsItem(fixture->scene(), 1)->setStatus(StatusToDo, true);
    }
    if (!autoRun) {
        // Saved before the items run again: the texts the last run left.
        const QStringList before = checkSaved(QStringLiteral("before.transform"));
        QVERIFY2(!before.join('\n').contains(QLatin1String("FAULT")),
                 qPrintable(before.join('\n')));
    }
    fixture->runAll();
    const StoredOptionsRun open = storedOptionsTransformRun(fixture->scene());
    const QStringList leftOut = checkSaved(QStringLiteral("narrowed.transform"));
    QVERIFY2(!leftOut.join('\n').contains(QLatin1String("FAULT")), qPrintable(leftOut.join('\n')));

    // The saved document on the narrowed input runs as the open one does, unless the save said
    // it left a column out (a Filter term on the column taken from the left, whose place
    // another column holds now, leaves the saved text: the open term never holds, the saved
    // document has none).
    auto reopened = std::make_unique<SceneFixture>();
    QVERIFY(
        loadDocumentFile(dir.filePath(QStringLiteral("narrowed.transform")), reopened->scene()));
    reopened->runAll();
    if (open.status != StatusError && leftOut.isEmpty()) {
        QCOMPARE(comparableRows(storedOptionsTransformRun(reopened->scene()).rows, reproducible),
                 comparableRows(open.rows, reproducible));
    }

    // The column back: open, the options give the first run's rows.
    const auto widen = [&](SceneFixture &scene) {
        if (narrowed == Narrowed::UpstreamEdit) {
            QVERIFY(keepStoredOptionsColumns(scene.scene(), width));
        } else {
            QFile::remove(input);
            QVERIFY(QFile::copy(c.inputs.first(), input));
            storedOptionsItem(scene.scene(), 1)->setStatus(StatusToDo, true);
        }
        scene.runAll();
    };
    widen(*fixture);
    const StoredOptionsRun back = storedOptionsTransformRun(fixture->scene());
    QCOMPARE(nodeStatusName(back.status), nodeStatusName(first.status));
    QCOMPARE(comparableRows(back.rows, reproducible), comparableRows(first.rows, reproducible));
    // Saved: the same, unless the save said it left a column out.
    widen(*reopened);
    const StoredOptionsRun reopenedBack = storedOptionsTransformRun(reopened->scene());
    if (leftOut.isEmpty()) {
        QCOMPARE(nodeStatusName(reopenedBack.status), nodeStatusName(first.status));
        QCOMPARE(comparableRows(reopenedBack.rows, reproducible),
                 comparableRows(first.rows, reproducible));
    }
}

void addColumnKeptInSessionCopiesRows(TakenFrom takenFrom, Narrowed narrowed)
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<TakenFrom>("takenFrom");
    QTest::addColumn<Narrowed>("narrowed");
    QTest::addColumn<SessionCopy>("road");
    QTest::addColumn<bool>("setInEditor");
    const QList<QPair<SessionCopy, QString>> roads{
        {SessionCopy::RunAgain, QStringLiteral("run again")},
        {SessionCopy::ResultsTakenOver, QStringLiteral("results taken over")},
        {SessionCopy::CopyOfCopy, QStringLiteral("copy of a copy")}};
    const auto addRows = [&roads, takenFrom, narrowed](const QString &transform, bool setInEditor) {
        const QString kind =
            setInEditor ? transform + QStringLiteral(" set in its editor") : transform;
        for (const auto &road : roads) {
            QTest::newRow(qPrintable(
                QStringLiteral("%1, %2, %3, %4")
                    .arg(kind,
                         takenFrom == TakenFrom::Left ? QStringLiteral("left column")
                                                      : QStringLiteral("middle column"),
                         narrowed == Narrowed::UpstreamEdit ? QStringLiteral("upstream edit")
                                                            : QStringLiteral("input file"),
                         road.second)))
                << transform << takenFrom << narrowed << road.first << setInEditor;
        }
    };
    for (const StoredOptionsCase &c : storedOptionsCases())
        addRows(c.transform, false);
    // Read from the document, Unique's text names its columns by their places; set in its
    // editor, it goes with their names.
    addRows(QStringLiteral("Unique"), true);
}

void checkColumnKeptInSessionCopies()
{
    // A column taken away from the left or the middle is left out of the option's document
    // text, but the option keeps it until the user takes it out. A copy of the scene in the
    // session (an undo or redo state) keeps it too, whether its items run again or take over
    // the results: a save of the copy names it first, as one of the scene does, and once the
    // column is back the copy gives the first run's rows.
    QFETCH(QString, transform);
    QFETCH(TakenFrom, takenFrom);
    QFETCH(Narrowed, narrowed);
    QFETCH(SessionCopy, road);
    QFETCH(bool, setInEditor);
    StoredOptionsCase c = storedOptionsCaseNamingColumns(transform);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    QVERIFY2(padFirstInput(c, dir.path(), &error), qPrintable(error));
    const QString input = dir.filePath(QStringLiteral("input1.csv"));
    auto fixture = openNarrowableDocument(c, dir.path());
    QVERIFY(fixture);
    GraphScene *scene = fixture->scene();
    const StoredOptionsRun first = storedOptionsTransformRun(scene);
    const bool reproducible =
        first.rows ==
        storedOptionsTransformRun(openNarrowableDocument(c, dir.path())->scene()).rows;
    const int width = storedOptionsItem(scene, 1)->dataset()->columnCount();
    const int taken = columnToTake(scene, takenFrom, width);
    if (setInEditor) {
        for (Parameter *option : storedOptionsTransform(scene)->parameters()) {
            if (!option->isColumnRelated())
                continue;
            option->setEditedValue(option->value());
            if (option->type() == ParameterType::Unique)
                QVERIFY(!option->columnText().documentColumnNames(*option).isEmpty());
        }
    }
    QList<int> keep;
    for (int column = 1; column <= width; ++column) {
        if (column != taken)
            keep << column;
    }
    if (narrowed == Narrowed::UpstreamEdit) {
        QVERIFY(keepStoredOptionsColumns(scene, keep));
    } else {
        QVERIFY2(writeWithoutColumn(c.inputs.first(), input, taken, &error), qPrintable(error));
        storedOptionsItem(scene, 1)->setStatus(StatusToDo, true);
    }
    fixture->runAll();
    const QStringList leftOut = columnChoicesASaveLeavesOut(scene);

    std::unique_ptr<GraphScene> copy(scene->clone());
    if (road == SessionCopy::CopyOfCopy) {
        std::unique_ptr<GraphScene> again(copy->clone());
        copy = std::move(again);
    }
    if (road == SessionCopy::ResultsTakenOver)
        markItemsChangedSince(copy.get(), scene);
    else
        copy->run(RunEverything, true);
    QCOMPARE(columnChoicesASaveLeavesOut(copy.get()), leftOut);

    // The column back in the copy.
    if (narrowed == Narrowed::UpstreamEdit) {
        QVERIFY(keepStoredOptionsColumns(copy.get(), width));
    } else {
        QFile::remove(input);
        QVERIFY(QFile::copy(c.inputs.first(), input));
        storedOptionsItem(copy.get(), 1)->setStatus(StatusToDo, true);
    }
    copy->run(RunEverything, true);
    const StoredOptionsRun back = storedOptionsTransformRun(copy.get());
    QCOMPARE(nodeStatusName(back.status), nodeStatusName(first.status));
    QCOMPARE(comparableRows(back.rows, reproducible), comparableRows(first.rows, reproducible));
}
