#pragma once

// How addresses that are not shown inside a screen reach the user: chosen at
// start from the main ini file (group "WWW", keys "stdbrowser" and "browser")
// and again after login when the server names a browser. The manager keeps one
// way (s3activatebrowser.h) and routes every load to it, except "mailto:"
// links, which go to the desktop's mail program, and addresses for the command
// overview, which its own browser pane shows when it has one. A choice that
// fails leaves the way chosen before in place.
#include "commands/s3activatebrowser.h"

#include <core/s3string.h>

#include <memory>

enum s3BrowserLoadTarget { NEW_BROWSER = 0,
                           CURRENT_BROWSER = 1,
                           COMMANDOVERVIEW = 2 };
using s3BrowserTarget = s3BrowserLoadTarget;

// A known browser: its id, how it is addressed (0 not usable, 1 DDE, 2 started
// as a program), its name and its program file.
struct s3KnownBrowser
{
    s3ActivateBrowserID id = s3ActivateBrowserID::UNKNOWN;
    int kind = 0;
    s3String name = s3Literal("UNKNOWN");
    s3String programFile;
};

// Only static members: the way lives until the clean-up removes it.
class s3BrowserManager
{
public:
    // Chooses the way; true when a way is set (the old one stays on failure).
    static bool initWWWBrowser(bool useDefaultProgram, s3String browserFileName, const s3String& foundIn);
    // The start-up's choice from the main ini file.
    static bool initFromMainIni();
    static void load(const s3String& clientDirectory, const s3String& url, s3BrowserLoadTarget target);
    static bool usesBrowserControl();
    static s3KnownBrowser findKnownBrowser(const s3String& programFile);
    static bool openMail(const s3String& url);
    // The current way; null before the first choice.
    static s3ActivateBrowser* activation();
    // Puts a way in place (the manager owns it); null removes the way.
    static void setActivation(std::unique_ptr<s3ActivateBrowser> way);
    static const char* loadTargetText(s3BrowserLoadTarget target);
};
