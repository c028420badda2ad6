/*
 * Writes small documents around one transform, filled from the golden cases, and reads back its
 * results and saved options. A case is chosen first, then written as inputs, transform and output
 * joined by connections, with an extra item behind the first input for some shapes. After loading,
 * the items are found by the fixed ids written into the document. freshDocument() goes through the
 * whole round twice, to tell results that repeat from those that vary.
 */
#include "storedoptionsdocument.h"

#include "documentfiles.h"
#include "goldendocument.h"
#include "scenefixture.h"
#include "testfiles.h"

#include "data/dataset.h"
#include "data/textutils.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "graph/transformnode.h"
#include "transform/optioncheck.h"
#include "transform/parameter.h"
#include "transform/parameterkinds.h"
#include "transform/transform.h"
#include "transforms/registry.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{

// A Verify rule set of one dataset rule: at least 1000 columns, severity Error, active.
const char VerifyInErrorRules[] = "1^4^1^1000^2^1";

// The order is that of the texts, so input10.csv comes before input2.csv. The position in this
// list, not the number in the file name, later decides an input's id.
QStringList caseInputs(const QString &folder)
{
    const QDir dir(folder);
    QStringList inputs;
    for (const QString &name :
         dir.entryList({QStringLiteral("input*.csv")}, QDir::Files, QDir::Name))
        inputs << dir.filePath(name);
    return inputs;
}

// 0 best: options, up to date, no warnings; 1 options, up to date; 2 options (or options
// naming a column the case's input lacks, which only a run can tell is gone); 3 none.
int caseRank(const QString &folder, const GoldenOptions &options)
{
    // The checks run from worst to best and the first that fits decides. A case with options,
    // expected.csv and no warnings file gets 0; the same case with a warnings file gets 1, or 2
    // when its text says that a column was not found in the input.
    const QDir dir(folder);
    if (options.isEmpty())
        return 3;
    if (dir.exists(QStringLiteral("expected_status.txt")) ||
        readGoldenText(dir.filePath(QStringLiteral("expected_warnings.txt")))
            .contains(QStringLiteral("not found in the input")))
        return 2;
    if (!dir.exists(QStringLiteral("expected_warnings.txt")) &&
        dir.exists(QStringLiteral("expected.csv")))
        return 0;
    return 1;
}

// Escapes the angle brackets, ampersand and double quotes, as the texts are placed in
// double-quoted XML attributes.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// The golden case of the transform with inputs and options of the lowest rank (caseRank)
// below `worst` that `accept` takes, the first in name order among equals; `fallback` when
// none is.
StoredOptionsCase bestCase(const QString &transform, int worst,
                           const std::function<bool(const GoldenOptions &)> &accept,
                           const StoredOptionsCase &fallback)
{
    StoredOptionsCase best = fallback;
    // The limit is exclusive: with 2, only cases of rank 0 or 1 can replace the fallback.
    int bestRank = worst;
    for (const GoldenCase &c : goldenCases(QStringLiteral("transforms"))) {
        if (c.group != transform)
            continue;
        GoldenOptions options;
        QString error;
        const QStringList inputs = caseInputs(c.path);
        // A missing options file is no error: it leaves the options empty, and the case takes part
        // with rank 3. Only a case without inputs or with an unreadable options file is passed
        // over.
        if (inputs.isEmpty() ||
            !readGoldenOptions(QDir(c.path).filePath("options.txt"), &options, &error))
            continue;
        const int rank = caseRank(c.path, options);
        // The strict comparison keeps the earlier of two equal cases, and accept is asked only
        // about a case that would improve the rank.
        if (rank < bestRank && accept(options)) {
            bestRank = rank;
            best = StoredOptionsCase{transform, c.path, inputs, options};
        }
    }
    return best;
}

} // namespace

StoredOptionsCase storedOptionsCase(const QString &transform)
{
    // A transform without a case of its own runs on a small input with its default options.
    const StoredOptionsCase fallback{
        transform,
        QStringLiteral(QUARROW_FIXTURES "/document/storedoptions"),
        {QStringLiteral(QUARROW_FIXTURES "/document/storedoptions/input.csv")},
        {}};
    // The limit 4 lies above the worst rank, so even a case without options wins over the
    // fallback.
    return bestCase(
        transform, 4, [](const GoldenOptions &) { return true; }, fallback);
}

StoredOptionsCase storedOptionsCaseNamingColumns(const QString &transform)
{
    const QHash<QString, int> types = goldenOptionTypes(transform);
    const auto namesLaterColumns = [&types](const GoldenOptions &options) {
        return std::any_of(options.cbegin(), options.cend(), [&types](const auto &option) {
            // An option that the type table does not hold gets type -1 here.
            const int type = types.value(option.first, -1);
            if (!Parameter::isColumnRelatedType(type))
                return false;
            const QList<int> numbers = documentTextColumnNumbers(type, option.second);
            // One column number above 1 is enough: an option naming columns 1 and 3 qualifies, one
            // naming only column 1 does not.
            return std::any_of(numbers.cbegin(), numbers.cend(),
                               [](int number) { return number > 1; });
        });
    };
    // Ranks 0 and 1: the case ends up to date.
    return bestCase(transform, 2, namesLaterColumns, storedOptionsCase(transform));
}

QList<StoredOptionsCase> storedOptionsCases()
{
    QList<StoredOptionsCase> cases;
    for (Transform *prototype : createTransformPrototypes()) {
        // Each prototype is owned here and deleted at the end of its turn, so the case takes only
        // the name from it.
        std::unique_ptr<Transform> owned(prototype);
        StoredOptionsCase c = storedOptionsCase(prototype->name());
        c.transform = prototype->name();
        cases << c;
    }
    return cases;
}

bool copyStoredOptionsInputs(const StoredOptionsCase &c, const QString &dir, QString *error)
{
    for (int i = 0; i < c.inputs.size(); ++i) {
        // The copies are named by position, starting at 1, which is the path that the document
        // writes for the input with the same id.
        const QString target = QDir(dir).filePath(QStringLiteral("input%1.csv").arg(i + 1));
        // QFile::copy() does not overwrite, so a copy left by an earlier call has to go first.
        QFile::remove(target);
        if (!QFile::copy(c.inputs.at(i), target)) {
            *error = QStringLiteral("cannot copy %1").arg(c.inputs.at(i));
            return false;
        }
    }
    return true;
}

bool writeStoredOptionsDocument(const StoredOptionsCase &c, StoredOptionsShape shape,
                                const QString &dir, const QString &name, QString *path,
                                QString *error)
{
    const QDir folder(dir);
    if (!copyStoredOptionsInputs(c, dir, error))
        return false;
    // Removed only after copying, so the document still names input1.csv but finds no file there.
    if (shape == StoredOptionsShape::InputMissing)
        QFile::remove(folder.filePath(QStringLiteral("input1.csv")));
    const QHash<QString, int> types = goldenOptionTypes(c.transform);
    QString parameters;
    for (const auto &option : c.options) {
        // Each parameter is written with its type number, so an option of unknown type ends the
        // writing with an error.
        if (!types.contains(option.first)) {
            *error = QStringLiteral("no option %1").arg(option.first);
            return false;
        }
        // The value goes in with the last arg(), so a "%2" inside an option text is not taken for
        // a placeholder.
        parameters += QStringLiteral("<parameter name=\"%1\" type=\"%2\" value=\"%3\"/>\n")
                          .arg(option.first)
                          .arg(types.value(option.first))
                          .arg(escaped(option.second));
    }
    QString inputs;
    QString connections;
    for (int i = 0; i < c.inputs.size(); ++i) {
        const int id = i + 1;
        // @COMMA@ is a marker for "%2C", whose "%2" would be taken for a placeholder by arg(). The
        // last replace() of the document text fills it in, after these inputs have been inserted.
        // The final position number is 100 times the id, such as 200 for input 2.
        inputs += QStringLiteral("<input medium=\"0\" id=\"%1\" header=\"1\" path=\"%2\" "
                                 "file_type=\"0\" alias=\"input%1\" delimiter=\"1\" "
                                 "custom_delimiter=\"@COMMA@\" encoding=\"UTF-8\" "
                                 "pos_v12=\"100&#31;%3\"/>\n")
                      .arg(id)
                      .arg(escaped(folder.filePath(QStringLiteral("input%1.csv").arg(id))))
                      .arg(100 * id);
        // Only the first input takes the way through the extra item; further inputs connect
        // straight to the transform.
        int through = StoredOptionsTransformId;
        if (i == 0 && shape == StoredOptionsShape::VerifyInError)
            through = StoredOptionsVerifyId;
        else if (i == 0 && shape == StoredOptionsShape::Narrowable)
            through = StoredOptionsNarrowingId;
        connections +=
            QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>\n").arg(id).arg(through);
    }
    QString verify;
    if (shape == StoredOptionsShape::Narrowable) {
        // The header of the first input is needed for its column count: three columns give the
        // option value "1^2^3", so the Remove item starts with every column listed.
        Dataset first;
        if (c.inputs.isEmpty() || !readGoldenCsv(c.inputs.first(), &first, error))
            return false;
        QStringList all;
        for (int column = 1; column <= first.columnCount(); ++column)
            all << QString::number(column);
        verify = QStringLiteral("<transform id=\"%1\" name=\"Remove\" pos_v12=\"200&#31;100\">\n"
                                "<parameters>\n<parameter name=\"Columns\" type=\"%2\" "
                                "value=\"%3\"/>\n</parameters>\n</transform>\n")
                     .arg(StoredOptionsNarrowingId)
                     .arg(int(ParameterType::OptionalColumns))
                     .arg(all.join(QLatin1Char('^')));
        connections += QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>\n")
                           .arg(StoredOptionsNarrowingId)
                           .arg(StoredOptionsTransformId);
    }
    // Same place in the chain as the Remove item above, but with the rule set that reports an
    // error on an input of fewer than 1000 columns.
    if (shape == StoredOptionsShape::VerifyInError) {
        verify = QStringLiteral("<transform id=\"%1\" name=\"Verify\" pos_v12=\"200&#31;100\">\n"
                                "<parameters>\n<parameter name=\"Rules\" type=\"%2\" "
                                "value=\"%3\"/>\n</parameters>\n</transform>\n")
                     .arg(StoredOptionsVerifyId)
                     .arg(int(ParameterType::VerifyRules))
                     .arg(QLatin1String(VerifyInErrorRules));
        connections += QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>\n")
                           .arg(StoredOptionsVerifyId)
                           .arg(StoredOptionsTransformId);
    }
    connections += QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>\n")
                       .arg(StoredOptionsTransformId)
                       .arg(StoredOptionsOutputId);
    // Placed by replace(), not arg(): option texts hold "%" escapes of their own.
    const QString text =
        QStringLiteral(
            "<!DOCTYPE Quarrow>\n<root>\n<meta><version value=\"86\"/></meta>\n<inputs>\n"
            "@INPUTS@</inputs>\n<transforms>\n@VERIFY@"
            "<transform id=\"@TID@\" name=\"@NAME@\" pos_v12=\"300&#31;100\">\n<parameters>\n"
            "@PARAMETERS@</parameters>\n</transform>\n</transforms>\n<outputs>\n"
            "<output id=\"@OID@\" path=\"@OUTPUT@\" file_type=\"0\" alias=\"result\" "
            "enable_output=\"1\" delimiter=\"1\" custom_delimiter=\"@COMMA@\" "
            "encoding=\"UTF-8\" pos_v12=\"400&#31;100\"/>\n</outputs>\n<charts/>\n<notes/>\n"
            "<connections>\n@CONNECTIONS@</connections>\n</root>\n")
            .replace(QStringLiteral("@INPUTS@"), inputs)
            .replace(QStringLiteral("@VERIFY@"), verify)
            .replace(QStringLiteral("@TID@"), QString::number(StoredOptionsTransformId))
            .replace(QStringLiteral("@OID@"), QString::number(StoredOptionsOutputId))
            .replace(QStringLiteral("@NAME@"), c.transform)
            .replace(QStringLiteral("@OUTPUT@"),
                     escaped(folder.filePath(QStringLiteral("result.csv"))))
            .replace(QStringLiteral("@CONNECTIONS@"), connections)
            .replace(QStringLiteral("@PARAMETERS@"), parameters)
            .replace(QStringLiteral("@COMMA@"), QStringLiteral("%2C"));
    *path = folder.filePath(name + QStringLiteral(".transform"));
    // The path is handed out before the file is opened, so it is set even when the writing fails.
    // An older document of the same name is overwritten.
    QFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool keepStoredOptionsColumns(GraphScene *scene, int count)
{
    // A count of 3 becomes the list 1, 2, 3; a count of 0 gives an empty list.
    QList<int> columns;
    for (int i = 1; i <= count; ++i)
        columns << i;
    return keepStoredOptionsColumns(scene, columns);
}

bool keepStoredOptionsColumns(GraphScene *scene, const QList<int> &columns)
{
    // Only a document of the Narrowable shape has this item. For other shapes the lookup gives
    // null, and the function returns false without changing anything.
    auto *item = dynamic_cast<TransformNode *>(storedOptionsItem(scene, StoredOptionsNarrowingId));
    Parameter *option = item ? item->transform()->parameter(QStringLiteral("Columns")) : nullptr;
    if (!option)
        return false;
    QList<ColumnNumber> numbers;
    for (int column : columns)
        numbers << ColumnNumber(column);
    // The option itself turns the plain numbers into its column references, and the new value is
    // in place before the status changes.
    option->setValue(option->columnRefsForNumbers(numbers));
    // The result held so far was made with the earlier columns, so the item goes back to do and
    // needs another run.
    item->setStatus(StatusToDo, true);
    return true;
}

Node *storedOptionsItem(GraphScene *scene, int id)
{
    // Returns the first node with the id, or null when there is none, which the callers check.
    for (Node *node : scene->nodes(false)) {
        if (node->id() == id)
            return node;
    }
    return nullptr;
}

QStringList storedOptionFields(int type, const QString &text)
{
    // A text of several fields is split by the parameter code; other texts stay one field, with
    // "a%2Cb" read as "a,b".
    if (parameterKind(type).multiField)
        return Parameter::documentTextFields(text);
    return {percentDecode(text)};
}

QList<QPair<QString, QString>> documentOptionTexts(const QString &path, int id,
                                                   const QString &attribute)
{
    QList<QPair<QString, QString>> texts;
    QFile file(path);
    QDomDocument document;
    // A file that cannot be opened or parsed gives an empty list, the same as an item without
    // options.
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return texts;
    const QDomNodeList items = document.elementsByTagName(QStringLiteral("transform"));
    for (int i = 0; i < items.size(); ++i) {
        const QDomElement item = items.at(i).toElement();
        if (item.attribute(QStringLiteral("id")).toInt() != id)
            continue;
        const QDomNodeList options = item.elementsByTagName(QStringLiteral("parameter"));
        for (int j = 0; j < options.size(); ++j) {
            // A missing attribute reads as an empty text, so each parameter still gives one pair.
            // savedOptionFields() relies on this and skips the empty column names.
            const QDomElement option = options.at(j).toElement();
            texts << qMakePair(option.attribute(QStringLiteral("name")),
                               option.attribute(attribute));
        }
    }
    return texts;
}

StoredOptionsRun storedOptionsTransformRun(GraphScene *scene)
{
    StoredOptionsRun run;
    Node *item = storedOptionsItem(scene, StoredOptionsTransformId);
    if (!item)
        return run;
    // The status is recorded in each case, but rows only for an item that ended as done or in
    // error; otherwise the rows keep their initial value.
    run.status = item->status();
    if (item->status() == StatusDone || item->status() == StatusError)
        run.rows = goldenCsvText(*item->dataset());
    return run;
}

Transform *storedOptionsTransform(GraphScene *scene)
{
    // Null when the item is missing or is not a transform item.
    auto *item = dynamic_cast<TransformNode *>(storedOptionsItem(scene, StoredOptionsTransformId));
    return item ? item->transform() : nullptr;
}

QStringList comparableRows(const QString &text, bool reproducible)
{
    // Reproducible rows are compared as one whole text. Otherwise only the header and the line
    // count remain: "a,b\n1,2\n3,4" becomes "a,b" and "3". An empty text still splits into one
    // empty line, so first() has something to return.
    if (reproducible)
        return {text};
    const QStringList lines = text.split(QLatin1Char('\n'));
    return {lines.first(), QString::number(lines.size())};
}

QString csvFieldText(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    // Quotes are doubled and the field is enclosed: a"b becomes "a""b". The text is copied first
    // because replace() changes the string it is called on.
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

std::unique_ptr<SceneFixture> openNarrowableDocument(const StoredOptionsCase &c, const QString &dir)
{
    QString error, path;
    if (!writeStoredOptionsDocument(c, StoredOptionsShape::Narrowable, dir,
                                    QStringLiteral("narrowable"), &path, &error)) {
        qWarning("%s", qPrintable(error));
        return nullptr;
    }
    // The fixture owns the scene, so the caller must keep it for as long as it uses items from
    // that scene. It is returned after a full run, ready for keepStoredOptionsColumns().
    auto fixture = std::make_unique<SceneFixture>();
    if (!loadDocumentFile(path, fixture->scene()))
        return nullptr;
    fixture->runAll();
    return fixture;
}

OptionFields savedOptionFields(GraphScene *scene, const QString &path)
{
    OptionFields fields;
    // The fields are read from the saved file, not from the scene, so saving has to come first. A
    // failed save gives an empty list.
    if (!saveDocumentFile(path, scene))
        return fields;
    Transform *transform = storedOptionsTransform(scene);
    for (const auto &saved : documentOptionTexts(path, StoredOptionsTransformId)) {
        // The type comes from the transform in the scene and decides how the saved text is split;
        // without a matching option it is -1.
        const Parameter *option = transform ? transform->parameter(saved.first) : nullptr;
        fields.append(
            {saved.first, storedOptionFields(option ? option->type() : -1, saved.second)});
    }
    // The column names a Unique text is written for belong to its text.
    const auto names =
        documentOptionTexts(path, StoredOptionsTransformId, QStringLiteral("column_names"));
    for (const auto &saved : names) {
        // The suffix gives the column names an entry of their own, so a difference in them is
        // reported apart from the option's text.
        if (!saved.second.isEmpty())
            fields.append({saved.first + QStringLiteral(" column_names"),
                           Parameter::documentTextFields(saved.second)});
    }
    return fields;
}

namespace
{

// Gives the Unique options of the document at `path` the column names of the first input,
// as the program writes them beside the operations. False when the document cannot be
// read or written.
bool nameFreshUniqueColumns(const QString &path, const StoredOptionsCase &c)
{
    QDomDocument document;
    QString error;
    Dataset input;
    // A case without inputs has no header to take names from, so it fails like an unreadable
    // document.
    if (!document.setContent(fileBytes(path)) || c.inputs.isEmpty() ||
        !readGoldenCsv(c.inputs.first(), &input, &error))
        return false;
    const QDomNodeList options = document.elementsByTagName(QStringLiteral("parameter"));
    for (int i = 0; i < options.size(); ++i) {
        QDomElement option = options.at(i).toElement();
        // Chosen by the type number that writeStoredOptionsDocument() wrote, whatever the option's
        // name. Headers a and b give "a^b".
        if (option.attribute(QStringLiteral("type")).toInt() == ParameterType::Unique)
            option.setAttribute(QStringLiteral("column_names"),
                                percentEncodeList(input.headerNames()).join(QLatin1Char('^')));
    }
    // The document is written back even when it holds no option of this type.
    return writeFileBytes(path, document.toByteArray());
}

} // namespace

FreshDocument freshDocument(const StoredOptionsCase &c, const QString &dir)
{
    FreshDocument fresh;
    QString path, error;
    // The column names are added to the written file before the first load, so both runs below
    // start from the same document.
    if (!writeStoredOptionsDocument(c, StoredOptionsShape::Plain, dir, QStringLiteral("fresh"),
                                    &path, &error) ||
        !nameFreshUniqueColumns(path, c))
        return fresh;
    StoredOptionsRun again;
    OptionFields againFields;
    // The same document is loaded, run and saved twice, each time in a new fixture, so the second
    // run starts with reset globals and a new scene.
    for (StoredOptionsRun *run : {&fresh.run, &again}) {
        SceneFixture fixture;
        // A failed load returns what has been gathered so far; if it is the second one, the first
        // run is already filled in but nothing has been compared.
        if (!loadDocumentFile(path, fixture.scene()))
            return fresh;
        fixture.runAll();
        *run = storedOptionsTransformRun(fixture.scene());
        (run == &fresh.run ? fresh.savedFields : againFields) = savedOptionFields(
            fixture.scene(),
            QDir(dir).filePath(run == &fresh.run ? QStringLiteral("saved.transform")
                                                 : QStringLiteral("saved-again.transform")));
    }
    // Only the rows are compared here, not the status.
    fresh.reproducible = fresh.run.rows == again.rows;
    for (int i = 0; i < fresh.savedFields.size(); ++i) {
        // Fields are matched by position. value() gives an empty entry past the end, so a field
        // that the second save lacks counts as varying.
        if (fresh.savedFields.at(i) != againFields.value(i))
            fresh.varying << fresh.savedFields.at(i).first;
    }
    // Comes after the loop, when the list of varying names is complete.
    fresh.savedFields = fresh.steady(fresh.savedFields);
    return fresh;
}
