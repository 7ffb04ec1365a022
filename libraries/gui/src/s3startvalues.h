#pragma once

// Process-wide values that the start-up takes from the command line and that
// later components read: the login window, the end of the login, the command
// overview. They live until the program ends.
#include <core/s3string.h>

#include <QSet>

class s3Settings;

struct s3StartValues
{
    s3String server;           // the server entry the login selects first
    s3String command;          // run once after login
    s3String userCommandsFile; // the user's own command page
    s3String ddeServerName;
    s3String datum;           // goes to the per-user options at login
    s3String languageIniFile; // the languages the login window offers
    s3String startDir;        // the current directory right after the style was set
    bool automaticLogin = false;
};

namespace glob {
s3StartValues* startValues();
// Feature names switched on or off from the command line; read by the
// component that tests a feature.
QSet<s3String>* experimentalFeatures();
QSet<s3String>* disabledFeatures();
// The automatic test's settings ("autotest.ini"); null outside autotest mode.
s3Settings*& autotestSettings();
// Whether tables offer locked columns (read by the Qt-look table).
bool& tableLockedColumns();
} // namespace glob
