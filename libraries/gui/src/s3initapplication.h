#pragma once

// The start-up of the client after the application object exists and before
// the main event loop: the command line becomes the start-up option record,
// the process-wide services come up in a fixed order, and the first window
// opens (a test screen asked for by a test option, or the login window). The
// clean-up ends everything in a fixed order after the loop (or a failed start).
#include <core/s3string.h>

class s3Application;
class s3StartOptions;

// True when the main event loop may start; every failure has shown its
// message (in autotest mode: written it to the trace) before it returns false.
bool s3InitApplication(s3Application* application);
void s3CleanupApplication();

// Waits (non-modal box titled "Vozu ERP") until a debugger traces the process
// and breaks into it; false when the user cancelled.
bool s3WaitForDebugger();
// The Qt libraries against the version built for, then the meta types and the
// client's own resources; false with the box's text.
bool s3InitQtRuntime(s3String& errorText);
// A test screen (or test widget) asked for by a test option; failed is set when
// the one asked for did not open. False when no test option was given.
bool s3OpenStartupTestScreen(const s3StartOptions& options, bool& failed);
bool s3OpenStartupTestWidget(const s3StartOptions& options, bool& failed);

// The client's hooks into the core: window facts and typed-character
// permission for the recent-messages ring, the foreground window's title and
// the application's part of error reports, the model-to-frame lookups.
void s3InstallClientHooks();

// The application's part of an error report: "ServerConnections = " with the
// number of connected connections, an empty line and the open screens.
s3String s3AppErrorReportText();
// Eight hex digits of the model and a marker of its current frame; two blanks
// in autotest mode and without a model.
s3String s3WindowTraceText(const class s3EventModel* model);
