// Columns that share a name keep their own identity. An input reads id, amount, amount, qty,
// note; an option chooses the second "amount". The file is read again with one of them lost,
// one renamed at its place or a third pushing them along, then whole again: the option never
// moves to the first "amount" (with one lost, which cannot be told, it stays on its column,
// missing, and the save names it; renamed or pushed along, it stays on its column), and with
// the file whole it acts on its own column again, in the session, a save reopened, an undo
// state and below an item that was in Error meanwhile.

#include "support/documentfiles.h"
#include "support/followeddocument.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/storedoptionsdocument.h"
#include "support/testfiles.h"

#include "charts/chartnode.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "document/documentwriter.h"
#include "document/scenestaleness.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "output/outputnode.h"
#include "transform/parameter.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/transform.h"

#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

const QByteArray SameNamedWhole = "id,amount,amount,qty,note\n"
                                  "1,105,203,4,x\n"
                                  "2,105,201,5,y\n"
                                  "3,107,203,6,z\n";

// The file of each variant while the second "amount" is not what it was.
QByteArray sameNamedVariant(const QString &variant)
{
    if (variant == QLatin1String("second lost"))
        return "id,amount,qty,note\n1,105,4,x\n2,105,5,y\n3,107,6,z\n";
    if (variant == QLatin1String("first lost"))
        return "id,amount,qty,note\n1,203,4,x\n2,201,5,y\n3,203,6,z\n";
    if (variant == QLatin1String("second spelt AMOUNT"))
        return "id,amount,AMOUNT,qty,note\n1,105,203,4,x\n2,105,201,5,y\n3,107,203,6,z\n";
    if (variant == QLatin1String("first renamed by case"))
        return "id,Amount,amount,qty,note\n1,105,203,4,x\n2,105,201,5,y\n3,107,203,6,z\n";
    if (variant == QLatin1String("first with a trailing blank"))
        return "id,amount ,amount,qty,note\n1,105,203,4,x\n2,105,201,5,y\n3,107,203,6,z\n";
    if (variant == QLatin1String("first renamed to empty"))
        return "id,,amount,qty,note\n1,105,203,4,x\n2,105,201,5,y\n3,107,203,6,z\n";
    // A third at the left: a new column; the second "amount" is the one at place 4 now, not
    // the one at place 3 (the second of the name).
    return "amount,id,amount,amount,qty,note\n9,1,105,203,4,x\n9,2,105,201,5,y\n9,3,107,203,6,z\n";
}

// The item that holds the option on the second "amount": a transform (item 2) or a chart
// (item 5); with `belowFailure`, under a Filter on that column (item 3), which fails while the
// column is missing.
struct SameNamedKind {
    QString transform;
    QString option;
    int type;
    QString text;
    QString columnNames;
};

SameNamedKind sameNamedKind(const QString &kind)
{
    if (kind == QLatin1String("Copy"))
        return {QStringLiteral("Copy"), QStringLiteral("Columns"), 1, QStringLiteral("3"), {}};
    if (kind == QLatin1String("Sort"))
        return {QStringLiteral("Sort"), QStringLiteral("Columns"), 2, QStringLiteral("-3"), {}};
    if (kind == QLatin1String("Filter"))
        return {QStringLiteral("Filter"),
                QStringLiteral("Columns"),
                3,
                QStringLiteral("1^0^3^1^203"),
                {}};
    if (kind == QLatin1String("Unique by place"))
        return {QStringLiteral("Unique"),
                QStringLiteral("Column_Options"),
                15,
                QStringLiteral("1^1^0^1^1"),
                {}};
    if (kind == QLatin1String("Unique by name"))
        return {QStringLiteral("Unique"), QStringLiteral("Column_Options"), 15,
                QStringLiteral("1^1^0^1^1"), QStringLiteral("id^amount^amount^qty^note")};
    if (kind == QLatin1String("Remove Cols"))
        return {QStringLiteral("Remove"), QStringLiteral("Columns"), 11, QStringLiteral("1^3"), {}};
    return {};
}

bool isChart(const QString &kind)
{
    return kind == QLatin1String("chart");
}

bool isOutput(const QString &kind)
{
    return kind == QLatin1String("Excel formats");
}

// The id of the item holding the option.
int holderId(const QString &kind)
{
    return isChart(kind) ? 5 : isOutput(kind) ? 30 : 2;
}

// The output's Excel formats: a number format (5) on the second "amount".
const char SameNamedFormats[] = "0^0^5^0^0";

QString writeSameNamedDocument(const QString &dir, const QString &kind, bool belowFailure)
{
    QList<FollowedTransform> transforms;
    const int from = belowFailure ? 3 : 1;
    if (belowFailure)
        // A Filter that removes no row while the second "amount" is there, and fails the
        // item once it is gone.
        transforms.append(
            {3,
             QStringLiteral("Filter"),
             {{QStringLiteral("Columns"), 3, QStringLiteral("0^1^3^0^zzz"), QString()}},
             {1},
             240});
    QList<FollowedChart> charts;
    QString outputs, connections;
    if (isChart(kind)) {
        charts.append({5, QStringLiteral("1*1"), QStringLiteral("1*3"), from});
    } else if (isOutput(kind)) {
        outputs = QStringLiteral("<output id=\"30\" path=\"%1\" file_type=\"%2\" alias=\"result\" "
                                 "enable_output=\"1\" excel_output=\"2\" "
                                 "excel_manual_col_formats=\"%3\" pos_v12=\"600&#31;120\"/>\n")
                      .arg(QDir(dir).filePath(QStringLiteral("out.xlsx")).toHtmlEscaped())
                      .arg(int(FormatExcelXlsx))
                      .arg(QLatin1String(SameNamedFormats));
        connections = QStringLiteral("<connection start_id=\"%1\" end_id=\"30\"/>\n").arg(from);
    } else {
        const SameNamedKind k = sameNamedKind(kind);
        transforms.append({2,
                           k.transform,
                           {{k.option, k.type, k.text, k.columnNames}},
                           {from},
                           belowFailure ? 360 : 240});
    }
    return writeFollowedDocument(dir, {{1, QStringLiteral("in.csv"), SameNamedWhole, 120}},
                                 transforms, charts, outputs, connections);
}

// The references the option holds (for a chart its Y columns), "item:serial" joined by ",".
QString heldColumns(GraphScene *scene, const QString &kind)
{
    QList<ColumnRef> refs;
    if (isChart(kind)) {
        if (const auto *chart =
                dynamic_cast<const ChartNode *>(storedOptionsItem(scene, holderId(kind))))
            refs = chart->settings().yColumns;
    } else if (isOutput(kind)) {
        if (const auto *output =
                dynamic_cast<const OutputNode *>(storedOptionsItem(scene, holderId(kind)))) {
            for (const UniqueColumnOption &entry :
                 output->excelFormatsOption().uniqueColumnOptions()) {
                if (entry.option != 0)
                    refs << entry.column;
            }
        }
    } else if (Transform *transform = followedTransform(scene, holderId(kind))) {
        if (const Parameter *option = transform->parameter(sameNamedKind(kind).option)) {
            option->forEachColumnRef([&refs, &kind](const ColumnRef &ref) { refs << ref; });
        }
    }
    QStringList texts;
    for (const ColumnRef &ref : qAsConst(refs))
        texts << QStringLiteral("%1:%2").arg(ref.itemId()).arg(ref.serial());
    return texts.join(QLatin1Char(','));
}

// What the item gave: its rows, or for a chart the places of its Y columns in its input, for
// an output those of its formatted columns.
QString sameNamedResult(GraphScene *scene, const QString &kind)
{
    if (!isChart(kind) && !isOutput(kind))
        return followedRows(scene, holderId(kind));
    const Node *item = storedOptionsItem(scene, holderId(kind));
    const Node *up = item ? item->singleUpstreamNode() : nullptr;
    if (!up)
        return QStringLiteral("no input");
    QStringList places;
    for (const QString &held : heldColumns(scene, kind).split(QLatin1Char(','))) {
        const QStringList parts = held.split(QLatin1Char(':'));
        const ColumnRef ref(parts.value(0).toInt(), parts.value(1).toUInt());
        places << QString::number(up->dataset()->columnIndexForRef(ref).value() + 1);
    }
    return places.join(QLatin1Char(','));
}

// What the item has in the document the scene saves at `path`.
QString sameNamedSaved(GraphScene *scene, const QString &path, const QString &kind)
{
    if (!isChart(kind) && !isOutput(kind))
        return followedSavedFields(scene, path, holderId(kind), sameNamedKind(kind).option)
            .join(QLatin1Char('^'));
    if (!saveDocumentFile(path, scene))
        return QStringLiteral("not saved");
    QDomDocument document;
    if (!document.setContent(fileBytes(path)))
        return QStringLiteral("not read");
    const QDomNodeList items = document.elementsByTagName(isChart(kind) ? QStringLiteral("chart")
                                                                        : QStringLiteral("output"));
    if (items.isEmpty())
        return QStringLiteral("no item");
    const QDomElement e = items.at(0).toElement();
    return Parameter::documentTextFields(
               e.attribute(isChart(kind) ? QStringLiteral("chart_y_columns")
                                         : QStringLiteral("excel_manual_col_formats")))
        .join(QLatin1Char('^'));
}

QString originalSaved(const QString &kind)
{
    if (isChart(kind))
        return QStringLiteral("1*3");
    if (isOutput(kind))
        return QString::fromLatin1(SameNamedFormats);
    const SameNamedKind k = sameNamedKind(kind);
    return Parameter::documentTextFields(k.text).join(QLatin1Char('^'));
}

} // namespace

class TstSameNamedColumns : public QObject
{
    Q_OBJECT

private slots:
    void secondOfTwo_data();
    void secondOfTwo();
    void eachOfTwoKeepsItsColumn_data();
    void eachOfTwoKeepsItsColumn();
    void hashNeverOnAnotherColumn_data();
    void hashNeverOnAnotherColumn();
    void columnWithoutName_data();
    void columnWithoutName();

private:
    ScratchSettings m_settings;
};

void TstSameNamedColumns::secondOfTwo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("road");
    const QStringList kinds{"Copy",           "Sort",        "Filter", "Unique by place",
                            "Unique by name", "Remove Cols", "chart",  "Excel formats"};
    const QStringList variants{"second lost",
                               "first lost",
                               "second spelt AMOUNT",
                               "first renamed by case",
                               "first with a trailing blank",
                               "first renamed to empty",
                               "third added at the left"};
    const QStringList roads{"file read again", "save and reopen", "undo", "below an Error"};
    for (const QString &road : roads) {
        for (const QString &kind : kinds) {
            for (const QString &variant : variants)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3").arg(kind, variant, road)))
                    << kind << variant << road;
        }
    }
}

void TstSameNamedColumns::secondOfTwo()
{
    QFETCH(QString, kind);
    QFETCH(QString, variant);
    QFETCH(QString, road);
    const bool belowFailure = road == QLatin1String("below an Error");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("in.csv"));
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(openFollowedDocument(fixture, writeSameNamedDocument(dir.path(), kind, belowFailure)));
    const int id = holderId(kind);
    // A chart's status says whether it could draw here; its columns are what it is judged by.
    if (!isChart(kind))
        QCOMPARE(nodeStatusName(storedOptionsItem(scene, id)->status()),
                 nodeStatusName(StatusDone));
    const QString first = sameNamedResult(scene, kind);
    const QString held = heldColumns(scene, kind);
    QVERIFY2(held.contains(QStringLiteral("1:3")), qPrintable(held));

    QVERIFY(readFollowedFileAgain(fixture, file, sameNamedVariant(variant)));
    // The option keeps its own column, whether the file has it (by the order of its name)
    // or not: never the first "amount".
    QCOMPARE(heldColumns(scene, kind), held);
    // Lost, it cannot be told which of the two went: both are missing. A third added at the
    // left is a new column, and a column renamed at its place is that column.
    const bool present = !variant.endsWith(QLatin1String(" lost"));
    const Node *holder = storedOptionsItem(scene, id);
    // An output applies no format to a column its input lacks, without a word.
    if (!present && !belowFailure && !isOutput(kind))
        QVERIFY2(!holder->warnings().isEmpty(), qPrintable(sameNamedResult(scene, kind)));
    if (!present && !isChart(kind)) {
        // The save cannot write the column: its place is another's, or unknown below the
        // failed Filter, and by its name it would be found as the other "amount". The question
        // names it.
        const QStringList leftOut = columnChoicesASaveLeavesOut(scene);
        QVERIFY2(leftOut.filter(QStringLiteral("(Id=%1)").arg(id)).size() == 1,
                 qPrintable(leftOut.join(QLatin1Char('\n'))));
        // Its reason: not that the input lacks it, but that it is lost among the columns of
        // its name, which the input has.
        if (road == QLatin1String("file read again")) {
            QStringList apart;
            const QStringList lacking = columnChoicesASaveLeavesOut(scene, &apart);
            QCOMPARE(lacking.filter(QStringLiteral("(Id=%1)").arg(id)), QStringList());
            QCOMPARE(apart.filter(QStringLiteral("(Id=%1)").arg(id)).size(), 1);
        }
    }
    std::unique_ptr<GraphScene> undoState;
    if (road == QLatin1String("undo"))
        undoState.reset(scene->clone());

    QVERIFY(readFollowedFileAgain(fixture, file, SameNamedWhole));
    if (!isChart(kind))
        QCOMPARE(nodeStatusName(holder->status()), nodeStatusName(StatusDone));
    // A workbook warns of the header's two "amount"s.
    if (!isOutput(kind))
        QCOMPARE(holder->warnings(), QStringList());
    QCOMPARE(sameNamedResult(scene, kind), first);
    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    QCOMPARE(sameNamedSaved(scene, saved, kind), originalSaved(kind));
    QCOMPARE(columnChoicesASaveLeavesOut(scene), QStringList());

    if (road == QLatin1String("save and reopen")) {
        SceneFixture reopened;
        QVERIFY(openFollowedDocument(reopened, saved));
        QCOMPARE(sameNamedResult(reopened.scene(), kind), first);
        if (!isOutput(kind))
            QCOMPARE(storedOptionsItem(reopened.scene(), id)->warnings(), QStringList());
    }
    if (undoState) {
        // The state made while the column was missing, brought back as the window does: the
        // items it does not change take over the results, the others run.
        markItemsChangedSince(undoState.get(), scene);
        undoState->run(RunChanges, true);
        QCOMPARE(sameNamedResult(undoState.get(), kind), first);
        QCOMPARE(sameNamedSaved(undoState.get(), saved, kind), originalSaved(kind));
        // Run afresh, as with Auto run on, the same.
        std::unique_ptr<GraphScene> again(undoState->clone());
        again->run(RunEverything, true);
        QCOMPARE(sameNamedResult(again.get(), kind), first);
    }
}

void TstSameNamedColumns::eachOfTwoKeepsItsColumn_data()
{
    QTest::addColumn<QByteArray>("file");
    // The columns each Hash works on, in the file read again, and its saved text.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("the first renamed Email") << QByteArray("id,Email,email\n1,a@x,b@x\n") << "2"
                                             << "3";
    QTest::newRow("the second renamed EMAIL") << QByteArray("id,email,EMAIL\n1,a@x,b@x\n") << "2"
                                              << "3";
    QTest::newRow("a third added at the left")
        << QByteArray("email,id,email,email\nc@x,1,a@x,b@x\n") << "3"
        << "4";
}

void TstSameNamedColumns::eachOfTwoKeepsItsColumn()
{
    // id, email, email with a Hash on each "email": the file read again with one renamed at its
    // place or a third added. Each Hash stays on its own column: no address is left in clear,
    // none hashed twice, and a save writes each Hash at its own column's place.
    QFETCH(QByteArray, file);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto hash = [](int id, const QString &column, int from) {
        return FollowedTransform{
            id,
            QStringLiteral("Hash"),
            {{QStringLiteral("Columns"), 1, column, QString()},
             {QStringLiteral("Hashing"), 6, QStringLiteral("SHA-256"), QString()}},
            {from},
            120 * id};
    };
    const QString path = writeFollowedDocument(
        dir.path(), {{1, QStringLiteral("in.csv"), "id,email,email\n1,a@x,b@x\n", 120}},
        {hash(2, QStringLiteral("2"), 1), hash(3, QStringLiteral("3"), 2)});
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(openFollowedDocument(fixture, path));
    QVERIFY(readFollowedFileAgain(fixture, dir.filePath(QStringLiteral("in.csv")), file));
    QCOMPARE(nodeStatusName(storedOptionsItem(scene, 3)->status()), nodeStatusName(StatusDone));
    QCOMPARE(storedOptionsItem(scene, 3)->warnings().join("\n"), QString());
    const QString rows = followedRows(scene, 3);
    QVERIFY2(!rows.contains(QStringLiteral("a@x")) && !rows.contains(QStringLiteral("b@x")),
             qPrintable(rows));
    QCOMPARE(columnChoicesASaveLeavesOut(scene), QStringList());
    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    QCOMPARE(followedSavedFields(scene, saved, 2, QStringLiteral("Columns")).join('^'), first);
    QCOMPARE(followedSavedFields(scene, saved, 3, QStringLiteral("Columns")).join('^'), second);
}

void TstSameNamedColumns::hashNeverOnAnotherColumn_data()
{
    // The files read in turn ("|" between them): a header, then one row whose cells name the
    // column they truly belong to. The Hash is on `chosen`'s column of the first file.
    QTest::addColumn<QString>("files");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("x,x,x to x,x,q") << "x,x,x;c1,c2,c3|x,x,q;c1,c2,c4|x,x,x;c1,c2,c3"
                                    << "c2";
    QTest::newRow("id,x,x to id,x,q") << "id,x,x;c1,c2,c3|id,x,q;c1,c2,c4|id,x,x;c1,c2,c3"
                                      << "c3";
    QTest::newRow("x,x,y,y to y,x,y,x")
        << "x,x,y,y;c1,c2,c3,c4|y,x,y,x;c3,c1,c4,c2|x,x,y,y;c1,c2,c3,c4"
        << "c1";
    QTest::newRow("the second amount lost, the first re-cased, the file back")
        << "id,amount,amount,qty;c1,c2,c3,c4|id,amount,qty;c1,c2,c4|id,AMOUNT,qty;c1,c2,c4|"
           "id,amount,amount,qty;c1,c2,c3,c4"
        << "c2";
    QTest::newRow("a name of its own moved among same-named columns and back")
        << "id,a,a,a,note;c1,c2,c3,c4,c5|id,a,note,a,a;c1,c2,c5,c3,c4|"
           "id,a,A,a,note;c1,c2,c3,c4,c5"
        << "c5";
    QTest::newRow("an x added at the left for one read, then the file as it was")
        << "id,x,y;c1,c2,c3|x,id,x,y;c9,c1,c2,c3|id,x,y;c1,c2,c3"
        << "c2";
}

void TstSameNamedColumns::hashNeverOnAnotherColumn()
{
    // An input whose file is rewritten in turn, a Hash on one column below it: at every read
    // it hashes its own column or, where names cannot tell that column, none (warned, or an
    // Error); never another. The last file is the first again: it hashes its column again.
    QFETCH(QString, files);
    QFETCH(QString, chosen);
    const QStringList reads = files.split(QLatin1Char('|'));
    auto fileBytes = [](const QString &file) {
        return file.section(QLatin1Char(';'), 0, 0).toUtf8() + '\n' +
               file.section(QLatin1Char(';'), 1, 1).toUtf8() + '\n';
    };
    const QStringList firstCells = reads.first().section(QLatin1Char(';'), 1, 1).split(',');
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFollowedDocument(
        dir.path(), {{1, QStringLiteral("in.csv"), fileBytes(reads.first()), 120}},
        {{2,
          QStringLiteral("Hash"),
          {{QStringLiteral("Columns"), 1, QString::number(firstCells.indexOf(chosen) + 1),
            QString()},
           {QStringLiteral("Hashing"), 6, QStringLiteral("SHA-256"), QString()}},
          {1},
          120}});
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(openFollowedDocument(fixture, path));
    for (int r = 0; r < reads.size(); ++r) {
        if (r > 0) {
            QVERIFY(readFollowedFileAgain(fixture, dir.filePath(QStringLiteral("in.csv")),
                                          fileBytes(reads.at(r))));
        }
        const QStringList cells = reads.at(r).section(QLatin1Char(';'), 1, 1).split(',');
        Node *hash = storedOptionsItem(scene, 2);
        if (hash->status() != StatusDone) {
            QCOMPARE(nodeStatusName(hash->status()), nodeStatusName(StatusError));
            QVERIFY(r + 1 < reads.size());
            continue;
        }
        const QStringList out = followedRows(scene, 2).section(QLatin1Char('\n'), 1, 1).split(',');
        QCOMPARE(out.size(), cells.size());
        QStringList hashed;
        for (int c = 0; c < cells.size(); ++c) {
            if (out.at(c) != cells.at(c))
                hashed << cells.at(c);
        }
        QVERIFY2(hashed == QStringList{chosen} ||
                     (hashed.isEmpty() && r + 1 < reads.size() && !hash->warnings().isEmpty()),
                 qPrintable(QStringLiteral("read %1 hashed '%2', warned '%3'")
                                .arg(r + 1)
                                .arg(hashed.join(QLatin1Char(',')),
                                     hash->warnings().join(QLatin1Char(' ')))));
    }
}

void TstSameNamedColumns::columnWithoutName_data()
{
    // The files read in turn ("|" between them): a header, then one row whose cells name the
    // column they truly belong to. A Hash on the column of the cell `chosen` of the first file,
    // or a Remove Cols keeping the columns of the cells `chosen`; per read, the cells it acts on
    // (hashed, or kept), "-" where the column cannot be told (the Hash in Error) with the reason
    // the save's question gives. The last file is the first again.
    QTest::addColumn<QString>("files");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("acted");
    const QString regionAdded = ",name,amount;c1,c2,c3|region,,name,amount;c9,c1,c2,c3|"
                                ",name,amount;c1,c2,c3";
    QTest::newRow("no name first, region added at the left: Hash") << regionAdded << "Hash"
                                                                   << "c1"
                                                                   << "c1|c1|c1";
    QTest::newRow("no name first, region added at the left: Remove Cols") << regionAdded << "Remove"
                                                                          << "c1,c3"
                                                                          << "c1,c3|c1,c3|c1,c3";
    const QString emailLost = "id,email,,phone;c1,c2,c3,c4|id,,phone;c1,c3,c4|"
                              "id,email,,phone;c1,c2,c3,c4";
    QTest::newRow("email lost before no name: the Hash of email") << emailLost << "Hash"
                                                                  << "c2"
                                                                  << "c2|-lacking|c2";
    QTest::newRow("email lost before no name: the Hash of no name") << emailLost << "Hash"
                                                                    << "c3"
                                                                    << "c3|c3|c3";
    const QString qAdded = "n1,,,m;c1,c2,c3,c4|n1,q,,,m;c1,c9,c2,c3,c4|n1,,,m;c1,c2,c3,c4";
    QTest::newRow("two without a name, q added before them: the first") << qAdded << "Hash"
                                                                        << "c2"
                                                                        << "c2|c2|c2";
    QTest::newRow("two without a name, q added before them: the second") << qAdded << "Hash"
                                                                         << "c3"
                                                                         << "c3|c3|c3";
    const QString bLost = "a,b,,c;c1,c2,c3,c4|a,,c;c1,c3,c4|a,b,,c;c1,c2,c3,c4";
    QTest::newRow("b lost before no name: the Hash of b") << bLost << "Hash"
                                                          << "c2"
                                                          << "c2|-lacking|c2";
    QTest::newRow("b lost before no name: Remove Cols keeping b") << bLost << "Remove"
                                                                  << "c1,c2"
                                                                  << "c1,c2|c1|c1,c2";
    QTest::newRow("two without a name, one lost: which cannot be told")
        << "n1,,,m;c1,c2,c3,c4|n1,,m;c1,c3,c4|n1,,,m;c1,c2,c3,c4"
        << "Hash"
        << "c3"
        << "c3|-apart|c3";
    // A name emptied and the unnamed neighbour named, every column in place: two renames or
    // one column out and one in cost the same, and neither column's Hash goes to the other.
    const QString emailNamed = "id,region,,amount;c1,c2,c3,c4|id,,email,amount;c1,c2,c3,c4|"
                               "id,region,,amount;c1,c2,c3,c4";
    QTest::newRow("region emptied and no name named email: the Hash of no name")
        << emailNamed << "Hash"
        << "c3"
        << "c3|-apart|c3";
    QTest::newRow("region emptied and no name named email: the Hash of region")
        << emailNamed << "Hash"
        << "c2"
        << "c2|-lacking|c2";
    QTest::newRow("a blank name emptied and no name named email: the Hash of no name")
        << "id, ,,amount;c1,c2,c3,c4|id,,email,amount;c1,c2,c3,c4|id, ,,amount;c1,c2,c3,c4"
        << "Hash"
        << "c3"
        << "c3|-apart|c3";
    // A name of its own moved across or away from a run: the run keeps its options.
    QTest::newRow("a name of its own moved across two without a name")
        << "a,,,b;c1,c2,c3,c4|,,a,b;c2,c3,c1,c4|a,,,b;c1,c2,c3,c4"
        << "Hash"
        << "c3"
        << "c3|c3|c3";
    QTest::newRow("a name of its own moved away from two of a name")
        << "x,x,g;c1,c2,c3|g,x,x;c3,c1,c2|x,x,g;c1,c2,c3"
        << "Hash"
        << "c2"
        << "c2|c2|c2";
    // A header name that is a number is a name: lost, the input lacks it.
    QTest::newRow("a column named by a number lost beside no name")
        << "id,2024,,x;c1,c2,c3,c4|id,,x;c1,c3,c4|id,2024,,x;c1,c2,c3,c4"
        << "Hash"
        << "c2"
        << "c2|-lacking|c2";
    // Whether the lost column had a header name tells its reason, whatever number its place is.
    QTest::newRow("a column named by its own place's number lost beside no name")
        << "id,2,,m;c1,c2,c3,c4|id,,m;c1,c3,c4|id,2,,m;c1,c2,c3,c4"
        << "Hash"
        << "c2"
        << "c2|-lacking|c2";
    QTest::newRow("no name lost beside a column named by its number")
        << "id,,m,2;c1,c2,c3,c4|id,m,2;c1,c3,c4|id,,m,2;c1,c2,c3,c4"
        << "Hash"
        << "c2"
        << "c2|-lacking|c2";
}

void TstSameNamedColumns::columnWithoutName()
{
    // A column without a header name is shown by its number, but is not followed by it: a
    // column added or taken out before it leaves the options on their own columns.
    QFETCH(QString, files);
    QFETCH(QString, kind);
    QFETCH(QString, chosen);
    QFETCH(QString, acted);
    const QStringList reads = files.split(QLatin1Char('|'));
    const QStringList expected = acted.split(QLatin1Char('|'));
    QCOMPARE(expected.size(), reads.size());
    auto fileBytes = [](const QString &file) {
        return file.section(QLatin1Char(';'), 0, 0).toUtf8() + '\n' +
               file.section(QLatin1Char(';'), 1, 1).toUtf8() + '\n';
    };
    const QStringList firstCells = reads.first().section(QLatin1Char(';'), 1, 1).split(',');
    QStringList places;
    for (const QString &cell : chosen.split(QLatin1Char(',')))
        places << QString::number(firstCells.indexOf(cell) + 1);
    const bool hash = kind == QLatin1String("Hash");
    QList<std::tuple<QString, int, QString, QString>> options{
        {QStringLiteral("Columns"), 1, places.join(QLatin1Char('^')), QString()}};
    if (hash)
        options.append({QStringLiteral("Hashing"), 6, QStringLiteral("SHA-256"), QString()});
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFollowedDocument(
        dir.path(), {{1, QStringLiteral("in.csv"), fileBytes(reads.first()), 120}},
        {{2, kind, options, {1}, 120}});
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(openFollowedDocument(fixture, path));
    QStringList got;
    for (int r = 0; r < reads.size(); ++r) {
        if (r > 0) {
            QVERIFY(readFollowedFileAgain(fixture, dir.filePath(QStringLiteral("in.csv")),
                                          fileBytes(reads.at(r))));
        }
        const Node *item = storedOptionsItem(scene, 2);
        if (item->status() != StatusDone) {
            // The reason the save's question gives for leaving the column out: the input
            // lacks it, or it cannot be told apart from columns of its name or without one.
            QStringList apart;
            const QStringList lacking = columnChoicesASaveLeavesOut(scene, &apart);
            got << (lacking.size() == 1 && apart.isEmpty()   ? QStringLiteral("-lacking")
                    : lacking.isEmpty() && apart.size() == 1 ? QStringLiteral("-apart")
                                                             : QStringLiteral("-"));
            continue;
        }
        const QStringList cells = reads.at(r).section(QLatin1Char(';'), 1, 1).split(',');
        const QStringList out = followedRows(scene, 2).section(QLatin1Char('\n'), 1, 1).split(',');
        QStringList done;
        if (hash) {
            for (int c = 0; c < cells.size() && c < out.size(); ++c) {
                if (out.at(c) != cells.at(c))
                    done << cells.at(c);
            }
            // A Hash that hashed nothing while it was done would leave its column in clear.
            if (done.isEmpty())
                done << QStringLiteral("nothing");
        } else {
            done = out;
        }
        got << done.join(QLatin1Char(','));
    }
    QCOMPARE(got.join(QLatin1Char('|')), acted);
}

QTEST_MAIN(TstSameNamedColumns)
#include "tst_samenamedcolumns.moc"
