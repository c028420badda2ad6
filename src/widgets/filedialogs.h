#pragma once

#include <QFileDialog>
#include <QString>

class QWidget;

// `options` with QFileDialog::DontUseNativeDialog added when "use_native_file_dialogs" is
// off in the settings.
QFileDialog::Options fileDialogOptions(QFileDialog::Options options = QFileDialog::Options());

// Shows the save-file dialog and returns the chosen path, or the empty text when the user
// cancelled. A name typed without extension gets the extension of the selected filter
// ("report" with "CSV files (*.csv)" gives "report.csv"), and when that file exists the
// replace question is asked as the dialog asks it for a typed name (No, the default, gives the
// empty text); `selectedFilter` is in-out. `options` go to the dialog (DontConfirmOverwrite
// where the caller asks its own question, which then covers the extended name too).
QString chooseSaveFileName(QWidget *parent, const QString &caption, const QString &start,
                           const QString &filters, QString *selectedFilter,
                           QFileDialog::Options options = QFileDialog::Options());

// The extension that a filter entry such as "CSV files (*.csv)" names; empty for "(*.*)" or
// an entry without a pattern.
QString extensionOfFilter(const QString &filter);
// The path with the filter's extension appended when it has no extension of its own.
QString pathWithFilterExtension(const QString &path, const QString &filter);
