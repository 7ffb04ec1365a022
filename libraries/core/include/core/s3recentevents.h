#pragma once

#include <core/s3string.h>

#include <QtGlobal>

// The window layer's object of one native window; the ring only prints its address.
class zWindow;

// Two fixed rings of what happened just before a fatal error, shown by the
// error report: one text line per server service, dialog and user event, and
// the last native window messages with markers for those lines. Recording
// stops for good once a fatal error is being reported.

// Milliseconds since the first call.
qint64 s3ElapsedSinceStart();

// While set (the fatal path runs), neither ring takes entries.
bool s3ReportInProgress();
void s3SetReportInProgress(bool inProgress);

void s3RecordService(const s3String& prefix, const s3String& serviceName, const s3String& detail);
// The fatal path's own services line ("ErrorAndExit" with the location);
// never traced.
void s3RecordFatalEntry(const s3String& location);
void s3RecordEvent(const s3String& prefix, const s3String& objectText, const s3String& name, bool mark,
                   const s3String& detail);
// An event whose prefix is the controller's address (as s3String::hex writes it).
void s3RecordEventOf(const void* controller, const s3String& objectText, const s3String& name, bool mark,
                     const s3String& detail);
void s3RecordServiceEntry(const s3String& prefix, const s3String& objectText, const s3String& name,
                          bool mark, const s3String& detail, bool isService);

// The first four fields of a native message as the window procedures copy it.
struct s3NativeMessageHead
{
    quint32 hWnd = 0;
    quint32 message = 0;
    quint32 wParam = 0;
    quint32 lParam = 0;
};
void s3RecordWindowMessage(const s3NativeMessageHead& message, zWindow* window, bool stampTime);
// A control's own message (WM_USER and above, sent by thousands while a grid
// fills): never skipped, carries no typed key and takes no time stamp.
void s3RecordControlMessage(const s3NativeMessageHead& message);

s3String s3RecentServicesText();
s3String s3RecentMessagesText();

// What the window layer tells about a handle: false when it is no longer a
// window; otherwise its class name and title. Without a hook both stay empty.
using s3WindowInfoHook = bool (*)(quint32 hWnd, s3String* className, s3String* title);
void s3SetWindowInfoHook(s3WindowInfoHook hook);

// Whether typed characters sent to a window may be shown (false for password
// fields). Without a hook no typed character is ever kept.
using s3ShowsTypedCharsHook = bool (*)(quint32 hWnd);
void s3SetShowsTypedCharsHook(s3ShowsTypedCharsHook hook);

// Forgets both rings (start-up state); for tests.
void s3ClearRecentEvents();
