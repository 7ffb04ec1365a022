#pragma once

#include <core/s3string.h>

#include <QObject>

class s3TestausProxyPrivate;

// The one entry for trace lines from any thread. Callers test their own flag
// before composing a line; this object decides where the line goes: the trace
// file (test flag 55), the debugger output (202) or an installed callback,
// with the time prefix "[HH:mm:ss.zzz] " under test flag 96. Lines of other
// threads are queued and written by the main thread.
class s3TestausProxy : public QObject
{
    Q_OBJECT
public:
    using Callback = void (*)(const s3String& text, bool endOfLine);

    static s3TestausProxy* instance();

    // One piece of a line; the piece with endOfLine ends it. A line written in
    // pieces is never interleaved with pieces of other threads.
    void write(const s3String& text, bool endOfLine = true);
    // Whether a line written now goes anywhere: a callback, the trace file
    // (55) or the debugger output (202). A caller whose line costs more than
    // the test asks this before composing it.
    bool isActive() const;
    // A non-empty name becomes the trace file (when it is next opened) and
    // switches file output on.
    void setFileName(const s3String& name);
    void setCallback(Callback callback);

    ~s3TestausProxy() override;

private:
    s3TestausProxy();
    void moveToMainThread();
    Q_DISABLE_COPY(s3TestausProxy)
    s3TestausProxyPrivate* d;
    friend class s3TestausProxyPrivate;
};

namespace glob {
// One whole trace line.
inline void traceLine(const s3String& line)
{
    s3TestausProxy::instance()->write(line);
}
} // namespace glob
