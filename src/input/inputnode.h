#pragma once

// The input item: brings a dataset into the graph from one file, from the matching files of
// a folder, or from pasted text, with every reading option of the input.

#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "data/folderspec.h"
#include "graph/ionode.h"
#include "input/inputoptions.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QDir;
class QFileSystemWatcher;
class QTimer;
class InputReader;
class TextBlocks;

class InputNode : public IONode
{
    Q_OBJECT

public:
    // Folder input: header 1.
    InputNode(int fileType, const FolderSpec &location, const QString &alias);
    // File input: header 2 (guess at the first read) when Auto run is on, else 1.
    InputNode(int fileType, const QString &path, const QString &sheet, const QString &alias);
    // Clipboard input of pasted text; header as for a file input.
    InputNode(int fileType, const QString &clipboardText);
    // Every option as given (document reader, clone). Starts watching when asked and the
    // medium is a file.
    InputNode(int medium, int id, int fileType, const QString &comment, const QString &path,
              const QString &sheet, int delimiter, QChar customDelimiter, const QString &encoding,
              const InputOptions &options, const QString &alias);
    // Stops watching.
    ~InputNode() override;

    int type() const override { return InputItemType; }

    // Applies the user's stored defaults for this medium, file type and extension; only for
    // inputs the user adds, never for items read from a document or cloned.
    void applyDefaultOptions();

    // --- Node -------------------------------------------------------------------------
    // Same id and options (a pending header guess stays pending), path with native
    // separators; no dataset, status, messages or connections.
    Node *clone() override;
    void takeResultsOf(const Node &other) override;
    QString label() const override;
    QString locationText() const override;
    QColor borderColor(bool active) const override;
    QColor boxColor(bool active) const override;
    QColor textColor(bool active) const override;
    bool isReadyToProcess() const override { return true; }
    bool hasHeader() const override { return m_options.header == 1; }
    int maxInputs() const override { return 0; }
    int maxOutputs() const override { return 2147483647; }
    // Reads the input when not up to date (status Up to date or Error), then hands on to
    // the downstream items when propagate is set and the read did not fail.
    void process(bool propagate, bool releaseUpstreamData) override;
    void connectToScene(QObject *scene) override;
    QVariantList stateValues() const override;
    QString description() const override;
    QString helpTopic() const override;
    void resolvePendingOptions() override {}
    void remapSourceIds(const QMap<int, int> &) override {}
    QList<PropertyRow> typeRows(bool toolTip, bool wide) override;
    QList<PropertyRow> propertyRows(bool toolTip) override;
    QString statusText() const override;
    // Clears the folder location and clipboard text, stores both, status Needs updating (this
    // item only).
    void setPathAndSheet(const QString &path, const QString &sheet) override;

    // --- Options ------------------------------------------------------------------------
    const InputOptions &options() const { return m_options; }
    QString clipboardText() const { return m_options.clipboardText; }
    FolderSpec folderSpec() const { return m_options.folderSpec; }
    int header() const { return m_options.header; }
    bool ignoreRepeatedDelimiters() const { return m_options.ignoreRepeatedDelimiters; }
    int quoting() const { return m_options.quoting; }
    int fixedWidthsMode() const { return m_options.fixedWidthsMode; }
    QList<int> fixedWidths() const { return m_options.fixedWidths; }
    QStringList fixedWidthLines() const { return m_fixedWidthLines; }
    bool trimWhitespace() const { return m_options.trimWhitespace; }
    bool simplifyWhitespace() const { return m_options.simplifyWhitespace; }
    bool ignoreEmptyRows() const { return m_options.ignoreEmptyRows; }
    int ignoredRows() const { return m_options.ignoredRows; }
    bool ignoreEmptyColumns() const { return m_options.ignoreEmptyColumns; }
    bool ignoreExcelHiddenColumns() const { return m_options.ignoreExcelHiddenColumns; }
    bool ignoreExcelHiddenRows() const { return m_options.ignoreExcelHiddenRows; }
    int metaInfoPosition() const { return m_options.metaInfoPosition; }
    QString metaInfoText() const { return m_options.metaInfoText; }
    QString metaInfoColumnName() const { return m_options.metaInfoColumnName; }
    int longOrWide() const { return m_options.longOrWide; }
    bool watching() const { return m_options.watching; }
    Schema schema() const { return m_options.schema; }
    void setSchema(const Schema &schema) { m_options.schema = schema; }
    int filesRead() const { return m_filesRead; }
    int sheetsRead() const { return m_sheetsRead; }
    QStringList inputColumnNames() const { return m_inputColumnNames; }
    // The folder location's text, with the sheet part for Excel types.
    QString folderSpecText() const;
    // File or folder input of delimited text, fixed width, XML, vCard or plain text.
    bool hasEncoding() const;
    bool isFixedWidth() const { return m_fileType == FormatFixedWidth; }

    // Clears path and clipboard text, stores the location, status Needs updating.
    void setFolderSpec(const FolderSpec &location);
    // Clears path and folder location, stores the text, status Needs updating.
    void setClipboardText(const QString &text);
    // Header 1 or 0; the current dataset's first row becomes the header or goes back.
    void setHeader(bool on);
    void setMetaInfo(int position, const QString &text, const QString &columnName);
    void setFixedWidths(const QList<int> &widths) { m_options.fixedWidths = widths; }
    void setFixedWidthsMode(int mode) { m_options.fixedWidthsMode = mode; }
    void setQuoting(int quoting) { m_options.quoting = quoting; }
    void setIgnoreRepeatedDelimiters(bool on) { m_options.ignoreRepeatedDelimiters = on; }
    void setTrimWhitespace(bool on) { m_options.trimWhitespace = on; }
    void setSimplifyWhitespace(bool on) { m_options.simplifyWhitespace = on; }
    void setIgnoreEmptyRows(bool on) { m_options.ignoreEmptyRows = on; }
    void setIgnoredRows(int rows) { m_options.ignoredRows = qMax(0, rows); }
    void setIgnoreEmptyColumns(bool on) { m_options.ignoreEmptyColumns = on; }
    void setIgnoreExcelHiddenColumns(bool on) { m_options.ignoreExcelHiddenColumns = on; }
    void setIgnoreExcelHiddenRows(bool on) { m_options.ignoreExcelHiddenRows = on; }
    void setLongOrWide(int value) { m_options.longOrWide = value; }

    // --- Watching the file ----------------------------------------------------------------
    // Replaces any watcher by one on path when the file exists.
    void startWatching(const QString &path);
    void stopWatching();
    // Stores the option; on watches a file input's path, off stops.
    void setWatching(bool on);
    // Only while the option is on: switches the watcher on or off (scene copies, all inputs).
    void setWatcherActive(bool on) override;

    // --- The scene's questions ------------------------------------------------------------
    // A file input of this file (its path before the worksheet).
    bool readsFile(const QString &path) const override;
    // A folder input whose wildcard matches the file's name (letter case ignored, as the
    // folder listing does) and whose folder holds the file, or a folder below it when the
    // input searches sub-folders; folders compare by whole names, keeping letter case.
    bool readsFolderFile(const QString &path) const override;
    // A file's path or a folder; none for pasted text.
    std::optional<QString> copyAliasBase() const override;
    bool isWatcherActive() const { return m_watcher != nullptr; }

    // --- Reading (inputnode_read.cpp) -----------------------------------------------------
    // Reads the file or the clipboard text into the dataset and sets the status.
    void readFileOrClipboard();
    // Reads the clipboard text by file type.
    bool readText();
    // Header 1, or the guess from the dataset's first row: no cell is a number or a date.
    bool firstRowIsHeader() const;
    // Opens the file, chooses the decoding and reads it with the reader of the file type.
    // Messages go to the item; false after a failure (dataset emptied).
    bool readFile(const QString &path, Dataset &dataset, double from, double to);
    // Reads one sheet of a workbook with the item's options (inputnode_excel.cpp): the
    // information lines on success, the reason as a warning on failure.
    bool readExcel(const QString &path, const QString &sheet, Dataset &dataset, double from,
                   double to);
    // Helpers of the fixed-width guess: starts of non-blank stretches (first set to 0), and
    // groups of n lines (a short last group dropped unless it is the only one).
    static QList<int> columnBoundaries(const QStringList &lines, int width);
    static QList<QStringList> groupLines(const QStringList &lines, int n);

    // --- Folder inputs (inputnode_folder.cpp) ---------------------------------------------
    // Reads every matching file (every matching sheet of a workbook) of the folder location
    // and stacks them into the dataset; sets the status, warnings and information lines.
    void readFolder();
    // Absolute paths of the readable, non-empty files in the folder (and its sub-folders
    // when recurse is set) matching the wildcards, in name order; files with a blocked
    // extension left out. Problems become warnings; a folder reached again through a link
    // is listed once.
    QStringList folderFiles(const QDir &folder, const QStringList &wildcards, bool recurse,
                            const QSet<QString> &blocked);

    // --- Schema and meta information (inputnode_schema.cpp) ---------------------------------
    // Checks the dataset just read against the schema: true when it may be used (it may
    // have been rebuilt to follow the schema), false on a schema error (left as read).
    bool applySchema(Dataset &dataset);
    // Places the expanded meta information text into a freshly read dataset; path is empty
    // for pasted text.
    void addMetaInfo(const QString &path, const QString &sheet, Dataset &dataset);

signals:
    void sourceChanged(Node *node);

public slots:
    void onWatchedChanged();
    void onDelayedImport();

private:
    // A file of this read that held bytes not valid in its encoding, and the rows it gave
    // the item's dataset (all of them when rows is -1).
    struct InvalidBytesFile {
        QString shownPath;
        QString codecName;
        int firstRow = 0;
        int rows = -1;
    };
    // Warns that the file held bytes not valid in its encoding, naming the cells (row and
    // column) among its own rows that hold the replacement characters they became.
    void warnInvalidBytes(const Dataset &dataset, const InvalidBytesFile &file);
    // Reads the text with the reader, messages and progress going to this item.
    bool readWith(const InputReader &reader, Dataset &dataset, TextBlocks &text,
                  const QString &name, qint64 expectedChars, double from, double to);
    // One file or workbook sheet of a folder input, read with the item's options.
    bool readFolderPart(const QString &path, const QString &sheet, Dataset &dataset, double from,
                        double to);
    void listFolderFiles(const QDir &folder, const QStringList &wildcards, bool recurse,
                         const QSet<QString> &blocked, QSet<QString> &visited, QStringList &files);
    // Stacks one further part of a folder read below the dataset, reporting header
    // differences and keeping a meta column last.
    void stackFolderPart(Dataset &part, const QString &label);
    QString absoluteNativePath(const QString &path) const;

    InputOptions m_options;
    int m_filesRead = 0;
    // Files of the last listing left out because they cannot be read.
    int m_unreadableListed = 0;
    int m_sheetsRead = 0;
    QStringList m_fixedWidthLines;
    // Files of this read that held bytes not valid in their encoding, warned about once the
    // header is settled, so that the warning names data rows.
    QList<InvalidBytesFile> m_invalidByteFiles;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_importTimer = nullptr;
    QStringList m_inputColumnNames;
};
