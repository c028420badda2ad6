/*
 * Keeps one output path in two states: the text shown in the line edit and the text last accepted,
 * held in m_path. Typing and browsing each end in accept(), which compares the two and emits
 * pathChanged() only when they differ. setPath() writes both at once, so it stays silent. The line
 * edit's modified flag separates text typed by the user from text set by code, and only typed text
 * can raise the question about replacing an existing file.
 */
#include "widgets/browseimagefilewidget.h"

#include "app/application.h"
#include "app/globals.h"
#include "data/enumerationsui.h"
#include "data/filenamevariables.h"
#include "data/paths.h"
#include "widgets/filedialogs.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/widgetutils.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QStringList>
#include <QToolButton>

namespace
{

QString imageFileTip()
{
    // The arg() call with several strings fills %1 to %5 in one pass, so a percent sign inside an
    // inserted value is not taken for another placeholder.
    return BrowseImageFileWidget::tr(
               "Choose the file to write the chart to.\nYou can dynamically set the file name "
               "from an input file name.\n E.g. 'chart_for_%1.%2', where %3 is an input file "
               "name alias.\nOr you can include the current date in the file name.\n E.g. "
               "'chart_%4.%5'.\nSee 'File name variables' in the help for more details.\nNote "
               "that the file type is set by the 'Type' field, not the file extension.")
        .arg(aliasFileNameVariable(QStringLiteral("<alias>")),
             chartImageTypeExtension(ChartImagePng), QStringLiteral("<alias>"), dateTimeVariable(),
             chartImageTypeExtension(ChartImagePdf));
}

QString imageFileFilters()
{
    QStringList entries;
    for (int type : chartImageTypeValues()) {
        entries << BrowseImageFileWidget::tr("%1 files (*.%2)")
                       .arg(chartImageTypeName(type), chartImageTypeExtension(type));
    }
    entries << BrowseImageFileWidget::tr("All Files (*.*)");
    // Qt's file dialogs expect the filters in one string, separated by two semicolons.
    return entries.join(QStringLiteral(";;"));
}

} // namespace

BrowseImageFileWidget::BrowseImageFileWidget(QWidget *parent, const QString &path) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The stretch lets the row take spare width from a layout around it, while its height stays
    // fixed.
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    m_lineEdit = new HighlightEmptyLineEdit(this);
    m_lineEdit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_lineEdit->setText(QDir::toNativeSeparators(path));
    m_browseButton = new QToolButton(this);
    m_browseButton->setText(QString(QChar(0x2026)));
    m_browseButton->setMaximumHeight(sizeHintHeight(m_lineEdit));
    layout->addWidget(m_lineEdit, 1);
    layout->addWidget(m_browseButton);
    const QString tip = imageFileTip();
    m_lineEdit->setToolTip(tip);
    m_browseButton->setToolTip(tip);
    // Read back from the line edit rather than taken from the parameter, so that m_path has the
    // native separators too. With the raw path, "out/a.png" would differ from the "out\a.png"
    // shown on Windows and count as a change.
    m_path = m_lineEdit->text();
    connect(m_lineEdit, &QLineEdit::editingFinished, this, &BrowseImageFileWidget::onPathEdited);
    connect(m_browseButton, &QToolButton::clicked, this, &BrowseImageFileWidget::onBrowseClicked);
}

QString BrowseImageFileWidget::path() const
{
    return m_lineEdit->text();
}

void BrowseImageFileWidget::setPath(const QString &text)
{
    m_lineEdit->setText(text);
    // With the flag cleared, onPathEdited() returns at once when the focus leaves the field, so a
    // text set by code is not reported as an edit.
    m_lineEdit->setModified(false);
    m_path = text;
}

void BrowseImageFileWidget::onBrowseClicked()
{
    QString current = m_lineEdit->text();
    if (current.isEmpty()) {
        // Without an application object, or with no last output folder recorded, the suggestion
        // falls back to the home folder.
        const Application *app = application();
        const QString folder = app && !app->lastOutputDataDir().isEmpty() ? app->lastOutputDataDir()
                                                                          : QDir::homePath();
        current = QDir::toNativeSeparators(uniqueFilePath(
            folder, QStringLiteral("chart"), chartImageTypeExtension(ChartImagePng), {}));
    }
    const QString filters = imageFileFilters();
    // Preselects a filter for the dialog. The value is not read afterwards: only the chosen path
    // is taken over, not a file type.
    QString selected = filterForPath(current, filters);
    const QString chosen = chooseSaveFileName(this, tr("Save"), current, filters, &selected);
    // An empty result or the path already accepted leaves the line edit alone, along with typed
    // text that is not accepted yet.
    if (chosen.isEmpty() || chosen == m_path)
        return;
    // setText() also resets the modified flag, so onPathEdited() does not ask about replacing this
    // file when the line edit later loses the focus.
    m_lineEdit->setText(chosen);
    accept();
}

void BrowseImageFileWidget::onPathEdited()
{
    // editingFinished() also comes when the focus leaves without any typing; the modified flag
    // filters that out.
    if (!isEnabled() || !m_lineEdit->isModified())
        return;
    // Cleared before the question is shown: the message box takes the focus, which can make the
    // line edit emit editingFinished() again, and that nested call must return above instead of
    // asking twice.
    m_lineEdit->setModified(false);
    const QString file = m_lineEdit->text();
    // A named file (no variables) that exists would be replaced by the next write.
    if (!file.isEmpty() && file != m_path && !file.contains(QLatin1Char('{')) &&
        QFileInfo(file).isFile()) {
        // Cancel is the default: a habitual Return keeps the file.
        const auto answer = warningMessageBox(
            this,
            tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(file).fileName()),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Ok) {
            // Goes back to the last accepted text. m_path has not changed, so nothing is emitted.
            m_lineEdit->setText(m_path);
            return;
        }
    }
    accept();
}

void BrowseImageFileWidget::accept()
{
    const QString text = m_lineEdit->text();
    if (text == m_path)
        return;
    // Stored before the signal, so a slot that leads back here finds equal texts and the signal is
    // not repeated.
    m_path = text;
    emit pathChanged();
}
