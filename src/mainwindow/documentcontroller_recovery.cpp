#include "mainwindow/documentcontroller.h"

// The auto-recovery copy of the document: the periodic save while editing, the save on the
// failure path and the offer of orphaned copies at start.

#include "app/busycursor.h"
#include "app/globals.h"
#include "data/environment.h"
#include "document/autorecovery.h"
#include "graph/graphscene.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/statusbar.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace
{

const int ShortMessageMs = 2000;

bool (*s_recoveryOfferAnswer)(const QString &text) = nullptr;

} // namespace

void DocumentController::saveAutoRecoveryIfDue()
{
    if (m_window->isCommandLineMode() ||
        !isAutoRecoverySaveDue(scene(), m_window->isWindowModified(), 60))
        return;
    BusyCursor busy;
    if (m_window->statusBarWidget())
        m_window->statusBarWidget()->showMessage(tr("Saving auto recovery file"), ShortMessageMs);
    QString errorText;
    if (!::saveAutoRecoveryFile(scene(), m_documentNotes, m_window->isAutoRunChecked(),
                                m_batchSettings, errorText, userDocumentPath())) {
        m_window->logWarning(QStringLiteral("Error saving auto recovery file ") +
                             autoRecoveryFilePath() + QStringLiteral(" : ") + errorText);
    }
}

bool DocumentController::saveAutoRecoveryOnFailure()
{
    if (!isAutoRecoverySaveDue(scene(), m_window->isWindowModified(), 0))
        return false;
    // Auto run off in the copy: reopening it must not run again what exhausted memory or
    // threw.
    QString errorText;
    return ::saveAutoRecoveryFile(scene(), m_documentNotes, false, m_batchSettings, errorText,
                                  userDocumentPath());
}

void DocumentController::setRecoveryOfferAnswer(bool (*answer)(const QString &text))
{
    s_recoveryOfferAnswer = answer;
}

bool DocumentController::offerAutoRecovery()
{
    // Nobody can answer a question on a platform without a screen (test runs): no offer
    // unless a test answers it.
    if (m_window->isCommandLineMode() ||
        (!s_recoveryOfferAnswer && (QGuiApplication::platformName() == QLatin1String("offscreen") ||
                                    QGuiApplication::platformName() == QLatin1String("minimal"))))
        return false;
    // Newest first; the first one accepted and opened ends the offer.
    const QStringList orphans = orphanedAutoRecoveryFiles();
    for (const QString &path : orphans) {
        const QString text =
            tr("An automatic recovery file was created %1 ago. Do you wish to open it?")
                .arg(ageText(autoRecoveryFileAge(path)));
        const bool accepted =
            s_recoveryOfferAnswer
                ? s_recoveryOfferAnswer(text)
                : warningMessageBox(m_window, text, QMessageBox::Ok | QMessageBox::Cancel) ==
                      QMessageBox::Ok;
        if (!accepted)
            continue;
        // An unreadable file gets the reader's message and stays where it is.
        if (!openDocument(path))
            continue;
        QString errorText;
        if (adoptAutoRecoveryFile(path, errorText).isEmpty())
            m_window->logWarning(errorText);
        return true;
    }
    return false;
}
