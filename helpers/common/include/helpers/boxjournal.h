#pragma once

// When the environment variable WINVYX_BOX_JOURNAL names a file, every
// message box the program shows is appended to that file as one JSON line
// (title, text, icon, buttons) and closed at once with its default button,
// so that a program run by a script or a test never waits for a person.
// Call once after the application object exists.
void installBoxJournal();
