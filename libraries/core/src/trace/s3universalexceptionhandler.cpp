#include <core/s3assert.h>
#include <core/s3crashcontext.h>
#include <core/s3testflagset.h>
#include <core/s3universalexceptionhandler.h>

#include <QFileInfo>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <new>
#include <typeinfo>
#include <unistd.h>

namespace {

constexpr quint32 cppExceptionCode = 0xE06D7363;
const int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::terminate_handler previousTerminate = nullptr;
bool signalsInstalled = false;
struct sigaction previousActions[5];

struct CodeName
{
    quint32 code;
    const char* name;
};

const CodeName codeNames[] = {
    {0x80000001, "GUARD_PAGE_VIOLATION"},  {0x80000002, "DATATYPE_MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},            {0x80000004, "SINGLE_STEP"},
    {0xC0000005, "ACCESS_VIOLATION"},      {0xC0000006, "IN_PAGE_ERROR"},
    {0xC0000008, "INVALID_HANDLE"},        {0xC000001D, "ILLEGAL_INSTRUCTION"},
    {0xC000001E, "INVALID_LOCK_SEQUENCE"}, {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "INVALID_DISPOSITION"},   {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "FLOAT_DENORMAL_OPERAND"}, {0xC000008E, "FLOAT_DIVIDE_BY_ZERO"},
    {0xC000008F, "FLOAT_INEXACT_RESULT"},  {0xC0000090, "FLOAT_INVALID_OPERATION"},
    {0xC0000091, "FLOAT_OVERFLOW"},        {0xC0000092, "FLOAT_STACK_CHECK"},
    {0xC0000093, "FLOAT_UNDERFLOW"},       {0xC0000094, "INTEGER_DIVIDE_BY_ZERO"},
    {0xC0000095, "INTEGER_OVERFLOW"},      {0xC0000096, "PRIVILEGED_INSTRUCTION"},
    {0xC00000FD, "STACK_OVERFLOW"},        {0xC015000F, "SXS_EARLY_DEACTIVATION"},
    {0xC0150010, "SXS_INVALID_DEACTIVATION"},
};

// The code the abort signal stands for (a fatal application exit).
constexpr quint32 abortCode = 0x40000015;

void restoreDefaultSignals()
{
    for (int s : fatalSignals)
        std::signal(s, SIG_DFL);
}

void signalHandler(int signalNumber, siginfo_t* info, void* ucontext)
{
    // A second fault while reporting ends the process by the default action.
    restoreDefaultSignals();
    try {
        s3SaveSignalContext(ucontext);
        const quint32 code = s3ExceptionCodeOfSignal(signalNumber, info ? info->si_code : 0);
        s3String name = s3ExceptionCodeName(code);
        if (name.isEmpty() && signalNumber == SIGABRT)
            name = QStringLiteral("ABORT");
        if (name.isEmpty())
            name = QStringLiteral("0x%1").arg(code, 8, 16, QLatin1Char('0'));
        s3ReportException(code, name, "libraries/core/src/trace", __LINE__);
    } catch (...) {
    }
    s3ImmediateExit(-1);
}

s3String currentExceptionName()
{
    std::type_info* type = abi::__cxa_current_exception_type();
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
    std::free(demangled);
    return name;
}

[[noreturn]] void terminateHandler()
{
    std::set_terminate(previousTerminate ? previousTerminate : std::abort);
    try {
        const s3String name = currentExceptionName();
        if (name.isEmpty())
            s3PureCallHandler(); // terminate without an exception: a pure virtual call or the like
        s3SaveCurrentContext();
        s3ReportException(cppExceptionCode, name, "libraries/core/src/trace", __LINE__);
    } catch (...) {
    }
    s3ImmediateExit(-1);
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

quint32 s3ExceptionCodeOfSignal(int signalNumber, int detailCode)
{
    switch (signalNumber) {
    case SIGSEGV:
        return 0xC0000005;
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

void s3ReportException(quint32 code, const s3String& name, const char* file, int line)
{
    Q_UNUSED(code)
    // The first frame of this program names the function; the fatal path's
    // call stack shows the rest.
    const int errorNumber = name == QLatin1String("std::bad_alloc") ? 329 : 1123;
    ErrorAndExit(errorNumber, QStringLiteral("Exception: ") + name, QString::fromUtf8(file), line, s3String());
}

void s3PureCallHandler()
{
    volatile int* nowhere = nullptr;
    *nowhere = 0;
    std::abort();
}

s3UniversalExceptionHandler::s3UniversalExceptionHandler()
{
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
    if (signalsInstalled) {
        for (int i = 0; i < 5; ++i)
            sigaction(fatalSignals[i], &previousActions[i], nullptr);
        signalsInstalled = false;
    }
    std::set_terminate(previousTerminate);
}
