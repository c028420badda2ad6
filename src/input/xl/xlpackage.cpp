#include "input/xl/xlpackage.h"

#include "app/runstate.h"
#include "app/settings.h"
#include "data/parallelwork.h"
#include "input/xl/xlbook.h"
#include "input/xl/xldeflate.h"
#include "input/xl/xlstopcheck.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextCodec>

#include <zip.h>
#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace
{

// The reason a part's read failed: the zip library's, or, where it saw nothing wrong, that the
// part's length is not the one its directory entry gives.
QString partReadFailure(zip_file_t *file, bool shorter)
{
    if (file && zip_file_get_error(file)->zip_err != ZIP_ER_OK)
        return QString::fromUtf8(zip_file_strerror(file));
    return shorter ? QStringLiteral("it ends before the size its directory entry gives")
                   : QStringLiteral("it is longer than its directory entry says");
}

// The codec of an XML part that is not in UTF-8: UTF-16 or UTF-32 (by the byte order mark, or
// by the zero bytes around the first '<'), or the encoding its declaration names; null for
// UTF-8. *unknown is set to a declared encoding that no codec reads.
QTextCodec *xmlPartCodec(const QByteArray &head, QByteArray *unknown)
{
    const auto *u = reinterpret_cast<const uchar *>(head.constData());
    const int n = head.size();
    if (n >= 2 && ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF)))
        return QTextCodec::codecForUtfText(head);
    if (n >= 4 && u[0] == 0 && u[1] == 0 && u[2] == 0xFE && u[3] == 0xFF)
        return QTextCodec::codecForName("UTF-32BE");
    if (n >= 2 && u[0] == 0 && u[1] == '<')
        return QTextCodec::codecForName("UTF-16BE");
    if (n >= 2 && u[0] == '<' && u[1] == 0)
        return QTextCodec::codecForName("UTF-16LE");
    if (!head.startsWith("<?xml"))
        return nullptr;
    static const QRegularExpression declared(
        QStringLiteral("^<\\?xml[^?>]*\\sencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    const QRegularExpressionMatch m = declared.match(QString::fromLatin1(head.left(256)));
    if (!m.hasMatch())
        return nullptr;
    const QByteArray name = m.captured(1).toLatin1();
    const QByteArray lower = name.toLower();
    // A part whose bytes are one byte a character cannot be UTF-16 or UTF-32, whatever its
    // declaration says: read as UTF-8.
    if (lower == "utf-8" || lower == "utf8" || lower.startsWith("utf-16") ||
        lower.startsWith("utf-32") || lower == "ucs-2" || lower == "ucs-4")
        return nullptr;
    QTextCodec *codec = QTextCodec::codecForName(name);
    if (!codec)
        *unknown = name;
    return codec;
}

// An XML part as UTF-8, its declaration saying so: parts in UTF-8 are left as they are.
// False, with the reason, for an encoding no codec reads.
bool xmlPartAsUtf8(QByteArray *data, const QString &name, XlFailure *failure)
{
    QByteArray unknown;
    QTextCodec *codec = xmlPartCodec(data->left(256), &unknown);
    if (!unknown.isEmpty()) {
        *failure =
            xlPartFailure(XlFailureKind::UnsupportedEncoding,
                          QStringLiteral("the part '%1' is in an encoding Quarrow cannot read (%2)")
                              .arg(name, QString::fromLatin1(unknown)));
        return false;
    }
    if (!codec) {
        // A part of one byte a character declared UTF-16 or UTF-32 is UTF-8: its declaration
        // is made to say so, as XML readers would otherwise read it by the declaration.
        const QByteArray head = data->left(256).toLower();
        const int close = head.indexOf("?>");
        if (head.startsWith("<?xml") && close > 0 &&
            (head.left(close).contains("utf-16") || head.left(close).contains("utf-32") ||
             head.left(close).contains("ucs-"))) {
            static const QRegularExpression declared(
                QStringLiteral("^(<\\?xml[^?>]*\\sencoding\\s*=\\s*)([\"'])[^\"']*\\2"));
            QString decl = QString::fromLatin1(data->left(close + 2));
            decl.replace(declared, QStringLiteral("\\1\\2UTF-8\\2"));
            data->replace(0, close + 2, decl.toLatin1());
        }
        return true;
    }
    QString text = codec->toUnicode(*data);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    static const QRegularExpression encoding(
        QStringLiteral("^(<\\?xml[^?>]*\\sencoding\\s*=\\s*)([\"'])[^\"']*\\2"));
    text.replace(encoding, QStringLiteral("\\1\\2UTF-8\\2"));
    *data = text.toUtf8();
    return true;
}

// Little-endian numbers of a zip header.
quint32 le16(const uchar *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8;
}
quint32 le32(const uchar *p)
{
    return le16(p) | le16(p + 2) << 16;
}
quint64 le64(const uchar *p)
{
    return quint64(le32(p)) | quint64(le32(p + 4)) << 32;
}

// What the zip library does not look at when it opens a package: two entries of one name
// (readers disagree on which one is the part) and a local header that names another part
// than the directory (readers that walk the local headers read other data). False with the
// reason for either; a directory this walk cannot follow is left to the zip library. Two
// entries naming one part apart from their separators ('/' and '\\', which the layer reads as
// one) are two parts of one name too.
bool packageDirectoryConsistent(QFile &file, QString *error)
{
    const qint64 fileSize = file.size();
    const qint64 tail = qMin<qint64>(fileSize, 65535 + 22);
    if (tail < 22 || !file.seek(fileSize - tail))
        return true;
    const QByteArray end = file.read(tail);
    const auto *e = reinterpret_cast<const uchar *>(end.constData());
    qint64 eocd = -1;
    for (qint64 i = end.size() - 22; i >= 0; --i) {
        if (le32(e + i) == 0x06054b50) {
            eocd = i;
            break;
        }
    }
    if (eocd < 0)
        return true;
    quint64 entries = le16(e + eocd + 10);
    quint64 cdSize = le32(e + eocd + 12);
    quint64 cdOffset = le32(e + eocd + 16);
    const qint64 eocdAt = fileSize - tail + eocd;
    qint64 cdEnd = eocdAt;
    if (entries == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF) {
        // Zip64: the locator before the end record gives the zip64 end record.
        if (eocd < 20 || le32(e + eocd - 20) != 0x07064b50)
            return true;
        const qint64 at = qint64(le64(e + eocd - 20 + 8));
        if (at < 0 || at + 56 > fileSize || !file.seek(at))
            return true;
        const QByteArray z = file.read(56);
        const auto *zp = reinterpret_cast<const uchar *>(z.constData());
        if (z.size() < 56 || le32(zp) != 0x06064b50)
            return true;
        entries = le64(zp + 32);
        cdSize = le64(zp + 40);
        cdOffset = le64(zp + 48);
        cdEnd = at;
    }
    // Data before the archive (a self-extracting stub) moves every offset alike.
    const qint64 shift = cdEnd - qint64(cdSize) - qint64(cdOffset);
    const qint64 cdStart = qint64(cdOffset) + shift;
    if (cdSize > quint64(XlBook::maxPartBytes) || cdStart < 0 || !file.seek(cdStart))
        return true;
    const QByteArray cd = file.read(qint64(cdSize));
    const auto *c = reinterpret_cast<const uchar *>(cd.constData());
    QSet<QByteArray> names;
    QSet<QByteArray> slashedNames;
    qint64 pos = 0;
    for (quint64 n = 0; n < entries && pos + 46 <= cd.size(); ++n) {
        if (le32(c + pos) != 0x02014b50)
            return true;
        const int nameLength = int(le16(c + pos + 28));
        const int extraLength = int(le16(c + pos + 30));
        const int commentLength = int(le16(c + pos + 32));
        if (pos + 46 + nameLength + extraLength + commentLength > cd.size())
            return true;
        const QByteArray name(cd.constData() + pos + 46, nameLength);
        quint64 local = le32(c + pos + 42);
        if (local == 0xFFFFFFFF) {
            // The zip64 extra field holds the sizes that overflowed, then the offset.
            const uchar *x = c + pos + 46 + nameLength;
            const uchar *xEnd = x + extraLength;
            while (x + 4 <= xEnd) {
                const quint32 id = le16(x);
                const quint32 size = le16(x + 2);
                if (id == 0x0001) {
                    int skip = 0;
                    if (le32(c + pos + 24) == 0xFFFFFFFF)
                        skip += 8;
                    if (le32(c + pos + 20) == 0xFFFFFFFF)
                        skip += 8;
                    if (x + 4 + skip + 8 <= xEnd)
                        local = le64(x + 4 + skip);
                    break;
                }
                x += 4 + size;
            }
        }
        if (names.contains(name)) {
            *error = QStringLiteral("it holds two parts named '%1' (a damaged package)")
                         .arg(QString::fromUtf8(name));
            return false;
        }
        names.insert(name);
        QByteArray slashed = name;
        slashed.replace('\\', '/');
        if (slashedNames.contains(slashed)) {
            *error = QStringLiteral("it holds two parts named '%1', one of them with '\\' for "
                                    "'/' (a damaged package)")
                         .arg(QString::fromUtf8(slashed));
            return false;
        }
        slashedNames.insert(slashed);
        if (file.seek(qint64(local) + shift)) {
            const QByteArray header = file.read(30);
            const auto *h = reinterpret_cast<const uchar *>(header.constData());
            if (header.size() == 30 && le32(h) == 0x04034b50) {
                const QByteArray localName = file.read(int(le16(h + 26)));
                if (localName != name) {
                    *error = QStringLiteral("the local header of its part '%1' names another "
                                            "part, '%2' (a damaged package)")
                                 .arg(QString::fromUtf8(name), QString::fromUtf8(localName));
                    return false;
                }
            }
        }
        pos += 46 + nameLength + extraLength + commentLength;
    }
    return true;
}

} // namespace

XlZipReader::~XlZipReader()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool XlZipReader::open(const QString &path, XlFailure *failure)
{
    int code = 0;
    // No whole-archive consistency check: it refuses sound packages whose entries carry data
    // descriptors or the UTF-8 flag, which other readers open. Each part's sizes are bounded
    // before it is read and its checksum is checked as it is inflated.
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!m_zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        *failure = xlPackageFailure(QString::fromUtf8(zip_error_strerror(&ze)));
        zip_error_fini(&ze);
        return false;
    }
    QFile file(path);
    QString reason;
    if (file.open(QIODevice::ReadOnly) && !packageDirectoryConsistent(file, &reason)) {
        *failure = xlPackageFailure(reason);
        zip_discard(m_zip);
        m_zip = nullptr;
        return false;
    }
    return true;
}

qint64 XlZipReader::index(const QString &name) const
{
    if (!m_zip)
        return -1;
    qint64 i = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    if (i < 0)
        i = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    if (i < 0) {
        // Some writers store part names with backslashes ("xl\workbook.xml"): they are the
        // parts of those names with '/'.
        const qint64 n = zip_get_num_entries(m_zip, 0);
        for (qint64 e = 0; e < n && i < 0; ++e) {
            const char *stored = zip_get_name(m_zip, zip_uint64_t(e), ZIP_FL_ENC_GUESS);
            if (stored && std::strchr(stored, '\\') &&
                QString::fromUtf8(stored)
                        .replace(QLatin1Char('\\'), QLatin1Char('/'))
                        .compare(name, Qt::CaseInsensitive) == 0)
                i = e;
        }
    }
    return i;
}

bool XlZipReader::contains(const QString &name) const
{
    return index(name) >= 0;
}

QStringList XlZipReader::names() const
{
    QStringList list;
    QSet<QString> seen;
    const qint64 n = m_zip ? zip_get_num_entries(m_zip, 0) : 0;
    for (qint64 i = 0; i < n; ++i) {
        const char *name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name)
            continue;
        // One name a part: of two entries naming it apart from their separators, the one
        // index() finds is the part.
        const QString part = QString::fromUtf8(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!seen.contains(part)) {
            seen.insert(part);
            list << part;
        }
    }
    return list;
}

bool XlZipReader::check(const QString &name, qint64 *index, qint64 *size, XlFailure *failure)
{
    const qint64 i = this->index(name);
    if (i < 0) {
        *failure = xlPartFailure(XlFailureKind::Damaged,
                                 QStringLiteral("the part '%1' is missing").arg(name));
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        !(st.valid & ZIP_STAT_COMP_SIZE)) {
        *failure = xlPartFailure(XlFailureKind::Damaged,
                                 QStringLiteral("the part '%1' cannot be read").arg(name));
        return false;
    }
    const qint64 bytes = qint64(st.size);
    const qint64 packed = qint64(st.comp_size);
    if (bytes > XlBook::maxPartBytes || m_bytesRead + bytes > XlBook::maxPackageBytes) {
        *failure = xlPartFailure(
            XlFailureKind::TooLarge,
            QStringLiteral("the part '%1' is too large (%2 bytes)").arg(name).arg(bytes));
        return false;
    }
    // A part that compresses very well (a column of one repeated text) is no danger by its
    // ratio: what it expands to is bounded above, and a part cannot inflate past the size its
    // directory entry gives (more bytes are damage).
    Q_UNUSED(packed);
    *index = i;
    *size = bytes;
    return true;
}

bool XlZipReader::read(const QString &name, QByteArray *data, QString *error)
{
    XlFailure failure;
    if (read(name, data, &failure))
        return true;
    *error = failure.detail;
    return false;
}

bool XlZipReader::read(const QString &name, QByteArray *data, XlFailure *failure,
                       XlStopCheck *stopCheck, double heldPerByte)
{
    data->clear();
    qint64 i = 0;
    qint64 size = 0;
    if (!check(name, &i, &size, failure))
        return false;
    // A part read whole is held in memory: what it expands to must fit under the memory limit
    // (however well it compresses; a sheet's part is read as a stream, never whole).
    const double limitGB = settings() ? settings()->maxMemoryUsage() : 4.0;
    if (size > (64 << 20) && currentMemoryUsageGB() + heldPerByte * double(size) / 1e9 > limitGB) {
        *failure = xlPartFailure(XlFailureKind::TooLarge,
                                 QStringLiteral("the part '%1' expands to %2 MB, more than the "
                                                "memory limit of %3 GB allows")
                                     .arg(name)
                                     .arg(size / 1000000)
                                     .arg(limitGB, 0, 'f', 1));
        return false;
    }
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(i), 0);
    if (!file) {
        *failure = xlPartFailure(XlFailureKind::Damaged,
                                 QStringLiteral("the part '%1' cannot be opened (%2)")
                                     .arg(name, QString::fromUtf8(zip_strerror(m_zip))));
        return false;
    }
    data->resize(int(size));
    qint64 done = 0;
    bool stopped = false;
    // A megabyte at a time, so that a part that expands to a gigabyte hears a stop.
    while (done < size) {
        const qint64 want = qMin<qint64>(size - done, XlStopCheck::askEvery);
        const zip_int64_t n = zip_fread(file, data->data() + done, zip_uint64_t(want));
        if (n <= 0)
            break;
        done += n;
        if (!xlKeepGoing(stopCheck, n, double(done) / double(size))) {
            stopped = true;
            break;
        }
    }
    if (stopped) {
        zip_fclose(file);
        data->clear();
        *failure = xlStoppedFailure();
        return false;
    }
    char extra = 0;
    const bool longer = done == size && zip_fread(file, &extra, 1) > 0;
    const QString reason = partReadFailure(file, done < size);
    const bool failed = done != size || longer || zip_file_get_error(file)->zip_err != ZIP_ER_OK;
    zip_fclose(file);
    if (failed) {
        data->clear();
        *failure = xlPartFailure(XlFailureKind::Damaged,
                                 QStringLiteral("the part '%1' is damaged (%2)").arg(name, reason));
        return false;
    }
    m_bytesRead += size;
    return xmlPartAsUtf8(data, name, failure);
}

std::unique_ptr<XlZipPartDevice> XlZipReader::openPart(const QString &name, XlFailure *failure,
                                                       bool inflateHere)
{
    qint64 i = 0;
    qint64 size = 0;
    if (!check(name, &i, &size, failure))
        return nullptr;
    // A part in another encoding than UTF-8 is read whole and handed over as UTF-8.
    if (zip_file_t *head = zip_fopen_index(m_zip, zip_uint64_t(i), 0)) {
        QByteArray start(256, '\0');
        const zip_int64_t got = zip_fread(head, start.data(), zip_uint64_t(start.size()));
        zip_fclose(head);
        QByteArray unknown;
        if (got > 0 && (xmlPartCodec(start.left(int(got)), &unknown) || !unknown.isEmpty())) {
            QByteArray whole;
            if (!read(name, &whole, failure))
                return nullptr;
            auto device = std::make_unique<XlZipPartDevice>(nullptr, name, whole.size());
            device->holdConverted(std::move(whole));
            device->open(QIODevice::ReadOnly);
            return device;
        }
    }
    zip_stat_t st;
    zip_stat_init(&st);
    const bool packed = inflateHere && zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) == 0 &&
                        (st.valid & ZIP_STAT_COMP_METHOD) && (st.valid & ZIP_STAT_CRC) &&
                        (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
                        st.encryption_method == ZIP_EM_NONE &&
                        (st.comp_method == ZIP_CM_DEFLATE || st.comp_method == ZIP_CM_STORE);
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(i), packed ? ZIP_FL_COMPRESSED : 0);
    if (!file) {
        *failure = xlPartFailure(XlFailureKind::Damaged,
                                 QStringLiteral("the part '%1' cannot be opened (%2)")
                                     .arg(name, QString::fromUtf8(zip_strerror(m_zip))));
        return nullptr;
    }
    m_bytesRead += size;
    auto device = std::make_unique<XlZipPartDevice>(file, name, size);
    if (packed)
        device->inflateHere(st.comp_method == ZIP_CM_DEFLATE, st.crc);
    device->open(QIODevice::ReadOnly);
    return device;
}

// The blocks inflated ahead of the reads, handed over under a lock: the inflating thread
// alone uses the part's zip file until it has finished or is stopped.
struct XlZipPartDevice::Ahead {
    static constexpr qint64 blockSize = 1 << 20;
    static constexpr size_t mostWaiting = 8;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<char>> ready;
    // A packed part's checksum is computed on a thread of its own: blocks inflated wait in
    // `inflated` until it has taken them in, then go to `ready`. The inflating ends with
    // inflateDone (inflateFailed and inflateDamage telling how), the checking with finished.
    bool checked = false;
    std::deque<std::vector<char>> inflated;
    bool inflateDone = false;
    bool inflateFailed = false;
    QString inflateDamage;
    std::vector<std::vector<char>> spare;
    bool finished = false;
    bool failed = false;
    bool stop = false;
    QString damage;
    // The block being read, on the reading thread.
    std::vector<char> current;
    size_t position = 0;
    // The inflating thread and the checker (last: waited for before the rest goes).
    ConcurrentTasks tasks;

    // Tells the threads to end and waits for them.
    void end()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        changed.notify_all();
        tasks.join();
    }
    // Ends the reading with `reason` when a thread fails unexpectedly, so that the reader
    // does not wait for blocks that never come.
    void giveUp(const QString &reason)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
            failed = true;
            damage = reason;
        }
        changed.notify_all();
    }
};

// A part read as its packed bytes: zlib inflates them in large blocks, which is several
// times faster than reading the part through the zip library's layers.
struct XlZipPartDevice::Packed {
    bool deflated = true;
    quint32 expectedCrc = 0;
    quint32 crc = 0;
    // The checksum is computed and checked by the read-ahead's checker, not as inflated.
    bool checkedElsewhere = false;
    z_stream stream{};
    bool started = false;
    bool ended = false;
    std::vector<char> input;
    QString reason;
    ~Packed()
    {
        if (started)
            inflateEnd(&stream);
    }
};

XlZipPartDevice::XlZipPartDevice(zip_file *file, const QString &name, qint64 size)
    : m_file(file), m_name(name), m_size(size)
{
}

void XlZipPartDevice::holdConverted(QByteArray data)
{
    m_converted = std::move(data);
    m_size = m_converted.size();
    m_inMemory = true;
}

void XlZipPartDevice::inflateHere(bool deflated, quint32 crc)
{
    m_packed = std::make_unique<Packed>();
    m_packed->deflated = deflated;
    m_packed->expectedCrc = crc;
}

XlZipPartDevice::~XlZipPartDevice()
{
    if (m_ahead)
        m_ahead->end();
    if (m_file)
        zip_fclose(m_file);
}

qint64 XlZipPartDevice::bytesAvailable() const
{
    return QIODevice::bytesAvailable() + (m_damaged ? 0 : m_size - m_delivered);
}

QString XlZipPartDevice::failure() const
{
    const QString reason = m_packed && !m_packed->reason.isEmpty()
                               ? m_packed->reason
                               : partReadFailure(m_file, m_done < m_size);
    return QStringLiteral("the part '%1' is damaged (%2)").arg(m_name, reason);
}

void XlZipPartDevice::fail()
{
    m_damaged = true;
    m_damage = failure();
}

bool XlZipPartDevice::inflatePacked(char *data, qint64 maxSize, qint64 *got)
{
    Packed &p = *m_packed;
    *got = 0;
    auto refill = [&]() {
        // The next packed bytes; false with the reason when there are none or reading failed.
        if (p.input.empty())
            p.input.resize(size_t(1) << 20);
        const zip_int64_t n = zip_fread(m_file, p.input.data(), p.input.size());
        if (n < 0)
            return false;
        if (n == 0) {
            p.reason = QStringLiteral("Premature end of file");
            return false;
        }
        p.stream.next_in = reinterpret_cast<Bytef *>(p.input.data());
        p.stream.avail_in = uInt(n);
        return true;
    };
    if (p.deflated && !p.started) {
        if (inflateInit2(&p.stream, -MAX_WBITS) != Z_OK) {
            p.reason = QStringLiteral("Zlib error: out of memory");
            return false;
        }
        p.started = true;
    }
    const qint64 want = qMin(qMin(maxSize, m_size - m_done), qint64(1) << 30);
    if (want <= 0) {
        // The end the directory gives: the packed data must end here too, and the checksum
        // must match.
        if (p.deflated) {
            while (!p.ended) {
                char extra = 0;
                p.stream.next_out = reinterpret_cast<Bytef *>(&extra);
                p.stream.avail_out = 1;
                if (p.stream.avail_in == 0 && !refill())
                    return false;
                const int r = inflate(&p.stream, Z_NO_FLUSH);
                if (p.stream.avail_out == 0 || (r != Z_OK && r != Z_STREAM_END)) {
                    p.reason = QStringLiteral("Compression error");
                    return false;
                }
                p.ended = r == Z_STREAM_END;
            }
        } else {
            // More bytes than the directory gives, or the library's own complaint (its
            // reason then stands).
            char extra = 0;
            const zip_int64_t n = zip_fread(m_file, &extra, 1);
            if (n != 0) {
                if (n > 0)
                    p.reason = QStringLiteral("Compression error");
                return false;
            }
        }
        if (!p.checkedElsewhere && p.crc != p.expectedCrc) {
            p.reason = QStringLiteral("CRC error");
            return false;
        }
        return true;
    }
    qint64 produced = 0;
    if (!p.deflated) {
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(want));
        if (n <= 0) {
            if (n == 0)
                p.reason = QStringLiteral("Premature end of file");
            return false;
        }
        produced = n;
    } else {
        p.stream.next_out = reinterpret_cast<Bytef *>(data);
        p.stream.avail_out = uInt(want);
        while (p.stream.avail_out > 0 && !p.ended) {
            if (p.stream.avail_in == 0 && !refill()) {
                if (p.stream.avail_out < uInt(want))
                    break; // what was inflated counts; the next read fails
                return false;
            }
            const int r = inflate(&p.stream, Z_NO_FLUSH);
            if (r == Z_STREAM_END) {
                p.ended = true;
            } else if (r != Z_OK && r != Z_BUF_ERROR) {
                p.reason = QStringLiteral("Zlib error: %1")
                               .arg(QString::fromUtf8(p.stream.msg ? p.stream.msg : "data error"));
                return false;
            }
        }
        produced = want - qint64(p.stream.avail_out);
        if (produced == 0) {
            p.reason = QStringLiteral("Premature end of file");
            return false;
        }
    }
    if (!p.checkedElsewhere)
        p.crc = quint32(crc32_z(p.crc, reinterpret_cast<const Bytef *>(data), size_t(produced)));
    m_done += produced;
    *got = produced;
    return true;
}

bool XlZipPartDevice::inflateInto(char *data, qint64 maxSize, qint64 *got)
{
    if (m_packed)
        return inflatePacked(data, maxSize, got);
    *got = 0;
    if (m_done >= m_size) {
        // The end the directory gives: the inflated data must end here too.
        char extra = 0;
        if (zip_fread(m_file, &extra, 1) != 0 || zip_file_get_error(m_file)->zip_err != ZIP_ER_OK)
            return false;
        return true;
    }
    const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(qMin(maxSize, m_size - m_done)));
    if (n <= 0 || zip_file_get_error(m_file)->zip_err != ZIP_ER_OK)
        return false;
    m_done += n;
    *got = n;
    return true;
}

void XlZipPartDevice::readAhead()
{
    if (m_ahead || m_damaged || m_inMemory)
        return;
    m_ahead = std::make_unique<Ahead>();
    Ahead &a = *m_ahead;
    // What a thread that fails unexpectedly leaves: the part read as damaged.
    const auto guarded = [this](void (XlZipPartDevice::*task)()) {
        return [this, task]() {
            try {
                (this->*task)();
            } catch (...) {
                m_ahead->giveUp(QStringLiteral("the part '%1' could not be read (%2)")
                                    .arg(m_name, QStringLiteral("out of memory")));
                throw;
            }
        };
    };
    if (m_packed) {
        // Set before the checker starts; the inflating thread reads it.
        a.checked = m_packed->checkedElsewhere = true;
        if (!a.tasks.start(guarded(&XlZipPartDevice::check)))
            a.checked = m_packed->checkedElsewhere = false;
    }
    if (!a.tasks.start(guarded(&XlZipPartDevice::produce))) {
        // No thread to read ahead: the part is read as it is asked for.
        a.end();
        m_ahead.reset();
        if (m_packed)
            m_packed->checkedElsewhere = false;
    }
}

void XlZipPartDevice::check()
{
    Ahead &a = *m_ahead;
    quint32 crc = 0;
    for (;;) {
        std::vector<char> block;
        {
            std::unique_lock<std::mutex> lock(a.mutex);
            a.changed.wait(lock, [&]() { return a.stop || !a.inflated.empty() || a.inflateDone; });
            if (a.stop)
                return;
            if (a.inflated.empty()) {
                // Every block is in: the inflating's own failure stands, else the checksum
                // decides.
                a.finished = true;
                a.failed = a.inflateFailed;
                a.damage = a.inflateDamage;
                if (!a.failed && crc != m_packed->expectedCrc) {
                    m_packed->reason = QStringLiteral("CRC error");
                    a.failed = true;
                    a.damage = failure();
                }
                lock.unlock();
                a.changed.notify_all();
                return;
            }
            block = std::move(a.inflated.front());
            a.inflated.pop_front();
        }
        crc = quint32(crc32_z(crc, reinterpret_cast<const Bytef *>(block.data()), block.size()));
        {
            std::lock_guard<std::mutex> lock(a.mutex);
            a.ready.push_back(std::move(block));
        }
        a.changed.notify_all();
    }
}

void XlZipPartDevice::produce()
{
    Ahead &a = *m_ahead;
    for (;;) {
        std::vector<char> block;
        {
            std::unique_lock<std::mutex> lock(a.mutex);
            a.changed.wait(lock, [&]() {
                return a.stop || a.ready.size() + a.inflated.size() < Ahead::mostWaiting;
            });
            if (a.stop)
                return;
            if (!a.spare.empty()) {
                block = std::move(a.spare.back());
                a.spare.pop_back();
            }
        }
        bool bad = false;
        bool end = false;
        qint64 filled = 0;
        try {
            block.resize(size_t(Ahead::blockSize));
            while (filled < Ahead::blockSize) {
                qint64 got = 0;
                if (!inflateInto(block.data() + filled, Ahead::blockSize - filled, &got)) {
                    bad = true;
                    break;
                }
                if (got == 0) {
                    end = true;
                    break;
                }
                filled += got;
            }
        } catch (const std::bad_alloc &) {
            bad = true;
        }
        const QString damage = bad ? failure() : QString();
        {
            std::lock_guard<std::mutex> lock(a.mutex);
            const bool checked = a.checked;
            if (filled > 0) {
                block.resize(size_t(filled));
                (checked ? a.inflated : a.ready).push_back(std::move(block));
            }
            if ((bad || end) && checked) {
                a.inflateDone = true;
                a.inflateFailed = bad;
                a.inflateDamage = damage;
            } else if (bad || end) {
                a.finished = true;
                a.failed = bad;
                a.damage = damage;
            }
        }
        a.changed.notify_all();
        if (bad || end)
            return;
    }
}

qint64 XlZipPartDevice::readData(char *data, qint64 maxSize)
{
    if (m_damaged)
        return -1;
    if (maxSize <= 0)
        return 0;
    if (m_inMemory) {
        const qint64 n = qMin(maxSize, m_size - m_delivered);
        if (n <= 0)
            return -1;
        std::memcpy(data, m_converted.constData() + m_delivered, size_t(n));
        m_delivered += n;
        return n;
    }
    if (!m_ahead) {
        qint64 got = 0;
        if (!inflateInto(data, maxSize, &got)) {
            fail();
            return -1;
        }
        if (got == 0)
            return -1;
        m_delivered += got;
        return got;
    }
    Ahead &a = *m_ahead;
    while (a.position >= a.current.size()) {
        std::unique_lock<std::mutex> lock(a.mutex);
        a.changed.wait(lock, [&]() { return !a.ready.empty() || a.finished; });
        if (a.ready.empty()) {
            if (a.failed) {
                m_damaged = true;
                m_damage = a.damage;
            }
            return -1;
        }
        if (!a.current.empty())
            a.spare.push_back(std::move(a.current));
        a.current = std::move(a.ready.front());
        a.ready.pop_front();
        a.position = 0;
        lock.unlock();
        a.changed.notify_all();
    }
    const qint64 n = qMin(maxSize, qint64(a.current.size() - a.position));
    std::memcpy(data, a.current.data() + a.position, size_t(n));
    a.position += size_t(n);
    m_delivered += n;
    return n;
}

namespace
{

// The package's own bytes: a libzip source that writes into a device (the temporary file of
// a save) and reads as an empty archive, so that a new package is made in it.
struct DeviceSink {
    QIODevice *device = nullptr;
    zip_error_t error;
    // libzip's writes, a few KB each, gathered into large ones for the unbuffered device.
    std::vector<char> buffer;
    size_t used = 0;

    bool put(const char *data, size_t length)
    {
        if (buffer.empty())
            buffer.resize(1 << 20);
        if (used + length > buffer.size() && !flush())
            return false;
        if (length >= buffer.size())
            return device->write(data, qint64(length)) == qint64(length);
        std::memcpy(buffer.data() + used, data, length);
        used += length;
        return true;
    }
    bool flush()
    {
        const qint64 n = qint64(used);
        used = 0;
        return n == 0 || device->write(buffer.data(), n) == n;
    }
};

zip_int64_t deviceSinkCallback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t cmd)
{
    auto *sink = static_cast<DeviceSink *>(state);
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_STAT: {
        auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &sink->error);
        if (!st)
            return -1;
        zip_stat_init(st);
        st->size = 0;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_TELL:
    case ZIP_SOURCE_FREE:
    case ZIP_SOURCE_REMOVE:
        return 0;
    case ZIP_SOURCE_SEEK: {
        const zip_int64_t to = zip_source_seek_compute_offset(0, 0, data, length, &sink->error);
        return to < 0 ? -1 : 0;
    }
    case ZIP_SOURCE_ROLLBACK_WRITE:
        sink->used = 0;
        return 0;
    case ZIP_SOURCE_COMMIT_WRITE:
        if (!sink->flush()) {
            zip_error_set(&sink->error, ZIP_ER_WRITE, errno);
            return -1;
        }
        return 0;
    case ZIP_SOURCE_BEGIN_WRITE:
        sink->used = 0;
        if (!sink->device->seek(0)) {
            zip_error_set(&sink->error, ZIP_ER_WRITE, 0);
            return -1;
        }
        return 0;
    case ZIP_SOURCE_WRITE:
        if (!sink->put(static_cast<const char *>(data), size_t(length))) {
            zip_error_set(&sink->error, ZIP_ER_WRITE, errno);
            return -1;
        }
        return zip_int64_t(length);
    case ZIP_SOURCE_SEEK_WRITE: {
        auto *args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &sink->error);
        if (!args)
            return -1;
        if (!sink->flush()) {
            zip_error_set(&sink->error, ZIP_ER_WRITE, errno);
            return -1;
        }
        qint64 to = args->offset;
        if (args->whence == SEEK_CUR)
            to += sink->device->pos();
        else if (args->whence == SEEK_END)
            to += sink->device->size();
        if (to < 0 || !sink->device->seek(to)) {
            zip_error_set(&sink->error, ZIP_ER_SEEK, 0);
            return -1;
        }
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return sink->device->pos() + qint64(sink->used);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&sink->error, data, length);
    default:
        zip_error_set(&sink->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// A part deflated already: libzip takes its bytes as they are, with the sizes and checksum
// the stream counted.
struct DeflatedSource {
    const XlDeflateStream *part = nullptr;
    size_t block = 0;
    qint64 offset = 0;
    zip_error_t error;
};

zip_int64_t deflatedCallback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t cmd)
{
    auto *source = static_cast<DeflatedSource *>(state);
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    case ZIP_SOURCE_OPEN:
        source->block = 0;
        source->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const std::vector<QByteArray> &blocks = source->part->blocks();
        zip_uint64_t done = 0;
        auto *out = static_cast<char *>(data);
        while (done < length && source->block < blocks.size()) {
            const QByteArray &b = blocks[source->block];
            const qint64 n = qMin<qint64>(b.size() - source->offset, qint64(length - done));
            std::memcpy(out + done, b.constData() + source->offset, size_t(n));
            done += zip_uint64_t(n);
            source->offset += n;
            if (source->offset >= b.size()) {
                ++source->block;
                source->offset = 0;
            }
        }
        return zip_int64_t(done);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source->error);
        if (!st)
            return -1;
        zip_stat_init(st);
        st->size = zip_uint64_t(source->part->size());
        st->comp_size = zip_uint64_t(source->part->compressedSize());
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = source->part->crc();
        st->encryption_method = ZIP_EM_NONE;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                     ZIP_STAT_ENCRYPTION_METHOD;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&source->error);
        delete source;
        return 0;
    default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

struct XlZipWriter::Impl {
    DeviceSink sink;
    zip_source_t *source = nullptr;
    zip_t *archive = nullptr;
    std::vector<QByteArray> buffers; // kept until the archive is closed
    bool failed = false;
    QString reason;

    void fail()
    {
        failed = true;
        reason = QString::fromUtf8(zip_strerror(archive));
    }
};

XlZipWriter::XlZipWriter(QIODevice *device) : d(new Impl)
{
    d->sink.device = device;
    zip_error_init(&d->sink.error);
    zip_error_t ze;
    zip_error_init(&ze);
    d->source = zip_source_function_create(deviceSinkCallback, &d->sink, &ze);
    if (d->source) {
        zip_source_keep(d->source);
        d->archive = zip_open_from_source(d->source, ZIP_TRUNCATE, &ze);
    }
    if (!d->archive) {
        d->failed = true;
        d->reason = QString::fromUtf8(zip_error_strerror(&ze));
    }
    zip_error_fini(&ze);
}

XlZipWriter::~XlZipWriter()
{
    if (d->archive)
        zip_discard(d->archive);
    if (d->source)
        zip_source_free(d->source);
    zip_error_fini(&d->sink.error);
    delete d;
}

bool XlZipWriter::add(const QString &name, const QByteArray &data)
{
    if (d->failed)
        return false;
    d->buffers.push_back(data);
    const QByteArray &kept = d->buffers.back();
    zip_source_t *src =
        zip_source_buffer(d->archive, kept.constData(), zip_uint64_t(kept.size()), 0);
    const zip_int64_t index =
        src ? zip_file_add(d->archive, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
        if (src)
            zip_source_free(src);
        d->fail();
        return false;
    }
    // Sheet XML repeats itself so much that the fastest deflate level packs it nearly as
    // tight as the default one, in a fraction of the time.
    zip_set_file_compression(d->archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    return true;
}

bool XlZipWriter::addDeflated(const QString &name, const XlDeflateStream &part)
{
    if (d->failed)
        return false;
    auto *state = new DeflatedSource;
    state->part = &part;
    zip_error_init(&state->error);
    zip_source_t *src = zip_source_function(d->archive, deflatedCallback, state);
    if (!src) {
        zip_error_fini(&state->error);
        delete state;
        d->fail();
        return false;
    }
    if (zip_file_add(d->archive, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(src);
        d->fail();
        return false;
    }
    return true;
}

bool XlZipWriter::copy(XlZipReader &from, const QString &name)
{
    if (d->failed)
        return false;
    const qint64 i = from.index(name);
    zip_source_t *src = i < 0 ? nullptr
                              : zip_source_zip(d->archive, from.handle(), zip_uint64_t(i),
                                               ZIP_FL_COMPRESSED, 0, -1);
    if (!src || zip_file_add(d->archive, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
        if (src)
            zip_source_free(src);
        d->fail();
        return false;
    }
    return true;
}

namespace
{

// The compression's progress, passed on at each step of the progress callback; the cancel
// callback, which the library asks after every block, only reads the answer.
struct FinishProgress {
    const std::function<bool(double)> *progress;
    bool cancelled = false;
};

void onFinishProgress(zip_t *, double fraction, void *state)
{
    auto *p = static_cast<FinishProgress *>(state);
    if (!p->cancelled && !(*p->progress)(fraction))
        p->cancelled = true;
}

int onFinishCancel(zip_t *, void *state)
{
    return static_cast<FinishProgress *>(state)->cancelled ? 1 : 0;
}

} // namespace

bool XlZipWriter::finish(QString *error, const std::function<bool(double)> &progress)
{
    FinishProgress state{&progress};
    if (!d->failed && progress) {
        zip_register_progress_callback_with_state(d->archive, 0.005, onFinishProgress, nullptr,
                                                  &state);
        zip_register_cancel_callback_with_state(d->archive, onFinishCancel, nullptr, &state);
    }
    if (!d->failed && zip_close(d->archive) != 0) {
        d->failed = true;
        d->reason = state.cancelled ? QStringLiteral("stopped")
                                    : QString::fromUtf8(zip_strerror(d->archive));
        // The callbacks point into this call's frame: the archive discarded later must not
        // call them.
        zip_register_progress_callback_with_state(d->archive, 0, nullptr, nullptr, nullptr);
        zip_register_cancel_callback_with_state(d->archive, nullptr, nullptr, nullptr);
    } else if (!d->failed) {
        d->archive = nullptr;
    }
    if (d->failed) {
        *error = d->reason;
        return false;
    }
    return true;
}

QString xlNotWellFormedText(const QString &part, qint64 line, const QString &reason, bool edited)
{
    const QString where = line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(reason) : reason;
    if (edited)
        return QStringLiteral("the edited part '%1' would not be well-formed XML (%2); the "
                              "workbook was left as it was")
            .arg(part, where);
    return QStringLiteral("the part '%1' is not well-formed XML (%2)").arg(part, where);
}

namespace
{

template <typename Text> bool parseCellRef(const Text &ref, int *row, int *col)
{
    int i = 0;
    int c = 0;
    int r = 0;
    const int n = int(ref.size());
    while (i < n && ref[i] == QLatin1Char('$'))
        ++i;
    const int letters = i;
    while (i < n) {
        const ushort u = ushort(ref[i].unicode());
        int v = 0;
        if (u >= 'A' && u <= 'Z')
            v = u - 'A' + 1;
        else if (u >= 'a' && u <= 'z')
            v = u - 'a' + 1;
        else
            break;
        c = c * 26 + v;
        if (c > XlSheet::maxColumns)
            return false;
        ++i;
    }
    if (i == letters)
        return false;
    if (i < n && ref[i] == QLatin1Char('$'))
        ++i;
    const int digits = i;
    while (i < n && ref[i].unicode() >= '0' && ref[i].unicode() <= '9') {
        r = r * 10 + (int(ref[i].unicode()) - '0');
        if (r > XlSheet::maxRows)
            return false;
        ++i;
    }
    if (i == digits || i != n || r < 1)
        return false;
    *row = r - 1;
    *col = c - 1;
    return true;
}

} // namespace

bool xlParseCellRef(QStringView ref, int *row, int *col)
{
    return parseCellRef(ref, row, col);
}

bool xlParseCellRef(QLatin1String ref, int *row, int *col)
{
    return parseCellRef(ref, row, col);
}

bool xlParseRangeRef(QStringView ref, int *firstRow, int *lastRow, int *firstCol, int *lastCol)
{
    const int colon = int(ref.indexOf(QLatin1Char(':')));
    if (colon < 0) {
        if (!xlParseCellRef(ref, firstRow, firstCol))
            return false;
        *lastRow = *firstRow;
        *lastCol = *firstCol;
        return true;
    }
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!xlParseCellRef(ref.left(colon), &r1, &c1) || !xlParseCellRef(ref.mid(colon + 1), &r2, &c2))
        return false;
    *firstRow = qMin(r1, r2);
    *lastRow = qMax(r1, r2);
    *firstCol = qMin(c1, c2);
    *lastCol = qMax(c1, c2);
    return true;
}

QString xlCellRef(int row, int col)
{
    QString letters;
    int c = col + 1;
    while (c > 0) {
        const int rem = (c - 1) % 26;
        letters.prepend(QChar(ushort('A' + rem)));
        c = (c - 1) / 26;
    }
    return letters + QString::number(row + 1);
}

QByteArray xlNumberText(double value)
{
    if (!std::isfinite(value))
        return QByteArrayLiteral("0");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, int(result.ptr - buffer));
}

bool xlIsShortestNumberText(QStringView text)
{
    const int n = int(text.size());
    if (n == 0 || n > 40)
        return false;
    auto digit = [&text](int i) {
        return text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9');
    };
    int i = text[0] == QLatin1Char('-') ? 1 : 0;
    const int intStart = i;
    while (i < n && digit(i))
        ++i;
    const int intEnd = i;
    if (intEnd == intStart || (text[intStart] == QLatin1Char('0') && intEnd - intStart > 1))
        return false;
    int fracStart = -1;
    if (i < n) {
        if (text[i] != QLatin1Char('.'))
            return false;
        fracStart = ++i;
        while (i < n && digit(i))
            ++i;
        if (i != n || i == fracStart || text[n - 1] == QLatin1Char('0'))
            return false;
    }
    const bool intZero = text[intStart] == QLatin1Char('0');
    if (intZero && fracStart < 0)
        return intStart == 0; // "0"; "-0" reads as 0, written without its sign
    // Significant digits and the exponent of the exponent form.
    int significant = 0;
    int exponent = 0;
    if (!intZero) {
        exponent = intEnd - intStart - 1;
        if (fracStart >= 0) {
            significant = (intEnd - intStart) + (n - fracStart);
        } else {
            int end = intEnd;
            while (end > intStart + 1 && text[end - 1] == QLatin1Char('0'))
                --end;
            significant = end - intStart;
        }
    } else {
        int first = fracStart;
        while (first < n && text[first] == QLatin1Char('0'))
            ++first;
        exponent = fracStart - first - 1;
        significant = n - first;
    }
    // Up to 15 significant digits a decimal text and its double give each other back: no
    // shorter text reads as the same double.
    if (significant > 15)
        return false;
    const int fixedLength = n - intStart;
    const int exponentDigits = qAbs(exponent) >= 100 ? 3 : 2;
    const int exponentLength = significant + (significant > 1 ? 1 : 0) + 2 + exponentDigits;
    // The shortest form prefers fixed notation on a tie.
    return fixedLength <= exponentLength;
}
