#pragma once

// The event models that talk to the server over one connection, by the ids the
// protocol uses for them. Holds no model: each registers and unregisters itself.

#include <QHash>
#include <QList>

class connection;
class s3EventModel;

class s3EventModelList
{
public:
    explicit s3EventModelList(connection* con) : m_connection(con) {}
    // Models that outlive their connection forget the list.
    ~s3EventModelList();
    s3EventModelList(const s3EventModelList&) = delete;
    s3EventModelList& operator=(const s3EventModelList&) = delete;

    // Gives the model a new id (ids are never reused).
    void registerModel(s3EventModel* model);
    void unregisterModel(s3EventModel* model);
    s3EventModel* pickModel(int id) const;
    s3EventModel* lastModel() const;
    bool isEmpty() const { return m_models.isEmpty(); }
    int count() const { return m_models.size(); }
    void removeLast();

private:
    int m_nextModelId = 0;
    connection* m_connection;
    QHash<int, s3EventModel*> m_modelsById;
    QList<s3EventModel*> m_models;
};
