#pragma once

#include <core/s3assert.h>

#include <QRunnable>

// A deferred call of a member function without arguments: what a timer runs
// on timeout. Auto-delete, like every runnable.
template <class T>
class s3Runnable : public QRunnable
{
public:
    using Method = void (T::*)();

    s3Runnable(T* objectPtr, Method methodAddress) : m_object(objectPtr), m_method(methodAddress)
    {
        ASSERT(1111, objectPtr != nullptr);
        ASSERT(1111, methodAddress != nullptr);
    }

    void run() override { (m_object->*m_method)(); }

private:
    T* m_object;
    Method m_method;
};
