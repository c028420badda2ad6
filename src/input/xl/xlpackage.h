#pragma once

// Zip packages of .xlsx workbooks over libzip: reading parts with every size checked before
// anything is allocated, and writing a new package in memory, copying parts of another
// package as they are stored.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct zip;
class QXmlStreamReader;

class XlZipReader
{
public:
    XlZipReader() = default;
    ~XlZipReader();
    XlZipReader(const XlZipReader &) = delete;
    XlZipReader &operator=(const XlZipReader &) = delete;

    bool open(const QString &path, QString *error);
    bool contains(const QString &name) const;
    QStringList names() const;
    // The uncompressed part; false (with the reason) when it is missing, too large for the
    // limits, compressed beyond any real workbook's ratio, or damaged.
    bool read(const QString &name, QByteArray *data, QString *error);
    zip *handle() const { return m_zip; }
    qint64 index(const QString &name) const;

private:
    zip *m_zip = nullptr;
    qint64 m_bytesRead = 0;
};

class XlZipWriter
{
public:
    XlZipWriter();
    ~XlZipWriter();
    XlZipWriter(const XlZipWriter &) = delete;
    XlZipWriter &operator=(const XlZipWriter &) = delete;

    bool add(const QString &name, const QByteArray &data);
    // Copies the part of the other package as stored (the same compressed bytes).
    bool copy(XlZipReader &from, const QString &name);
    // Closes the package and returns its bytes; false with the reason on failure.
    bool finish(QByteArray *bytes, QString *error);

private:
    struct Impl;
    Impl *d;
};

// Refuses a DTD (entity expansion) and turns the reader's own errors into text naming the
// part. Call after each token; false when reading must stop.
bool xlXmlTokenOk(QXmlStreamReader &xml, const QString &part, QString *error);
// "A1" style references; false for a malformed or out-of-range one.
bool xlParseCellRef(QStringView ref, int *row, int *col);
bool xlParseRangeRef(QStringView ref, int *firstRow, int *lastRow, int *firstCol, int *lastCol);
QString xlCellRef(int row, int col);
// The shortest text that reads back as the same double.
QByteArray xlNumberText(double value);

// Writes a workbook file atomically (QSaveFile); a read-only file is refused, a failed save
// keeps the old file. False with the reason in *error.
bool xlSaveBytes(const QString &path, const QByteArray &bytes, QString *error);
