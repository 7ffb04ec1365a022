/*
 * Catches fatal signals and uncaught C++ exceptions, records them, and words the report the user
 * gets. Constructing s3UniversalExceptionHandler hooks signalHandler and terminateHandler into the
 * process, and its destructor puts the earlier handlers back. Both handlers fill the one record
 * behind s3crash::record() and finish with s3crash::handOver(). Separately, s3ReportException
 * takes an exception code and name, looks up the faulting modules, and chooses between a message
 * blaming a foreign module and the ordinary fatal error. That choice also depends on a
 * process-wide depth override, which the test crash sets before it faults.
 */
#include "s3crashrecord.h"

#include <core/s3assert.h>
#include <core/s3crashcontext.h>
#include <core/s3crashreporter.h>
#include <core/s3errorreport.h>
#include <core/s3messagedictionary.h>
#include <core/s3osversion.h>
#include <core/s3systemqueries.h>
#include <core/s3testflagset.h>
#include <core/s3universalexceptionhandler.h>

#include <platform/windef.h>

#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <new>
#include <typeinfo>
#include <unistd.h>

namespace {

constexpr quint32 accessViolation = 0xC0000005;
// A signal's position here is also its slot in previousActions. A signal added to the list needs
// that array and the loops in the constructor and destructor enlarged with it.
const int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const char* const reportingFile = "libraries/core/src/trace";

std::terminate_handler previousTerminate = nullptr;
bool signalsInstalled = false;
struct sigaction previousActions[5];
// Only 1 and 2 have an effect; s3IsForeignModuleException treats any other value, including the
// initial 0, as a depth of 3.
int moduleDepthOverride = 0;

struct CodeName
{
    quint32 code;
    const char* name;
};

const CodeName codeNames[] = {
    {0x80000001, "GUARD_PAGE_VIOLATION"},
    {0x80000002, "DATATYPE_MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},
    {0x80000004, "SINGLE_STEP"},
    {0xC0000005, "ACCESS_VIOLATION"},
    {0xC0000006, "IN_PAGE_ERROR"},
    {0xC0000008, "INVALID_HANDLE"},
    {0xC000001D, "ILLEGAL_INSTRUCTION"},
    {0xC000001E, "INVALID_LOCK_SEQUENCE"},
    {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "INVALID_DISPOSITION"},
    {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "FLOAT_DENORMAL_OPERAND"},
    {0xC000008E, "FLOAT_DIVIDE_BY_ZERO"},
    {0xC000008F, "FLOAT_INEXACT_RESULT"},
    {0xC0000090, "FLOAT_INVALID_OPERATION"},
    {0xC0000091, "FLOAT_OVERFLOW"},
    {0xC0000092, "FLOAT_STACK_CHECK"},
    {0xC0000093, "FLOAT_UNDERFLOW"},
    {0xC0000094, "INTEGER_DIVIDE_BY_ZERO"},
    {0xC0000095, "INTEGER_OVERFLOW"},
    {0xC0000096, "PRIVILEGED_INSTRUCTION"},
    {0xC00000FD, "STACK_OVERFLOW"},
    {0xC015000F, "SXS_EARLY_DEACTIVATION"},
    {0xC0150010, "SXS_INVALID_DEACTIVATION"},
};

// The codes that may arise in a foreign module (not misalignment, not the
// arithmetic ones).
const quint32 foreignCodes[] = {0xC0000005, 0xC0000006, 0x80000001, 0x80000003, 0x80000004,
                                0xC000001D, 0xC000001E, 0xC0000096, 0xC015000F, 0xC0150010};

// The code the abort signal stands for (a fatal application exit).
constexpr quint32 abortCode = 0x40000015;

// Runs on the alternate stack of the failing thread: nothing here may take a
// lock or allocate.
void signalHandler(int signalNumber, siginfo_t* info, void* ucontext)
{
    // Read before anything else, because the calls below may overwrite errno.
    const int lastError = errno;
    s3crash::enterFatalPath();
    s3SaveSignalContext(ucontext);
    s3CrashRecord& record = s3crash::record();
    // A signal is stored as raw numbers, without a readable name, since building a string would
    // allocate.
    record.kind = s3CrashRecord::Signal;
    record.signalNumber = signalNumber;
    record.signalCode = info ? info->si_code : 0;
    record.faultAddress = info ? quint64(reinterpret_cast<quintptr>(info->si_addr)) : 0;
    record.errorNumber = 1123;
    record.line = __LINE__;
    s3crash::copyText(record.file, sizeof(record.file), reportingFile);
    s3crash::fillCommonFields(lastError);
    s3crash::handOver();
}

// Names the exception being handled, or returns an empty string when there is none. Rethrowing
// lets the catch clause match derived types too, so a std::bad_array_new_length also comes back as
// "std::bad_alloc", the exact text that the error number is chosen by.
s3String currentExceptionName()
{
    std::type_info* type = abi::__cxa_current_exception_type();
    // This check must come before the rethrow: a bare throw with no active exception calls
    // std::terminate.
    if (!type)
        return s3String();
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return QStringLiteral("std::bad_alloc");
    } catch (...) {
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    s3String name = QString::fromUtf8(status == 0 && demangled ? demangled : type->name());
    // __cxa_demangle returns a malloc buffer that the caller must free; on failure it is null,
    // which free accepts.
    std::free(demangled);
    return name;
}

[[noreturn]] void terminateHandler()
{
    const int lastError = errno;
    // Put back first, so that a second terminate while this handler is working goes to the earlier
    // handler instead of re-entering this one.
    std::set_terminate(previousTerminate ? previousTerminate : std::abort);
    s3String name;
    try {
        name = currentExceptionName();
    } catch (...) {
    }
    // The name is also empty when finding it threw. s3PureCallHandler does not return, so with the
    // signal handlers installed such a case is recorded as a signal, not as an exception.
    if (name.isEmpty())
        s3PureCallHandler(); // terminate without an exception: a pure virtual call or the like
    s3crash::enterFatalPath();
    s3PrepareCrashReporter();
    S3_SAVE_CONTEXT_HERE();
    s3CrashRecord& record = s3crash::record();
    record.kind = s3CrashRecord::Exception;
    // s3ReportException makes the same choice between these two numbers; keep them in step.
    record.errorNumber = name == QLatin1String("std::bad_alloc") ? 329 : 1123;
    record.line = __LINE__;
    s3crash::copyText(record.file, sizeof(record.file), reportingFile);
    s3crash::copyText(record.text, sizeof(record.text), name.toUtf8().constData());
    s3crash::fillCommonFields(lastError);
    s3crash::handOver();
}

// Codes outside the list, such as abortCode or the 0 of an unmapped signal, are never blamed on a
// foreign module.
bool isForeignCode(quint32 code)
{
    for (quint32 foreign : foreignCodes) {
        if (foreign == code)
            return true;
    }
    return false;
}

// Gives one line per field: the label message, a tab, two spaces, the value read from the module,
// and a line end.
s3String versionLines(const s3String& module)
{
    const struct
    {
        const char* key;
        int label;
    } fields[] = {{"FileDescription", 9236},
                  {"FileVersion", 9237},
                  {"ProductName", 9238},
                  {"ProductVersion", 9239},
                  {"CompanyName", 9240}};
    s3String text;
    for (const auto& field : fields)
        text += s3GetMessageText(field.label) + QStringLiteral("\t  ") + vs_query_info(module, QString::fromLatin1(field.key)) + QLatin1Char('\n');
    return text;
}

} // namespace

s3String s3ExceptionCodeName(quint32 code)
{
    for (const CodeName& entry : codeNames) {
        if (entry.code == code)
            return QString::fromLatin1(entry.name);
    }
    return s3String();
}

// Maps a signal and its si_code to the matching exception code, so both kinds share codeNames.
// SIGFPE with FPE_INTDIV gives 0xC0000094, for example, which is named INTEGER_DIVIDE_BY_ZERO.
// Signals not handled here give 0.
quint32 s3ExceptionCodeOfSignal(int signalNumber, int detailCode)
{
    switch (signalNumber) {
    case SIGSEGV:
        return accessViolation;
    case SIGBUS:
        return detailCode == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGILL:
        return detailCode == ILL_PRVOPC ? 0xC0000096 : 0xC000001D;
    case SIGFPE:
        switch (detailCode) {
        case FPE_INTDIV: return 0xC0000094;
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return 0xC000008E;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTUND: return 0xC0000093;
        case FPE_FLTRES: return 0xC000008F;
        case FPE_FLTSUB: return 0xC000008C;
        default: return 0xC0000090;
        }
    case SIGABRT:
        return abortCode;
    default:
        return 0;
    }
}

s3String s3SignalExceptionName(int signalNumber, int detailCode)
{
    const quint32 code = s3ExceptionCodeOfSignal(signalNumber, detailCode);
    s3String name = s3ExceptionCodeName(code);
    // abortCode has no entry in codeNames, so an abort gets its name here.
    if (name.isEmpty() && signalNumber == SIGABRT)
        name = QStringLiteral("ABORT");
    // Every other mapped code has a table entry, so only an unmapped signal gets this far; its
    // code 0 is written as "0x00000000".
    if (name.isEmpty())
        name = QStringLiteral("0x%1").arg(code, 8, 16, QLatin1Char('0'));
    return name;
}

int s3ModuleDepthOverride()
{
    return moduleDepthOverride;
}

void s3SetModuleDepthOverride(int depth)
{
    moduleDepthOverride = depth;
}

// True when the fault is to be blamed on the module it happened in. That module must be known and
// not listed, and the code must be one of foreignCodes. Only an access violation is then judged by
// its callers as well, because bad arguments passed from above can cause it.
bool s3IsForeignModuleException(quint32 code, const s3FaultingModules& record)
{
    if (!isForeignCode(code) || record.modules[0].isEmpty() || s3IsListedModule(record.modules[0], true))
        return false;
    if (code != accessViolation)
        return true;
    // Depth 1 skips the loop and blames the faulting module at once, depth 2 looks at one module
    // above it, depth 3 at two.
    const int depth = moduleDepthOverride == 1 || moduleDepthOverride == 2 ? moduleDepthOverride : 3;
    // An own module close above the fault called it with bad arguments: ours.
    for (int i = 1; i < depth && !record.modules[i].isEmpty(); ++i) {
        // The gap is measured between neighbouring modules, not from the fault. With frames 0, 2
        // and 5 both gaps (2 and 3) are close enough; with 0, 2 and 6 the last gap is 4 and that
        // module no longer counts.
        if (record.frames[i] - record.frames[i - 1] < 4 && s3IsListedModule(record.modules[i], true))
            return false;
    }
    return true;
}

// Returns an empty text when the faulting module is unknown, which s3ForeignModuleExceptionExit
// takes as nothing to show.
s3String s3ForeignModuleText(const s3String& name, const s3FaultingModules& record)
{
    if (record.modules[0].isEmpty())
        return s3String();
    s3String text = s3GetMessageText(9231) + QStringLiteral("\n\n") + s3GetMessageText(9232) + QStringLiteral("\n\n") + QFileInfo(record.modules[0]).fileName() + QStringLiteral("\n\n") + name + QStringLiteral("\n\n") + s3GetMessageText(9234) + QLatin1Char('\n') + s3GetMessageText(9235) + QStringLiteral("\n\n\n") + s3GetMessageText(4416) + QStringLiteral(":\n") + s3GetMessageText(6271) + QStringLiteral("\t  ") + s3GetHostName() + QLatin1Char('\n');
    if (s3HasSavedContext())
        text += QStringLiteral("%1\t\t  0x%2\n").arg(s3InstructionPointerName(), s3HexAddress(s3SavedInstructionPointer()));
    // Only the faulting module and the next one are described, even though the decision may have
    // looked at a third.
    for (int i = 0; i < 2; ++i) {
        if (record.modules[i].isEmpty())
            continue;
        const s3String function = record.functions[i].isEmpty()
                                      ? s3String()
                                      : QStringLiteral(": %1()").arg(record.functions[i]);
        // All three values go into a single arg call, so a percent sign in a path is not mistaken
        // for a place marker.
        text += QStringLiteral("\n#%1  %2%3\n\n").arg(QString::number(record.frames[i]), record.modules[i], function);
        text += versionLines(record.modules[i]);
    }
    text += QLatin1Char('\n') + s3OSVersion::description() + QLatin1Char('\n');
    s3String memory;
    if (s3GetMemoryUsage(&memory))
        text += memory + QLatin1Char('\n');
    return text;
}

// Returns 1 once the message has been shown, or 0 when there was no text, so that
// s3ReportException goes on to the ordinary report.
int s3ForeignModuleExceptionExit(const s3String& name, const s3FaultingModules& record)
{
    const s3String text = s3ForeignModuleText(name, record);
    if (text.isEmpty())
        return 0;
    s3ShowReporterBox(text);
    s3RemoveReportedTempDir();
    return 1;
}

int s3ReportException(quint32 code, const s3String& name, const s3String& file, int line)
{
    s3FaultingModules record;
    const bool found = s3FindFaultingModules(&record);
    // Test flag 370 turns the foreign module message off, and every exception then takes the
    // ordinary route below.
    if (found && s3IsForeignModuleException(code, record) && !glob::testFlags()->contains(370)) {
        if (const int exitCode = s3ForeignModuleExceptionExit(name, record))
            return exitCode;
    }
    s3String where;
    if (found) {
        // Forward slashes are needed for the comparison with the program path and for QFileInfo to
        // split off the file name. A function bar in C:\x\foo.dll becomes " in foo.dll: bar()"; in
        // the program itself it is just " in bar()".
        const s3String module = QString(record.modules[0]).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const s3String& function = record.functions[0];
        if (module == s3CrashTargetProgramPath())
            where = function.isEmpty() ? s3String() : QStringLiteral(" in %1()").arg(function);
        else if (function.isEmpty())
            where = QStringLiteral(" in %1").arg(QFileInfo(module).fileName());
        else
            where = QStringLiteral(" in %1: %2()").arg(QFileInfo(module).fileName(), function);
    }
    const int errorNumber = name == QLatin1String("std::bad_alloc") ? 329 : 1123;
    return s3FinishFatalError(errorNumber, QStringLiteral("Exception: ") + name + where, file, line, s3String());
}

// A fault on purpose, also in the sanitizer build.
__attribute__((no_sanitize("undefined"))) void s3PureCallHandler()
{
    // Volatile keeps the compiler from dropping the write. The resulting SIGSEGV reaches
    // signalHandler when it is installed.
    volatile int* nowhere = nullptr;
    *nowhere = 0;
    // Ends the process should the write not fault; SIGABRT is among the fatal signals too.
    std::abort();
}

void s3TestForeignModuleCrash(int depth)
{
    s3SetModuleDepthOverride(depth);
    // A fault inside the C library, called by a foreign library that the
    // program calls: the C library, the foreign one, then ours, each a frame
    // above the last. Depth 2 looks no further than the foreign library (its
    // fault), depth 3 finds the program above it (ours). Without that library
    // the C library is called straight from here.
    using Fill = int (*)(void*, int);
    const HMODULE foreign = LoadLibraryW(L"foreignmodule.dll");
    if (const auto fill = foreign ? reinterpret_cast<Fill>(GetProcAddress(foreign, "foreignModuleFill")) : nullptr) {
        fill(nullptr, 100);
    } else {
        // The volatile pointer forces a real call into the C library; a direct memset could be
        // expanded inline, and the fault would then lie in this program.
        void* (*volatile memoryFill)(void*, int, size_t) = std::memset;
        memoryFill(nullptr, 0, 100);
    }
    // Reached only if the fill returned without ending the process; 0 brings back the usual depth.
    s3SetModuleDepthOverride(0);
}

s3UniversalExceptionHandler::s3UniversalExceptionHandler()
{
    s3PrepareCrashReporter();
    // Test flag 191 leaves the signals alone, but the terminate handler below is installed either
    // way.
    if (!glob::testFlags()->contains(191)) {
        // An alternate stack lets the handler run after a stack overflow.
        static char* alternateStack = new char[1 << 16];
        stack_t stack{};
        stack.ss_sp = alternateStack;
        stack.ss_size = 1 << 16;
        sigaltstack(&stack, nullptr);
        struct sigaction action;
        std::memset(&action, 0, sizeof(action));
        action.sa_sigaction = signalHandler;
        // SA_SIGINFO selects the three-argument handler that receives the fault details, and
        // SA_ONSTACK makes it run on the alternate stack.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < 5; ++i)
            sigaction(fatalSignals[i], &action, &previousActions[i]);
        signalsInstalled = true;
    }
    previousTerminate = std::set_terminate(terminateHandler);
}

s3UniversalExceptionHandler::~s3UniversalExceptionHandler()
{
    // previousActions is filled only when the constructor installed the signal handlers; restoring
    // it otherwise would replace the current actions with zeroed ones.
    if (signalsInstalled) {
        for (int i = 0; i < 5; ++i)
            sigaction(fatalSignals[i], &previousActions[i], nullptr);
        signalsInstalled = false;
    }
    std::set_terminate(previousTerminate);
}
