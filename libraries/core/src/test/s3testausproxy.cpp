#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

// Until the trace file and its queue arrive, lines reach only an installed callback.
class s3TestausProxyPrivate
{
public:
    s3String fileName = s3String("testaus.txt");
    s3TestausProxy::Callback callback = nullptr;
};

s3TestausProxy::s3TestausProxy() : d(new s3TestausProxyPrivate) {}

s3TestausProxy::~s3TestausProxy()
{
    delete d;
}

s3TestausProxy* s3TestausProxy::instance()
{
    static s3TestausProxy* proxy = new s3TestausProxy;
    return proxy;
}

void s3TestausProxy::write(const s3String& text, bool endOfLine)
{
    if (d->callback)
        d->callback(text, endOfLine);
}

void s3TestausProxy::setFileName(const s3String& name)
{
    if (name.isEmpty())
        return;
    d->fileName = name;
    glob::testFlags()->insert(55);
}

void s3TestausProxy::setCallback(Callback callback)
{
    d->callback = callback;
}
