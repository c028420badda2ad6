#include "widgets/filedialogs.h"

#include "app/globals.h"
#include "app/settings.h"
#include "data/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

QFileDialog::Options fileDialogOptions(QFileDialog::Options options)
{
    const Settings *store = settings();
    if (!store || !store->useNativeFileDialogs())
        options |= QFileDialog::DontUseNativeDialog;
    return options;
}

QString extensionOfFilter(const QString &filter)
{
    // The first pattern of the entry: "Text (*.txt *.log)" names txt.
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([^ ;)]*)[^)]*\\)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    if (!match.hasMatch())
        return QString();
    const QString extension = match.captured(1);
    if (extension.isEmpty() || extension == QLatin1String("*"))
        return QString();
    return extension;
}

QString pathWithFilterExtension(const QString &path, const QString &filter)
{
    if (path.isEmpty() || !fileExtension(path).isEmpty())
        return path;
    const QString extension = extensionOfFilter(filter);
    if (extension.isEmpty())
        return path;
    QString result = path;
    if (!result.endsWith(QLatin1Char('.')))
        result += QLatin1Char('.');
    return result + extension;
}

QString chooseSaveFileName(QWidget *parent, const QString &caption, const QString &start,
                           const QString &filters, QString *selectedFilter,
                           QFileDialog::Options options)
{
    QString path = QFileDialog::getSaveFileName(parent, caption, start, filters, selectedFilter,
                                                fileDialogOptions(options));
    path = QDir::toNativeSeparators(path);
    // Let the window repaint under the closed dialog.
    QCoreApplication::processEvents();
    if (path.isEmpty())
        return path;
    const QString withExtension =
        pathWithFilterExtension(path, selectedFilter ? *selectedFilter : QString());
    // The dialog asked about the name as typed; the name with the filter's extension is
    // another file, which must not be replaced unasked. No is the default: a habitual Return
    // keeps the file.
    if (withExtension != path && !options.testFlag(QFileDialog::DontConfirmOverwrite) &&
        QFileInfo::exists(withExtension) &&
        warningMessageBox(parent,
                          QCoreApplication::translate("FileDialogs",
                                                      "%1 already exists.\nDo you want to "
                                                      "replace it?")
                              .arg(QFileInfo(withExtension).fileName()),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return QString();
    return withExtension;
}
