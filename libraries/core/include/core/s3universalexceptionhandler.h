#pragma once

#include <core/s3string.h>

#include <QtGlobal>

// Turns what nothing else catches into the fatal path: fatal signals (on an
// alternate stack, so a stack overflow is reported too), exceptions that reach
// std::terminate, and pure virtual calls. One instance lives for the whole run.
class s3UniversalExceptionHandler
{
public:
    // Installs the signal handlers unless test flag 191 is set at that moment;
    // the terminate handler always.
    s3UniversalExceptionHandler();
    virtual ~s3UniversalExceptionHandler();
    Q_DISABLE_COPY(s3UniversalExceptionHandler)
};

// The names of exception codes ("ACCESS_VIOLATION"); empty for unknown codes.
s3String s3ExceptionCodeName(quint32 code);
// The exception code that stands for a fatal signal and its detail code.
quint32 s3ExceptionCodeOfSignal(int signalNumber, int detailCode);
// Reports an exception through the fatal path (1123; 329 for std::bad_alloc).
[[noreturn]] void s3ReportException(quint32 code, const s3String& name, const char* file, int line);
// A pure virtual call ends like an access violation.
[[noreturn]] void s3PureCallHandler();
