#pragma once

// The controller of a screen or dialog: the connection it talks over, the answer
// of its server calls, and the end it announces to its parent.

#include <QObject>
#include <QPointer>

class connection;

class s3EventModel : public QObject
{
    Q_OBJECT
public:
    explicit s3EventModel(connection* con = nullptr, QObject* parent = nullptr);
    ~s3EventModel() override;

    connection* getConnection() const { return m_connection; }
    void setConnection(connection* con) { m_connection = con; }

    // The reply of a request this model sent (or the end of a connect or close)
    // has arrived; the model reads it with the R_ wrapper of the request.
    virtual void endServiceUX(int requestCode);
    // User events stop while a request of this model runs.
    virtual void stopEvents() {}

    // Announces the end of the model; the parent or the communication handler
    // takes it queued.
    void finish() { emit finished(QPointer<s3EventModel>(this)); }

signals:
    void finished(QPointer<s3EventModel> model);

private:
    connection* m_connection;
};
