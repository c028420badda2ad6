/*
 * Checks that column choices made in the option editors survive saving, and that editors of a
 * document whose transforms have not run leave its stored choices alone. Both tests fill a
 * template document with column texts, write it to a temporary directory and load it into a scene.
 * The first test then alternates editing and running, since each editor lists the columns that the
 * transforms before it produced. It saves the scene, runs the saved file in a separate process and
 * compares the CSV output. The second never runs the scene: it clicks through the editors, saves,
 * and compares the column options of the two XML files.
 */
#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "editors/editorkinds.h"
#include "editors/multiplecolumnsparameterwidget.h"
#include "editors/reordercolumnsparameterwidget.h"
#include "graph/graphscene.h"
#include "graph/transformnode.h"
#include "transform/parameter.h"
#include "transform/transform.h"
#include "widgets/reorderlistwidget.h"

#include "support/documentfiles.h"
#include "support/quarrowprocess.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"

#include "data/enumerationsio.h"

#include <QAbstractButton>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Documents whose column options are set through the editors, saved and run on the command
// line; and documents opened without running, whose column options the editors leave alone.
class TstColumnEditorsDocument : public QObject
{
    Q_OBJECT

private slots:
    void setThroughEditorsRunsFromCommandLine();
    void unrunDocumentKeepsColumnOptions();

private:
    // Lives as long as the test object, so the same instance spans both tests.
    ScratchSettings m_settings;
};

namespace
{

// The macro has to expand to a string literal, because it is joined to the path at compile time.
// The trailing slash lets callers append a bare file name.
const QString ColumnEditorFixtures = QStringLiteral(QUARROW_FIXTURES "/document/columneditors/");

// Writes the fixture document into `dir` with the three column options' texts.
QString writeColumnsDocument(const QTemporaryDir &dir, const QString &remove,
                             const QString &reorder, const QString &dedupe)
{
    QFile in(ColumnEditorFixtures + QStringLiteral("chain.transform"));
    // A null string reports failure, for the template here and for the written copy below, so a
    // caller can test the result with isEmpty().
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(in.readAll());
    // The texts go in as raw XML, before any parsing. A caller must therefore pass them already
    // escaped, as the second test does with "3&#31;1", where &#31; is the reference for the
    // separator character between two entries.
    text.replace(QStringLiteral("%COLUMNS_REMOVE%"), remove);
    text.replace(QStringLiteral("%COLUMNS_REORDER%"), reorder);
    text.replace(QStringLiteral("%COLUMNS_DEDUPE%"), dedupe);
    // Opened in this process, the document names its files by full path.
    text.replace(QStringLiteral("path=\"people.csv\""),
                 QStringLiteral("path=\"%1\"").arg(dir.filePath(QStringLiteral("people.csv"))));
    text.replace(QStringLiteral("path=\"result.csv\""),
                 QStringLiteral("path=\"%1\"").arg(dir.filePath(QStringLiteral("result.csv"))));
    const QString path = dir.filePath(QStringLiteral("chain.transform"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    // The bytes are flushed at the latest when `out` is destroyed on return, so the caller can
    // load the file straight away.
    out.write(text.toUtf8());
    QFile::copy(ColumnEditorFixtures + QStringLiteral("people.csv"),
                dir.filePath(QStringLiteral("people.csv")));
    return path;
}

// Finds the option by the transform's name and returns the first match, or null when no transform
// has that name. The Parameter belongs to the scene's transform, so the scene has to outlive the
// pointer and any editor built on it.
Parameter *columnsOption(GraphScene *scene, const QString &transformName)
{
    for (Node *node : scene->nodes(false)) {
        auto *item = dynamic_cast<TransformNode *>(node);
        if (item && item->transform() && item->transform()->name() == transformName)
            return item->transform()->parameter(QStringLiteral("Columns"));
    }
    return nullptr;
}

void clickRow(QListWidget *list, int row)
{
    // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not to
    // the list. The row must exist, and the list should be shown and large enough for the row to
    // lie inside it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

// The column options of a document as written: "transform id / type / value" per option.
QStringList columnOptionTexts(const QString &path)
{
    QFile file(path);
    QDomDocument document;
    // The marker is a list of one entry, so a file that cannot be read never matches a document
    // with three column options.
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return {QStringLiteral("unreadable")};
    QStringList texts;
    const QDomNodeList options = document.elementsByTagName(QStringLiteral("parameter"));
    for (int i = 0; i < options.size(); ++i) {
        const QDomElement option = options.at(i).toElement();
        if (option.attribute(QStringLiteral("name")) != QLatin1String("Columns"))
            continue;
        // The id sits two levels up: the parameter's parent is a container, and the container's
        // parent is the transform element.
        const QString transform =
            option.parentNode().parentNode().toElement().attribute(QStringLiteral("id"));
        texts << QStringLiteral("%1/%2/%3")
                     .arg(transform, option.attribute(QStringLiteral("type")),
                          option.attribute(QStringLiteral("value")));
    }
    return texts;
}

// Marks the transform as changed, as the panel does after an editor's write.
void markColumnsChanged(GraphScene *scene, const QString &transformName)
{
    for (Node *node : scene->nodes(false)) {
        auto *item = dynamic_cast<TransformNode *>(node);
        // Unlike columnsOption(), this does not stop at the first match, so every transform of
        // that name is marked.
        if (item && item->transform() && item->transform()->name() == transformName)
            item->setStatus(StatusToDo, true);
    }
}

} // namespace

// The order of steps matters. The first run, with all three options empty, gives the Remove editor
// its columns; each later editor is built only after the edit before it has been marked and run,
// so its rows already reflect that edit. The fixture is declared before the parent widget, so the
// editors are destroyed before the parameters they edit.
void TstColumnEditorsDocument::setThroughEditorsRunsFromCommandLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeColumnsDocument(dir, QString(), QString(), QString());
    QVERIFY(!path.isEmpty());
    SceneFixture fixture;
    QVERIFY(loadDocumentFile(path, fixture.scene()));
    fixture.runAll();
    QWidget parent;
    parent.resize(400, 900);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    // Remove Cols keeps the ticked columns: all but "team".
    Parameter *remove = columnsOption(fixture.scene(), QStringLiteral("Remove"));
    QVERIFY(remove);
    auto *removeEditor =
        dynamic_cast<MultipleColumnsParameterWidget *>(createOptionEditor(*remove, &parent));
    QVERIFY(removeEditor);
    removeEditor->resize(380, 300);
    removeEditor->show();
    for (int row : {0, 1, 2})
        clickRow(removeEditor->columnsList(), row);
    markColumnsChanged(fixture.scene(), QStringLiteral("Remove"));
    fixture.runAll();

    // Reorder Cols: "age" first.
    Parameter *reorder = columnsOption(fixture.scene(), QStringLiteral("Reorder"));
    QVERIFY(reorder);
    auto *reorderEditor =
        dynamic_cast<ReorderColumnsParameterWidget *>(createOptionEditor(*reorder, &parent));
    QVERIFY(reorderEditor);
    // Three columns are left because "team" was not ticked. Their order is name, city, age, so
    // item 2 is "age", and moving it to the top gives age, name, city.
    QCOMPARE(reorderEditor->list()->count(), 3);
    reorderEditor->list()->item(2)->setSelected(true);
    reorderEditor->moveTopButton()->click();
    markColumnsChanged(fixture.scene(), QStringLiteral("Reorder"));
    fixture.runAll();

    // Dedupe: keys "name" and "city", found through the filter.
    Parameter *dedupe = columnsOption(fixture.scene(), QStringLiteral("Dedupe"));
    QVERIFY(dedupe);
    auto *dedupeEditor =
        dynamic_cast<MultipleColumnsParameterWidget *>(createOptionEditor(*dedupe, &parent));
    QVERIFY(dedupeEditor);
    dedupeEditor->resize(380, 300);
    dedupeEditor->show();
    ColumnsListWidget *keys = dedupeEditor->columnsList();
    // Confirms that the reordering reached this editor: row 0 is now "age", so the clicks on rows
    // 1 and 2 below hit "name" and "city".
    QCOMPARE(keys->item(1)->text(), QStringLiteral("name"));
    clickRow(keys, 1);
    clickRow(keys, 2);
    markColumnsChanged(fixture.scene(), QStringLiteral("Dedupe"));
    fixture.runAll();

    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    QVERIFY(saveDocumentFile(saved, fixture.scene()));
    QuarrowRunOptions options;
    options.workingDirectory = dir.path();
    options.home = dir.path();
    options.configHome = dir.filePath(QStringLiteral("cfg"));
    const QString output = dir.filePath(QStringLiteral("out.csv"));
    // The result goes to out.csv, not to the result.csv named in the document, so the runs made in
    // this process cannot supply the text that is checked.
    const QuarrowRunResult run =
        runQuarrow({QStringLiteral("-cli"), saved, QStringLiteral("-file"),
                    QStringLiteral("people=") + dir.filePath(QStringLiteral("people.csv")),
                    QStringLiteral("-file"), QStringLiteral("result=") + output},
                   options);
    QCOMPARE(run.exitCode, 0);
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left in front of the header would make the first line differ from
    // "age,name,city".
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QCOMPARE(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{"age,name,city", "31,Ann,Leeds", "42,Bob,York", "25,Cat,Hull"}));
}

void TstColumnEditorsDocument::unrunDocumentKeepsColumnOptions()
{
    // Opened with Auto Run off: the sources have not run and the column options still hold
    // their document text. Every enabled control is tried; saving keeps each column option.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The values differ per transform, and Reorder's "3, 1" is deliberately not ascending, so a
    // swapped, sorted or cleared option shows up in the comparison.
    const QString path = writeColumnsDocument(dir, QStringLiteral("4"), QStringLiteral("3&#31;1"),
                                              QStringLiteral("2&#31;3"));
    SceneFixture fixture;
    QVERIFY(loadDocumentFile(path, fixture.scene()));
    QWidget parent;
    parent.resize(400, 900);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    for (const QString &name :
         {QStringLiteral("Remove"), QStringLiteral("Reorder"), QStringLiteral("Dedupe")}) {
        Parameter *option = columnsOption(fixture.scene(), name);
        QVERIFY(option);
        QWidget *editor = editorWidget(createOptionEditor(*option, &parent));
        QVERIFY(editor);
        editor->show();
        // findChildren() covers nested widgets but not the editor itself. Controls that are
        // disabled or hidden relative to the parent are skipped, as a user could not reach them
        // either.
        for (QWidget *control : editor->findChildren<QWidget *>()) {
            if (!control->isEnabledTo(&parent) || !control->isVisibleTo(&parent))
                continue;
            if (auto *button = qobject_cast<QAbstractButton *>(control))
                button->click();
            if (auto *list = qobject_cast<QListWidget *>(control)) {
                for (int row = 0; row < list->count(); ++row)
                    clickRow(list, row);
            }
        }
    }
    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    QVERIFY(saveDocumentFile(saved, fixture.scene()));
    const QStringList before = columnOptionTexts(path);
    // Without this check, two unreadable files, or two without column options, would compare equal
    // and the test would pass for nothing.
    QCOMPARE(before.size(), 3);
    // Attribute values are compared after XML decoding, so the saved file may write the separator
    // differently, but the options must come in the same order.
    QCOMPARE(columnOptionTexts(saved), before);
}

// Provides main() with a QApplication, which the widgets need. The moc file is included below
// because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstColumnEditorsDocument)
#include "tst_columneditorsdocument.moc"
