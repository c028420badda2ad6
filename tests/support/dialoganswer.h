#pragma once

// Answers a dialog as a user would, by the name of the answer a test's data row gives.

#include <QDialog>
#include <QString>
#include <QTest>

// "Escape" presses the key in the dialog, "Cancel" rejects it, any other answer accepts it.
inline void answerDialog(QDialog *dialog, const QString &answer)
{
    if (answer == QLatin1String("Escape"))
        QTest::keyClick(dialog, Qt::Key_Escape);
    else if (answer == QLatin1String("Cancel"))
        dialog->reject();
    else
        dialog->accept();
}
