#pragma once

// The process's one instance of the DDE management library. A program makes it
// early in its start, before any window, and destroys it last, after every
// object that uses DDE. A second instance is an assertion failure.
#include <QtGlobal>

class DDECore
{
public:
    DDECore();
    virtual ~DDECore();
    Q_DISABLE_COPY(DDECore)

    // The one object; asserts when there is none.
    static DDECore* instance();
    static bool exists() { return s_instance != nullptr; }
    // The instance identifier; 0 while the library is inert.
    quint32 idInst() const { return m_idInst; }

private:
    static DDECore* s_instance;
    quint32 m_idInst = 0;
};
