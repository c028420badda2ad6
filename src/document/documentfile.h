#pragma once

// Saving a scene into a ".transform" file and loading one back, with the advisory lock that
// marks the current document as in use by this instance.

#include <QString>

class BatchSettings;
class GraphScene;
class QByteArray;
class QDomDocument;

// An open descriptor on the current document with an exclusive advisory lock (flock), so that
// a second instance can tell that the document is being edited. The lock only binds programs
// that ask for it. Not copyable; released on destruction.
class DocumentLock
{
public:
    DocumentLock() = default;
    ~DocumentLock();
    DocumentLock(const DocumentLock &) = delete;
    DocumentLock &operator=(const DocumentLock &) = delete;

    // Opens the existing file for reading and writing and locks it; any earlier lock is
    // released first. False (no lock held) when the file cannot be opened for writing or
    // another process holds the lock; errorText then says why.
    bool acquire(const QString &path, QString *errorText = nullptr);
    // Closes the descriptor, which drops the lock. Safe to call when nothing is held.
    void release();
    // Locks the file now at the held path again; used after a save replaced the file (the
    // old descriptor then refers to the replaced file).
    bool renew(QString *errorText = nullptr);
    bool isValid() const { return m_fd >= 0; }
    // The path given to acquire(); empty when nothing is held.
    QString path() const { return m_path; }

private:
    int m_fd = -1;
    QString m_path;
};

// Hook through which loading empties the main window for the new document (item panes, log,
// items, batch settings). Without one, loading deletes the scene's items itself.
class DocumentHooks
{
public:
    virtual ~DocumentHooks() = default;
    virtual void clearDocument() = 0;
};

// Installs the hooks (not owned); null removes them.
void setDocumentHooks(DocumentHooks *hooks);
DocumentHooks *documentHooks();

// Largest document file that is read (documents hold options and pasted text only).
constexpr qint64 MaxDocumentFileSize = 256LL * 1024 * 1024;

// Writes the document atomically: a temporary file in the target folder is renamed over the
// target only after everything was written, so a failed save leaves the previous file as it
// was. With a held lock, the locked file is written and the lock is taken again on the new
// file. path becomes the meta "doc_path" and, without a lock, names the file written; a
// copy written elsewhere (the auto-recovery file) passes the path of the document it copies
// as documentPath, which then becomes "doc_path" instead.
// False with errorText on failure; errorText is untouched on success.
bool saveDocument(DocumentLock *heldFile, GraphScene *scene, const QString &path,
                  const QString &notes, bool autoRunOn, const BatchSettings &batchSettings,
                  QString &errorText, const QString &documentPath = QString());

// Parses document bytes and checks that they form a Quarrow document (no entity declarations
// or external references, document type "Quarrow", root "root"). Used for files and pasted
// text. False with errorText; the document is then unusable.
bool parseDocument(const QByteArray &bytes, QDomDocument &document, QString &errorText);

// Reads the file into the scene. The current document is emptied (through the hooks) only
// after the file has been read and checked, so a failed load changes nothing but the two
// flags, which are cleared on entry. The other out-values follow the document: the meta notes
// and Auto run state, the report on transforms not added (appended to messages), whether the
// format version is newer than this program's, the meta locale and whether data paths were
// moved along with the document. The id counter is raised above every id read.
bool loadDocument(const QString &path, GraphScene *scene, QString &notes,
                  BatchSettings &batchSettings, bool &autoRunOn, QString &errorText,
                  QString &messages, bool &newerVersion, QString &locale, bool &pathsChanged);

struct DocumentReadResult;
// The same with everything the reader hands back in one result (messages appended to what
// result.messages holds on entry); the command-line run also needs result.resultsLost.
bool loadDocument(const QString &path, GraphScene *scene, BatchSettings &batchSettings,
                  DocumentReadResult &result, QString &errorText);
