/*
 * Exercises the JSON node tree: ownership, building it from Qt values or straight from text, and
 * flattening it into columns and rows. The usual path is to parse into a parentless root, then
 * walk that tree with a column list that grows as new paths turn up. The long layout gives array
 * elements rows of their own, while the wide one gives them numbered columns. Node leaks show up
 * as a difference in the static live node counter, so the tests compare it with its value at
 * entry. Several tests end by emptying the string pool that reading shares.
 */
#include "data/datatree.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace
{

// Either error is set by a failed parse, with columns and rows left empty, or it reports a row
// that outgrew the columns.
struct Flattened {
    QStringList columns;
    QStringList rows; // cells joined with "|", padded to the columns, empty rows left out
    QString error;
};

// Reads a JSON document the way the JSON reader does: one walk per node below the root, each
// starting with one empty row.
Flattened flattenJson(const QByteArray &json, bool longLayout)
{
    Flattened result;
    // The smart pointer frees the whole tree on each way out, including the early return after a
    // failed parse.
    std::unique_ptr<DataTreeNode> root(new DataTreeNode(nullptr, "", "", -1));
    if (!DataTreeNode::fromJsonText(json, root.get(), longLayout, false, false, &result.error))
        return result;
    QList<QStringList> rows;
    // All walks share one column list, so a later node can add columns that the rows of earlier
    // nodes don't have yet. Padding therefore has to wait until the last walk is done.
    for (const DataTreeNode *node : root->children()) {
        QList<QStringList> walk{QStringList()};
        DataTreeNode::flattenToRows({}, node, result.columns, walk, longLayout, 0, 1, 0, 1);
        rows += walk;
    }
    for (QStringList row : rows) {
        // Cells are matched to columns by position, so a surplus cell would have no column name.
        // The error makes the caller's comparison with an empty string fail.
        if (row.size() > result.columns.size())
            result.error = "row wider than the columns";
        while (row.size() < result.columns.size())
            row.append(QString());
        // The emptiness check joins without a separator: two blank cells give an empty text here,
        // but would give "|" with the bar and pass as content.
        if (!row.join(QString()).isEmpty())
            result.rows.append(row.join('|'));
    }
    return result;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per table row.
class TestDataTree : public QObject
{
    Q_OBJECT

private slots:
    void ownership();
    void structure();
    void fromJsonScalars_data();
    void fromJsonScalars();
    void flatten_data();
    void flatten();
    void numbersKeepSourceText();
    void textAgreesWithQJson();
    void malformed_data();
    void malformed();
    void progressAndStop();
    void multipliedRowsCanBeStopped();
};

void TestDataTree::ownership()
{
    const qint64 before = DataTreeNode::liveNodeCount;
    auto *root = new DataTreeNode(nullptr, "root", "", -1);
    auto *a = new DataTreeNode(root, "a", "", -1);
    auto *b = new DataTreeNode(root, "b", "", -1);
    // The returned pointers can be dropped because a node given a parent joins that parent's
    // children and is deleted with it.
    new DataTreeNode(a, "a1", "x", 3);
    new DataTreeNode(a, "a2", "y", 3);
    QCOMPARE(DataTreeNode::liveNodeCount, before + 5);
    QCOMPARE(root->children().last(), b);
    // Ids are handed out in order of construction. This holds only while no node is created
    // between a and b.
    QCOMPARE(b->id(), a->id() + 1);

    delete b;
    // A deleted child takes itself out of its parent's list, otherwise deleting root later would
    // free b a second time.
    QCOMPARE(root->children(), QList<DataTreeNode *>{a});
    QCOMPARE(DataTreeNode::liveNodeCount, before + 4);

    // Moving children to another parent: the old parent keeps none, deleting it frees only
    // itself.
    auto *other = new DataTreeNode(nullptr, "other", "", -1);
    other->adoptChildren(a->takeChildren());
    QVERIFY(!a->hasChildren());
    QCOMPARE(other->children().size(), 2);
    // The path is built through the parents, so it shows that the moved nodes point at their new
    // parent and not merely that they are in its list.
    QCOMPARE(other->children().first()->fullNamePath(), QStringList({"other", "a1"}));
    delete other;
    // Creating other made five nodes, and deleting it took a1 and a2 along: 5 - 3 leaves root and
    // a.
    QCOMPARE(DataTreeNode::liveNodeCount, before + 2);

    delete root;
    QCOMPARE(DataTreeNode::liveNodeCount, before);
}

void TestDataTree::structure()
{
    std::unique_ptr<DataTreeNode> root(new DataTreeNode(nullptr, "", "", -1));
    // Two nodes named "k" surround a "K": lookup by name is case-sensitive and returns the first
    // match, and duplicates are allowed.
    auto *first = new DataTreeNode(root.get(), "k", "1", 3);
    auto *upper = new DataTreeNode(root.get(), "K", "2", 3);
    auto *second = new DataTreeNode(root.get(), "k", "3", 3);
    QCOMPARE(root->child("k"), first);
    QCOMPARE(root->child("K"), upper);
    QCOMPARE(root->child("missing"), nullptr);
    // A node without a parent has no siblings, so the root must answer false instead of looking
    // into a missing parent.
    QVERIFY(!root->hasNextSibling());
    QVERIFY(first->hasNextSibling());
    QVERIFY(upper->hasNextSibling());
    QVERIFY(!second->hasNextSibling());
    QCOMPARE(root->depth(), 0);
    auto *grandChild = new DataTreeNode(second, "g", "", -1);
    QCOMPARE(grandChild->depth(), 2);
    // No walk has visited this node, so its column and order still have their initial values.
    QCOMPARE(grandChild->column(), ColumnIndex());
    QCOMPARE(grandChild->order(), -1);
}

void TestDataTree::fromJsonScalars_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // The expected codes are 0 for null, 1 for a boolean, 2 for a number and 3 for a string. Null
    // also gets the text "null" as its value.
    QTest::addColumn<int>("type");

    QTest::newRow("null") << QByteArray(R"({"k": null})") << "k"
                          << "null" << 0;
    QTest::newRow("true") << QByteArray(R"({"k": true})") << "k"
                          << "true" << 1;
    QTest::newRow("integer") << QByteArray(R"({"k": 3})") << "k"
                             << "3" << 2;
    QTest::newRow("string") << QByteArray(R"({"k": "x"})") << "k"
                            << "x" << 3;
    // Dots separate the levels in column names such as addr.city, so a dot inside a key is
    // replaced by a hyphen.
    QTest::newRow("dotted key") << QByteArray(R"({"a.b": 1})") << "a-b"
                                << "1" << 2;
}

// The Qt value and the text reader build the same node for plain values.
void TestDataTree::fromJsonScalars()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(int, type);

    DataTreeNode fromValue(nullptr, "", "", -1);
    DataTreeNode::fromJson(QJsonDocument::fromJson(json).object(), "", &fromValue, false, false,
                           false);
    DataTreeNode fromText(nullptr, "", "", -1);
    QVERIFY(DataTreeNode::fromJsonText(json, &fromText, false, false, false));
    for (DataTreeNode *root : {&fromValue, &fromText}) {
        // Both readers put a node for the top-level value under the root, so the key is found two
        // levels down.
        const DataTreeNode *node = root->children().at(0)->children().at(0);
        QCOMPARE(node->name(), name);
        QCOMPARE(node->value(), value);
        QCOMPARE(node->type(), type);
    }
    // Both trees are still alive here and are destroyed at the end of the scope, so nodes must
    // outlive the clearing of the pool.
    clearJsonStringPool();
}

void TestDataTree::flatten_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("longLayout");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("rows");

    const QByteArray example = R"([{"id": 1, "tags": ["x", "y"], "addr": {"city": "Oslo"}},
                                   {"id": 2}])";
    // The record with two tags becomes two rows that repeat id and city. Plain values come before
    // nested objects, so id precedes addr.city although addr sorts first.
    QTest::newRow("records long") << example << true << QStringList{"id", "addr.city", "tags"}
                                  << QStringList{"1|Oslo|x", "1|Oslo|y", "2||"};
    // Each record stays on one row, and the longest tags array decides how many numbered columns
    // there are. The second record has only its id, so three blank cells follow.
    QTest::newRow("records wide") << example << false
                                  << QStringList{"id", "addr.city", "tags.0", "tags.1"}
                                  << QStringList{"1|Oslo|x|y", "2|||"};
    // Objects that are members of an object get a row each, with their key in _ObjectName_, and
    // share the column b. The plain member stands on a row of its own.
    QTest::newRow("named objects")
        << QByteArray(R"({"name": "x", "a": {"b": 1}, "c": {"b": 2}})") << true
        << QStringList{"name", "_ObjectName_", "b"} << QStringList{"x||", "|a|1", "|c|2"};
    // An empty array adds no column and must not swallow the record's row.
    QTest::newRow("empty array long") << QByteArray(R"([{"id": 1, "tags": []}])") << true
                                      << QStringList{"id"} << QStringList{"1"};
    QTest::newRow("empty array wide") << QByteArray(R"([{"id": 1, "tags": []}])") << false
                                      << QStringList{"id"} << QStringList{"1"};
    QTest::newRow("scalars long") << QByteArray("[1, 2, 3]") << true << QStringList{""}
                                  << QStringList{"1", "2", "3"};
    // Sibling arrays are combined, 2 x 3 = 6 rows, with the first array changing fastest.
    QTest::newRow("two arrays long")
        << QByteArray(R"([{"a": [1, 2], "b": [3, 4, 5]}])") << true << QStringList{"a", "b"}
        << QStringList{"1|3", "2|3", "1|4", "2|4", "1|5", "2|5"};
    // The wide layout adds the lengths instead of multiplying them: 2 + 3 = 5 columns on one row.
    QTest::newRow("two arrays wide")
        << QByteArray(R"([{"a": [1, 2], "b": [3, 4, 5]}])") << false
        << QStringList{"a.0", "a.1", "b.0", "b.1", "b.2"} << QStringList{"1|2|3|4|5"};
    QTest::newRow("missing column") << QByteArray(R"([{"a": 1, "b": 2}, {"b": 3}])") << true
                                    << QStringList{"a", "b"} << QStringList{"1|2", "|3"};
    // The column items.m is first met in the second item, so the row of the first item ends in a
    // blank cell.
    QTest::newRow("nested objects in array long")
        << QByteArray(R"([{"id": 7, "items": [{"n": "p"}, {"n": "q", "m": 1}]}])") << true
        << QStringList{"id", "items.n", "items.m"} << QStringList{"7|p|", "7|q|1"};
}

void TestDataTree::flatten()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, longLayout);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, rows);

    const qint64 before = DataTreeNode::liveNodeCount;
    const Flattened result = flattenJson(json, longLayout);
    // The error is compared first so that a failed parse reports its reason instead of a mere
    // difference in columns.
    QCOMPARE(result.error, QString());
    QCOMPARE(result.columns, columns);
    QCOMPARE(result.rows, rows);
    QCOMPARE(DataTreeNode::liveNodeCount, before);
    clearJsonStringPool();
}

void TestDataTree::numbersKeepSourceText()
{
    // A double would round the id, which exceeds even a signed 64-bit integer, and would lose the
    // final zero of 1.50. The cells must hold the digits as written, with the columns in sorted
    // key order.
    const Flattened result = flattenJson(
        R"([{"id": 12345678901234567891, "tiny": 1e-20, "price": 1.50, "neg": -0}])", true);
    QCOMPARE(result.error, QString());
    QCOMPARE(result.columns, QStringList({"id", "neg", "price", "tiny"}));
    QCOMPARE(result.rows, QStringList{"12345678901234567891|-0|1.50|1e-20"});
    clearJsonStringPool();
}

// Key order, duplicate keys, escapes and cleaning follow the Qt reader's tree.
void TestDataTree::textAgreesWithQJson()
{
    // The key b occurs twice, but a QJsonObject holds one value per key, so the text reader has to
    // settle on the same one. The escapes include a surrogate pair, which is one character in two
    // UTF-16 units.
    const QByteArray json = R"({"b": "1", "a": {"z": " p\tq ", "y": "\u00e9\ud83d\ude00"},
                               "b": "2", "B": [true, null, "s\"\\/"], "é": "x"})";
    for (bool longLayout : {false, true}) {
        DataTreeNode fromValue(nullptr, "", "", -1);
        DataTreeNode::fromJson(QJsonDocument::fromJson(json).object(), "", &fromValue, longLayout,
                               true, true);
        DataTreeNode fromText(nullptr, "", "", -1);
        QVERIFY(DataTreeNode::fromJsonText(json, &fromText, longLayout, true, true));

        // The lambda calls itself, which needs a named std::function captured by reference. The
        // parentheses keep the nesting visible: a leaf reads like z=p q:3().
        std::function<QString(const DataTreeNode *)> dump = [&](const DataTreeNode *node) {
            QString text =
                node->name() + '=' + node->value() + ':' + QString::number(node->type()) + '(';
            for (const DataTreeNode *child : node->children())
                text += dump(child) + ',';
            return text + ')';
        };
        QCOMPARE(dump(&fromText), dump(&fromValue));
        // Equal dumps would also result if neither reader cleaned its texts. This pins the cleaned
        // value: outer spaces gone, the tab turned into a space.
        QVERIFY(dump(&fromText).contains("z=p q:3"));
    }
    clearJsonStringPool();
}

void TestDataTree::malformed_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("white space") << QByteArray(" \n ");
    QTest::newRow("unclosed object") << QByteArray(R"({"a": 1)");
    QTest::newRow("trailing comma") << QByteArray("[1, 2,]");
    QTest::newRow("bare word") << QByteArray("[nope]");
    QTest::newRow("leading zero") << QByteArray("[01]");
    QTest::newRow("bad exponent") << QByteArray("[1e]");
    QTest::newRow("unterminated string") << QByteArray(R"(["abc)");
    QTest::newRow("bad escape") << QByteArray(R"(["\q"])");
    QTest::newRow("short unicode escape") << QByteArray(R"(["\u12"])");
    // An ordinary literal is used here because the string needs a real line break, which JSON
    // forbids inside strings.
    QTest::newRow("raw line break") << QByteArray("[\"a\nb\"]");
    QTest::newRow("text after value") << QByteArray("{} {}");
    QTest::newRow("key not a string") << QByteArray("{a: 1}");
    // The brackets balance, so only a limit on depth can reject this text.
    QTest::newRow("too deep") << QByteArray(5000, '[') + QByteArray(5000, ']');
    QByteArray deepObjects;
    for (int i = 0; i < 100000; ++i)
        deepObjects += "{\"a\":";
    // This text is well formed too. It must be refused with an error rather than exhaust the
    // stack.
    QTest::newRow("objects 100,000 deep") << deepObjects + "1" + QByteArray(100000, '}');
}

void TestDataTree::malformed()
{
    QFETCH(QByteArray, json);
    const qint64 before = DataTreeNode::liveNodeCount;
    DataTreeNode root(nullptr, "", "", -1);
    QString error;
    QVERIFY(!DataTreeNode::fromJsonText(json, &root, true, false, false, &error));
    QVERIFY2(error.startsWith("Malformed JSON: "), qPrintable(error));
    QVERIFY(error.contains(" at line "));
    // The reader may fail after it has read some values, as in "[1, 2,]", yet the root must not
    // keep a partial tree.
    QVERIFY(!root.hasChildren());
    // The one extra node is the root, which lives on the stack until the function returns.
    QCOMPARE(DataTreeNode::liveNodeCount, before + 1);
}

// Progress comes at ids that are multiples of 1000; an exception thrown from the hook (as the
// memory limit does) leaves a tree that deletes cleanly.
void TestDataTree::progressAndStop()
{
    QByteArray json = "[";
    // Every record needs at least one node, so 3000 of them pass several multiples of 1000
    // wherever the ids start.
    for (int i = 0; i < 3000; ++i)
        json += (i ? ",{\"v\":" : "{\"v\":") + QByteArray::number(i) + "}";
    json += "]";

    const qint64 before = DataTreeNode::liveNodeCount;
    std::unique_ptr<DataTreeNode> root(new DataTreeNode(nullptr, "", "", -1));
    QVERIFY(DataTreeNode::fromJsonText(json, root.get(), true, false, false));

    QList<double> reported;
    const DataTreeNode::ProgressHook record = [&](double fraction) { reported.append(fraction); };
    QStringList columns;
    QList<QStringList> rows;
    // The last two arguments bound the reported fraction, here to the upper half, as a caller
    // would do when reading took the lower half.
    for (const DataTreeNode *node : root->children())
        DataTreeNode::flattenToRows(record, node, columns, rows, true, 0, 1, 0.5, 1.0);
    QVERIFY(!reported.isEmpty());
    for (double fraction : reported)
        QVERIFY(fraction >= 0.5 && fraction <= 1.0);

    const DataTreeNode::ProgressHook stop = [](double) { throw std::runtime_error("stop"); };
    bool stopped = false;
    // The same tree is walked again, and the exception has to travel through flattenToRows to the
    // caller.
    try {
        for (const DataTreeNode *node : root->children())
            DataTreeNode::flattenToRows(stop, node, columns, rows, true, 0, 1, 0, 1);
    } catch (const std::runtime_error &) {
        stopped = true;
    }
    QVERIFY(stopped);
    // The tree is freed after the interrupted walk, and the count must return to its start value.
    root.reset();
    QCOMPARE(DataTreeNode::liveNodeCount, before);
    clearJsonStringPool();
}

// Sibling arrays in the long layout multiply the rows: a text of a few hundred bytes asks
// for billions of rows. Progress comes while the rows are copied, so the memory limit can
// stop the walk, though the text has far too few nodes to reach an id multiple of 1000.
void TestDataTree::multipliedRowsCanBeStopped()
{
    QByteArray json = "[{";
    // The keys a to l give 12 arrays of 8 numbers, so a full walk would produce 8^12 =
    // 68,719,476,736 rows from little more than a hundred nodes.
    for (char key = 'a'; key <= 'l'; ++key)
        json += QByteArray(key == 'a' ? "\"" : ",\"") + key + "\":[1,2,3,4,5,6,7,8]";
    json += "}]";
    DataTreeNode root(nullptr, "", "", -1);
    QVERIFY(DataTreeNode::fromJsonText(json, &root, true, false, false));

    int reports = 0;
    // Throwing only at the third report shows that progress keeps coming during the copying.
    const DataTreeNode::ProgressHook stop = [&](double) {
        if (++reports == 3)
            throw std::runtime_error("memory limit");
    };
    QStringList columns;
    QList<QStringList> rows;
    QVERIFY_EXCEPTION_THROWN(
        DataTreeNode::flattenToRows(stop, &root, columns, rows, true, 0, 1, 0, 1),
        std::runtime_error);
    // Exactly three reports mean that the hook was not called again after it threw.
    QCOMPARE(reports, 3);
    clearJsonStringPool();
}

// Supplies a main without a GUI application. The moc output is included below because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(TestDataTree)
#include "tst_datatree.moc"
