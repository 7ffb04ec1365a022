#pragma once

#include <core/s3crashcontext.h>

#include <QVector>
#include <QtGlobal>

#include <ucontext.h>

// Where the report goes and the temporary directory to remove, as the failing
// process last noted them: UTF-8, NUL-terminated, empty where a value did not
// fit (a cut path would name another file).
struct s3CrashReportPlace
{
    char settingsDir[4096] = {};
    char serverHostName[256] = {};
    char clientDir[4096] = {};
    char tempDir[4096] = {};
    quint8 fetchable = 0;
};

// What the failing thread hands to the crash reporter. It is written as raw
// bytes into a pipe, so it holds no pointers and fixed-size texts only; the
// reporter is built from the same sources and reads the same layout.
struct s3CrashRecord
{
    enum Kind : qint32 {
        Signal = 1,    // a fatal signal: the reporter names and locates it
        Fatal = 2,     // ErrorAndExit (a failed assertion among others)
        Exception = 3, // an exception that reached std::terminate
    };
    static constexpr quint32 magicValue = 0x73336372;

    quint32 magic = magicValue;
    quint32 size = sizeof(s3CrashRecord);
    qint32 kind = 0;
    qint32 pid = 0;
    qint32 tid = 0;
    qint32 signalNumber = 0;
    qint32 signalCode = 0;
    qint32 errorNumber = 0;
    qint32 line = 0;
    qint32 lastError = 0;
    qint32 moduleDepth = 0;
    quint8 autotest = 0;          // test flag 199
    quint8 alwaysReport = 0;      // test flag 370
    quint8 widgetApplication = 0; // a box can be shown
    quint8 hasContext = 0;
    quint64 faultAddress = 0;
    // UTF-8, NUL-terminated, cut to fit. For a signal the reporter builds the
    // text itself; for an exception `text` holds the exception's name.
    char text[4096] = {};
    char file[512] = {};
    char function[512] = {};
    ucontext_t context;
    s3CrashReportPlace place;
};

// The in-process half of the fatal path. Whoever reaches it first owns it;
// any other thread that fails meanwhile stops for good, and a thread that
// fails again while it owns the path ends the process at once.
namespace s3crash {

// True for the owner; never returns otherwise.
bool enterFatalPath();
// The record the owner fills before handing over.
s3CrashRecord& record();
// Starts the reporter, hands it the record, lets the helper thread add what
// only this process knows, waits for the reporter and ends the process with
// its verdict. Async-signal-safe.
[[noreturn]] void handOver();
// Copies a NUL-terminated text into a fixed field; async-signal-safe.
void copyText(char* target, size_t size, const char* source);
// Fills the fields every kind shares (process, thread, flags, context).
void fillCommonFields(int lastError);

} // namespace s3crash

// Saves the registers of the frame it is written in: a macro, since a
// function that calls getcontext cannot be inlined. Used where that frame
// stays live until the stack has been walked (the fatal path never returns,
// a walk of this process runs below it).
#define S3_SAVE_CONTEXT_HERE()               \
    do {                                     \
        ucontext_t savedHere;                \
        if (getcontext(&savedHere) == 0)     \
            s3SaveSignalContext(&savedHere); \
    } while (false)

// What the helper thread tells the reporter: a QVariantMap under these keys.
namespace s3crash {
extern const char* const keyHead;     // report sections up to the user line
extern const char* const keyEvents;   // the rings, the active window and the open screens
extern const char* const keyMessages; // dictionary texts by number
extern const char* const keyBoxTitle;
extern const char* const keyErrorLog; // the open error log's file, or empty
extern const char* const keyHostName;
// The dictionary numbers the reporter may show.
const QVector<int>& messageNumbers();
} // namespace s3crash
