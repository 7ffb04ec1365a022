#pragma once

// The main thread's side of every connection: hands the turn to a connection's
// socket thread, takes its app messages, runs the server's requests and wakes the
// model that waits for an answer.

#include <shared/s3servicehost.h>

#include <QObject>
#include <QPointer>

class connection;
class s3EventModel;

class s3CommHandlerMainThread : public QObject
{
    Q_OBJECT
public:
    static s3CommHandlerMainThread* instance();

    void beginConnect(connection* con, s3EventModel* model, int requestCode);
    void beginServiceUX(connection* con, s3EventModel* model, int requestCode);
    void beginClose(connection* con, s3EventModel* model, int requestCode);
    // Ends a broken connection: its thread stops, its waiting models are told
    // through connectionLost, the program goes on.
    void killThread(connection* con, const s3String& reason);

    void slotAppMessage(connection* con, int type, quint64 threadSerial);
    void endModalServicePC(QPointer<s3EventModel> model);

signals:
    void connectionLost(connection* con, const s3String& text);

private:
    s3CommHandlerMainThread();
    void endEntry(connection* con);
    void beginServerRequest(connection* con);
    void postPacket(connection* con);
};

// The client's operations behind the service stubs; registered by s3InstallClientServiceHost.
class s3ClientServiceHost : public s3ServiceHost
{
public:
    s3ServiceEndpoint* connectionOf(s3EventModel* model) override;
    void beginServiceUX(s3ServiceEndpoint* con, s3EventModel* model, int requestCode) override;
    void beginConnect(s3ServiceEndpoint* con, s3EventModel* model, int requestCode) override;
    void beginClose(s3ServiceEndpoint* con, s3EventModel* model, int requestCode) override;
    void endDialog(s3EventModel* model) override;

    void SERVER_DO_fileCopyToClient(s3ServiceEndpoint* con, s3EventModel* model, const s3Request_fileCopyToClient& request,
                                    s3Answer_fileCopyToClient& answer) override;
    void SERVER_DO_pushFile(s3ServiceEndpoint* con, s3EventModel* model, const s3Request_pushFile& request,
                            s3Answer_pushFile& answer) override;
    void SERVER_DO_fileCopyToServer(s3ServiceEndpoint* con, s3EventModel* model, const s3Request_fileCopyToServer& request,
                                    s3Answer_fileCopyToServer& answer) override;
    void SERVER_DO_fetchFile(s3ServiceEndpoint* con, s3EventModel* model, const s3Request_fetchFile& request,
                             s3Answer_fetchFile& answer) override;
};

void s3InstallClientServiceHost();
