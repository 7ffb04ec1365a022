#pragma once

#include <core/s3crashcontext.h>
#include <core/s3string.h>

#include <QtGlobal>

// Turns what nothing else catches into the fatal path: fatal signals (on an
// alternate stack, so a stack overflow is reported too), exceptions that reach
// std::terminate, and pure virtual calls. One instance lives for the whole run.
// The failing thread only hands over to the crash reporter (s3crashreporter.h),
// which names, locates and reports the exception.
class s3UniversalExceptionHandler
{
public:
    // Installs the signal handlers unless test flag 191 is set at that moment;
    // the terminate handler always. Prepares the crash reporter.
    s3UniversalExceptionHandler();
    virtual ~s3UniversalExceptionHandler();
    Q_DISABLE_COPY(s3UniversalExceptionHandler)
};

// The names of exception codes ("ACCESS_VIOLATION"); empty for unknown codes.
s3String s3ExceptionCodeName(quint32 code);
// The exception code that stands for a fatal signal and its detail code.
quint32 s3ExceptionCodeOfSignal(int signalNumber, int detailCode);
// The name a fatal signal is reported under.
s3String s3SignalExceptionName(int signalNumber, int detailCode);
// A pure virtual call ends like an access violation.
[[noreturn]] void s3PureCallHandler();

// In the crash reporter: reports an exception of the failing process through
// the fatal path (1123; 329 for std::bad_alloc), or with the foreign-module
// message when it arose in a module that is not the system's own. Returns the
// exit code of the failing process.
int s3ReportException(quint32 code, const s3String& name, const s3String& file, int line);
// Whether an exception arose in a foreign module and ends with the
// foreign-module message instead of the error report.
bool s3IsForeignModuleException(quint32 code, const s3FaultingModules& record);
// The foreign-module message, or empty when module 0 is unknown.
s3String s3ForeignModuleText(const s3String& name, const s3FaultingModules& record);
// Shows the foreign-module message; returns the exit code 1, or 0 (nothing
// done) when module 0 is unknown.
int s3ForeignModuleExceptionExit(const s3String& name, const s3FaultingModules& record);

// How many following modules the foreign-module rule looks at (1 or 2); 0
// for the normal depth.
int s3ModuleDepthOverride();
void s3SetModuleDepthOverride(int depth);
// A test hook: a fault inside a system library, with the module depth set.
void s3TestForeignModuleCrash(int depth);
