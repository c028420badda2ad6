#pragma once

// Zip packages of .xlsx workbooks over libzip: reading parts with every size checked before
// anything is allocated, and writing a new package straight into a file, copying parts of
// another package as they are stored.

#include "input/xl/xlfailure.h"
#include "input/xl/xlsheet.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

struct zip;
struct zip_file;
class XlDeflateStream;

// One part of a package read as it is inflated, for parsing large parts as a stream. A part
// shorter or longer than its directory entry says, or failing its checksum, fails the read.
class XlZipPartDevice : public QIODevice
{
public:
    XlZipPartDevice(zip_file *file, const QString &name, qint64 size);
    ~XlZipPartDevice() override;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    // Whether the part turned out damaged, and why. With read-ahead, damage counts once the
    // reads have come to it.
    bool damaged() const { return m_damaged; }
    QString damageText() const { return m_damage; }
    // Inflates the part on a thread of its own, a few blocks ahead of the reads, so that the
    // reader parses while the next bytes are inflated. Call before the first read; the
    // package must not be used otherwise until the device is gone.
    void readAhead();
    // The part is read as its packed bytes (deflated or stored) with this checksum; called by
    // the reader that opened it so.
    void inflateHere(bool deflated, quint32 crc);
    // The part is the given bytes, read and converted already (a part in another encoding
    // than UTF-8, handed over as UTF-8); called by the reader that opened it so.
    void holdConverted(QByteArray data);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    struct Ahead;
    struct Packed;
    // The reason of a failed inflateInto(), in the words of the zip library's errors.
    QString failure() const;
    void fail();
    // The next inflated bytes into data (at most maxSize), 0 at the end; false when damaged.
    bool inflateInto(char *data, qint64 maxSize, qint64 *got);
    bool inflatePacked(char *data, qint64 maxSize, qint64 *got);
    void produce();
    // The read-ahead's checksum of a packed part, computed while the next blocks inflate.
    void check();

    zip_file *m_file;
    QString m_name;
    qint64 m_size;
    qint64 m_done = 0;
    qint64 m_delivered = 0;
    bool m_damaged = false;
    QString m_damage;
    std::unique_ptr<Ahead> m_ahead;
    std::unique_ptr<Packed> m_packed;
    QByteArray m_converted;
    bool m_inMemory = false;
};

class XlStopCheck;

class XlZipReader
{
public:
    XlZipReader() = default;
    ~XlZipReader();
    XlZipReader(const XlZipReader &) = delete;
    XlZipReader &operator=(const XlZipReader &) = delete;

    // False with the package's refusal (a bad zip, two entries of one name, with '/' or '\\'
    // alike, a local header naming another part), worded by xlFailureText().
    bool open(const QString &path, XlFailure *failure);
    bool contains(const QString &name) const;
    // The parts' names, each once, with '/' for a stored '\\'.
    QStringList names() const;
    // The uncompressed part; false (with the reason) when it is missing, too large for the
    // limits, compressed beyond any real workbook's ratio, or damaged. An XML part in another
    // encoding than UTF-8 (UTF-16, say) is given as UTF-8, its declaration saying so. The
    // check (when given) hears a stop as the part is inflated (a stopped failure then).
    // `heldPerByte` is what the caller holds at its peak for each byte of the part (the part
    // itself, and what it parses from it), for the memory limit.
    bool read(const QString &name, QByteArray *data, XlFailure *failure,
              XlStopCheck *check = nullptr, double heldPerByte = 1.0);
    // The same with the refusal's sentence (which names the part) as the reason.
    bool read(const QString &name, QByteArray *data, QString *error);
    // The same checks, the part then read as a stream; null (with the reason) on failure.
    // With inflateHere, a part stored or deflated is read as its packed bytes and inflated
    // (and its checksum checked) by the device itself, in large blocks.
    std::unique_ptr<XlZipPartDevice> openPart(const QString &name, XlFailure *failure,
                                              bool inflateHere = false);
    zip *handle() const { return m_zip; }
    qint64 index(const QString &name) const;

private:
    // Finds the part and checks its sizes; its index and uncompressed size.
    bool check(const QString &name, qint64 *index, qint64 *size, XlFailure *failure);

    zip *m_zip = nullptr;
    qint64 m_bytesRead = 0;
};

class XlZipWriter
{
public:
    // A new package written straight into the device (open for writing and seekable, such
    // as the temporary file of a QSaveFile) when it is finished.
    explicit XlZipWriter(QIODevice *device);
    ~XlZipWriter();
    XlZipWriter(const XlZipWriter &) = delete;
    XlZipWriter &operator=(const XlZipWriter &) = delete;

    bool add(const QString &name, const QByteArray &data);
    // A part compressed already (finished); the stream must stay alive until finish().
    bool addDeflated(const QString &name, const XlDeflateStream &part);
    // Copies the part of the other package as stored (the same compressed bytes).
    bool copy(XlZipReader &from, const QString &name);
    // Writes the package out; false with the reason on failure (the device's own reason for
    // a write that failed, such as a full disk). The progress function (when given) hears
    // how far the writing got, from 0 to 1; its false return cancels the package (false,
    // with "stopped" as the reason).
    bool finish(QString *error, const std::function<bool(double)> &progress = {});

private:
    struct Impl;
    Impl *d;
};

// The sheets a package's workbook part lists, in book order, with the parts the workbook
// relates to: the one reading of the workbook part, for the book and for sheet lists.
struct XlSheetListEntry {
    QString name;
    QString part; // the sheet's part name
    QString relationshipId;
    int sheetId = 0;
    XlSheetKind kind = XlSheetKind::Worksheet;
    // False for chart sheets; macro and dialog sheets hold cells as worksheets do.
    bool worksheet = true;
};

struct XlSheetList {
    QString workbookPart;
    QString sharedStringsPart;
    QString stylesPart;
    bool date1904 = false;
    QVector<XlSheetListEntry> sheets;
};

// Reads the package relationships and the workbook part of the package. False with the
// refusal in *failure (no workbook, an encrypted package, a part that is not well-formed,
// too large or damaged), which xlFailureText() words with the package's path.
bool xlReadSheetList(XlZipReader &zip, XlSheetList *list, XlFailure *failure);

// The one wording of a part that does not read as XML: the part, the line (none when 0) and
// the XML reader's reason. An edited part is one a save made, which leaves the file alone.
QString xlNotWellFormedText(const QString &part, qint64 line, const QString &reason,
                            bool edited = false);
// "A1" style references; false for a malformed or out-of-range one.
bool xlParseCellRef(QStringView ref, int *row, int *col);
bool xlParseCellRef(QLatin1String ref, int *row, int *col);
bool xlParseRangeRef(QStringView ref, int *firstRow, int *lastRow, int *firstCol, int *lastCol);
QString xlCellRef(int row, int col);
// A text with its "_xHHHH_" escapes (characters XML cannot hold) decoded.
QString xlDecodeEscapes(const QString &text);
// The shortest text that reads back as the same double.
QByteArray xlNumberText(double value);

// Whether the text is the shortest text of the number it reads as (the text xlNumberText
// gives for it), in the plain form "-12.5": an optional minus, digits without a needless
// leading zero, an optional point and digits without a trailing zero; at most 15
// significant digits, and fixed notation as short as the exponent form.
bool xlIsShortestNumberText(QStringView text);

// A workbook file written atomically: the bytes go into a temporary file beside the target
// (a QSaveFile), which commit() puts in its place; a read-only target is refused, and a
// write that fails or is never committed leaves the old file as it was.
class XlStopCheck;

class XlSaveFile
{
public:
    explicit XlSaveFile(const QString &path);
    ~XlSaveFile();
    XlSaveFile(const XlSaveFile &) = delete;
    XlSaveFile &operator=(const XlSaveFile &) = delete;

    // False with the reason in *error.
    bool open(QString *error);
    QIODevice *device();
    // The system's reason for the first write that fell short, else empty.
    QString writeFailure() const;
    // The reason to show for a failed write: the system's where it was kept, else the file's.
    QString failureReason() const;
    // The system's error number of the failed open, write or commit; 0 when none was kept.
    int failureError() const;
    // Puts the written file in place of the target; false with the reason.
    bool commit(QString *error);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Writes a workbook file atomically through an XlSaveFile. False with the reason in *error and
// the system's error number (0 when none) in *systemError, or when the check (when given) heard
// a stop as the bytes were written (check->stopped() set): the file is then left as it was.
bool xlSaveBytes(const QString &path, const QByteArray &bytes, QString *error,
                 int *systemError = nullptr, XlStopCheck *check = nullptr);
