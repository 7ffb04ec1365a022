#include "dde/s3ddeserver.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

DDEServer* DDEServer::s_instance = nullptr;

DDEServer::DDEServer()
{
    ASSERT(1111, s_instance == nullptr, "s_instance == nullptr");
    s_instance = this;
}

DDEServer::~DDEServer()
{
    if (glob::testFlags()->contains(111))
        s3TestausProxy::instance()->write(s3String("DDEServer::~DDEServer")
                                          + s3Literal("() this=%1").arg(s3String::hex(this)));
    if (s_instance == this)
        s_instance = nullptr;
}

DDEServer* DDEServer::instance()
{
    ASSERT(1111, s_instance != nullptr, "s_instance != nullptr");
    return s_instance;
}

void DDEServer::start()
{
    // The names and the four topics come with the DDE library's topics; the
    // login's single call already lands here.
    m_started = true;
}

void DDEServer::finishSystemRequest(const s3String&, bool, const s3String&)
{
    // The SYSTEM topic and its pending requests come with the topics; until
    // then no request can be waiting for an answer.
}
