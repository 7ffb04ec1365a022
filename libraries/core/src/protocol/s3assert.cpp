/*
 * Leads a failed check or a fatal error to the end of the program. s3AssertFailed() builds the
 * message and either throws, under a test flag, or calls ErrorAndExit(), which fills the crash
 * record and hands over to the reporter. s3ImmediateExit() is the orderly way out: it runs the
 * registered hooks, tells Qt to leave its event loop, removes the temporary folder and ends the
 * process through the s3CrashHandler.
 */
#include "trace/s3crashrecord.h"

#include <core/s3assert.h>
#include <core/s3crashcontext.h>
#include <core/s3crashreporter.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3tempdir.h>
#include <platform/errhandlingapi.h>

#include <QCoreApplication>

#include <QVector>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace {

class s3CrashHandlerPosix : public s3CrashHandler
{
public:
    bool debugBreak() override { return false; }
    [[noreturn]] void exitProcess(int code) override
    {
        try {
            // std::exit() runs the atexit handlers and static destructors; _exit() ends the
            // process without them.
            std::exit(code);
        } catch (...) {
            _exit(code);
        }
    }
};

s3String location(int errorNumber, const s3String& file, int line, const s3String& function)
{
    s3String text = s3Literal("Fehlernummer -%1: in %2:%3")
                        .arg(QString::number(errorNumber), file, QString::number(line));
    if (!function.isEmpty())
        text += s3Literal(" in %1()").arg(function);
    return text;
}

// The text "false" marks a call without a tested condition, as debugTryCatch() makes it; printing
// it would tell the reader nothing.
bool isRealCondition(const s3String& condition)
{
    return !condition.isEmpty() && condition != s3Literal("false");
}

} // namespace

s3CrashHandler* s3CrashHandler::instance()
{
    static s3CrashHandler* handler = new s3CrashHandlerPosix;
    return handler;
}

void s3CrashHandler::debugTryCatch(const s3String& file, int line, const s3String& function)
{
    // Flag 198 turns the report into a failed assertion. If flag 191 is set as well, that call
    // throws an s3Exception out of this method.
    if (glob::testFlags()->contains(198)) {
        s3AssertFailed(201, "false", s3String("try/catch"), __FILE__, __LINE__,
                       "s3CrashHandler::debugTryCatch");
    }
    const bool broke = debugBreak();
    if (glob::testFlags()->contains(400) || glob::testFlags()->contains(55)) {
        s3TestausProxy::instance()->write(s3Literal("DEBUG_TRYCATCH() %1:%2  %3() = %4")
                                              .arg(file, QString::number(line), function,
                                                   s3String::fromBool(broke)));
    }
}

void s3CrashHandler::debugTryCatch(const char* file, int line, const char* function)
{
    debugTryCatch(s3String(file), line, s3String(function));
}

s3String& s3FatalErrorText()
{
    static s3String text;
    return text;
}

void s3AssertFailed(int errorNumber, const char* condition, const s3String& message,
                    const char* file, int line, const char* function)
{
    // Null pointers become empty strings, so the texts below can be joined without further tests.
    const s3String conditionText = QString::fromUtf8(condition ? condition : "");
    const s3String fileText = QString::fromUtf8(file ? file : "");
    const s3String functionText = QString::fromUtf8(function ? function : "");

    // In this mode the caller can catch the failure. The location is written into the text because
    // the exception is given nothing else; below, ErrorAndExit() receives file, line and function
    // as separate values.
    if (glob::testFlags()->contains(191)) {
        s3String text(QChar::LineFeed);
        if (isRealCondition(conditionText))
            text += s3Literal("Bedingung nicht erfuellt\n%1\n").arg(conditionText);
        text += location(errorNumber, fileText, line, functionText);
        text += s3Literal("\n%1\n").arg(message);
        throw s3Exception(text);
    }

    s3String text;
    if (isRealCondition(conditionText))
        text += s3Literal("Bedingung nicht erfuellt\n%1\n").arg(conditionText);
    text += message;
    ErrorAndExit(errorNumber, text, fileText, line, functionText);
}

s3String& s3ActiveWindowTitle()
{
    // Allocated and not destroyed, so the reference stays valid while other statics are being torn
    // down.
    static s3String* title = new s3String;
    return *title;
}

namespace {
s3ForegroundTitleHook foregroundTitleHook = nullptr;
}

void s3SetForegroundTitleHook(s3ForegroundTitleHook hook)
{
    foregroundTitleHook = hook;
}

s3String s3ForegroundTitle()
{
    return foregroundTitleHook ? foregroundTitleHook() : s3String();
}

s3String s3FatalLocation(int errorNumber, const s3String& file, int line, const s3String& function)
{
    return location(errorNumber, file, line, function);
}

void ErrorAndExit(int errorNumber, const s3String& text, const s3String& file, int line,
                  const s3String& function)
{
    // Read first: anything called afterwards may change it.
    const int lastError = int(GetLastError());
    s3crash::enterFatalPath();
    s3PrepareCrashReporter();
    s3CrashRecord& record = s3crash::record();
    record.kind = s3CrashRecord::Fatal;
    record.errorNumber = errorNumber;
    record.line = line;
    // Each copy is given the size of its target field, because the record holds fixed buffers and
    // the texts can have any length.
    s3crash::copyText(record.text, sizeof(record.text), text.toUtf8().constData());
    s3crash::copyText(record.file, sizeof(record.file), file.toUtf8().constData());
    s3crash::copyText(record.function, sizeof(record.function), function.toUtf8().constData());
    // The failing point as the reporter will walk it: this frame stays live.
    S3_SAVE_CONTEXT_HERE();
    s3crash::fillCommonFields(lastError);
    // The reporter shows the box, writes the report and decides how this process ends.
    s3crash::handOver();
}

namespace {
std::mutex& beforeExitLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// Never destroyed: the program's end reads it after statics may have gone.
QVector<s3BeforeExitHook>& beforeExitHooks()
{
    static auto* hooks = new QVector<s3BeforeExitHook>;
    return *hooks;
}

// Runs the hooks in reverse order of registration and tells whether all of them returned true.
bool runBeforeExitHooks()
{
    QVector<s3BeforeExitHook> hooks;
    {
        // The hooks run on a copy, outside the lock, so that a hook may itself call
        // s3AddBeforeExitHook() without blocking. A hook added that way is not part of this run.
        std::lock_guard<std::mutex> lock(beforeExitLock());
        hooks = beforeExitHooks();
    }
    bool allEnded = true;
    for (int i = hooks.size() - 1; i >= 0; --i)
        allEnded = hooks.at(i)() && allEnded;
    return allEnded;
}
} // namespace

void s3AddBeforeExitHook(s3BeforeExitHook hook)
{
    std::lock_guard<std::mutex> lock(beforeExitLock());
    // Null and repeated hooks are dropped, so a hook runs once per pass however often it was
    // added.
    if (hook != nullptr && !beforeExitHooks().contains(hook))
        beforeExitHooks().append(hook);
}

void s3ImmediateExit(int code)
{
    // Threads that still ran would meet the static objects as they are destroyed.
    const bool threadsEnded = runBeforeExitHooks();
    // This just tells the event loops to end and returns; the process goes on to the steps below.
    if (QCoreApplication::instance())
        QCoreApplication::exit(code);
    s3TempDirRemove();
    // A hook reported a thread that did not end, so static destructors must not run. _exit() does
    // not write out stdio buffers, hence the flush before it.
    if (!threadsEnded) {
        std::fflush(nullptr);
        _exit(code);
    }
    // The application object is not deleted here: it may live on main's stack,
    // and the process ends at once anyway.
    s3CrashHandler::instance()->exitProcess(code);
    _exit(code); // a handler that returned must not let the fatal path go on
}
