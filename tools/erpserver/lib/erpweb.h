#pragma once

// The stand-in server's web pages: a plain HTTP/1.1 server on the loopback
// addresses that serves the files of one folder (the demo's start page, the
// pages it links and files to download). The login answer names the pages
// with "{webBase}", which becomes this server's address. Files are served
// only from inside the folder; a request may ask for a slow answer
// ("?pace=<ms>", one 16 KiB block per pace) so that a download can be
// watched and stopped while it runs.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTcpServer>

#include <memory>

class erpShared;

// One request as the server reads it.
struct erpHttpRequest
{
    QByteArray method;
    QByteArray target;
    QByteArray version;
    QHash<QByteArray, QByteArray> headers; // names in lower case
};

// Reads a request head (up to and including the empty line). Complete is
// false while the empty line has not arrived; a head that does not read, or
// one longer than maxHead bytes, gives false with the reason.
bool erpParseHttpRequest(const QByteArray& data, erpHttpRequest& request, bool& complete, QString* error,
                         int maxHead = 16 * 1024);
// The path of a request target inside the folder, "" when it leads outside
// it or names no file.
QString erpWebFilePath(const QString& folder, const QByteArray& target);
// The content type of a file by its name.
QByteArray erpWebContentType(const QString& fileName);

class erpWebServer : public QTcpServer
{
    Q_OBJECT
public:
    erpWebServer(erpShared* shared, const QString& folder);
    ~erpWebServer() override;
    // Port 0 picks a free one; the address goes to the shared state.
    bool listen(quint16 port, QString* error);
    QString baseUrl() const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    erpShared* m_shared;
    QString m_folder;
};
