#pragma once

// The check for a newer version of the program at the update service named by the
// "update_check_url" setting (an https address; without one there is no check). The request
// carries the version, the system name, the number of sessions, the interval and a salted
// hash of the machine id, never the id itself.

#include <QDate>
#include <QDialog>
#include <QMap>
#include <QString>

class QLabel;

// Days of an "auto_update_interval" code: 0 gives 1, 1 gives 7, 2 gives 30, others 0.
int intervalDays(int intervalCode);

// Whether an automatic check is due: not in the first two sessions (sessions 1 or less),
// never with interval code 3, and not while fewer than intervalDays days have passed since
// a valid last check.
bool isAutoUpdateCheckDue(int sessions, int intervalCode, const QDate &lastCheck,
                          const QDate &today);

// Hexadecimal SHA-256 of the program's fixed salt followed by the machine id; empty for an
// empty id.
QString hashedMachineId(const QString &machineId);

// The query keys f (interval days when automatic, else "m"), m (hashed machine id), p (the
// system name), s (sessions) and v (the program version "2.14.2").
QMap<QString, QString> updateCheckQuery(bool automatic, int intervalCode, int sessions,
                                        const QString &machineId);

// What the service's answer says.
struct UpdateAnswer {
    enum Kind {
        NoAnswer,  // empty (no network, refused, late, too large)
        Malformed, // not XML, or with a document type declaration
        Unusable,  // no usable version, or no https url on the service's host
        Latest,    // the running version
        Older,     // older than the running version
        Newer      // a newer version exists
    };
    Kind kind = NoAnswer;
    // The version as received, and the download page (only set for a usable answer).
    QString version;
    QString url;
};

// Reads the answer text of the service at `serviceAddress` and compares its version with
// the running one, (major, minor, patch) as numbers.
UpdateAnswer evaluateUpdateAnswer(const QString &answer, const QString &serviceAddress);

// The message shown for an answer of kind NoAnswer, Malformed, Unusable, Older or Newer.
QString updateAnswerMessage(const UpdateAnswer &answer, const QString &serviceAddress);

// The small window that says that the check is running, and the notice of the latest
// version. A tool window on top without title-bar buttons.
class CheckUpdatesDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CheckUpdatesDlg(QWidget *parent);

    QLabel *m_icon = nullptr;
    QLabel *m_label = nullptr;
};

// Runs the check: stores today as the last check, asks the service (5 s at most) while a
// CheckUpdatesDlg shows, and tells the user the result, offering a newer version's page.
// Does nothing without a service address.
void checkForUpdates(QWidget *parent, bool automatic);

// How long the notice of the latest version stays, in milliseconds.
constexpr int LatestVersionNoticeMs = 4000;
