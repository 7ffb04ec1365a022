#include <platform/sound.h>

#include <QApplication>
#include <QThread>

#include <mutex>

namespace {
std::mutex callsMutex;
QList<SoundCall>& calls()
{
    static QList<SoundCall> list;
    return list;
}

void record(const SoundCall& call)
{
    std::lock_guard<std::mutex> lock(callsMutex);
    calls().append(call);
}

// The desktop knows one beep; it rings only from the GUI thread of a widget
// application (the fatal path may beep from any thread).
void ring()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (qobject_cast<QApplication*>(app) && QThread::currentThread() == app->thread())
        QApplication::beep();
}
} // namespace

BOOL Beep(DWORD frequency, DWORD duration)
{
    record(SoundCall{true, frequency, duration, 0});
    ring();
    return TRUE;
}

BOOL MessageBeep(UINT type)
{
    record(SoundCall{false, 0, 0, type});
    ring();
    return TRUE;
}

QList<SoundCall> soundCalls()
{
    std::lock_guard<std::mutex> lock(callsMutex);
    return calls();
}

void clearSoundCalls()
{
    std::lock_guard<std::mutex> lock(callsMutex);
    calls().clear();
}
