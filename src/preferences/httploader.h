#pragma once

// A GET of an https address with a time limit, for the update check. Plain http and any
// other scheme are refused; certificates are checked by Qt's defaults (no error is ignored)
// and redirects are not followed. An answer larger than maxAnswerBytes() is dropped.

#include <QMap>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

class HttpLoader : public QObject
{
    Q_OBJECT

public:
    explicit HttpLoader(QObject *parent = nullptr);
    ~HttpLoader() override;

    // The body of the reply to a GET of `address` with `query`, or the empty text on any
    // failure, a refused address, an answer that is too large, or when `seconds` passed
    // first. Waits in a local event loop that leaves out user input, so the windows keep
    // painting while the user cannot start anything else.
    static QString getText(const QString &address, const QMap<QString, QString> &query,
                           int seconds);
    // The request text: the address, then "?" and "&" separated key=value pairs in key
    // order, keys and values percent-encoded.
    static QString requestText(const QString &address, const QMap<QString, QString> &query);
    // Answers above this size are refused (64 KB).
    static qint64 maxAnswerBytes() { return 64 * 1024; }

    // Starts the request; false when it could not be started (then isDone() is true).
    virtual bool get(const QString &address, const QMap<QString, QString> &query);
    virtual bool isDone() const { return m_done; }
    virtual QString result() const { return m_result; }

signals:
    // The request has ended, with or without a body.
    void finished();

public slots:
    void onSlotFinished(QNetworkReply *reply);

private:
    void onDownloadProgress(qint64 received, qint64 total);

    QNetworkAccessManager *m_manager = nullptr;
    QString m_result;
    bool m_done = false;
    bool m_tooLarge = false;
};
