#pragma once

#include <core/s3string.h>

#include <QObject>

class s3TestausProxyPrivate;

// The one entry for trace lines from any thread. Callers test their own flag
// before composing a line; this object decides where the line goes.
class s3TestausProxy : public QObject
{
    Q_OBJECT
public:
    using Callback = void (*)(const s3String& text, bool endOfLine);

    static s3TestausProxy* instance();

    void write(const s3String& text, bool endOfLine = true);
    void setFileName(const s3String& name);
    void setCallback(Callback callback);

    ~s3TestausProxy() override;

private:
    s3TestausProxy();
    Q_DISABLE_COPY(s3TestausProxy)
    s3TestausProxyPrivate* d;
    friend class s3TestausProxyPrivate;
};
