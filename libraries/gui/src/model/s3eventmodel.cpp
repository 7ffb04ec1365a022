#include "model/s3eventmodel.h"

#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3eventmodellist.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QMetaObject>

namespace {
bool measuring() { return glob::testFlags()->contains(170) || glob::testFlags()->contains(371); }
} // namespace

s3EventModel::s3EventModel(connection* con, QObject* parent) : QObject(parent)
{
    setConnection(con);
    qRegisterMetaType<QPointer<s3EventModel>>("QPointer<s3EventModel>");
    m_roundTripWatch.start();
}

s3EventModel::~s3EventModel()
{
    if (m_modelList != nullptr)
        m_modelList->unregisterModel(this);
}

void s3EventModel::setConnection(connection* con)
{
    if (m_modelList != nullptr)
        m_modelList->unregisterModel(this);
    m_connection = con;
    if (con != nullptr)
        con->eventModelList().registerModel(this);
}

void s3EventModel::endServiceUX(int requestCode)
{
    if (glob::testFlags()->contains(125))
        s3TestausProxy::instance()->write(s3Literal("s3EventModel::endServiceUX(%1)").arg(requestCode));
}

// Frames switch their own events; a model without a frame has nothing to switch.
void s3EventModel::stopEvents()
{
    if (measuring())
        m_roundTripWatch.start();
}

void s3EventModel::traceElapsed(const char* function)
{
    if (measuring())
        s3TestausProxy::instance()->write(s3String(QString::fromLatin1(function)) +
                                          s3Literal("(this=%1) title='%2', elapsed=%3 ms")
                                              .arg(s3String::hex(static_cast<const void*>(this)), objectName(),
                                                   QString::number(m_roundTripWatch.elapsed())));
}

void s3EventModel::startEvents(bool) { traceElapsed("s3EventModel::startEvents"); }

void s3EventModel::startEventsOnError(bool) { traceElapsed("s3EventModel::startEventsOnError"); }

bool s3EventModel::startPause(connection*, const s3String&, const s3String&) { return false; }

void s3EventModel::endPause()
{
    if (m_conPause == nullptr)
        return;
    connection* con = m_conPause;
    m_conPause = nullptr;
    s3CommHandlerMainThread::instance()->endServicePC(con, s3Literal("pause"));
}

void s3EventModel::queueAutotestHook()
{
    if (glob::testFlags()->contains(199))
        QMetaObject::invokeMethod(this, [this] { autotestHook(); }, Qt::QueuedConnection);
}
