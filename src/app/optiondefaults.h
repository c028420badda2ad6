#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;
class Settings;

// Keys of the users' option defaults: "defaults/<kind>/<format name>/<extension>/<option>",
// where the extension part is "clipboard" for the clipboard medium and "(Empty)" for a file
// without extension. The parts are inserted in one pass, so no part is read as a placeholder.
QString defaultsKey(const QString &kind, int medium, int format, const QString &extension,
                    const QString &option);
QString inputDefaultsKey(int medium, int format, const QString &extension, const QString &option);
QString outputDefaultsKey(int medium, int format, const QString &extension, const QString &option);
// "defaults/transforms/<transform name>/<option>".
QString transformDefaultsKey(const QString &transformName, const QString &option);

// The built-in blocked extension list, sorted and joined with "," (the same for both sides).
QString defaultBlockedInputExtensions();
QString defaultBlockedOutputExtensions();
// The extensions of a comma-separated list: empty parts dropped, every part trimmed, lower
// case and without dots (a part of spaces alone gives the empty extension).
QSet<QString> parseExtensionSet(const QString &text);

// The built-in preferred date formats, one QDate pattern per line.
QString usDateFormats();
QString nonUsDateFormats();

// Asks the user which format an extension stands for, offering `formats`; returns the
// chosen format, or NoFileFormat (11) when the question was declined or cannot be asked.
using FileTypeQuestion =
    std::function<int(QWidget *parent, const QString &extension, const QList<int> &formats)>;
// Replaces the question (tests answer it without a window); an empty function restores the
// default, which shows FileExtensionTypeDialog in an interactive run and answers 11 in a
// command-line run or without a widget application.
void setFileTypeQuestion(const FileTypeQuestion &question);

// Option defaults, extension maps, blocked extensions, date formats and tip flags kept in a
// settings store. The object only refers to the store: make one at each use, e.g.
// optionDefaults().inputFileTypeForPath(...), since the store can be replaced while the
// program runs. Extension maps go from a lower-case extension without dot to a FileFormat
// code; 11 means no format. Format fallbacks of 11 mean "none".
class OptionDefaults
{
public:
    explicit OptionDefaults(Settings &store);

    // --- option defaults; unset ones read as an invalid variant, and has* is true only
    // for a value that was stored ---
    QVariant inputDefault(int medium, int format, const QString &extension,
                          const QString &option) const;
    bool hasInputDefault(int medium, int format, const QString &extension,
                         const QString &option) const;
    void setInputDefault(int medium, int format, const QString &extension, const QString &option,
                         const QVariant &value);
    QVariant outputDefault(int medium, int format, const QString &extension,
                           const QString &option) const;
    bool hasOutputDefault(int medium, int format, const QString &extension,
                          const QString &option) const;
    void setOutputDefault(int medium, int format, const QString &extension, const QString &option,
                          const QVariant &value);
    QVariant transformDefault(const QString &transformName, const QString &option) const;
    bool hasTransformDefault(const QString &transformName, const QString &option) const;
    void setTransformDefault(const QString &transformName, const QString &option,
                             const QVariant &value);

    // --- extension maps ---
    // The map stored under `key`; empty when nothing (or no map) is stored.
    QMap<QString, int> extensionMap(const QString &key) const;
    void setExtensionMap(const QMap<QString, int> &map, const QString &key);
    // The input map in force: the stored one, or the default when none is stored.
    QMap<QString, int> inputFileExtensions() const;
    // The output map in force. The first call on a store adds "txt" and "log" as Plain text
    // where they are missing, stores the amended map and marks the step as done.
    QMap<QString, int> outputFileExtensions() const;
    void setInputFileExtensions(const QMap<QString, int> &map);
    void setOutputFileExtensions(const QMap<QString, int> &map);
    // The input format of an extension. An unknown extension (or one mapped to 11) is asked
    // about when `ask` is set; the answer, else the fallback, is remembered when it is not 11
    // (and given to the output map too when that lacks a format for it). Returns the format,
    // 11 when there is none.
    int inputFileType(QWidget *parent, const QString &extension, int fallback, bool ask);
    int inputFileTypeForPath(QWidget *parent, const QString &path, int fallback, bool ask);
    // The output format of a path's extension, asked about and remembered as for inputs;
    // a question the user cancels remembers nothing and gives the fallback.
    int outputFileTypeForPath(QWidget *parent, const QString &path, int fallback, bool ask);
    // Sets one entry of the output map in force and stores the map.
    void setOutputExtensionFormat(const QString &extension, int format);
    // An extension that the input map gives `format` (preferring one the default map also
    // gives it); empty when none.
    QString inputExtensionForFormat(int format) const;
    // The first extension that the output map gives `format`; empty when none.
    QString outputExtensionForFormat(int format) const;
    // File-dialog filters built from the maps in force.
    QString inputFileDialogFilter() const;
    QString outputFileDialogFilter() const;

    // --- blocked extensions ---
    QString blockedInputExtensions() const;
    QString blockedOutputExtensions() const;
    void setBlockedInputExtensions(const QString &text);
    void setBlockedOutputExtensions(const QString &text);
    QSet<QString> blockedInputExtensionSet() const;
    // Whether the path's extension is in the comma-separated list.
    static bool isExtensionListed(const QString &path, const QString &listText);
    bool isInputExtensionBlocked(const QString &path) const;
    bool isOutputExtensionBlocked(const QString &path) const;

    // --- date formats ---
    // The preferred formats text; its default is the built-in list for the locale of the
    // settings, with the locale's short format put first when the list lacks it.
    QString dateFormats() const;
    void setDateFormats(const QString &text);
    // The patterns, empty lines dropped.
    QStringList dateFormatList() const;
    // The first pattern; empty when there is none.
    QString firstDateFormat() const;

    // --- one-time tips ---
    bool tipShown(const QString &tipKey) const;
    void setTipShown(const QString &tipKey);

private:
    Settings *m_store;
};

// OptionDefaults on the current store (settings()); there must be one.
OptionDefaults optionDefaults();
