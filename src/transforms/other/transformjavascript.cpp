#include "transforms/other/transformjavascript.h"

#include "app/memoryusage.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "data/parallelwork.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

#include <QJSEngine>
#include <QJSValue>
#include <QMap>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{

const QString NewNameName = QStringLiteral("New_Name");
const QString TypeAsName = QStringLiteral("Type_As");
const QString ScriptName = QStringLiteral("Script");

std::atomic<int> s_rowTimeLimit{10000};
std::atomic<int> s_scriptMemoryBudgetMB{2048};

enum ScriptType { TypeString = 0, TypeNumber = 1, TypeBoolean = 2 };

// Interrupts the engine when one call runs past the time limit, or when the process's
// memory passes the limit or grows past the budget while one call works. Arming and
// disarming only mark the call under a lock, without waking anyone: a run calls the script
// once per row, and a wake-up per call (the watch thread's, to sleep again) cost more than
// a short script. The watch thread looks every few milliseconds instead, and while a call is
// armed it wakes at that call's next memory check or at its deadline.
class ScriptWatchdog
{
public:
    enum Reason { NotFired, Time, Memory };

    ScriptWatchdog(QJSEngine *engine, int limitMs, double memoryLimitGB, double budgetGB)
        : m_engine(engine), m_limit(limitMs), m_memoryLimitGB(memoryLimitGB),
          m_memoryCeilingGB(processMemoryUsageGB() + budgetGB)
    {
        m_watching = m_watcher.start([this] { watch(); });
    }
    ~ScriptWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_watcher.join();
    }
    // False when no thread could be started to watch: nothing limits a call then.
    bool isWatching() const { return m_watching; }
    void arm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = true;
        m_armedAt = Clock::now();
        ++m_call;
    }
    void disarm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = false;
    }
    bool fired() const { return m_reason.load() != NotFired; }
    Reason reason() const { return m_reason.load(); }
    // The memory in use when the memory check fired, in GB.
    double memoryAtStop() const { return m_memoryAtStop.load(); }

private:
    using Clock = std::chrono::steady_clock;

    void watch()
    {
        // How often the memory of a call is looked at, and how soon a call is noticed.
        constexpr Clock::duration interval = std::chrono::milliseconds(20);
        const Clock::duration limit = std::chrono::milliseconds(m_limit);
        std::unique_lock<std::mutex> lock(m_mutex);
        quint64 seen = 0;
        Clock::time_point nextCheck;
        while (!m_quit) {
            Clock::duration wait = interval;
            if (m_armed) {
                const Clock::time_point now = Clock::now();
                if (m_call != seen) {
                    // A call not seen before: its memory is first looked at after an interval.
                    seen = m_call;
                    nextCheck = m_armedAt + interval;
                }
                Reason reason = NotFired;
                if (now >= nextCheck) {
                    const double used = processMemoryUsageGB();
                    if (used > m_memoryLimitGB || used > m_memoryCeilingGB) {
                        m_memoryAtStop = used;
                        reason = Memory;
                    }
                    nextCheck = now + interval;
                }
                if (reason == NotFired && now - m_armedAt >= limit)
                    reason = Time;
                if (reason != NotFired) {
                    m_reason = reason;
                    m_engine->setInterrupted(true);
                    m_armed = false;
                    continue;
                }
                wait = std::min(nextCheck, m_armedAt + limit) - now;
            }
            m_wake.wait_for(lock, wait, [this] { return m_quit; });
        }
    }

    QJSEngine *m_engine;
    int m_limit;
    double m_memoryLimitGB;
    double m_memoryCeilingGB;
    ConcurrentTasks m_watcher;
    bool m_watching = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_armed = false;
    bool m_quit = false;
    // The calls armed so far, and when the last began.
    quint64 m_call = 0;
    Clock::time_point m_armedAt;
    std::atomic<Reason> m_reason{NotFired};
    std::atomic<double> m_memoryAtStop{0};
};

// The engine runs some built-in functions as one native loop over an object's length, which
// neither the time limit nor the memory limit can interrupt: filling an array of 2^32 - 1
// holes runs for hours while it grows, and moving the elements of a million holes crashes the
// engine. Before the script runs, those functions are replaced by guards that refuse an
// object longer than ArrayGuardLength elements (a text longer than TextGuardLength characters
// for the text builders), which keeps each such call short; copyWithin is replaced by a loop
// written in script, which the watchdog can interrupt. The guards keep the originals in their
// closure, where the script cannot reach them. The expression gives a function that returns
// the last refusal's text (and forgets it), empty when none: a refusal fails the item even
// when the script catches the exception.
constexpr double ArrayGuardLength = 4194304.0;
constexpr double TextGuardLength = 134217728.0;

const char *const GuardScript = R"JS(
(function (maxLength, maxText) {
    'use strict';
    var apply = Reflect.apply;
    var define = Object.defineProperty;
    var refused = '';
    function refuse(text) {
        refused = text;
        throw new RangeError(text);
    }
    function lengthOf(value) {
        if (value === null || value === undefined)
            return 0;
        var n = Number(value.length);
        return n === n ? n : 0;
    }
    function replace(owner, name, wrapped) {
        define(owner, name, {value: wrapped, writable: true, configurable: true,
                             enumerable: false});
    }
    function guardLength(owner, ownerName, name, checkArguments) {
        var original = owner[name];
        if (typeof original !== 'function')
            return;
        replace(owner, name, function () {
            var n = lengthOf(this);
            if (checkArguments) {
                for (var i = 0; i < arguments.length; ++i)
                    n += lengthOf(arguments[i]);
            }
            if (n > maxLength)
                refuse(ownerName + '.' + name + ' on ' + n + ' elements, more than the ' +
                       maxLength + ' a script may handle in one call');
            return apply(original, this, arguments);
        });
    }
    var arrayNames = ['every', 'fill', 'filter', 'find', 'findIndex', 'forEach', 'includes',
                      'indexOf', 'join', 'lastIndexOf', 'map', 'reduce', 'reduceRight',
                      'reverse', 'shift', 'slice', 'some', 'sort', 'splice', 'toLocaleString',
                      'toString', 'unshift', 'flat', 'flatMap'];
    for (var i = 0; i < arrayNames.length; ++i)
        guardLength(Array.prototype, 'Array.prototype', arrayNames[i], false);
    guardLength(Array.prototype, 'Array.prototype', 'concat', true);
    replace(Array.prototype, 'copyWithin', function (target, start, end) {
        var o = Object(this);
        var length = lengthOf(o);
        if (length > maxLength)
            refuse('Array.prototype.copyWithin on ' + length + ' elements, more than the ' +
                   maxLength + ' a script may handle in one call');
        function position(value, fallback) {
            if (value === undefined)
                return fallback;
            var n = Math.trunc(Number(value)) || 0;
            return n < 0 ? Math.max(length + n, 0) : Math.min(n, length);
        }
        var to = position(target, 0);
        var from = position(start, 0);
        var last = position(end, length);
        var count = Math.min(last - from, length - to);
        var step = 1;
        if (from < to && to < from + count) {
            step = -1;
            from += count - 1;
            to += count - 1;
        }
        for (; count > 0; --count, from += step, to += step) {
            if (from in o)
                o[to] = o[from];
            else
                delete o[to];
        }
        return o;
    });
    var from = Array.from;
    replace(Array, 'from', function (items) {
        if (lengthOf(items) > maxLength)
            refuse('Array.from on ' + lengthOf(items) + ' elements, more than the ' + maxLength +
                   ' a script may handle in one call');
        return apply(from, this, arguments);
    });
    var stringify = JSON.stringify;
    replace(JSON, 'stringify', function (value) {
        if (Array.isArray(value) && lengthOf(value) > maxLength)
            refuse('JSON.stringify on ' + lengthOf(value) + ' elements, more than the ' +
                   maxLength + ' a script may handle in one call');
        return apply(stringify, this, arguments);
    });
    function guardText(name, size) {
        var original = String.prototype[name];
        if (typeof original !== 'function')
            return;
        replace(String.prototype, name, function () {
            var n = size(String(this), arguments);
            if (n > maxText)
                refuse('String.prototype.' + name + ' making ' + n + ' characters, more than ' +
                       'the ' + maxText + ' a script may make in one call');
            return apply(original, this, arguments);
        });
    }
    guardText('repeat', function (text, args) { return text.length * (Number(args[0]) || 0); });
    guardText('padStart', function (text, args) { return Number(args[0]) || 0; });
    guardText('padEnd', function (text, args) { return Number(args[0]) || 0; });
    return function () {
        var text = refused;
        refused = '';
        return text;
    };
})
)JS";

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

// Replaces the column variables of the script with parameter names: names first (the first
// column of a name wins), then numbers. Gives the parameters, fills the columns used in
// parameter order and the variables that more than one column's name gives.
QStringList javascriptColumnParameters(QString &script, const QStringList &names, QList<int> &used,
                                       QStringList &ambiguous)
{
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
    return parameters;
}

// The type each used column is passed as, decided once as the column tests read the values;
// notes each choice in info.
QVector<int> javascriptColumnTypes(const Dataset &input, const QStringList &names,
                                   const QList<int> &used, bool allStrings, QStringList &info)
{
    QVector<int> types;
    for (int index : qAsConst(used)) {
        const ColumnIndex column(index);
        int type = TypeString;
        if (!allStrings && input.isNumericColumn(column, false))
            type = TypeNumber;
        else if (!allStrings && input.isBooleanColumn(column))
            type = TypeBoolean;
        types << type;
        info << QStringLiteral("Column '%1' passed as Javascript %2 type")
                    .arg(names.at(index), typeName(type));
    }
    return types;
}

// Adds the counts of script and type errors to the warnings of a run over some rows.
void javascriptErrorCounts(QStringList &warnings, qint64 scriptErrors, qint64 typeErrors,
                           const QStringList &typeErrorLines)
{
    if (scriptErrors > 0)
        warnings.prepend(QStringLiteral("%1 Javascript error(s)").arg(scriptErrors));
    if (typeErrors > 0) {
        warnings << QStringLiteral("%1 type error(s):").arg(typeErrors);
        warnings << typeErrorLines;
        if (typeErrors > typeErrorLines.size())
            warnings << QStringLiteral("...");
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

int TransformJavascript::scriptMemoryBudgetMB()
{
    return s_scriptMemoryBudgetMB.load();
}

void TransformJavascript::setScriptMemoryBudgetMB(int megabytes)
{
    s_scriptMemoryBudgetMB = std::max(1, megabytes);
}

TransformJavascript::TransformJavascript()
    : Transform(
          TransformDescriptor(28, QStringLiteral("Javascript"), QStringLiteral("Javascript"),
                              CategoryOther)
              .traits(TransformTrait::Advanced)
              .mayBeEmpty({NewNameName})
              .description(QStringLiteral("Script your own custom transform in Javascript."))
              .keywords({"scripting", "arithmetic", "calculates", "maths", "formulas", "equations",
                         "expressions", "numberic", "numbers", "dates", "text", "strings",
                         "program", "custom", "coding", "code", "ecma", "javascript"}))
{
}

void TransformJavascript::createParameters(const QList<SourceItem *> &upstream,
                                           bool useUserDefaults)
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

Dataset TransformJavascript::execute(const QList<SourceItem *> &inputs, bool &failed)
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
    const QStringList parameters = javascriptColumnParameters(script, names, used, ambiguous);

    // Types are decided once, as the column tests read the values.
    const QVector<int> types =
        javascriptColumnTypes(*input, names, used, typeAs->selectionIndex() != 0, m_info);

    // One engine per run: globals a script sets never reach another run. Every call into
    // it runs under the watchdog: compiling (text after the function's end runs then), the
    // call, and turning the result or the error into text (a toString of the script's own,
    // a Proxy, a replaced Object.prototype.toString).
    const int limit = rowTimeLimit();
    Settings *s = settings();
    const double memoryLimitGB = s ? s->maxMemoryUsage() : 4.0;
    const double budgetGB = scriptMemoryBudgetMB() / 1024.0;
    Dataset result;
    qint64 scriptErrors = 0;
    qint64 typeErrors = 0;
    QStringList typeErrorLines;
    int rowCount = 0;
    int row = 0;
    const auto stopped = [&](const ScriptWatchdog &watchdog) {
        failed = true;
        m_warnings.clear();
        if (watchdog.reason() == ScriptWatchdog::Memory) {
            m_warnings << QStringLiteral("Script stopped at dataset row %1: %2 GB of memory in "
                                         "use, past the memory limit of %3 GB or the %4 GB "
                                         "a script may add")
                              .arg(row + 1)
                              .arg(watchdog.memoryAtStop(), 0, 'f', 1)
                              .arg(memoryLimitGB, 0, 'f', 1)
                              .arg(budgetGB, 0, 'f', 1);
        } else {
            m_warnings << QStringLiteral("Script stopped at dataset row %1 after %2 seconds")
                              .arg(row + 1)
                              .arg(limit / 1000.0);
        }
        return *input;
    };
    try {
        QJSEngine engine;
        // Installed before the script is compiled: code after the function's end runs then.
        QJSValue refusal = engine.evaluate(QString::fromLatin1(GuardScript))
                               .call({QJSValue(ArrayGuardLength), QJSValue(TextGuardLength)});
        if (!refusal.isCallable()) {
            failed = true;
            m_warnings << QStringLiteral("Unable to prepare the script engine: %1")
                              .arg(refusal.toString());
            return *input;
        }
        ScriptWatchdog watchdog(&engine, limit, memoryLimitGB, budgetGB);
        if (!watchdog.isWatching()) {
            failed = true;
            m_warnings << QStringLiteral("Unable to prepare the script engine: %1")
                              .arg(QStringLiteral("no thread to watch the time limit"));
            return *input;
        }
        const auto refused = [&]() {
            const QString text = refusal.call().toString();
            if (text.isEmpty())
                return false;
            failed = true;
            m_warnings.clear();
            m_warnings
                << QStringLiteral("Script stopped at dataset row %1: %2").arg(row + 1).arg(text);
            return true;
        };
        watchdog.arm();
        QJSValue function = engine.evaluate(QStringLiteral("(function( %1 ) { %2 })")
                                                .arg(parameters.join(QStringLiteral(", ")), script),
                                            QString(), 1);
        QString compileError;
        int compileErrorLine = 0;
        if (!watchdog.fired() && (function.isError() || !function.isCallable())) {
            compileError = function.toString();
            compileErrorLine = function.property(QStringLiteral("lineNumber")).toInt();
        }
        watchdog.disarm();
        if (watchdog.fired())
            return stopped(watchdog);
        if (refused())
            return *input;
        if (function.isError() || !function.isCallable()) {
            failed = true;
            m_warnings
                << QStringLiteral("%1 at script line %2").arg(compileError).arg(compileErrorLine);
            return *input;
        }

        result = *input;
        result.addColumn();
        const ColumnIndex target = result.lastColumn();
        rowCount = result.rowCount();
        QJSValueList arguments;
        arguments.reserve(used.size());
        for (row = 0; row < rowCount; ++row) {
            if (row % 1000 == 0 && progressStops(double(row) / rowCount))
                return Transform::stopped(failed);
            const RowIndex r(row);
            arguments.clear();
            for (int u = 0; u < used.size(); ++u) {
                const QString &text = input->cell(r, ColumnIndex(used.at(u)));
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
                        typeErrorLines << QStringLiteral("Cannot convert value '%1' in column "
                                                         "'%2' row %3 to %4")
                                              .arg(text, names.at(used.at(u)))
                                              .arg(row + 1)
                                              .arg(typeName(types.at(u)));
                    }
                }
                arguments << value;
            }
            watchdog.arm();
            const QJSValue value = function.call(arguments);
            const bool isError = value.isError();
            const QString text = watchdog.fired() ? QString() : value.toString();
            const bool wantLine = isError && m_warnings.size() < 5 && !watchdog.fired();
            const int line = wantLine ? value.property(QStringLiteral("lineNumber")).toInt() : 0;
            watchdog.disarm();
            if (watchdog.fired())
                return stopped(watchdog);
            if (refused())
                return *input;
            result.setCell(r, target, text);
            if (isError) {
                ++scriptErrors;
                if (m_warnings.size() < 5) {
                    m_warnings << QStringLiteral("%1 at script line %2 for dataset row %3")
                                      .arg(text)
                                      .arg(line)
                                      .arg(row + 1);
                } else if (m_warnings.size() == 5) {
                    m_warnings << QStringLiteral("...");
                }
            }
        }
    } catch (const std::bad_alloc &) {
        failed = true;
        m_warnings.clear();
        m_warnings
            << QStringLiteral("Script stopped at dataset row %1: out of memory").arg(row + 1);
        return *input;
    }
    if (rowCount > 0)
        javascriptErrorCounts(m_warnings, scriptErrors, typeErrors, typeErrorLines);
    if (!ambiguous.isEmpty()) {
        m_warnings << QStringLiteral("Ambiguous column name(s): %1, first column with name used")
                          .arg(ambiguous.join(QStringLiteral(", ")));
    }
    const QString name = newName->stringValue();
    if (!name.isEmpty())
        result.setColumnName(result.lastColumn(), name);
    m_summary = QStringLiteral("%1 evaluated, %2 Javascript errors")
                    .arg(intText(rowCount - scriptErrors, true), intText(scriptErrors, true));
    return result;
}
