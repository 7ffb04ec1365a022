#pragma once

#include <core/s3string.h>
#include <dde/ddecore.h>
#include <dde/ddeconversation.h>

#include <QObject>

// guilaunch's side of DDE: one object per pass of a command, owning the DDE
// library for that time. Each transaction is waited for in a local event loop
// that its completion or a 15 s guard ends.
class GuilaunchDdeClient
{
public:
    GuilaunchDdeClient(const s3String& ddeserver, const s3String& client);

    bool isServerRunning();
    // True when no client is wanted or the server serves the wanted one.
    bool checkClient(s3String& serverClient);
    s3String requestItem(const s3String& item);
    bool executeCommand(const s3String& command);
    bool serverInfo(s3String& info);

private:
    s3String m_ddeserver;
    s3String m_client;
    DDECore m_core;
};

bool ddeExecute(const s3String& server, const s3String& topic, const s3String& command);
s3String ddeRequest(const s3String& server, const s3String& topic, const s3String& item);

class s3DDEExecuteEventProg : public QObject, public ddeEventProg
{
    Q_OBJECT
public:
    bool result = false;
    int ddeEvent(const DDECompleteDcliEvt& event, int number) override;
signals:
    void finished();
};

class s3DDERequestEventProg : public QObject, public ddeEventProg
{
    Q_OBJECT
public:
    s3String data;
    int ddeEvent(const DDECompleteDcliEvt& event, int number) override;
signals:
    void finished();
};
