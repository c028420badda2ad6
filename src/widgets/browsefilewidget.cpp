/*
 * Keeps two texts apart: what the line edit shows and m_path, the last accepted one. Typed and
 * dropped paths run through onPathEdited(), browsed ones through onBrowseClicked(); both may ask
 * about the file type, the sheets or the write target, and end in accept(), which moves the shown
 * text to m_path and emits pathChanged(). A typed text that is refused gives way to m_path again.
 * setPath() skips the checks and the signal. finishEditing() forces a pending edit through the
 * checks, for a caller that needs a settled path.
 */
#include "widgets/browsefilewidget.h"

#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/fileformat.h"
#include "data/filenamevariables.h"
#include "data/paths.h"
#include "input/xl/sheetnames.h"
#include "widgets/chooseexcelsheets.h"
#include "widgets/filedialogs.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/outputtargetquestion.h"

#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

namespace
{

QString readTip(bool multiSheet)
{
    // The parts added below follow this sentence directly, so each begins with a space that a
    // translation has to keep.
    QString tip = BrowseFileWidget::tr("Choose the file to read from.");
    if (multiSheet) {
        tip += BrowseFileWidget::tr(" For Excel add sheet names or a wildcard inside %1%2.\nE.g. "
                                    "'myfile.xlsx%1sheet1%3sheet2%2' or 'myfile.xlsx%1*%2'.")
                   .arg(QStringLiteral("["), QStringLiteral("]"), QStringLiteral(","));
    } else {
        tip += BrowseFileWidget::tr(" For Excel add a sheet name inside [].\nE.g. "
                                    "'myfile.xlsx[mysheet]'.");
    }
    return tip;
}

QString writeTip()
{
    // The variables come from aliasFileNameVariable() and dateTimeVariable(), so the tip shows the
    // syntax those functions return and not a second copy of it.
    return BrowseFileWidget::tr(
               "Choose the file to write to.\nFor Excel you can optionally add the sheet name "
               "inside [].\n E.g. 'myfile.xlsx[mysheet]'.\nYou can dynamically set the file "
               "name from an input file name.\n E.g. 'output_for_%1.csv', where %2 is an input "
               "file name alias.\nOr you can include the current date in the file name.\n E.g. "
               "'output_%3.csv'.\nSee 'File name variables' in the help for more details.\nNote "
               "that the file type is set by the 'Type' field, not the file extension.")
        .arg(aliasFileNameVariable(QStringLiteral("<alias>")), QStringLiteral("<alias>"),
             dateTimeVariable());
}

} // namespace

BrowseFileWidget::BrowseFileWidget(QWidget *parent, const QString &path, int mode, bool multiSheet)
    : QWidget(parent), m_mode(mode), m_multiSheet(multiSheet)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    m_lineEdit = new HighlightEmptyLineEdit(this);
    m_lineEdit->setText(QDir::toNativeSeparators(path));
    m_browseButton = new QToolButton(this);
    m_browseButton->setText(QString(QChar(0x2026)));
    m_browseButton->setMaximumHeight(m_lineEdit->sizeHint().height());
    layout->addWidget(m_lineEdit, 1);
    layout->addWidget(m_browseButton);
    setToolTip(mode == WriteMode ? writeTip() : readTip(multiSheet));
    // Taken from the line edit and not from `path`: later comparisons are with the shown text,
    // which has native separators.
    m_path = m_lineEdit->text();
    connect(m_lineEdit, &QLineEdit::editingFinished, this, &BrowseFileWidget::onPathEdited);
    connect(m_browseButton, &QToolButton::clicked, this, &BrowseFileWidget::onBrowseClicked);
    m_lineEdit->installEventFilter(this);
}

bool BrowseFileWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_lineEdit || !isEnabled())
        return QWidget::eventFilter(watched, event);
    // Both drag events derive from QDropEvent, so one cast serves them. Only the first URL counts;
    // value(0) of an empty list is an empty URL, which is not a local file. Anything else falls
    // through to the line edit's own handling, such as dropped plain text.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto *drag = static_cast<QDropEvent *>(event);
        if (drag->mimeData()->hasUrls() && drag->mimeData()->urls().value(0).isLocalFile()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QUrl url = drop->mimeData()->hasUrls() ? drop->mimeData()->urls().value(0) : QUrl();
        if (url.isLocalFile()) {
            drop->acceptProposedAction();
            m_lineEdit->setText(QDir::toNativeSeparators(url.toLocalFile()));
            // setText() clears the modified flag, and onPathEdited() ignores an unmodified text,
            // so the flag has to be set after the text and before the call.
            m_lineEdit->setModified(true);
            onPathEdited();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString BrowseFileWidget::path(bool keepSheet) const
{
    const QString text = m_lineEdit->text();
    return keepSheet ? text : pathWithoutSheet(text);
}

QString BrowseFileWidget::sheetName() const
{
    return sheetOfPath(m_lineEdit->text());
}

QStringList BrowseFileWidget::sheetNames() const
{
    return sheetListOfPath(m_lineEdit->text());
}

void BrowseFileWidget::setPath(const QString &text)
{
    m_lineEdit->setText(text);
    // Unmodified text makes a later editingFinished pass without any check or question.
    m_lineEdit->setModified(false);
    m_path = text;
}

// Each branch does its own checks and leaves the result in `chosen`; a return on the way leaves
// both the line edit and m_path as they were. The dialog starts from the path without its sheet
// part, since the brackets are not part of the file's name.
void BrowseFileWidget::onBrowseClicked()
{
    const QString current = path(false);
    QString chosen;
    // Without settings there are no filters and no blocked extensions, and a file to read counts
    // as delimited text.
    const bool haveSettings = settings() != nullptr;
    if (m_mode == WriteMode) {
        const QString filters =
            haveSettings ? optionDefaults().outputFileDialogFilter() : QString();
        QString selected = filterForPath(current, filters);
        // The dialog asks nothing: the target question below is the one every road asks.
        chosen = chooseSaveFileName(this, tr("Save"), current, filters, &selected,
                                    QFileDialog::DontConfirmOverwrite);
        if (chosen.isEmpty())
            return;
        chosen = confirmedTarget(chosen);
        if (chosen.isNull())
            return;
    } else {
        const QString filters = haveSettings ? optionDefaults().inputFileDialogFilter() : QString();
        QString selected = filterForPath(current, filters);
        QString file = QFileDialog::getOpenFileName(this, tr("Open"), current, filters, &selected,
                                                    fileDialogOptions());
        file = QDir::toNativeSeparators(file);
        if (file.isEmpty())
            return;
        // Comes before the type question, so that nobody is asked about a file that is then turned
        // down.
        if (haveSettings && optionDefaults().isInputExtensionBlocked(file)) {
            warnBlocked(file);
            return;
        }
        // The type of an unknown extension is asked about; declining drops the file.
        const int type = haveSettings
                             ? optionDefaults().inputFileTypeForPath(this, file, NoFileFormat, true)
                             : FormatDelimited;
        if (type == NoFileFormat)
            return;
        if (isExcelFormat(type)) {
            const QStringList sheets =
                chooseExcelSheets(this, type, file, !m_multiSheet, QString(), QString());
            if (sheets.isEmpty())
                return;
            chosen = pathWithSheets(file, sheets);
        } else {
            chosen = file;
        }
    }
    if (chosen.isEmpty() || chosen == m_path)
        return;
    // Goes straight to accept(), as the questions were already asked above. setText() leaves the
    // text unmodified, so onPathEdited() does not ask them a second time.
    m_lineEdit->setText(QDir::toNativeSeparators(chosen));
    accept();
}

void BrowseFileWidget::onPathEdited()
{
    if (!isEnabled() || !m_lineEdit->isModified())
        return;
    // Has to happen before any question: a dialog takes the focus from the line edit, which can
    // emit editingFinished again, and a flag still set would start a second run inside this one.
    m_lineEdit->setModified(false);
    const QString file = path(false);
    // A file that does not exist (yet) is taken as typed: there is nothing to check.
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        // An emptied field also ends here: m_path becomes empty, and pathChanged() tells of it.
        accept();
        return;
    }
    if (m_mode == ReadMode) {
        if (settings() && optionDefaults().isInputExtensionBlocked(file)) {
            warnBlocked(file);
            m_lineEdit->setText(m_path);
            // The restored text equals m_path, just as an accepted one does; this flag lets
            // finishEditing() tell the two apart.
            m_refused = true;
            return;
        }
        // A declined type question reads the file as delimited text, but is not remembered.
        int type = settings()
                       ? optionDefaults().inputFileTypeForPath(this, file, NoFileFormat, true)
                       : FormatDelimited;
        if (type == NoFileFormat)
            type = FormatDelimited;
        const QString full = path(true);
        // Blank brackets count as no sheet: 'myfile.xlsx' and 'myfile.xlsx[ ]' both lead to the
        // sheet question, 'myfile.xlsx[mysheet]' does not.
        const bool noSheet =
            m_multiSheet ? sheetListOfPath(full).isEmpty() || sheetOfPath(full).trimmed().isEmpty()
                         : sheetOfPath(full).trimmed().isEmpty();
        if (isExcelFormat(type) && noSheet) {
            const QStringList sheets =
                chooseExcelSheets(this, type, file, !m_multiSheet, QString(), QString());
            // Declining the sheets keeps the typed path without one, and it is still accepted
            // below; when browsing, the same answer drops the file.
            if (!sheets.isEmpty())
                m_lineEdit->setText(pathWithSheets(file, sheets));
        }
    }
    // Read again because the sheet question may have changed the text.
    const QString text = m_lineEdit->text();
    if (text.isEmpty() || text == m_path)
        return;
    if (m_mode == WriteMode) {
        const QString accepted = confirmedTarget(text);
        if (accepted.isNull()) {
            m_lineEdit->setText(m_path);
            m_refused = true;
            return;
        }
        // The accepted text may differ from the typed one, so it is shown before accept(), which
        // reads the line edit.
        m_lineEdit->setText(accepted);
    }
    accept();
}

bool BrowseFileWidget::finishEditing()
{
    // Cleared here only, so that after the call below it speaks of this run and not of an earlier
    // refusal.
    m_refused = false;
    if (m_lineEdit->isModified())
        onPathEdited();
    // With m_path 'a.csv' and 'b.csv' typed, acceptance makes both texts 'b.csv' and returns true.
    // A refusal makes both 'a.csv', so equality alone would look like success. In a disabled
    // widget onPathEdited() returns at once, the texts still differ, and the edit is undone below.
    if (!m_refused && m_lineEdit->text() == m_path)
        return true;
    // The check refused or ignored the text: show the accepted path again.
    m_lineEdit->setText(m_path);
    m_lineEdit->setModified(false);
    return false;
}

void BrowseFileWidget::warnBlocked(const QString &file)
{
    warningMessageBox(this, tr("The extension for this file is blocked in "
                               "'Preferences>Input Extensions':\n%1")
                                .arg(file));
}

void BrowseFileWidget::accept()
{
    const QString text = m_lineEdit->text();
    if (text == m_path)
        return;
    // Stored before the signal, so that a slot which calls back finds the path settled and a
    // repeated accept() emits nothing.
    m_path = text;
    emit pathChanged();
}

QString BrowseFileWidget::confirmedTarget(const QString &text)
{
    WriteTargetKind kind = writeTarget();
    // A typed extension of another format is asked about as that format (the panel offers
    // the change of type next).
    // Only looked up: an extension without a type gets none registered here.
    if (settings()) {
        // The sheet part is cut off first, as in 'myfile.xlsx[mysheet]' the brackets would
        // otherwise end up in the extension.
        const int typed = optionDefaults().outputFileTypeForPath(this, pathWithoutSheet(text),
                                                                 NoFileFormat, false);
        // Without a known type for the extension, the output's own format stands.
        if (typed != NoFileFormat)
            kind.format = typed;
    }
    return confirmWriteTarget(this, text, kind);
}
