#pragma once

// What the web engine's test programs do about the engine's own shutdown and
// about D-Bus, so that the leak checker of an instrumented build reports the
// program's leaks and none of the libraries'.

#include <QtGlobal>

#if defined(__SANITIZE_ADDRESS__)
#define WINVYX_ENGINE_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WINVYX_ENGINE_LSAN 1
#endif
#endif
#if defined(WINVYX_ENGINE_LSAN)
#include <sanitizer/lsan_interface.h>
#endif

// The displays the tests open have no session bus. Unnamed, libdbus would
// autolaunch one through X when Qt's accessibility bridge first asks for it:
// a bus daemon could outlive the run, and libdbus loses a buffer on the way.
// Every program the tests put on a display gets this address instead.
inline const char* absentSessionBus()
{
    return "unix:path=/dev/null/no-session-bus";
}

inline void noSessionBusForTheTests()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", absentSessionBus());
}

// The leak check of an instrumented run, once the tests are done and before
// the application object takes the engine down. The engine (Chromium) drops
// objects it means to live to the process's end during its shutdown, and its
// code has no names in Debian's stripped library, so the check at the
// process's end could only pass by passing over the whole library: also a
// leak of ours in a callback the engine calls. Checked here, every object the
// engine keeps is still reachable, and whatever is lost is reported with its
// stack. The check at the process's end does not run afterwards.
inline void checkLeaksWhileTheEngineLives()
{
#if defined(WINVYX_ENGINE_LSAN)
    __lsan_do_leak_check();
#endif
}
