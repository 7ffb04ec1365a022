#pragma once

// The controller of a screen or dialog: the connection it talks over, the answer
// of its server calls, and the end it announces to its parent.

#include <core/s3stopwatch.h>
#include <core/s3string.h>

#include <QObject>
#include <QPointer>

class connection;
class s3EventModelList;

class s3EventModel : public QObject
{
    Q_OBJECT
public:
    explicit s3EventModel(connection* con = nullptr, QObject* parent = nullptr);
    ~s3EventModel() override;

    connection* getConnection() const { return m_connection; }
    // Registers the model in the connection's model list (and leaves the old one's).
    void setConnection(connection* con);
    int evtModelId() const { return m_evtModelId; }
    void setEvtModelId(int id, s3EventModelList* list)
    {
        m_evtModelId = id;
        m_modelList = list;
    }

    // The reply of a request this model sent (or the end of a connect or close)
    // has arrived; the model reads it with the R_ wrapper of the request.
    virtual void endServiceUX(int requestCode);
    // User events stop on the current frame while a request of this model runs;
    // the phase ends normally or after a failed round trip.
    virtual void stopEvents();
    virtual void startEvents(bool discardSavedEvents);
    virtual void startEventsOnError(bool discardSavedEvents);

    // The server's "pause": a model that takes it keeps the connection until the
    // user goes on or aborts. The base does not pause.
    virtual bool startPause(connection* con, const s3String& title, const s3String& text);
    void endPause();
    virtual bool abgebrochen() const { return false; }
    connection* pauseConnection() const { return m_conPause; }

    // In autotest mode a dialog's hook runs after its builder has returned.
    void queueAutotestHook();
    virtual void autotestHook() {}

    // Announces the end of the model; the parent or the communication handler
    // takes it queued.
    void finish() { emit finished(QPointer<s3EventModel>(this)); }

signals:
    void finished(QPointer<s3EventModel> model);

protected:
    connection* m_conPause = nullptr;

private:
    void traceElapsed(const char* function);

    connection* m_connection = nullptr;
    int m_evtModelId = -1;
    s3EventModelList* m_modelList = nullptr;
    s3StopWatch m_roundTripWatch;
};
