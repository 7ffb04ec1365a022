#pragma once

// One HTTP GET at a time for the client's own local helpers (the screen
// editor): the outcome arrives once through finished, in the main thread.
#include <core/s3string.h>

#include <QObject>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkReply;

class s3HttpClient : public QObject
{
    Q_OBJECT
public:
    explicit s3HttpClient(QObject* parent = nullptr);
    ~s3HttpClient() override;

    // Starts a GET of the address (parsed tolerantly); a reply that has not
    // ended after timeoutMs counts as an error. False when a request runs
    // already or the address is no http address.
    bool get(const QString& address, int timeoutMs = 30000);
    bool isRunning() const { return m_reply != nullptr; }

signals:
    // error: no reply at all (refused, time-out, broken); errorText says why.
    void finished(s3HttpClient* client, int statusCode, const QByteArray& content, const QString& location,
                  const QStringList& cookies, bool error, const s3String& errorText);

private:
    void onFinished();

    QNetworkAccessManager* m_manager;
    QNetworkReply* m_reply = nullptr;
};
