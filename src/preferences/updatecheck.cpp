/*
 * Asks the update service for the latest version and tells the user how it compares with the
 * running one. checkForUpdates() drives the sequence: updateCheckQuery() builds the parameters,
 * HttpLoader::getText() fetches the text, evaluateUpdateAnswer() sorts it into a kind, and
 * updateAnswerMessage() words the result. The kind then decides between an error box, a notice
 * that closes by itself and an offer to open the download page. The functions between the request
 * and the message boxes have no window of their own, so the decisions stay apart from the display.
 * isAutoUpdateCheckDue() tells whether an automatic check should be made.
 */
#include "preferences/updatecheck.h"

#include "app/busycursor.h"
#include "app/globals.h"
#include "app/settings.h"
#include "data/environment.h"
#include "widgets/widgetutils.h"

#include "preferences/httploader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDomDocument>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

namespace
{

// Mixed into the machine id before hashing, so that the sent value cannot be matched with
// the id seen elsewhere.
const char MachineIdSalt[] = "quarrow-update-check-2f9c1e7a";

// The longest time checkForUpdates() keeps the user waiting for an answer.
const int RequestSeconds = 5;

QString ownVersion()
{
    return QStringLiteral("%1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionPatch);
}

QString serviceHost(const QString &serviceAddress)
{
    return QUrl(serviceAddress, QUrl::TolerantMode).host();
}

} // namespace

// Codes 0, 1 and 2 stand for 1, 7 and 30 days. Any other code gives 0, which callers must not read
// as "never": as an interval, 0 days has always passed already.
int intervalDays(int intervalCode)
{
    switch (intervalCode) {
    case 0:
        return 1;
    case 1:
        return 7;
    case 2:
        return 30;
    default:
        return 0;
    }
}

bool isAutoUpdateCheckDue(int sessions, int intervalCode, const QDate &lastCheck,
                          const QDate &today)
{
    // Nothing is due in the first session. Code 3 turns the check off and has to be caught here,
    // because intervalDays() gives 0 for it and the test below would then let it through.
    if (sessions <= 1 || intervalCode == 3)
        return false;
    // With code 1, a check six days ago is too recent and one seven days ago is due. Without a
    // valid last date the check is due at once. A last date in the future gives a negative count
    // and so is not due.
    if (lastCheck.isValid() && lastCheck.daysTo(today) < intervalDays(intervalCode))
        return false;
    return true;
}

QString hashedMachineId(const QString &machineId)
{
    // Without this an unknown id would be sent as the hash of the salt alone, the same value for
    // all such machines.
    if (machineId.isEmpty())
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The size is reduced by one to leave out the terminating zero of the array. A changed salt
    // changes the value sent for every machine.
    hash.addData(MachineIdSalt, int(sizeof(MachineIdSalt) - 1));
    hash.addData(machineId.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

QMap<QString, QString> updateCheckQuery(bool automatic, int intervalCode, int sessions,
                                        const QString &machineId)
{
    QMap<QString, QString> query;
    // An automatic check sends its interval in days, such as "7", and one started by the user
    // sends "m". The map keeps its keys sorted, so the request always lists f, m, p, s, v in that
    // order.
    query.insert(QStringLiteral("f"),
                 automatic ? QString::number(intervalDays(intervalCode)) : QStringLiteral("m"));
    query.insert(QStringLiteral("m"), hashedMachineId(machineId));
    query.insert(QStringLiteral("p"), osNameText());
    query.insert(QStringLiteral("s"), QString::number(sessions));
    query.insert(QStringLiteral("v"), ownVersion());
    return query;
}

// Works through the answer from coarse to fine: empty, refused, not parsable, incomplete, and
// finally compared. Each stage returns early with its own kind, and version and url are filled in
// only after all checks have passed, so callers may use them just for Latest, Older and Newer.
UpdateAnswer evaluateUpdateAnswer(const QString &answer, const QString &serviceAddress)
{
    UpdateAnswer result;
    if (answer.isEmpty())
        return result;
    // A document type declaration could make the parser expand entities; such answers and
    // oversized ones are not read at all.
    if (answer.contains(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive) ||
        answer.toUtf8().size() > HttpLoader::maxAnswerBytes()) {
        qWarning() << "Update answer refused: document type declaration or too large";
        result.kind = UpdateAnswer::Malformed;
        return result;
    }
    QDomDocument document(QStringLiteral("Quarrow"));
    QString errorMessage;
    int errorLine = 0;
    int errorColumn = 0;
    if (!document.setContent(answer, &errorMessage, &errorLine, &errorColumn)) {
        qWarning().noquote() << "errMsg=" << errorMessage;
        qWarning() << "errLine=" << errorLine;
        qWarning() << "errCol=" << errorColumn;
        result.kind = UpdateAnswer::Malformed;
        return result;
    }
    // The name of the root element is not checked. A missing element yields a null element whose
    // attributes are empty, so an answer without this path ends as Unusable below and needs no
    // test of its own.
    const QDomElement latest = document.documentElement()
                                   .firstChildElement(QStringLiteral("windows"))
                                   .firstChildElement(QStringLiteral("latest"));
    const QString version =
        QUrl::fromPercentEncoding(latest.attribute(QStringLiteral("version")).toUtf8());
    const QString url = QUrl::fromPercentEncoding(latest.attribute(QStringLiteral("url")).toUtf8());

    // Set in advance, so that every early return from here on reports Unusable.
    result.kind = UpdateAnswer::Unusable;
    const QStringList parts = version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (url.isEmpty() || parts.size() != 3)
        return result;
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return result;
    }
    // Only a secure page on the service's own host is offered for opening.
    const QUrl page(url, QUrl::StrictMode);
    const QString host = serviceHost(serviceAddress);
    // The host has to match in full apart from letter case, so a subdomain of the service's host
    // is refused. If the service address itself has no host, no page can match and the answer is
    // unusable.
    if (!page.isValid() || page.scheme() != QLatin1String("https") || host.isEmpty() ||
        page.host().compare(host, Qt::CaseInsensitive) != 0)
        return result;

    result.version = version;
    result.url = url;
    const int own[3] = {VersionMajor, VersionMinor, VersionPatch};
    result.kind = UpdateAnswer::Latest;
    // The first part that differs decides. If the running version were 2.4.1, an answer of 2.5.0
    // would be Newer because of 5 against 4, and the last part would not be looked at. Three equal
    // parts leave the kind at Latest.
    for (int i = 0; i < 3; ++i) {
        if (numbers[i] != own[i]) {
            result.kind = numbers[i] > own[i] ? UpdateAnswer::Newer : UpdateAnswer::Older;
            break;
        }
    }
    return result;
}

QString updateAnswerMessage(const UpdateAnswer &answer, const QString &serviceAddress)
{
    switch (answer.kind) {
    case UpdateAnswer::NoAnswer: {
        const QString host = serviceHost(serviceAddress);
        // The user is pointed to the front page of the host and not to the request address; an
        // address without a host is shown as it was configured.
        const QString site =
            host.isEmpty() ? serviceAddress : QStringLiteral("https://%1/").arg(host);
        return QObject::tr("Unable to retrieve updates information. Please ensure you have a "
                           "working Internet connection and your firewall is not blocking %1. "
                           "You can check for updates manually at:\n%2")
            .arg(QStringLiteral("Quarrow"), site);
    }
    case UpdateAnswer::Malformed:
        return QObject::tr("Unable to retrieve update information.");
    case UpdateAnswer::Unusable:
        return QObject::tr("Unable to retrieve latest version information.");
    case UpdateAnswer::Latest:
        return QObject::tr("You are using %1. This is the latest production version.")
            .arg(versionText());
    case UpdateAnswer::Older:
        return QObject::tr("You are using %1. The latest production version is v%2.")
            .arg(versionText(), answer.version);
    case UpdateAnswer::Newer:
        return QObject::tr("New version available!\nYou are using %1.").arg(versionText()) +
               QObject::tr("\nThe latest production version is v%1.").arg(answer.version) +
               QObject::tr("\nClick \"OK\" to go to the download page and find out more.");
    }
    // Reached only by a value outside the kinds handled above.
    return QString();
}

// Used both as the waiting window and as the notice for an up-to-date program; checkForUpdates()
// replaces the label text in each case before showing it.
CheckUpdatesDlg::CheckUpdatesDlg(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("CheckUpdatesDlg"));
    resize(176, 46);
    // Qt treats "[*]" as the place of its modified mark and shows nothing there while the window
    // is unmodified.
    setWindowTitle(tr("Checking for Updates[*]"));
    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("hboxLayout"));
    auto *inner = new QHBoxLayout();
    inner->setObjectName(QStringLiteral("hboxLayout1"));
    outer->addLayout(inner);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("m_icon"));
    m_icon->setPixmap(themedPixmap(QStringLiteral("cloud-download@2x.png")));
    m_icon->setAlignment(Qt::AlignCenter);
    inner->addWidget(m_icon);
    m_label = new QLabel(tr("Checking online for updates"), this);
    m_label->setObjectName(QStringLiteral("m_label"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    m_label->setSizePolicy(policy);
    m_label->setAlignment(Qt::AlignCenter);
    inner->addWidget(m_label);
}

// Ends without any message when there is no store or no address is configured. Otherwise it blocks
// until the answer is in or RequestSeconds have passed, and then shows the outcome.
void checkForUpdates(QWidget *parent, bool automatic)
{
    Settings *store = settings();
    if (!store)
        return;
    const QString address = store->updateCheckUrl();
    if (address.isEmpty())
        return;

    QString text;
    {
        // Limited to this block, so that the busy cursor is gone before a message box asks for
        // input.
        BusyCursor busy;
        // Stored before asking, so that a failed check counts as a check too.
        store->setLastUpdatedCheck(QDate::currentDate());
        store->sync();

        auto *waiting = new CheckUpdatesDlg(parent);
        waiting->m_label->setText(
            automatic
                ? QObject::tr("Automatically checking for %1 software updates")
                      .arg(QStringLiteral("Quarrow"))
                : QObject::tr("Checking for %1 software updates").arg(QStringLiteral("Quarrow")));
        waiting->updateGeometry();
        waiting->show();
        // Fixed only after show(), when the layout has fitted the window to the replaced text.
        waiting->setFixedSize(waiting->size());

        const QMap<QString, QString> query = updateCheckQuery(
            automatic, store->autoUpdateInterval(), store->sessions(), machineId());
        // The local event loop in here is what paints the waiting window, which is shown but never
        // executed as a dialog.
        text = HttpLoader::getText(address, query, RequestSeconds);
        delete waiting;
    }

    const UpdateAnswer answer = evaluateUpdateAnswer(text, address);
    const QString message = updateAnswerMessage(answer, address);
    switch (answer.kind) {
    case UpdateAnswer::NoAnswer:
    case UpdateAnswer::Malformed:
    case UpdateAnswer::Unusable:
        criticalMessageBox(parent, message);
        return;
    case UpdateAnswer::Latest: {
        // A notice that closes by itself; the window stays responsive meanwhile.
        auto *notice = new CheckUpdatesDlg(parent);
        notice->setObjectName(QStringLiteral("latestVersionNotice"));
        // The function returns while the notice is still open, so nothing else here would delete
        // it.
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->m_label->setText(message);
        notice->updateGeometry();
        notice->show();
        notice->setFixedSize(notice->size());
        // With the notice as context object, the timer call is dropped if the window has gone
        // before the time is up.
        QTimer::singleShot(LatestVersionNoticeMs, notice, &QWidget::close);
        return;
    }
    case UpdateAnswer::Older:
        informationMessageBox(parent, message);
        return;
    case UpdateAnswer::Newer:
        // The page is opened only after OK, since && stops at the first false operand. Cancel
        // therefore ends quietly, and the error below appears only when opening was tried and
        // failed.
        if (informationMessageBox(parent, message, QMessageBox::Ok | QMessageBox::Cancel) ==
                QMessageBox::Ok &&
            !openWebPage(answer.url))
            criticalMessageBox(
                parent, QObject::tr("Unable to access via web browser\n'%1'").arg(answer.url));
        return;
    }
}
