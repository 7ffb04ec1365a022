#pragma once

#include <core/s3string.h>

#include <QStringList>

class QFile;
class s3File;

// The plain-text error report that the fatal path writes: program, machine,
// session, the error, the recent events, modules, registers, memory around
// the failing point and the call stack. Reports are appended, never trimmed.

// Where a report goes: the named file (s3ErrorReportPath(true) of the failing
// process), or when it is empty the fallback files "SYS.FEHL" and "winsysflog"
// in the client directory's "tmp/", in "tmp/" or in the working directory.
struct s3ErrorReportTarget
{
    s3String path;
    s3String clientDir;
};

// Writes one report (the text, then the call stack); anything thrown ends in
// the box of message 3748. Both run in the crash reporter.
void s3WriteErrorReportGuarded(const s3String& text, const s3ErrorReportTarget& target);
void s3WriteErrorReport(const s3String& text, const s3ErrorReportTarget& target);

// What decides where a report goes, besides the working directory (whether
// the program runs from a local installation).
struct s3ErrorReportPlace
{
    s3String settingsDir; // the local settings directory
    s3String serverHostName;
    s3String clientDir;
    bool fetchable = false;
};
// This process's place now.
s3ErrorReportPlace s3CurrentErrorReportPlace();

// The file in the folder "errorReports" of the local settings directory, or empty.
s3String s3ErrorReportPath(bool forWriting);
// The same for a given place: the reporter's, handed over by the failing process.
s3String s3ErrorReportPath(const s3ErrorReportPlace& place, bool forWriting);
// Appends the finished report to the named file; false when there is no name
// or its folder cannot be created (the caller falls back).
bool s3ErrorReportAppend(QFile& report, const s3String& path);
bool s3ErrorReportExists();
void s3ErrorReportRemove();
void s3ErrorReportSetFetchable();
bool s3ErrorReportFetchable();

void s3SetProgramArguments(const QStringList& arguments);
QStringList s3ProgramArguments();
// The folder the client started in; empty in programs that do not set it.
void s3SetGuiDir(const s3String& dir);

// The hook the client installs: server connections and open event models.
using s3ErrorReportHookFunction = s3String (*)();
void s3SetErrorReportHook(s3ErrorReportHookFunction hook);
s3String s3ErrorReportHook();

s3String s3GpuDescription();
bool s3IsListedModule(const s3String& path, bool ownOnly);
s3String s3ModuleVersions();
s3String s3ModuleVersionLine(const s3String& path);
// The report's parts: what the failing process knows up to the user line,
// then its rings, active window and open screens; the machine's part
// (modules, registers, memory) is read from the crash target.
s3String s3ErrorReportHead();
s3String s3ErrorReportEvents();
s3String s3ErrorReportMachine();
// The whole text but the call stack, in one process.
s3String s3AssembleErrorReport();

bool s3OpenFallbackReportFile(const s3String& name, const s3String& clientDir, s3File& file);
void s3AppendFile(QFile& target, QFile& source);

// Program arguments with the values of secret options shown as the one mask (s3SecretMask).
QStringList s3MaskedArguments(const QStringList& arguments);
