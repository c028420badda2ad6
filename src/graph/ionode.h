#pragma once

// Common base of the items that exchange data with the outside world (input and output
// items): where the data lives (medium, path, worksheet), its format, delimiter and encoding.

#include "graph/node.h"

#include <QChar>
#include <QString>
#include <QVariantList>

class IONode : public Node
{
    Q_OBJECT

public:
    // medium is an IOMedium and fixed for the item's life; id -1 takes the next free id.
    IONode(int medium, int id, int fileType, const QString &comment, const QString &alias,
           const QString &path, const QString &sheet, int delimiter, QChar customDelimiter,
           const QString &encoding);
    ~IONode() override;

    int medium() const { return m_medium; }
    // A FileFormat code.
    int fileType() const { return m_fileType; }
    // The path as the user or the document gave it (either separator).
    QString path() const { return m_path; }
    // Excel worksheet; empty for other formats or when none was chosen.
    QString sheet() const { return m_sheet; }
    // A Delimiter code.
    int delimiter() const { return m_delimiter; }
    // The delimiter when delimiter() is Custom.
    QChar customDelimiter() const { return m_customDelimiter; }
    // A codec name, or "Automatic".
    QString encoding() const { return m_encoding; }

    void setFileType(int fileType) { m_fileType = fileType; }
    void setDelimiter(int delimiter) { m_delimiter = delimiter; }
    void setCustomDelimiter(QChar c) { m_customDelimiter = c; }
    void setEncoding(const QString &encoding) { m_encoding = encoding; }
    // Stores both texts; input items override it to react to a new source.
    virtual void setPathAndSheet(const QString &path, const QString &sheet);

    bool isFile() const { return m_medium == MediumFile; }
    bool isClipboard() const { return m_medium == MediumClipboard; }
    bool isFolder() const { return m_medium == MediumFolder; }
    bool isExcel() const;
    bool isDelimited() const;
    bool isJsonOrXml() const;
    // Delimited text, Excel, fixed width, vCard or plain text.
    bool canIgnoreRows() const;
    // Every format but JSON, XML, vCard and YAML.
    bool fileTypeHasHeader() const;
    // The path's suffix after its last dot, trimmed and lower-cased; empty without a dot.
    QString fileExtension() const;
    // The path with native separators; with withSheet, "[sheet]" appended for an Excel item
    // that has a worksheet.
    QString nativePath(bool withSheet) const;

    // Node's values, then file type, path, worksheet, the custom delimiter character when
    // the delimiter is Custom (else the delimiter code), and the encoding.
    QVariantList stateValues() const override;

    // After a read or before a write: when the dataset has a header with repeated names,
    // adds "Duplicate column header names:" and one "'name' occurs n times" warning per
    // repeated name, in ascending name order.
    void warnDuplicateHeaders();

protected:
    int m_medium = MediumFile;
    int m_fileType = 0;
    QString m_path;
    QString m_sheet;
    int m_delimiter = 0;
    QChar m_customDelimiter;
    QString m_encoding;
};
