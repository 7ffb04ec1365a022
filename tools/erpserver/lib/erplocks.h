#pragma once

// Records being changed: one session at a time may edit a record; the others
// learn who holds it. Sessions run in threads of their own, so the table is
// guarded.

#include "erprecordkinds.h"

#include <QHash>
#include <QPair>
#include <QString>

#include <mutex>

class erpRecordLocks
{
public:
    // True when the session holds the record now (or held it already); false
    // with the holder's user name when another session holds it.
    bool take(erpKind kind, qint64 number, int session, const QString& user, QString* holder);
    void release(erpKind kind, qint64 number, int session);
    void releaseAll(int session);

private:
    static QString key(erpKind kind, qint64 number);

    std::mutex m_mutex;
    QHash<QString, QPair<int, QString>> m_held;
};
