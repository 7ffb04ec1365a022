#pragma once

// The entry of winvyx: the temporary directory, the argument list, the DDE
// objects and the Qt platform before the application object exists; then the
// start-up, the main event loop, the clean-up, and the teardown in reverse
// order. Returns the process exit code: 0 after the quit path, 1 when the
// start failed.
int s3Main(int argc, char** argv);
