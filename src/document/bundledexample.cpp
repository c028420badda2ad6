/*
 * Decides from which folder an example document is opened and makes the user's copy of the
 * examples when it is needed. documentToOpen asks contains whether the path is an example, returns
 * an existing copy untouched and otherwise copies the files one by one. The copied document itself
 * serves as the marker of a finished copy, so it has to be written last.
 */
#include "document/bundledexample.h"

#include "app/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

// Made absolute once, so a later change of the working directory does not move either folder.
BundledExample::BundledExample(const QString &examplesFolder, const QString &copyFolder)
    : m_examplesFolder(QDir::cleanPath(QDir(examplesFolder).absolutePath())),
      m_copyFolder(QDir::cleanPath(QDir(copyFolder).absolutePath()))
{
}

bool BundledExample::contains(const QString &documentPath) const
{
    const QFileInfo document(documentPath);
    // Canonical paths resolve symbolic links, so an example reached through a linked folder is
    // recognised. A document in a subfolder is not, because only its direct folder is compared.
    const QString folder = document.absoluteDir().canonicalPath();
    return document.isFile() && !folder.isEmpty() &&
           folder == QFileInfo(m_examplesFolder).canonicalFilePath();
}

bool BundledExample::isExampleOrCopy(const QString &documentPath) const
{
    if (contains(documentPath))
        return true;
    const QFileInfo document(documentPath);
    const QString folder = document.absoluteDir().canonicalPath();
    return document.isFile() && !folder.isEmpty() &&
           folder == QFileInfo(m_copyFolder).canonicalFilePath();
}

QString BundledExample::documentToOpen(const QString &documentPath, bool folderWritable,
                                       QString *error) const
{
    if (folderWritable || !contains(documentPath))
        return documentPath;
    const QString copy = QDir(m_copyFolder).filePath(QFileInfo(documentPath).fileName());
    if (QFileInfo(copy).isFile())
        return copy;
    const auto failed = [error](const QString &text) {
        if (error)
            *error = text;
        return QString();
    };
    if (!QDir().mkpath(m_copyFolder))
        return failed(
            QCoreApplication::translate("BundledExample", "The folder '%1' cannot be created.")
                .arg(QDir::toNativeSeparators(m_copyFolder)));
    const QFileInfoList files =
        QDir(m_examplesFolder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    // The document goes last: its presence marks a complete copy for the next opening.
    QFileInfoList ordered;
    for (const QFileInfo &file : files) {
        if (file.fileName() != QFileInfo(documentPath).fileName())
            ordered << file;
    }
    ordered << QFileInfo(documentPath);
    for (const QFileInfo &file : qAsConst(ordered)) {
        const QString target = QDir(m_copyFolder).filePath(file.fileName());
        // Files already there are kept: a copy that broke off is completed by the next call, and
        // files the user changed are not replaced.
        if (QFileInfo::exists(target))
            continue;
        QFile source(file.absoluteFilePath());
        if (!source.copy(target))
            return failed(
                QCoreApplication::translate("BundledExample", "'%1' cannot be copied to '%2': %3")
                    .arg(QDir::toNativeSeparators(file.absoluteFilePath()),
                         QDir::toNativeSeparators(target), source.errorString()));
        // Installed files are often read-only, and a copy keeps the permissions it was made
        // from; the user's copy is the user's to change.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner |
                                          QFileDevice::ReadOwner);
    }
    return copy;
}

BundledExample BundledExample::forProgram()
{
    const QString examples =
        QDir(Application::dataFolderFor(Application::programFolder())).filePath("examples");
    // The location depends on the application and organization names, which therefore have to be
    // set before this call.
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return BundledExample(examples, QDir(userData).filePath(QStringLiteral("examples")));
}

// Creating a file needs both write and search permission on the folder, hence the two flags. A
// folder that does not exist gives false.
bool BundledExample::folderWritable(const QString &folder)
{
    // access() rather than the permission bits: it answers for this user, read-only mounts
    // included.
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}
