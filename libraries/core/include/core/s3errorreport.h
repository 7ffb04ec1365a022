#pragma once

#include <core/s3string.h>

#include <QStringList>

class QFile;
class s3File;

// The plain-text error report that the fatal path writes: program, machine,
// session, the error, the recent events, modules, registers, memory around
// the failing point and the call stack. Reports are appended, never trimmed.

// Writes one report; anything thrown ends in a box and exit -1.
void s3WriteErrorReportGuarded();
void s3WriteErrorReport();

// The file in the folder "errorReports" of the local settings directory, or empty.
s3String s3ErrorReportPath(bool forWriting);
// Appends the finished report to s3ErrorReportPath(true); false when there is
// no such path or its folder cannot be created (the caller falls back).
bool s3ErrorReportAppend(QFile& report);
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
s3String s3AssembleErrorReport();

bool s3OpenFallbackReportFile(const s3String& name, s3File& file);
void s3AppendFile(QFile& target, QFile& source);

// Program arguments with the values of secret options shown as "***".
QStringList s3MaskedArguments(const QStringList& arguments);
