#pragma once

#include <core/s3string.h>

#include <QDebug>
#include <QLoggingCategory>

// The log of a helper program: one file beside its input, one line per
// message, opened and closed for every message so that another program can
// read it while the helper runs.

// Names the log file and installs the message handler (once per process).
// With `truncate` an existing file is emptied; a missing one is made by the
// first message. A file that is the given `inputFile` is never emptied.
void setLogFile(const s3String& folder, const s3String& fileName, bool truncate,
                const s3String& inputFile = s3String());
// The category name must live as long as the program (a string literal).
void setLogCategory(const char* name);
void clearLogCategory();
const char* logCategory();
void setDebugLogging(bool enabled);
// The path of the named log file, empty when none is named.
s3String logFilePath();

QDebug logDebug();
QDebug logInfo();
QDebug logWarning();
QDebug logCritical();
QDebug logDebug(const char* category);
QDebug logInfo(const char* category);
QDebug logWarning(const char* category);
QDebug logCritical(const char* category);
QDebug logDebug(const QLoggingCategory& category);
QDebug logInfo(const QLoggingCategory& category);
QDebug logWarning(const QLoggingCategory& category);
QDebug logCritical(const QLoggingCategory& category);

void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);
