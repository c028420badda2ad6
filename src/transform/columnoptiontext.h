#pragma once

#include "data/columnplaces.h"
#include "data/columnref.h"
#include "data/indexes.h"
#include "transform/optioncheck.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class Parameter;
class SourceItem;

// What resolving an option's pending document text came to (Parameter::resolvePendingText).
struct OptionResolve {
    enum State {
        NothingPending, // the option held no document text
        Waiting,        // the text waits for its source item: none yet, or not up to date
        Stopped,        // a stop asked for cut the reading short; the text stays pending
        Resolved        // the value is what the text stands for
    };
    State state = NothingPending;
    // The columns the text names by number beyond the source's columns, as shown to the user
    // ("column 4"): the value dropped them, and the text is kept to be written back.
    QStringList lostColumns;
    // The text read into the value as it stands: no column lost, no field unreadable, every
    // column the text names by name found where the text puts it. A text that did not is
    // written back as read, and read again at each run, for as long as the value is what it
    // made of it.
    bool exact = true;
    QStringList warnings;
    // Warnings that say how the text was read without a choice it makes going unhonoured (a
    // Unique text read by position onto an input with more columns): shown as warnings, they
    // fail no run.
    QStringList notices;
    QStringList info;

    bool resolved() const { return state == Resolved; }
};

// The document text of an option, and for a column option the rule by which its text follows
// its columns: the text a document (or a copy in the session) gave it until its source can
// read it (pending), the text that stands for its value while the source cannot number its
// columns or was not read exactly (kept), the value a copy holds beside its text (held), and
// the places its columns were last found at. A plain value held by its Parameter, which it is
// given wherever it needs the option's kind, value, source or remembered names: `option` is
// always the Parameter that holds this text, passed non-const where the operation changes the
// option's value or remembered names too.
class ColumnOptionText
{
public:
    // --- the pending text ---
    // Document text held until the source item can resolve its column numbers: read from a
    // document, and held by a copy of the option in an undo state or a pasted item.
    bool hasPendingText() const { return m_hasPendingText; }
    QString pendingText() const { return m_pendingText; }
    // The document format version of the pending text; -1 until a text was ever given.
    int pendingVersion() const { return m_pendingVersion; }
    // Also forgets the pending column names and what a hold held: a text from elsewhere
    // carries none.
    void setPendingText(const QString &text, int version);
    void clearPendingText();
    // The pending text was read from a document (or a copy that runs as one): its places name
    // the columns as its source's items above were saved (SourceItem::columnsAsSaved), not
    // as they stand once read. Set after setPendingText(); cleared with the pending text.
    void setPlacesAsSaved() { m_placesAsSaved = m_hasPendingText; }
    // While a text with such places is read: the column of the source each place names
    // (null past them).
    bool readsSavedSlots() const { return !m_savedSlots.isEmpty(); }
    int savedSlotCount() const { return m_savedSlots.size(); }
    ColumnRef savedSlot(int number) const
    {
        return number >= 1 && number <= m_savedSlots.size() ? m_savedSlots.at(number - 1)
                                                            : ColumnRef();
    }
    // The column names (document text form) the pending text of a Unique option was
    // written for; when given, each positional entry follows its column's name.
    QString pendingColumnNames() const { return m_pendingColumnNames; }
    void setPendingColumnNames(const QString &text) { m_pendingColumnNames = text; }
    // Names of the columns a held document text names by number (index n - 1 for column n),
    // as known when the text was held (holdDocumentText): the source's names, and the
    // remembered names of columns it lacked. Empty when none were known. Lets an editor name
    // the columns of a copy (an undo state, a paste) before its source has run again.
    QStringList heldColumnNames() const { return m_heldColumnNames; }

    // --- writing and reading ---
    // The option's text for documents and the clipboard (Parameter::toString): while pending,
    // the pending fields in today's form (or, for a copy holding a value its source gives the
    // columns of, that value's text); for a column option whose source item is not up to date
    // or has no columns, the kept text that stood for its value with that source, so saving
    // never drops column choices it cannot see; so too for one whose last resolve did not
    // read exactly (OptionResolve::exact), while its value is what that resolve made of it;
    // else the value's text, columns as 1-based numbers in the source's current dataset.
    QString write(const Parameter &option) const;
    // Keeps the text write() gives now, while the source can number its columns, as the one
    // that stands for the value until it changes: what a later save writes while the source
    // cannot. Callers that save call it before they write; a text kept as read stays.
    void keepWrittenText(const Parameter &option);
    // Parses the pending text once it can be (Parameter::resolvePendingText): column options
    // wait for a source item that is up to date; other options parse at once. Ends the
    // pending state when it parses, keeps the text a column option's value was read from, and
    // says what came of it.
    OptionResolve resolve(Parameter &option);

    // --- holding a copy's text ---
    // Turns the option into the option a load leaves: it holds its own document text (and
    // the column names of a Unique text) as pending, to be resolved by its item's next run as
    // a load's text is, whatever state its source is in until then. The value stays as it
    // was, for comparisons with the option it was copied from. Column options with a source
    // only; others are left alone. The value is held beside the text, so that a copy in the
    // session (an undo or redo state, a duplicate) holds its columns as the option it was
    // copied from does, a column the text leaves out (its place is another column's now) or
    // a text that reads to other columns on the source's present columns (one kept as read
    // for another input) included: the option takes that value, and the text that stood for
    // it, when its source gives the columns it gave then, or else, for a value holding columns
    // the text leaves out, once the text reads back to the value's other columns. `text`, when
    // given, is held in place of the option's own text, write() (an output's codes per column
    // in a mode that writes every column's code).
    void holdDocumentText(const Parameter &option);
    void holdDocumentText(const Parameter &option, const QString &text);
    // Lets go of the value holdDocumentText() held: the copy runs as the document opened
    // afresh would (a batch row's), its text alone stands for the option.
    void forgetHeldValue() { m_held = HeldValue(); }
    // Lets `rewrite` change the value held beside the text (the item ids of its columns, for
    // a pasted copy).
    void rewriteHeldValue(const std::function<void(QVariant &)> &rewrite);

    // --- a text kept as read ---
    // When the last resolve of the pending text did not read exactly (columns the source
    // lacked, names not found or found elsewhere, fields not readable) and the value is
    // still what that resolve made of the text: puts the text back as pending, to be read
    // again against the source's present columns (an input mended since), unless a column
    // the value holds has left the place it was found at (the text's numbers would give it
    // other columns). True when it did.
    // Until then the option writes that text back as read, so a save keeps it.
    bool rereadInexactText(const Parameter &option);
    // The option still writes back a text its last resolve did not read exactly: the value
    // is what that resolve made of it, and no write has set another since.
    bool keepsInexactText(const Parameter &option) const;
    // Forgets a text kept as read inexactly: a write decides the text from the value at once.
    void forgetInexactText();
    // The value with the columns the option's kept text names beyond the source's (a text
    // read when the source had fewer columns: keepsInexactText) as stand-ins
    // (storedColumnRef) where the text puts them: what the editors show and write back. The
    // value itself when the text names no such column.
    QVariant keptValue(const Parameter &option) const;

    // --- stand-ins of stored columns ---
    // The value the pending text stands for, for an editor to show while the text waits for
    // its source (sort, pivot, filter and If options): column number n reads as
    // storedColumnRef(n), whatever the source holds. Invalid without pending text.
    QVariant storedValue(const Parameter &option) const;
    // Turns this copy of a pending option into the value its text stands for: the pending
    // text goes, and column numbers read as stand-ins from then on (columnRefAt gives
    // storedColumnRef(n), columnNumberOf its number), for an editor that shows the stored
    // option before its source has run. Without pending text the copy takes keptValue().
    void showStoredValue(Parameter &option);
    // Set on a copy made by showStoredValue() (and the reader storedValue() uses): the
    // option's column numbers read as stand-ins.
    bool readsStandIns() const { return m_storedColumns; }
    // The stand-in reference of column number n (from 1) in storedValue(); null for n < 1.
    static ColumnRef storedColumnRef(int number);
    // The column number of a stand-in reference; 0 for every other reference.
    static int storedColumnNumber(const ColumnRef &ref);
    // The reference a Unique entry gets when its text names its column (the n-th field,
    // from 1) by a name the source has nowhere and its place is beyond the source's columns
    // or held by another column the text names: no column bears it, so the column check
    // names the column gone by its name and the transform judges it by its operation, as it
    // does a column gone from the source within a session. Null for n < 1.
    static ColumnRef goneNamedColumnRef(int number);
    // True for a reference made by goneNamedColumnRef().
    static bool isGoneNamedColumn(const ColumnRef &ref);

    // --- the columns a text names ---
    // Unique options: the names of the columns the document text names by position, in the
    // same document text form, for a reader to find the columns again after they moved.
    // Empty for other kinds and when the source has no header.
    QString documentColumnNames(const Parameter &option) const;
    // The number a document text gives a column the value holds: its place in the source,
    // or, for a column the source lacks now, the place it was last found at (ColumnPlaces);
    // 0 when it was never found. Places are noted when the value is set or read against a
    // source that can number its columns, and at every run (Parameter::reconnectColumns).
    ColumnNumber documentColumnNumber(const Parameter &option, const ColumnRef &ref) const;
    // The column each field of a positional text (Rename, Unique, column codes) stands for:
    // the source's columns in order, then, at the place each was last found (an editor's
    // stand-in at the number it stands for), the columns the value holds that the source lacks
    // now (null references where nothing stands). A place a present column holds stays that
    // column's.
    QList<ColumnRef> documentColumnSlots(const Parameter &option) const;
    // True when the option's document text leaves out the column `ref` the value holds: the
    // source lacks it and the text has no number for it (the place it was last found at is
    // another column's now, or it was never found). A column option's text never names
    // another column in its place, nor a term or condition on every column (number 0).
    bool leavesOutColumn(const Parameter &option, const ColumnRef &ref) const;
    // The columns the value holds that the text write() gives now leaves out, in value
    // order: what a save cannot keep of the option. None while the option holds a text as
    // read (pending, or kept).
    QList<ColumnRef> columnsLeftOut(const Parameter &option) const;
    // The same as the warnings name them: 'NAME' by the name each was last seen by, or "a
    // column of item N" when none is known; `which` of them (lostAmongSameNamed or not).
    QStringList columnNamesLeftOut(const Parameter &option,
                                   LeftOutColumns which = LeftOutColumns::All) const;
    // The option has met the column: it knows the name the column was seen by or the place it
    // was found at. A reference it never met is no column the user chose here.
    bool hasMetColumn(const Parameter &option, const ColumnRef &ref) const;
    // Notes the places of the value's columns in the source, and their names, when it can
    // number them.
    void noteColumnPlaces(Parameter &option);
    // Forgets the places of the columns the value no longer holds.
    void forgetOtherPlaces(const Parameter &option);

private:
    // The document text of a column option's value, in today's form: the text its last
    // resolve read, or the last one kept while its source resolved (keepWrittenText); the
    // column names of a Unique text with it, and the source and value it stands for. It
    // stands in only while both are unchanged.
    struct KeptText {
        QString text;
        QString columnNames;
        SourceItem *source = nullptr;
        QVariant value;
        // False when the resolve that read it did not read it exactly.
        bool exact = true;
        // The number of columns the source had when the text was read or kept.
        int sourceWidth = 0;
        bool valid = false;
    };
    // What holdDocumentText() held beside the text: the value, the columns the text leaves out
    // of it, the columns the source gave then (when it resolved), and the kept text that stood
    // for the value (its source not yet set). No value when nothing is held.
    struct HeldValue {
        QVariant value;
        QList<ColumnRef> leftOut;
        QList<ColumnRef> sourceColumns;
        KeptText kept;
    };

    // The kept document text still stands for the value: same source, same value.
    bool keptTextStands(const Parameter &option) const;
    // The kept text is what write() gives: it stands, and the source cannot number its
    // columns or the text was not read exactly (and the places of the columns are known).
    bool writesKeptText(const Parameter &option) const;
    // After the pending text was read into the value: takes the value holdDocumentText() held
    // when the source gives the columns it gave then (with the text that stood for it), or
    // when the text read back to its columns but those left out. True when it did.
    bool takeHeldValue(Parameter &option);
    // The source cannot number its columns and waits below an item in Error (or is in Error),
    // and a column the value holds is not where it was last found in the nearest items above
    // that pass their rows on (gone, or moved: an input read again); or it waits to run again
    // (Auto run off) while the columns of such an item changed since the items below ran, and
    // a column the value holds, or one before it there, is not where it stood then: where the
    // columns will stand is not known, so a text names none of them (a save leaves them out
    // and its question names them).
    bool placesUnknown(const Parameter &option) const;
    // A pending document text never read whose source waits below items whose columns moved
    // since they were first read (SourceItem::columnsMovedAbove): the places it names are not
    // the columns' places now, and where the columns will stand is not known.
    bool pendingPlacesLost(const Parameter &option) const;
    // The option as its pending text stands for it, every column a stand-in whose place is not
    // known (placesUnknown): what a save writes and leaves out while pendingPlacesLost().
    Parameter pendingTextWithoutPlaces(const Parameter &option) const;
    // A Unique option whose text goes with its columns' names (documentColumnNames): a
    // column the source lacks may stand in a field of its own beyond the source's columns.
    bool writesColumnNames(const Parameter &option) const;
    // A Unique option's column names in document text form, one per field of the text
    // write() gives (documentColumnSlots); empty for other kinds and a source without a
    // header.
    QString sourceColumnNames(const Parameter &option) const;
    // The numbers beyond the source's columns that a kept text names while the value lacks
    // them, in text order (none for a text that finds its columns by name).
    QList<int> keptColumnNumbers(const Parameter &option) const;

    int m_pendingVersion = -1;
    bool m_hasPendingText = false;
    bool m_placesAsSaved = false;
    QList<ColumnRef> m_savedSlots;
    QString m_pendingText;
    QString m_pendingColumnNames;
    KeptText m_kept;
    HeldValue m_held;
    ColumnPlaces m_columnPlaces;
    // Per column noted: 1 when it was last found under a header name, 0 without one.
    QHash<ColumnRef, int> m_headerNamed;
    QStringList m_heldColumnNames;
    // Set on the copy that storedValue() reads with: column numbers read as stand-ins.
    bool m_storedColumns = false;
    // Set on the copy pendingTextWithoutPlaces() gives: no column has a known place.
    bool m_placesLost = false;
};
