#pragma once

// The output item: writes the dataset of its one upstream item to a file in one of the
// output formats, with a write mode and the options of that format.

#include "data/columnref.h"
#include "data/enumerationsio.h"
#include "graph/ionode.h"
#include "graph/writetarget.h"
#include "output/outputoptions.h"
#include "transform/parameter.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>

class QFileDevice;

class OutputNode : public IONode
{
    Q_OBJECT

public:
    // A new output item with the default options; the delimiter and quoting follow the
    // path's extension (Tab and Never for extensions starting with "t"), JSON gets no byte
    // order mark. Call applySettingsDefaults() afterwards for the user's defaults.
    OutputNode(int fileType, const QString &path, const QString &sheet, const QString &alias);
    // An item rebuilt from a document with exactly these values and id. The files column,
    // Excel formats and JSON types are kept as their document texts until the upstream
    // dataset exists (resolvePendingOptions).
    OutputNode(int id, int fileType, const QString &comment, const QString &path,
               const QString &sheet, int delimiter, QChar customDelimiter, const QString &encoding,
               const QString &alias, const OutputOptions &options,
               const OutputColumnTexts &columnTexts);
    ~OutputNode() override;

    // Takes the user's stored defaults for this file type and path extension
    // ("defaults/outputs/..."); options without a stored default keep their values.
    void applySettingsDefaults();

    // --- Node -------------------------------------------------------------------------
    int type() const override { return OutputItemType; }
    // Same id, options and last written path and sheet, at the same position; nothing
    // written yet and no connections. The copy holds the column options as their document
    // text (columnOptionTexts()), as a load leaves them, as a transform's copy holds its
    // options.
    Node *clone() override;
    void holdColumnsAsDocument(const Node &original) override;
    void takeResultsOf(const Node &other) override;
    QString label() const override;
    QString locationText() const override;
    QList<PropertyRow> typeRows(bool brief, bool withProperties) override;
    QList<PropertyRow> propertyRows(bool toolTip) override;
    QString statusText() const override;
    QVariantList stateValues() const override;
    QString description() const override;
    QString helpTopic() const override;
    QColor boxColor(bool active) const override;
    QColor borderColor(bool active) const override;
    QColor textColor(bool active) const override;
    bool isReadyToProcess() const override;
    int maxInputs() const override { return 1; }
    int maxOutputs() const override { return 0; }
    // Copies the upstream dataset and writes it (see writeOutput). Ends Up to date without
    // an upstream item or with write mode Disabled, Error for a blocked extension, a failed
    // write, or rows that were meant to be written into no file.
    void process(bool propagate, bool releaseUpstreamData) override;
    // Binds the pending column options to the upstream columns once the upstream item is
    // Up to date and has columns; until then they stay pending (and are saved as read).
    void resolvePendingOptions() override;
    // Moves manual formats and types from columns that vanished upstream to the column that
    // now has the remembered name; remembers the current names.
    void reconnectColumns() override;
    // The file of the path with its variables expanded, or one of the files one file per
    // value wrote last (the same file, links resolved); never while writing is disabled.
    bool writesTo(const QString &path) const override;
    // "multifile" for one file per value, else the path.
    std::optional<QString> copyAliasBase() const override;
    // Writing disabled.
    void detachCopyFromFiles() override;
    void remapSourceIds(const QMap<int, int> &idMap) override;
    void markOwnOptionsNeedUpdating() override;
    // The files column, and the columns of manual Excel formats and JSON types, that the
    // column options' texts (columnOptionTexts) leave out.
    QList<QPair<QString, QStringList>>
    columnsASaveLeavesOut(LeftOutColumns which = LeftOutColumns::All) const override;

    // --- Options ------------------------------------------------------------------------
    // All options in one value: the writers, the option groups and the output panel take
    // them whole. The options of one format are read and changed through their group
    // (options().xml, ...); the options of every format have accessors of their own.
    const OutputOptions &options() const { return m_options; }
    // A column option set to another value than it has forgets a document text its resolve
    // could not read whole (columnOptionTexts).
    void setOptions(const OutputOptions &options);
    int singleOrMulti() const { return m_options.singleOrMulti; }
    void setSingleOrMulti(int value) { m_options.singleOrMulti = value; }
    ColumnRef filesColumn() const { return m_options.filesColumn; }
    void setFilesColumn(const ColumnRef &ref);
    // The files column as a column option of its own, over the item's single upstream item:
    // its document text (read, held while pending, kept as read, written by the places of its
    // column) and the rules of every column option come with it. Its value is filesColumn().
    const Parameter &filesColumnOption() const;
    // The user set the files column: a kept text goes even when the value stays the same (no
    // column), as the user took out the column only that text named.
    void forgetKeptFilesColumn();
    bool confirmMultiFile() const { return m_options.confirmMultiFile; }
    void setConfirmMultiFile(bool on) { m_options.confirmMultiFile = on; }
    bool byteOrderMark() const { return m_options.byteOrderMark; }
    void setByteOrderMark(bool on) { m_options.byteOrderMark = on; }
    int writeMode() const { return m_options.writeMode; }
    void setWriteMode(int mode) { m_options.writeMode = mode; }
    bool removeEmpty() const { return m_options.removeEmpty; }
    void setRemoveEmpty(bool on) { m_options.removeEmpty = on; }
    int lineEndings() const { return m_options.lineEndings; }
    void setLineEndings(int lineEnding) { m_options.lineEndings = lineEnding; }
    bool writeHeader() const { return m_options.writeHeader; }
    bool writeHeaderOnlyIfEmpty() const { return m_options.writeHeaderOnlyIfEmpty; }
    void setWriteHeader(bool writeHeader, bool onlyIfEmpty);
    // The comment as entered; with expand, its file-name variables replaced.
    QString fileComment(bool expand = false) const;
    void setFileComment(const QString &text) { m_options.fileComment = text; }

    // --- What the last processing wrote ------------------------------------------------
    // The last attempted path in native separators; with withSheet, "[sheet]" appended for
    // Excel types.
    QString writtenFilePath(bool withSheet) const;
    QString lastWrittenSheet() const { return m_lastWrittenSheet; }
    // Native paths written since processing last started.
    QSet<QString> writtenFiles() const { return m_writtenFiles; }

    // --- Column-bound options -----------------------------------------------------------
    // General gives General, Manual the stored format of the upstream column (Automatic
    // when none or when the column cannot be identified), Automatic gives Automatic.
    ExcelFormat excelFormatForColumn(ColumnIndex column) const;
    // The same over the JSON types; mode String gives String.
    JsonType jsonTypeForColumn(ColumnIndex column) const;
    // One entry per upstream column; empty without a single upstream item.
    QList<ExcelFormat> excelColumnFormats() const;
    QList<JsonType> jsonColumnTypes() const;
    // Entry i sets the format (type) of upstream column i, Automatic removing it; columns
    // beyond the list keep theirs. Nothing changes without a single upstream item.
    void setExcelColumnFormats(const QList<ExcelFormat> &formats);
    void setJsonColumnTypes(const QList<JsonType> &types);
    // The Excel formats (the JSON types) as a column option of a code per column over the
    // item's single upstream item, for the editors that list the columns it keeps
    // (keptColumnRows), and the codes such an editor gives it, set as the column editors set
    // theirs (Parameter::setEditedValue): a column the upstream lacks now that the edit leaves
    // in stays, and keeps its place in the text.
    const Parameter &excelFormatsOption() const { return optionNow(m_excelFormatsOption); }
    const Parameter &jsonTypesOption() const { return optionNow(m_jsonTypesOption); }
    void setEditedExcelFormats(const QList<UniqueColumnOption> &codes);
    void setEditedJsonTypes(const QList<UniqueColumnOption> &codes);
    // 1-based number of the files column upstream; 0 when it is not there.
    ColumnNumber filesColumnNumber() const;
    // Text formats: delimited text, JSON ... plain text.
    bool hasTextEncoding() const;
    // A text format with a UTF encoding.
    bool canWriteByteOrderMark() const;
    bool hasPendingOptions() const
    {
        return m_filesColumnOption.hasPendingText() || m_excelFormatsOption.hasPendingText() ||
               m_jsonTypesOption.hasPendingText();
    }
    // The column options' texts held until they are resolved; empty once they are.
    OutputColumnTexts pendingColumnTexts() const;
    // The column options' document text, which a save writes and a copy holds: the held texts
    // while pending, else made from the options against the upstream columns, where a column
    // the upstream lacks now keeps the place it was last found at (a files column by its
    // number, a format or type at its position). An option whose document text named a
    // column beyond the upstream's when it was resolved writes that text back as read, and
    // reads it again at each run, until the option is set to another value.
    OutputColumnTexts columnOptionTexts() const;

    // --- Paths --------------------------------------------------------------------------
    // Replaces the file-name variables of both texts in place: input aliases (first file or
    // folder input of each alias in the scene), then date, time, version and the like.
    void expandPathVariables(QString &path, QString &sheet) const;
    // The default output path of a batch row: the native path (with the sheet when asked);
    // with addAliases and 1 to 3 inputs upstream, "_{alias}" of each aliased input inserted
    // before the extension unless the path already holds a variable.
    QString pathWithInputAliases(bool withSheet, bool addAliases) const;
    // Adds "Column name '%1' invalid as an XML tag: %2" when the name cannot be a tag.
    void checkXmlTagName(const QString &name);

    // --- The write ----------------------------------------------------------------------
    // The write after the checks of process(); true on success.
    bool writeOutput();
    // One file: expands the variables of path and sheet, records them as the last written
    // ones and writes the dataset; maps go from column index to format, date format or type.
    bool writeFile(const QString &path, const QString &sheet, const Dataset &dataset,
                   const QMap<int, ExcelFormat> &excelFormats,
                   const QMap<int, QString> &dateFormats, const QMap<int, JsonType> &jsonTypes);
    // One text file in the write mode: Overwrite replaces the file atomically, Append adds
    // to it (cut back to its old size when the write fails), New creates it only when it does
    // not exist. Messages go to the item's warnings and information lines.
    bool writeTextFile(const QString &path, const Dataset &dataset,
                       const QMap<int, JsonType> &jsonTypes);
    // Column index -> JSON type; Automatic resolved from the data (Number, Boolean, String).
    QMap<int, JsonType> jsonTypesForWrite() const;
    // Whether a write to the path starts with a byte order mark.
    bool writesByteOrderMark(const QString &path) const;
    // Whether a write to the path (and sheet, for workbooks) starts with the header line.
    bool writesHeaderNow(const QString &path, const QString &sheet) const;

    // One file (or sheet) per distinct path in the files column, after the confirmation
    // (outputnode_multi.cpp). False when the user cancelled, nothing was to be written, or a
    // target failed or was refused.
    bool writeMultipleFiles();
    // Replaces the confirmation of a multi-file write (given the text, returns whether to go
    // on); an empty hook restores the dialog. For tests.
    using MultiFileConfirmHook = std::function<bool(const QString &text)>;
    static void setMultiFileConfirmHook(const MultiFileConfirmHook &hook);
    // Asked, while set, with the targets a multi-file write is about to write (after the
    // confirmation): false cancels the write as the user's ("Output cancelled by user"). The
    // batch run sets it to ask before one row replaces what another row wrote; empty: none.
    using MultiFileTargetsHook = std::function<bool(const QStringList &targets)>;
    static void setMultiFileTargetsHook(const MultiFileTargetsHook &hook);

    // One workbook sheet (outputnode_excel.cpp): the write mode mapped onto the sheet write,
    // data beyond the format's size refused, the messages, and the style template copy.
    bool writeExcelFile(const QString &path, const QString &sheet, const Dataset &dataset,
                        const QMap<int, ExcelFormat> &excelFormats,
                        const QMap<int, QString> &dateFormats);
    // Column index -> Excel format for every upstream column, Automatic resolved from the
    // data (a column of numbers holding a number code, in any row, is Text); the date format
    // of each Date column goes to dateFormats.
    void excelFormatsForWrite(QMap<int, ExcelFormat> &formats,
                              QMap<int, QString> &dateFormats) const;

private:
    // An Excel sheet of an existing workbook that has at least one column.
    bool excelSheetHasColumns(const QString &path, const QString &sheet) const;
    // After a JSON write: the type issues as warnings, then, with Value types Automatic, the
    // types chosen per column as information lines.
    void addJsonWriteMessages(const Dataset &dataset, const QMap<int, JsonType> &types,
                              int issueCount, const QStringList &issues);
    // True (with the warning) when the path's extension is blocked for outputs.
    bool checkBlockedExtension(const QString &path);
    // False (with the warning) when the path names something other than a regular file or
    // a new path, or, unless the mode is New, the file of an input item of the scene.
    bool checkWriteTarget(const QString &path);

    OutputOptions m_options;
    // The column options as options of their own kinds, over the item's single upstream item:
    // the files column (filesColumnOption), the Excel formats and the JSON types (a code per
    // column). Their values follow m_options; their document texts, pending and kept texts,
    // places, the columns a save leaves out and the finding again by name are theirs.
    mutable Parameter m_filesColumnOption;
    mutable Parameter m_excelFormatsOption;
    mutable Parameter m_jsonTypesOption;
    // `option` (one of the three) with the item's upstream item as its source.
    Parameter &optionNow(Parameter &option) const;
    Parameter &filesColumnParameterNow() const { return optionNow(m_filesColumnOption); }
    // The options' values into m_options, for those that hold no text still to be read.
    void takeColumnOptionValues();
    // An editor's codes into `option` (setEditedExcelFormats).
    void setEditedCodes(Parameter &option, const QList<UniqueColumnOption> &codes);
    // The document text of a code per column: the option's in the manual mode, and while it
    // holds a text as read; else the mode's code of every upstream column (codeAt).
    QString codesDocumentText(Parameter &option, bool manual,
                              const std::function<int(int)> &codeAt) const;
    QString m_lastWrittenPath;
    QString m_lastWrittenSheet;
    QSet<QString> m_writtenFiles;
    // The Excel formats excelFormatsForWrite chose, held while writeOutput runs: every
    // workbook of the write and its information lines take that one choice, which reads every
    // row of a column of numbers (the upstream data does not change during the write).
    struct HeldExcelFormats {
        bool holding = false;
        bool held = false;
        QMap<int, ExcelFormat> formats;
        QMap<int, QString> dateFormats;
    };
    mutable HeldExcelFormats m_heldExcelFormats;
};

// How `output` writes its file now, and how a new output of `format` would (the default
// options): what targetQuestion() judges a chosen target by.
WriteTargetKind writeTargetKindOf(const OutputNode &output);
WriteTargetKind newOutputTargetKind(int format);

// The sheet an Excel write goes into for an item's sheet text: the text, or "Quarrow" when it
// is empty. The workbook finds it without regard to case (sameSheetName).
QString excelSheetWritten(const QString &sheet);
