/*
 * Fetches one small text over https and reports every failure as an empty result with a warning in
 * the log. get() checks the address and starts the request, onDownloadProgress() stops an answer
 * that grows too large, and onSlotFinished() decides whether the body counts. The two flags and
 * the result are shared by these steps and reset by each get(). getText() wraps the sequence in a
 * blocking call with a time limit.
 */
#include "preferences/httploader.h"

#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

HttpLoader::HttpLoader(QObject *parent) : QObject(parent) {}

HttpLoader::~HttpLoader() = default;

QString HttpLoader::requestText(const QString &address, const QMap<QString, QString> &query)
{
    QString text = address;
    bool first = true;
    for (auto it = query.constBegin(); it != query.constEnd(); ++it) {
        // The address must not have a query of its own, since the first pair is always introduced
        // by "?". The pairs a = "x y" and b = "1&2" give "?a=x%20y&b=1%262"; an empty map leaves
        // the address as it is.
        text += first ? QLatin1Char('?') : QLatin1Char('&');
        first = false;
        text += QString::fromLatin1(QUrl::toPercentEncoding(it.key())) + QLatin1Char('=') +
                QString::fromLatin1(QUrl::toPercentEncoding(it.value()));
    }
    return text;
}

bool HttpLoader::get(const QString &address, const QMap<QString, QString> &query)
{
    // Replies are children of their manager, so this also drops a request still running from an
    // earlier get(), and its late signals cannot disturb the new one.
    delete m_manager;
    m_manager = nullptr;
    m_done = false;
    m_tooLarge = false;
    m_result.clear();

    const QUrl url(requestText(address, query), QUrl::TolerantMode);
    // QUrl stores the scheme in lower case, so "HTTPS" passes too. On a refusal finished() is not
    // emitted; callers have to look at the return value.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        qWarning().noquote() << "Update service address refused (an https address is needed):"
                             << address;
        m_done = true;
        return false;
    }
    if (!QSslSocket::supportsSsl()) {
        qWarning() << "Couldn't download url, this build has no TLS support";
        m_done = true;
        return false;
    }

    m_manager = new QNetworkAccessManager(this);
    connect(m_manager, &QNetworkAccessManager::finished, this, &HttpLoader::onSlotFinished);
    QNetworkRequest request(url);
    // A redirect then arrives as an ordinary reply with its 3xx status, which onSlotFinished()
    // turns down.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_manager->get(request);
    if (!reply) {
        m_done = true;
        return false;
    }
    connect(reply, &QNetworkReply::downloadProgress, this, &HttpLoader::onDownloadProgress);
    return true;
}

void HttpLoader::onDownloadProgress(qint64 received, qint64 total)
{
    // The total is -1 while the size is unknown and passes this test, so the received count has to
    // catch a long answer.
    if (received <= maxAnswerBytes() && total <= maxAnswerBytes())
        return;
    // Set before abort(), because aborting finishes the reply with an error and onSlotFinished()
    // tests this flag first to log the real cause.
    m_tooLarge = true;
    if (auto *reply = qobject_cast<QNetworkReply *>(sender()))
        reply->abort();
}

void HttpLoader::onSlotFinished(QNetworkReply *reply)
{
    m_result.clear();
    if (!reply) {
        qWarning() << "Couldn't download url, no reply";
    } else if (m_tooLarge) {
        qWarning() << "Couldn't download url, the answer is larger than" << maxAnswerBytes()
                   << "bytes";
    } else if (reply->error() != QNetworkReply::NoError) {
        qWarning("Couldn't download url, error code %d", int(reply->error()));
    } else if (const int status =
                   reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
               status != 200) {
        // Redirects are not followed, and a 201 or 204 is no answer of the service either:
        // their bodies (a "moved" page) must not be taken for one.
        qWarning("Couldn't download url, HTTP status %d", status);
    } else {
        // Asking for one byte more than allowed tells a body of exactly 65536 bytes, which is
        // accepted, from a longer one.
        const QByteArray body = reply->read(maxAnswerBytes() + 1);
        if (body.size() > maxAnswerBytes())
            qWarning() << "Couldn't download url, the answer is larger than" << maxAnswerBytes()
                       << "bytes";
        else
            m_result = QString::fromUtf8(body);
    }
    // Must precede the signal: getText() checks isDone() once its loop has quit.
    m_done = true;
    emit finished();
}

QString HttpLoader::getText(const QString &address, const QMap<QString, QString> &query,
                            int seconds)
{
    HttpLoader loader;
    if (!loader.get(address, query))
        return QString();
    if (!loader.isDone()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&loader, &HttpLoader::finished, &loop, &QEventLoop::quit);
        // Either signal ends the loop; isDone() afterwards tells an answer from a timeout. On a
        // timeout the local loader is destroyed on return and takes the pending request with it.
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(seconds * 1000);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!loader.isDone())
        qWarning() << "Couldn't download url, no answer within" << seconds << "seconds";
    return loader.isDone() ? loader.result() : QString();
}
