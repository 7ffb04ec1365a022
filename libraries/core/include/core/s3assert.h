#pragma once

#include <core/s3exception.h>
#include <core/s3string.h>

// Hides the two operating-system actions of the fatal path: breaking into a
// debugger and ending the process.
class s3CrashHandler
{
public:
    virtual ~s3CrashHandler() = default;
    virtual bool debugBreak() = 0;
    [[noreturn]] virtual void exitProcess(int code) = 0;

    static s3CrashHandler* instance();

    // Called by catch-all handlers that swallow an exception.
    void debugTryCatch(const s3String& file, int line, const s3String& function);
    void debugTryCatch(const char* file, int line, const char* function);
};

// Ends the program through the fatal path, or throws s3Exception while test
// flag 191 is set (a unit test runs).
[[noreturn]] void s3AssertFailed(int errorNumber, const char* condition, const s3String& message,
                                 const char* file, int line, const char* function);

// The fatal path: hands the error to the crash reporter, which shows the
// critical box, writes the error report and ends this process (-1).
[[noreturn]] void ErrorAndExit(int errorNumber, const s3String& text, const s3String& file,
                               int line, const s3String& function);
// Ends the program at once with the code: the hooks below run first, then the
// static objects go. A hook that reports a thread still running makes the
// process end without them, since that thread may still use them.
[[noreturn]] void s3ImmediateExit(int code);

// Ends, within a bounded time, threads a library keeps (a connection's socket
// thread); false when one still runs. Run by s3ImmediateExit, the latest first,
// in the thread that ends the program. Lets the core end them without knowing
// the libraries that own them.
using s3BeforeExitHook = bool (*)();
void s3AddBeforeExitHook(s3BeforeExitHook hook);

// The accumulated text of the fatal error(s), read by the error report.
s3String& s3FatalErrorText();
// The title of the foreground window when the first fatal error began.
s3String& s3ActiveWindowTitle();
// "Fehlernummer -<n>: in <file>:<line>", with " in <function>()" when known.
s3String s3FatalLocation(int errorNumber, const s3String& file, int line, const s3String& function);

// What the window layer tells the fatal path: the foreground window's title.
using s3ForegroundTitleHook = s3String (*)();
void s3SetForegroundTitleHook(s3ForegroundTitleHook hook);
s3String s3ForegroundTitle();

// ASSERT(number, condition [, message]): active in every build.
#define ASSERT(errorNumber, condition, ...)                                            \
    do {                                                                               \
        if (!(condition)) {                                                            \
            s3CrashHandler::instance();                                                \
            s3AssertFailed((errorNumber), #condition, s3String(__VA_ARGS__), __FILE__, \
                           __LINE__, __PRETTY_FUNCTION__);                             \
        }                                                                              \
    } while (false)

// An unconditional failure, as in command dispatchers ("false" as condition).
#define ASSERT_FAIL(errorNumber, ...)                                                 \
    s3AssertFailed((errorNumber), "false", s3String(__VA_ARGS__), __FILE__, __LINE__, \
                   __PRETTY_FUNCTION__)

#define DEBUG_TRYCATCH() s3CrashHandler::instance()->debugTryCatch(__FILE__, __LINE__, __PRETTY_FUNCTION__)
