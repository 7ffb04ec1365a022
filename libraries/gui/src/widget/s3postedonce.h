#pragma once

// A call on an object's later turn of the event loop, posted once however
// often it is asked for before it runs; it is dropped with the object. Held
// by the object it calls on.
#include <QMetaObject>
#include <QObject>

class s3PostedOnce
{
public:
    template <class Call>
    void post(QObject* owner, Call call)
    {
        if (m_posted)
            return;
        m_posted = true;
        QMetaObject::invokeMethod(
            owner,
            [this, call] {
                m_posted = false;
                call();
            },
            Qt::QueuedConnection);
    }

private:
    bool m_posted = false;
};
