/*
 * Keeps a success flag and a text until the service's answer asks for them. setCallbackResult()
 * writes both under one lock and callbackResult() reads both under it, so a reader in another
 * thread never sees the flag of one result with the text of another. Until a result is set, the
 * outcome is a failure with an empty text.
 */
#include "comm/s3callbackeventmodel.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace {
void trace(const char* what, const void* self)
{
    if (glob::testFlags()->contains(123))
        s3TestausProxy::instance()->write(
            s3Literal("%1(this=%2)").arg(QString::fromLatin1(what), s3String::hex(self)));
}
} // namespace

s3CallbackEventModel::s3CallbackEventModel(connection* con, QObject* parent) : s3EventModel(con, parent)
{
    trace("s3CallbackEventModel::s3CallbackEventModel", this);
}

s3CallbackEventModel::~s3CallbackEventModel() { trace("s3CallbackEventModel::~s3CallbackEventModel", this); }

void s3CallbackEventModel::setCallbackResult(bool ok, const s3String& text)
{
    std::lock_guard<std::mutex> lock(m_resultLock);
    m_callbackOk = ok;
    m_callbackText = text;
}

// Also clears the text of an earlier result.
void s3CallbackEventModel::setCallbackResult(bool ok) { setCallbackResult(ok, s3String()); }

bool s3CallbackEventModel::callbackResult(s3String& text) const
{
    std::lock_guard<std::mutex> lock(m_resultLock);
    text = m_callbackText;
    return m_callbackOk;
}

bool s3CallbackEventModel::callbackOk() const
{
    std::lock_guard<std::mutex> lock(m_resultLock);
    return m_callbackOk;
}
