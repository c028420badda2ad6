#pragma once

// Answers the questions an output's target asks (the "replace?" box and the sheet chooser) while
// it lives, as a user at the window would: a test drives any road that chooses a target and then
// reads which question came.

#include "input/xl/xlbook.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <functional>

class TargetQuestionAnswers : public QObject
{
public:
    // replace: the answer to "replace?" (Ok or Cancel); sheet: the name given to the sheet
    // chooser, empty to cancel it. other (may be null) is given any other modal widget first
    // and returns true when it answered it (a file dialog, for instance).
    TargetQuestionAnswers(bool replace, const QString &sheet,
                          std::function<bool(QWidget *)> other = {})
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this, replace, sheet, other] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || (other && other(modal)))
                return;
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                asked = QStringLiteral("replace");
                boxText = box->text();
                box->done(replace ? QMessageBox::Ok : QMessageBox::Cancel);
            } else if (auto *dialog = qobject_cast<QInputDialog *>(modal)) {
                asked = QStringLiteral("sheet");
                offered = dialog->comboBoxItems();
                if (sheet.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->setTextValue(sheet);
                    dialog->accept();
                }
            }
        });
        m_timer.start();
    }

    // The last question asked ("replace" or "sheet"; empty when none), the text of the last
    // box and the sheets the chooser offered.
    QString asked;
    QString boxText;
    QStringList offered;

private:
    QTimer m_timer;
};

// An existing workbook to choose as a target: one sheet, "Data", holding one cell.
inline bool writeExistingWorkbook(const QString &path)
{
    XlBook book(XlBook::Xlsx);
    book.addSheet(QStringLiteral("Data"))->writeStr(0, 0, QStringLiteral("x"));
    return book.save(path);
}
