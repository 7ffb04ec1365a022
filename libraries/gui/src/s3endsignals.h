#pragma once

// An ending asked for from outside (SIGTERM, SIGINT, SIGHUP: a log-out, a
// service manager, Ctrl+C in a terminal) takes the program's own way out, as
// the last window's Exit does: the main event loop ends, the clean-up closes
// the connections, removes the temporary folder and leaves the user's
// settings as they are. The handler only writes the signal's number into a
// pipe; the event loop reads it there. A further signal while the program
// ends changes nothing.
namespace s3EndSignals {

// Takes the three signals (not one the program was started to ignore). Call
// first in the program's entry: a signal that comes before the event loop
// waits in the pipe.
void install();
// Reads the pipe in the event loop; call once the application object exists.
void watch();
// The signal that asked for the end, 0 while none did.
int requested();
// After the clean-up: ends the browser engine's helper processes and waits
// for them, then ends the process by the signal that asked for the end, so
// that whoever started it sees how it ended. Returns when none did.
void endBySignal();

} // namespace s3EndSignals
