#include "transforms/other/transformjavascript.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

#include <QJSEngine>
#include <QJSValue>
#include <QMap>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{

const QString NewNameName = QStringLiteral("New_Name");
const QString TypeAsName = QStringLiteral("Type_As");
const QString ScriptName = QStringLiteral("Script");

std::atomic<int> s_rowTimeLimit{10000};

enum ScriptType { TypeString = 0, TypeNumber = 1, TypeBoolean = 2 };

// Interrupts the engine when one call runs past the limit. The watch thread sleeps until a
// call is armed, then until the call ends or its time is up.
class ScriptWatchdog
{
public:
    ScriptWatchdog(QJSEngine *engine, int limitMs) : m_engine(engine), m_limit(limitMs)
    {
        m_thread = std::thread([this] { watch(); });
    }
    ~ScriptWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void arm()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_armed = true;
            ++m_call;
        }
        m_wake.notify_all();
    }
    void disarm()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_armed = false;
        }
        m_wake.notify_all();
    }
    bool fired() const { return m_fired.load(); }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_quit) {
            m_wake.wait(lock, [this] { return m_quit || m_armed; });
            if (m_quit)
                break;
            const quint64 call = m_call;
            const bool ended = m_wake.wait_for(lock, std::chrono::milliseconds(m_limit), [&] {
                return m_quit || !m_armed || m_call != call;
            });
            if (!ended) {
                m_fired = true;
                m_engine->setInterrupted(true);
                m_armed = false;
            }
        }
    }

    QJSEngine *m_engine;
    int m_limit;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_armed = false;
    bool m_quit = false;
    quint64 m_call = 0;
    std::atomic<bool> m_fired{false};
};

QString typeName(int type)
{
    switch (type) {
    case TypeNumber:
        return QStringLiteral("Number");
    case TypeBoolean:
        return QStringLiteral("Boolean");
    default:
        return QStringLiteral("String");
    }
}

} // namespace

int TransformJavascript::rowTimeLimit()
{
    return s_rowTimeLimit.load();
}

void TransformJavascript::setRowTimeLimit(int milliseconds)
{
    s_rowTimeLimit = std::max(1, milliseconds);
}

TransformJavascript::TransformJavascript()
    : Transform(
          TransformDescriptor(28, QStringLiteral("Javascript"), QStringLiteral("Javascript"),
                              CategoryOther)
              .traits(TransformTrait::Advanced)
              .description(QStringLiteral("Script your own custom transform in Javascript."))
              .keywords({"scripting", "arithmetic", "calculates", "maths", "formulas", "equations",
                         "expressions", "numberic", "numbers", "dates", "text", "strings",
                         "program", "custom", "coding", "code", "ecma", "javascript"}))
{
}

void TransformJavascript::createParameters(const QList<Node *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    addOption(new Parameter(T::Text, NewNameName, QStringLiteral("New column name"),
                            QStringLiteral("Javascript")),
              QStringLiteral("The name for the new column."), NotRemembered);
    addOption(new Parameter(
                  T::Selection, TypeAsName, QStringLiteral("Type columns as"),
                  QStringLiteral("Number/Boolean/String"),
                  QStringList{QStringLiteral("Number/Boolean/String"), QStringLiteral("String")}),
              QStringLiteral("Whether to type values as Number/Boolean/String (according to "
                             "column contents) or all as String."),
              useUserDefaults);
    auto *script =
        new Parameter(T::Script, ScriptName, QStringLiteral("Javascript"), upstream.value(0));
    script->setValue(QStringLiteral("// see help (? button top right) for details\n"
                                    "return \"Hello world!\";"));
    addOption(script, QString(), NotRemembered);
}

Dataset TransformJavascript::execute(const QList<Node *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *newName = parameter(NewNameName);
    const Parameter *scriptOption = parameter(ScriptName);
    const Parameter *typeAs = parameter(TypeAsName);
    if (!newName || !scriptOption || !typeAs)
        return *input;
    const QString choiceProblem = typeAs->unknownChoiceMessage();
    if (!choiceProblem.isEmpty()) {
        failed = true;
        m_warnings << choiceProblem;
        return *input;
    }

    QString script = scriptOption->stringValue();
    const QStringList names = input->columnNames();
    QList<int> used;
    QStringList ambiguous;
    // Names first (the first column of a name wins), then numbers.
    for (int i = 0; i < names.size() && script.contains(QLatin1String("$(")); ++i) {
        const QString variable = Dataset::columnVariable(names.at(i));
        if (!script.contains(variable))
            continue;
        script.replace(variable, QStringLiteral("col_%1_var").arg(i + 1));
        used << i;
        for (int j = i + 1; j < names.size(); ++j) {
            if (Dataset::columnVariable(names.at(j)) == variable && !ambiguous.contains(variable))
                ambiguous << variable;
        }
    }
    for (int k = 0; k < names.size() && script.contains(QLatin1String("$(")); ++k) {
        const QString variable = Dataset::columnNumberVariable(ColumnIndex(k));
        if (!script.contains(variable))
            continue;
        script.replace(variable, QStringLiteral("col_%1_var").arg(k + 1));
        if (!used.contains(k))
            used << k;
    }
    QStringList parameters;
    for (int index : qAsConst(used))
        parameters << QStringLiteral("col_%1_var").arg(index + 1);

    // Types are decided once, as the column tests read the values.
    const bool allStrings = typeAs->selectionIndex() != 0;
    QVector<int> types;
    for (int index : qAsConst(used)) {
        const ColumnIndex column(index);
        int type = TypeString;
        if (!allStrings && input->isNumericColumn(column, false))
            type = TypeNumber;
        else if (!allStrings && input->isBooleanColumn(column))
            type = TypeBoolean;
        types << type;
        m_info << QStringLiteral("Column '%1' passed as Javascript %2 type")
                      .arg(names.at(index), typeName(type));
    }

    // One engine per run: globals a script sets never reach another run.
    QJSEngine engine;
    QJSValue function = engine.evaluate(QStringLiteral("(function( %1 ) { %2 })")
                                            .arg(parameters.join(QStringLiteral(", ")), script),
                                        QString(), 1);
    if (function.isError() || !function.isCallable()) {
        failed = true;
        m_warnings << QStringLiteral("%1 at script line %2")
                          .arg(function.toString())
                          .arg(function.property(QStringLiteral("lineNumber")).toInt());
        return *input;
    }

    Dataset result = *input;
    result.addColumn();
    const ColumnIndex target = result.lastColumn();
    const int rowCount = result.rowCount();
    qint64 scriptErrors = 0;
    qint64 typeErrors = 0;
    QStringList typeErrorLines;
    const int limit = rowTimeLimit();
    ScriptWatchdog watchdog(&engine, limit);
    QJSValueList arguments;
    arguments.reserve(used.size());
    for (int r = 0; r < rowCount; ++r) {
        if (r % 1000 == 0)
            emit processed(double(r) / rowCount);
        const RowIndex row(r);
        arguments.clear();
        for (int u = 0; u < used.size(); ++u) {
            const QString &text = input->cell(row, ColumnIndex(used.at(u)));
            QJSValue value;
            bool ok = true;
            if (types.at(u) == TypeNumber) {
                const double number = textToDouble(text, false, false, &ok);
                if (ok)
                    value = QJSValue(number);
            } else if (types.at(u) == TypeBoolean) {
                const bool flag = textToBool(text, true, false, &ok);
                if (ok)
                    value = QJSValue(flag);
            } else {
                value = QJSValue(text);
            }
            if (!ok) {
                ++typeErrors;
                if (typeErrorLines.size() < 5) {
                    typeErrorLines << QStringLiteral("Cannot convert value '%1' in column '%2' "
                                                     "row %3 to %4")
                                          .arg(text, names.at(used.at(u)))
                                          .arg(r + 1)
                                          .arg(typeName(types.at(u)));
                }
            }
            arguments << value;
        }
        watchdog.arm();
        const QJSValue value = function.call(arguments);
        watchdog.disarm();
        if (watchdog.fired()) {
            failed = true;
            m_warnings.clear();
            m_warnings << QStringLiteral("Script stopped at dataset row %1 after %2 seconds")
                              .arg(r + 1)
                              .arg(limit / 1000.0);
            return *input;
        }
        result.setCell(row, target, value.toString());
        if (value.isError()) {
            ++scriptErrors;
            if (m_warnings.size() < 5) {
                m_warnings << QStringLiteral("%1 at script line %2 for dataset row %3")
                                  .arg(value.toString())
                                  .arg(value.property(QStringLiteral("lineNumber")).toInt())
                                  .arg(r + 1);
            } else if (m_warnings.size() == 5) {
                m_warnings << QStringLiteral("...");
            }
        }
    }
    if (rowCount > 0) {
        if (scriptErrors > 0)
            m_warnings.prepend(QStringLiteral("%1 Javascript error(s)").arg(scriptErrors));
        if (typeErrors > 0) {
            m_warnings << QStringLiteral("%1 type error(s):").arg(typeErrors);
            m_warnings << typeErrorLines;
            if (typeErrors > typeErrorLines.size())
                m_warnings << QStringLiteral("...");
        }
    }
    if (!ambiguous.isEmpty()) {
        m_warnings << QStringLiteral("Ambiguous column name(s): %1, first column with name used")
                          .arg(ambiguous.join(QStringLiteral(", ")));
    }
    const QString name = newName->stringValue();
    if (!name.isEmpty())
        result.setColumnName(target, name);
    m_summary = QStringLiteral("%1 evaluated, %2 Javascript errors")
                    .arg(intText(rowCount - scriptErrors, true), intText(scriptErrors, true));
    return result;
}
