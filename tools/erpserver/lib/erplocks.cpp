/*
 * Keeps a table of which session is editing which record; one mutex covers the check for a holder
 * and the claim that follows, so two threads cannot both win a record.
 */
#include "erplocks.h"

QString erpRecordLocks::key(erpKind kind, qint64 number)
{
    // The kind is part of the key because customer 1 and article 1 are different records.
    return QStringLiteral("%1:%2").arg(int(kind)).arg(number);
}

bool erpRecordLocks::take(erpKind kind, qint64 number, int session, const QString& user, QString* holder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString k = key(kind, number);
    auto it = m_held.constFind(k);
    if (it != m_held.constEnd() && it->first != session) {
        *holder = it->second;
        return false;
    }
    m_held.insert(k, qMakePair(session, user));
    return true;
}

void erpRecordLocks::release(erpKind kind, qint64 number, int session)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString k = key(kind, number);
    auto it = m_held.find(k);
    // A session that was refused the record cannot free the holder's claim.
    if (it != m_held.end() && it->first == session)
        m_held.erase(it);
}

void erpRecordLocks::releaseAll(int session)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_held.begin(); it != m_held.end();)
        it = it->first == session ? m_held.erase(it) : std::next(it);
}
