#include <dde/ddecore.h>

#include <core/s3assert.h>

DDECore* DDECore::s_instance = nullptr;

DDECore::DDECore()
{
    ASSERT(1111, s_instance == nullptr, "s_instance == nullptr");
    s_instance = this;
    // The management library's initialisation arrives with the conversations
    // and topics; until then the instance stays inert (identifier 0), which
    // every operation of the library tolerates.
}

DDECore::~DDECore()
{
    if (s_instance == this)
        s_instance = nullptr;
}

DDECore* DDECore::instance()
{
    ASSERT(1111, s_instance != nullptr, "s_instance != nullptr");
    return s_instance;
}
