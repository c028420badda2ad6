#pragma once

#include "transform/parameter.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;

// The three signals every option editor sends, declared once: an editor's widget is a
// QObject of its own kind (a check box, a table...), so the editor sends them through this
// object, which its ParameterWidget side owns.
class ParameterSignals : public QObject
{
    Q_OBJECT

signals:
    // The option was written; with startTimer, processing follows after the pane's delay.
    void parameterValueChanged(bool startTimer);
    // The user asked to process the item at once.
    void processNow();
    // The user is working in the editor: pending processing waits.
    void userInteraction();
};

// Where an option editor reports to: the panel's handlers of the editor's three signals, and
// of its writes.
struct ParameterWidgetReceivers {
    std::function<void(bool)> valueChanged;
    std::function<void()> processNow;
    std::function<void()> userInteraction;
    // Called inside the undo step of every write, once the option holds the new value, so
    // that what the panel does along with the write (remembering the value as the default
    // for later items) is part of that step. May be empty.
    std::function<void(Parameter *)> written;
};

// Second base of every option editor (the first is the editing widget), through
// ParameterEditor below. Holds the edited
// option (not owned; may be null, then nothing is loaded or written) and fixes the contract
// between editor and panel. Every editor sends the signals parameterValueChanged(bool
// startTimer), processNow() and userInteraction() through notifier() (the functions of the
// same names below emit them); connectSignals() hands them to a panel, and widget() gives the
// panel the editing widget without a cast.
//
// The rule for column options whose source is not ready: an editor never writes what it
// could not show.
// - Every editor shows what the option stands for through one reading, shownOption(): the
//   value, or while the option still holds document text (holdsDocumentText(): a document
//   was opened and its items have not run yet), the value that text stands for, so that a
//   reopened document shows its stored options before the first run.
// - While a column option still holds document text, the editor disables its controls, and
//   updateParameter() writes nothing: the text would overwrite any write when it resolves.
//   Any other option takes the user's write in place of its document text.
// - While the source item is missing or unfinished (!sourceReady()), the editor shows no
//   columns. A control that would replace stored entries it cannot show is disabled, or its
//   write keeps those entries as stored.
// The panel calls rememberSourceState() after every load; it reloads an editor whose
// sourceChangedSinceLoad() turns true after processing, so the controls come alive once the
// source has finished and the document text has been resolved.
class ParameterWidget
{
public:
    explicit ParameterWidget(Parameter *parameter) : m_parameter(parameter) {}
    virtual ~ParameterWidget() = default;

    // Loads the controls from the option with their signals blocked: loading never counts
    // as a user change.
    virtual void updateFromParameter() = 0;
    // True while the user is in the middle of something processing must not interrupt; never
    // here.
    virtual bool interactionInProgress() const { return false; }
    // Reloads themed icons; none here.
    virtual void updateTheme() {}
    // The value shown, in the form the option stores for its type.
    virtual QVariant value() const = 0;
    // The editing widget: the editor object itself, seen as its widget.
    virtual QWidget *widget() = 0;

    // The object the editor's three signals come from.
    ParameterSignals *notifier() { return &m_signals; }
    // Emit the signal of the same name through notifier(), unless the editing widget's
    // signals are blocked (while it loads, for one): blocking the editor blocks all it sends.
    void parameterValueChanged(bool startTimer);
    void processNow();
    void userInteraction();
    // Connects the editor's three signals to the receivers, in the context of `context`, and
    // sets the receivers' `written`.
    void connectSignals(QObject *context, const ParameterWidgetReceivers &receivers);

    Parameter *parameter() const { return m_parameter; }
    // The option's name; the panel finds editors by it.
    QString parameterKey() const;
    QString toolTip() const;
    // Writes value() into the option inside one undo step "'%1' change" (the option's label;
    // an empty label gives an empty step name), and calls the receivers' `written` there.
    void updateParameter();

    // The undo step name of a change of the option labelled `label`.
    static QString changeDescription(const QString &label);

    // The option holds document text its source item has not resolved yet.
    bool holdsDocumentText() const;
    // What the editor shows: the option's value or, while it holds document text, the value
    // that text stands for, its columns as stand-ins (ColumnOptionText::storedValue) that
    // missingColumnText() names. The controls stay disabled meanwhile. Once resolved, a text
    // kept with columns the source lacks shows them as stand-ins too (ColumnOptionText::keptValue),
    // and the controls may write them back or leave them out (Parameter::setEditedValue).
    QVariant shownValue() const;
    // The option holding shownValue(): the typed reads of every editor go through it, and
    // while it stands for document text its column numbers read as stand-ins
    // (ColumnOptionText::showStoredValue), so an editor's value() gives back what it shows.
    Parameter shownOption() const;
    // The option has a source item and that item has finished processing.
    bool sourceReady() const;
    // The option exists and is not a column option that holds document text: writes may go
    // ahead.
    bool mayWrite() const;
    // True when the source's readiness, its column names or the option's pending state differ
    // from what the last rememberSourceState() saw; false for an editor that never called it.
    bool sourceChangedSinceLoad() const;
    // Records the source state the editor was loaded with (see sourceChangedSinceLoad()).
    void rememberSourceState();

protected:
    Parameter *m_parameter;

private:
    struct SourceState {
        bool ready = false;
        bool pending = false;
        QStringList columns;
        bool operator==(const SourceState &other) const
        {
            return ready == other.ready && pending == other.pending && columns == other.columns;
        }
    };
    SourceState currentSourceState() const;

    ParameterSignals m_signals;
    std::function<void(Parameter *)> m_written;
    bool m_sourceStateRemembered = false;
    SourceState m_loadedSourceState;
};

// The base an editor class derives from beside its widget, which widget() returns:
//     class BoolParameterWidget : public QCheckBox, public ParameterEditor<BoolParameterWidget>
template <class Editor> class ParameterEditor : public ParameterWidget
{
public:
    using ParameterWidget::ParameterWidget;

    QWidget *widget() override { return static_cast<Editor *>(this); }
};
