#pragma once

// The characters a text format cannot hold, and the warning of a writer that changed them.
// Every text writer applies one rule to what it writes, counts the characters it left out or
// replaced, and words one warning with the count and the place of the first, so that a file
// is never written that its readers refuse while the write reports success.

#include <QString>

#include <vector>

class Dataset;
class QTextCodec;

enum class UnwritableRule {
    // Delimited text, HTML, Markdown, plain text and vCard: NUL is left out (a file holding
    // one is taken for binary), a lone surrogate becomes U+FFFD.
    Text,
    // JSON and YAML, which escape the control characters: a lone surrogate, which no
    // encoding can hold, becomes U+FFFD.
    Escaped,
    // XML 1.0: NUL and the other C0 controls but tab, LF and CR, U+FFFE and U+FFFF are left
    // out; a lone surrogate becomes U+FFFD.
    Xml,
};

// True when the unit at i of text (size units) is a surrogate without its partner.
bool isLoneSurrogateAt(const QChar *text, int size, int i);

// The careful part of makeWritable, from the first unit at (at least from) that may need a
// change.
int makeWritableFrom(QString &out, int from, int at, UnwritableRule rule);

// The first unit of text[from, size) that the rule may change (a surrogate, or one it leaves
// out), or size: a plain loop per rule, as every cell written passes through it.
inline int firstSuspectUnit(const ushort *text, int from, int size, UnwritableRule rule)
{
    int i = from;
    switch (rule) {
    case UnwritableRule::Text:
        while (i < size && text[i] != 0 && (text[i] & 0xF800) != 0xD800)
            ++i;
        break;
    case UnwritableRule::Escaped:
        while (i < size && (text[i] & 0xF800) != 0xD800)
            ++i;
        break;
    case UnwritableRule::Xml:
        while (i < size && text[i] >= 0x20 && (text[i] & 0xF800) != 0xD800 && text[i] < 0xFFFE)
            ++i;
        break;
    }
    return i;
}

// Makes out from position from on writable under the rule, in place; returns the number of
// characters left out or replaced (0 leaves out untouched).
inline int makeWritable(QString &out, int from, UnwritableRule rule)
{
    const int size = out.size();
    const int at =
        firstSuspectUnit(reinterpret_cast<const ushort *>(out.constData()), from, size, rule);
    return at == size ? 0 : makeWritableFrom(out, from, at, rule);
}

// The number of characters of text that the rule changes.
int unwritableCount(const QString &text, UnwritableRule rule);

// The count of what one write changed, and its warning.
class UnwritableCount
{
public:
    explicit UnwritableCount(UnwritableRule rule) : m_rule(rule) {}
    void add(int changed) { m_count += changed; }
    // Makes out writable from position from on and counts what changed.
    void clean(QString &out, int from) { m_count += makeWritable(out, from, m_rule); }
    int count() const { return m_count; }
    UnwritableRule rule() const { return m_rule; }
    // "%1 character(s) not allowed in FORMAT were left out or replaced with U+FFFD", with the
    // first place the rule changes in the dataset: among the column names (only when
    // namesWritten), else the first cell in row order. Empty when nothing changed.
    QString message(const Dataset &dataset, bool namesWritten, int fileFormat) const;

private:
    UnwritableRule m_rule;
    int m_count = 0;
};

// What an output encoding can hold. A Unicode encoding holds every character; another one
// (ISO-8859-1, windows-1252, Shift_JIS ...) holds some, and its codec would write each other
// one as '?' without a word. The writers whose formats have an escape write those characters
// escaped (escapeUnheld); what is left is replaced with '?' and counted where the text is
// encoded (replaceUnheld), and the writer warns with unheldMessage. Immutable once built, so
// that threads may share it.
class EncodingCheck
{
public:
    // For the codec (null: holds everything, as for a Unicode codec).
    explicit EncodingCheck(const QTextCodec *codec);
    bool holdsAll() const { return m_all; }
    // Whether the encoding holds the character.
    bool holds(uint codePoint) const;
    // The first unit of text[from, size) whose character the encoding cannot hold, or size.
    // A lone surrogate counts as held: the unwritable rule replaces it.
    int firstUnheld(const QChar *text, int from, int size) const;
    // Replaces each character of out from position from on that the encoding cannot hold
    // with the replacement ('?' unless told otherwise); returns how many.
    int replaceUnheld(QString &out, int from, QChar replacement = QLatin1Char('?')) const;
    // Writes each character of out from position from on that the encoding cannot hold
    // through escape (which appends its escaped form for the code point).
    void escapeUnheld(QString &out, int from, void (*escape)(QString &, uint)) const;
    // The number of characters of text that the encoding cannot hold.
    int unheldCount(const QString &text) const;

private:
    bool m_all = true;
    const QTextCodec *m_codec = nullptr;
    // One bit per character of the Basic Multilingual Plane: held.
    std::vector<quint64> m_held;
};

// The escapes of the formats that have one, for EncodingCheck::escapeUnheld: an XML or HTML
// character reference ("&#8364;"), a JSON escape ("\u20ac", a pair for a character beyond
// U+FFFF) and a YAML one ("\u20ac", "\U0001f600").
void appendCharacterReference(QString &out, uint codePoint);
void appendJsonCodePointEscape(QString &out, uint codePoint);
void appendYamlCodePointEscape(QString &out, uint codePoint);

// "%1 character(s) that ENCODING cannot hold were replaced with '?'" (or the replacement
// given) with the first place that holds one: among the column names (when namesWritten),
// else, when cellsSearched (a format that writes cells without escapes), the first cell in
// row order. Empty for a count of 0.
QString unheldMessage(const Dataset &dataset, const EncodingCheck &check, int count,
                      const QString &encoding, bool namesWritten, bool cellsSearched,
                      QChar replacement = QLatin1Char('?'));

// Adds line to *message (may be null) on a line of its own; an empty line adds nothing.
void appendWriterMessage(QString *message, const QString &line);
