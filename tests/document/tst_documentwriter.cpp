/*
 * Checks the text a document is written as, attribute by attribute, and the batch settings that go
 * into it. Scenes are built in memory, turned into XML by documentText, clipboardText or
 * writeDocument, parsed again as a QDomDocument and compared with literal expected strings. Two
 * levels are covered: the single value writers on a bare element, and whole documents from a small
 * three-item scene. The expected strings are the file format itself, so a changed encoding,
 * section order or attribute name fails here even where reading and writing still agree with each
 * other.
 */
#include "data/documentkeys.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "data/textutils.h"
#include "document/batchsettings.h"
#include "document/documentwriter.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/transformnode.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "transform/parameter.h"
#include "transform/transform.h"

#include <QBuffer>
#include <QDomDocument>
#include <QRegularExpression>
#include <QtTest>

namespace K = DocumentKeys;

namespace
{

// Joins the fields of list and point values. List attributes hold it raw, whereas the colour
// attribute holds it percent-encoded as %1F, so expected strings use one form or the other.
const QString UnitSeparatorText(QChar(0x1F));

// A transform with a few options of the kinds whose text form matters to the document.
class OptionsTransform : public Transform
{
public:
    OptionsTransform()
        : Transform(TransformDescriptor(998, QStringLiteral("Test_Options"),
                                        QStringLiteral("Options"), CategoryRow)
                        .description(QStringLiteral("Test.")))
    {
    }
    // The copy gets its parameters through cloneParametersFrom, not through createParameters. A
    // field added to this class would have to be copied here as well.
    Transform *clone() const override
    {
        auto *copy = new OptionsTransform;
        copy->cloneParametersFrom(*this);
        return copy;
    }
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override
    {
        // The flag is set before the list is used, because first() must not be called on an empty
        // list. With an input present, its dataset is returned unchanged.
        failed = inputs.isEmpty();
        return failed ? Dataset() : *inputs.first()->dataset();
    }

    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override
    {
        Transform::createParameters(upstream, useUserDefaults);
        // value(0) gives a null pointer for an empty list, where first() or at(0) would be
        // invalid.
        SourceItem *source = upstream.value(0);
        // The order of these three calls is the order sceneStructure expects in the written
        // document: Find, Factor, Columns.
        addParameter(new Parameter(ParameterType::Text, "Find", "Find", QString()));
        // Nine significant digits: formatted with the usual six, this would come out as
        // 1.23457e+06 and lose its end, so it shows whether the writer keeps full precision.
        addParameter(new Parameter(ParameterType::Real, "Factor", "Factor", QVariant(1234567.89)));
        addParameter(new Parameter(ParameterType::MultipleColumns, "Columns", "Columns", source));
    }
};

} // namespace

// The class has no fields: every slot builds the scene, settings or element it checks. Qt Test
// finds the slots through the meta-object, so a new test must be declared under private slots to
// run.
class TstDocumentWriter : public QObject
{
    Q_OBJECT

private slots:
    void valueForms();
    void emptyScene();
    void sceneStructure();
    void rawSeparatorRoundTrip();
    void repeatable();
    void clipboardForm();
    void batchSections();
    void batchSettings();
};

// Writes one attribute per case to a single element, then compares the raw attribute texts. The
// element is never appended to the document, which serves just to create it.
void TstDocumentWriter::valueForms()
{
    QDomDocument document = newDomDocument(K::DocType);
    QDomElement e = document.createElement("x");
    // Text is percent-encoded from its UTF-8 bytes: ü becomes %C3%BC and ß becomes %C3%9F. The
    // percent sign itself becomes %25, without which decoding would be ambiguous.
    writeTextAttribute(e, "text", QString::fromUtf8("Grüße ^ 50%"));
    writeTextAttribute(e, "empty", QString());
    writeDoubleAttribute(e, "real", 1234567.8);
    // A million comes out in exponent form, 1e+06, and its plus sign is then percent-encoded,
    // giving 1e%2B06. The value 1234567.8 above stays in plain decimal form.
    writeDoubleAttribute(e, "million", 1e6);
    writeDoubleAttribute(e, "half", -0.5);
    // The same point in two forms: this one separates x and y with a raw U+001F, the next with a
    // caret.
    writePointAttribute(e, K::PosV12, QPointF(120, -35.5));
    writeCaretPointAttribute(e, K::Pos, QPointF(120, -35.5));
    // A list holding one empty text joins to an empty string, so no attribute is written and it
    // looks the same as no list at all. Two empty texts join to a single separator and can be told
    // apart.
    writeTextListAttribute(e, "one_empty", {QString()});
    writeTextListAttribute(e, "two_empty", {QString(), QString()});
    writeIntListAttribute(e, "ints", {10, 5, 20});
    writeIntListAttribute(e, "no_ints", {});
    writeColorAttribute(e, "invalid", QColor());
    writeColorAttribute(e, "colour", QColor(255, 204, 0));
    writeCharAttribute(e, "tab", QChar('\t'));
    // Control characters are encoded rather than dropped: tab gives %09, and the null character
    // gives %00, which keeps it distinct from a missing attribute.
    writeCharAttribute(e, "null", QChar(0));
    writeBoolAttribute(e, "flag", true);

    QCOMPARE(e.attribute("text"), QStringLiteral("Gr%C3%BC%C3%9Fe%20%5E%2050%25"));
    QVERIFY(!e.hasAttribute("empty"));
    QCOMPARE(e.attribute("real"), QStringLiteral("1234567.8"));
    QCOMPARE(e.attribute("million"), QStringLiteral("1e%2B06"));
    QCOMPARE(e.attribute("half"), QStringLiteral("-0.5"));
    QCOMPARE(e.attribute(K::PosV12), "120" + UnitSeparatorText + "-35.5");
    QCOMPARE(e.attribute(K::Pos), QStringLiteral("120^-35.5"));
    QVERIFY(!e.hasAttribute("one_empty"));
    QCOMPARE(e.attribute("two_empty"), UnitSeparatorText);
    QCOMPARE(e.attribute("ints"), "10" + UnitSeparatorText + "5" + UnitSeparatorText + "20");
    QVERIFY(!e.hasAttribute("no_ints"));
    QVERIFY(!e.hasAttribute("invalid"));
    QCOMPARE(e.attribute("colour"), QStringLiteral("255%1F204%1F0"));
    QCOMPARE(e.attribute("tab"), QStringLiteral("%09"));
    QCOMPARE(e.attribute("null"), QStringLiteral("%00"));
    QCOMPARE(e.attribute("flag"), QStringLiteral("1"));

    // Reals come back exactly, however many digits they need.
    for (const double value : {0.1, 1234567.89, 1.0 / 3.0, -2.5e-300, 123456789012345678.0})
        QCOMPARE(realToText(value).toDouble(), value);

    const QString savedBy = lastSavedByText();
    QVERIFY(savedBy.startsWith("Quarrow_v2_14_2_on_"));
    // None of the characters space, colon, dot, brackets or hyphen may occur. The hyphen stands
    // last in the class so that it is taken literally and not as a range.
    QVERIFY(!savedBy.contains(QRegularExpression("[ :.()-]")));
}

void TstDocumentWriter::emptyScene()
{
    GraphScene scene;
    QDomDocument document;
    QVERIFY(document.setContent(documentText(&scene, QString(), QString(), true, BatchSettings())));
    const QDomElement root = document.documentElement();
    QStringList sections;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        sections << e.tagName();
        if (e.tagName() != K::Meta && e.tagName() != K::BatchLogging)
            QVERIFY2(!e.hasChildNodes(), qPrintable(e.tagName()));
    }
    // Empty sections are still written as elements, and the comparison of the whole list fixes
    // both their presence and their order.
    QCOMPARE(sections, (QStringList{"meta", "inputs", "transforms", "outputs", "charts", "notes",
                                    "connections", "batch_values", "batch_logging"}));

    QStringList keys;
    const QDomElement meta = root.firstChildElement(K::Meta);
    for (QDomElement e = meta.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        keys << e.tagName();
    QCOMPARE(keys, (QStringList{"version", "last_saved_by", "locale", "snap_to_grid", "notes",
                                "doc_path", "auto_run_on"}));
    QCOMPARE(meta.firstChildElement("version").attribute("value"), QStringLiteral("86"));
    QCOMPARE(meta.firstChildElement("auto_run_on").attribute("value"), QStringLiteral("1"));
    // An empty text leaves out the value attribute while its element stays, as the key list above
    // shows.
    QVERIFY(!meta.firstChildElement("notes").hasAttribute("value"));
    QVERIFY(!meta.firstChildElement("doc_path").hasAttribute("value"));
}

namespace
{

// A chain of input 17, transform 5 and output 3. The ids fall along the flow, so output sorted by
// id differs from both flow order and creation order. The pointers refer to items handed to the
// scene and must not be used after the struct is gone.
struct SmallScene {
    GraphScene scene;
    InputNode *input = nullptr;
    TransformNode *transform = nullptr;
    OutputNode *output = nullptr;
    Connection *inToTransform = nullptr;
    Connection *transformToOut = nullptr;

    SmallScene()
    {
        InputOptions in;
        // The comma and the line break both need encoding: this is written as a%2Cb%0A1%2C2. A raw
        // line break in an XML attribute would be read back as a space.
        in.clipboardText = QStringLiteral("a,b\n1,2");
        in.header = 2; // still to be guessed at the first read
        in.fixedWidths = {10, 5, 20};
        input = new InputNode(MediumClipboard, 17, FormatDelimited, "Check totals", QString(),
                              QString(), 8, QChar(','), "UTF-8", in, "in");
        input->setPos(120, -35.5);
        scene.addItem(input);

        auto *t = new OptionsTransform;
        // The input is handed over directly as the upstream source, since no connection exists yet
        // at this point. It is what the Columns parameter receives as its source.
        t->createParameters({input}, false);
        transform = new TransformNode(5, QString(), t);
        transform->setPos(300, 0);
        scene.addItem(transform);

        // The three column texts are one plain number, a list of two and an empty text.
        // sceneStructure expects each to come back unchanged, with the empty one still present as
        // an attribute.
        output = new OutputNode(3, FormatDelimited, QString(), "/tmp/out {date}.csv", QString(), 0,
                                QChar(), "UTF-8", "out", OutputOptions(),
                                OutputColumnTexts{"2", "0" + UnitSeparatorText + "5", ""});
        output->setPos(500, 0);
        scene.addItem(output);

        inToTransform = new Connection(input, transform);
        scene.addItem(inToTransform);
        transformToOut = new Connection(transform, output);
        scene.addItem(transformToOut);
    }
};

// A parse error is only printed as a warning and does not fail the test, so callers have to notice
// it through their own checks on the returned document.
QDomDocument parsed(const QString &text)
{
    QDomDocument document;
    QString error;
    int line = 0, column = 0;
    // As documents are loaded: from the UTF-8 bytes.
    if (!document.setContent(text.toUtf8(), false, &error, &line, &column))
        qWarning() << error << line << column;
    return document;
}

} // namespace

void TstDocumentWriter::sceneStructure()
{
    SmallScene s;
    const QDomDocument document =
        parsed(documentText(&s.scene, "/docs/a.transform", "My notes", false, BatchSettings()));
    QCOMPARE(document.doctype().name(), QStringLiteral("Quarrow"));
    const QDomElement root = document.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("root"));

    const QDomElement input = root.firstChildElement(K::Inputs).firstChildElement(K::Input);
    QCOMPARE(input.attribute(K::Medium), QStringLiteral("1"));
    QCOMPARE(input.attribute(K::Id), QStringLiteral("17"));
    QCOMPARE(input.attribute(K::Comment), QStringLiteral("Check%20totals"));
    QCOMPARE(input.attribute(K::Text), QStringLiteral("a%2Cb%0A1%2C2"));
    QVERIFY(!input.hasAttribute(K::Path));
    // The header value 2 set in SmallScene is split over two attributes: header 0 plus a pending
    // flag of 1.
    QCOMPARE(input.attribute(K::Header), QStringLiteral("0"));
    QCOMPARE(input.attribute(K::HeaderPending), QStringLiteral("1"));
    QCOMPARE(input.attribute(K::CustomDelimiter), QStringLiteral("%2C"));
    QCOMPARE(input.attribute(K::FixedWidths),
             "10" + UnitSeparatorText + "5" + UnitSeparatorText + "20");
    QCOMPARE(input.attribute(K::PosV12), "120" + UnitSeparatorText + "-35.5");
    QCOMPARE(input.attribute(K::Pos), QStringLiteral("120^-35.5"));
    QCOMPARE(input.attribute(K::SchemaInUse), QStringLiteral("0"));

    const QDomElement transform =
        root.firstChildElement(K::Transforms).firstChildElement(K::Transform);
    QCOMPARE(transform.attribute(K::Name), QStringLiteral("Test_Options"));
    QStringList options;
    const QDomElement parameters = transform.firstChildElement(K::Parameters);
    for (QDomElement p = parameters.firstChildElement(K::Parameter); !p.isNull();
         p = p.nextSiblingElement(K::Parameter))
        options << p.attribute(K::Name) + "=" + p.attribute(K::Type) + ":" + p.attribute(K::Value);
    // Every option in transform order; an empty text still gives the attribute.
    QCOMPARE(options.size(), 3);
    QCOMPARE(options.at(0), QStringLiteral("Find=7:"));
    // attribute() returns an empty string for a missing attribute too, so the comparison above
    // cannot tell the two apart and presence is checked separately.
    QVERIFY(parameters.firstChildElement(K::Parameter).hasAttribute(K::Value));
    QCOMPARE(options.at(1), QStringLiteral("Factor=17:1234567.89"));

    // The output was read from a document and never ran: its column options go back as read.
    const QDomElement output = root.firstChildElement(K::Outputs).firstChildElement(K::Output);
    QCOMPARE(output.attribute(K::MultiFileColumn), QStringLiteral("2"));
    QCOMPARE(output.attribute(K::ExcelManualColFormats), "0" + UnitSeparatorText + "5");
    QVERIFY(output.hasAttribute(K::JsonManualColTypes));
    QCOMPARE(output.attribute(K::JsonManualColTypes), QString());
    // The {date} placeholder is stored as typed, with its braces encoded, and is not replaced by a
    // date when the document is saved.
    QCOMPARE(output.attribute(K::Path), QStringLiteral("%2Ftmp%2Fout%20%7Bdate%7D.csv"));

    // Each connection is noted as start>end. The scene received 17>5 first and 5>3 second, yet 5>3
    // is expected first: ids sort as numbers, since as text "17" would come before "5".
    QStringList connections;
    const QDomElement section = root.firstChildElement(K::Connections);
    for (QDomElement c = section.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        connections << c.attribute(K::StartId) + ">" + c.attribute(K::EndId);
    // Grouped by start item in ascending id order.
    QCOMPARE(connections, (QStringList{"5>3", "17>5"}));

    const QDomElement meta = root.firstChildElement(K::Meta);
    QCOMPARE(meta.firstChildElement("notes").attribute("value"), QStringLiteral("My%20notes"));
    QCOMPARE(meta.firstChildElement("doc_path").attribute("value"),
             QStringLiteral("%2Fdocs%2Fa.transform"));
}

// Option texts keep raw U+001F separators; Qt's writer leaves them raw and its reader gives
// them back, and a field that holds U+001F or "^" itself stays one field.
void TstDocumentWriter::rawSeparatorRoundTrip()
{
    SmallScene s;
    Parameter *find = s.transform->transform()->parameter("Find");
    const QString awkward = "a" + UnitSeparatorText + "b^c";
    find->setValue(awkward);
    // Sets the column choice as text, the way a loaded document supplies it, so that the list 2, 1
    // must come out with its separator and order intact.
    s.transform->transform()->parameter("Columns")->setPendingText("2" + UnitSeparatorText + "1",
                                                                   86);

    const QString text = documentText(&s.scene, QString(), QString(), false, BatchSettings());
    QVERIFY(text.contains("2" + UnitSeparatorText + "1"));
    // Both spellings of a character reference, hexadecimal and decimal, are ruled out. Finding the
    // raw form above would not exclude an escaped one elsewhere in the text.
    QVERIFY(!text.contains("&#x1f;", Qt::CaseInsensitive));
    QVERIFY(!text.contains("&#31;"));

    const QDomDocument document = parsed(text);
    QVERIFY(!document.isNull());
    QHash<QString, QString> values;
    const QDomElement parameters = document.documentElement()
                                       .firstChildElement(K::Transforms)
                                       .firstChildElement(K::Transform)
                                       .firstChildElement(K::Parameters);
    for (QDomElement p = parameters.firstChildElement(); !p.isNull(); p = p.nextSiblingElement())
        values.insert(p.attribute(K::Name), p.attribute(K::Value));
    QCOMPARE(values.value("Columns"), "2" + UnitSeparatorText + "1");

    Parameter copy(*find);
    // The copy starts out with the awkward value already in it. Clearing it first means the final
    // comparison can only succeed if fromString restored the text.
    copy.setValue(QString());
    copy.fromString(values.value("Find"), K::CurrentVersion);
    QCOMPARE(copy.stringValue(), awkward);
}

void TstDocumentWriter::repeatable()
{
    SmallScene s;
    BatchSettings batch;
    // Row 1 is added before row 0, so the batch section is part of the comparison and is not
    // filled in row order.
    batch.addValue(1, "in", "/data/b.csv");
    batch.addValue(0, "in", "/data/a.csv");
    batch.addValue(0, "out", "/data/o.csv");
    // This element is cut from the texts before they are compared, so a difference in it does not
    // count. The pattern expects a self-closing element with value as its sole attribute; if that
    // form changed, nothing would be cut.
    const QRegularExpression savedBy("<last_saved_by value=\"[^\"]*\"/>");
    QString first = documentText(&s.scene, "/d.transform", "n", true, batch);
    QString second = documentText(&s.scene, "/d.transform", "n", true, batch);
    first.replace(savedBy, QString());
    second.replace(savedBy, QString());
    QCOMPARE(first, second);
    QVERIFY(!first.contains("\r"));
    // Fixes the line breaks, the doctype line and the indent of four spaces per level.
    QVERIFY(first.startsWith("<!DOCTYPE Quarrow>\n<root>\n    <meta>\n"));

    // Written through a device, the same bytes.
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY(writeDocument(&buffer, &s.scene, "/d.transform", "n", true, batch, &error));
    QString written = QString::fromUtf8(buffer.data());
    // replace() edits the string in place and returns it, and first has already had the same
    // element cut out, so the two can be compared directly.
    QCOMPARE(written.replace(savedBy, QString()), first);

    // This buffer is never opened, so writing must return false and leave a message in error.
    QBuffer closed;
    QVERIFY(!writeDocument(&closed, &s.scene, QString(), QString(), false, batch, &error));
    QVERIFY(!error.isEmpty());
}

// Selects items step by step and checks what the clipboard text holds. An item counts by its own
// selection, and a connection also needs both of its end items selected.
void TstDocumentWriter::clipboardForm()
{
    SmallScene s;
    s.input->setSelected(true);
    s.transform->setSelected(true);

    QDomElement root = parsed(clipboardText(&s.scene, "/d.transform")).documentElement();
    QCOMPARE(root.firstChildElement(K::Inputs).childNodes().size(), 1);
    QCOMPARE(root.firstChildElement(K::Transforms).childNodes().size(), 1);
    QCOMPARE(root.firstChildElement(K::Outputs).childNodes().size(), 0);
    // The connection itself is not selected.
    QCOMPARE(root.firstChildElement(K::Connections).childNodes().size(), 0);
    // Batch sections and notes belong to the whole document and are left out of the clipboard
    // form; notes keeps its element but has no value.
    QVERIFY(root.firstChildElement(K::BatchValues).isNull());
    QVERIFY(root.firstChildElement(K::BatchLogging).isNull());
    QVERIFY(!root.firstChildElement(K::Meta).firstChildElement("notes").hasAttribute("value"));

    s.inToTransform->setSelected(true);
    s.transformToOut->setSelected(true); // its end item is not selected
    root = parsed(clipboardText(&s.scene, QString())).documentElement();
    const QDomElement connection =
        root.firstChildElement(K::Connections).firstChildElement(K::Connection);
    QCOMPARE(connection.attribute(K::StartId), QStringLiteral("17"));
    // Both connections are selected, but 5>3 ends at the unselected output, so 17>5 must be the
    // only one written.
    QVERIFY(connection.nextSiblingElement().isNull());
}

void TstDocumentWriter::batchSections()
{
    BatchSettings batch;
    // Added first but with the higher row and no value: it must be written after row 0, and
    // without a value attribute. Nothing is written for the unused row 1 between them.
    batch.addValue(2, "in", QString());
    batch.addValue(0, "in", "/a b.csv");
    batch.setLogging(VerbosityMaximum, true, "/logs/{date}.log", true);

    QDomDocument document = newDomDocument(K::DocType);
    QDomElement root = document.createElement(K::Root);
    document.appendChild(root);
    appendBatchSections(document, root, batch);

    // Each entry becomes a line of row, alias and value, with a hyphen for a missing attribute, so
    // that missing and empty differ. The second entry reads 2,in,- for that reason.
    QStringList values;
    const QDomElement section = root.firstChildElement(K::BatchValues);
    for (QDomElement e = section.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QStringList attributes;
        for (const char *key : {"row", "alias", "value"})
            attributes << (e.hasAttribute(key) ? e.attribute(key) : QStringLiteral("-"));
        values << attributes.join(",");
    }
    QCOMPARE(values, (QStringList{"0,in,%2Fa%20b.csv", "2,in,-"}));

    const QDomElement logging = root.firstChildElement(K::BatchLogging);
    QCOMPARE(logging.attribute(K::Verbosity), QStringLiteral("4"));
    QCOMPARE(logging.attribute(K::Enabled), QStringLiteral("1"));
    QCOMPARE(logging.attribute(K::Path), QStringLiteral("%2Flogs%2F%7Bdate%7D.log"));
    QCOMPARE(logging.attribute(K::Mode), QStringLiteral("1"));
}

void TstDocumentWriter::batchSettings()
{
    BatchSettings batch;
    QVERIFY(batch.hasNoRows());
    QCOMPARE(batch.verbosity(), 2);
    QVERIFY(!batch.loggingEnabled() && !batch.appendLog() && batch.logPath().isEmpty());

    batch.addValue(5, "a", "x");
    // The row count is the highest row plus one, so a single value in row 5 gives 6. The rows in
    // between exist without entries and read as empty text.
    QCOMPARE(batch.rowCount(), 6);
    QCOMPARE(batch.value(3, "a"), QString());
    batch.addValue(1, "a", "y");
    // A second value for the same row and alias replaces the first. The keys are then row 5 and
    // row 1, two in all, although both use alias "a".
    batch.addValue(1, "a", "z");
    QCOMPARE(batch.rowCount(), 6);
    QCOMPARE(batch.value(1, "a"), QStringLiteral("z"));
    QCOMPARE(batch.keys().size(), 2);

    // Rows a damaged document may hold are refused rather than building a huge table.
    batch.addValue(-1, "a", "bad");
    // The largest int: a row count of row plus one would overflow here. Neither this nor the
    // negative row may change the count or the keys.
    batch.addValue(2147483647, "a", "bad");
    QCOMPARE(batch.rowCount(), 6);
    QCOMPARE(batch.keys().size(), 2);

    // Logging is changed as well, so that the comparison with fresh settings shows clear() resets
    // it along with the values.
    batch.setLogging(3, true, "p", true);
    batch.clear();
    QVERIFY(batch == BatchSettings());
}

// Supplies main(), which creates the application object and runs the slots. The moc file has to be
// included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TstDocumentWriter)
#include "tst_documentwriter.moc"
