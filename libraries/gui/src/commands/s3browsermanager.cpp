/*
 * Decides how the client shows web addresses and keeps the one way in use. initWWWBrowser turns
 * the settings into an s3ActivateBrowser and puts it into the static slot behind way(), which
 * activation, usesBrowserControl and load read. load sends an address to one of three places: mail
 * to the desktop, an address meant for the command overview to its browser pane, and the rest to
 * the way in use. Until a way has been set, load does nothing with that rest.
 */
#include "commands/s3browsermanager.h"

#include "commands/commandovervieweventmodel.h"
#include "widget/s3servicefunctions.h"
#include "widget/browser/s3browser.h"

#include <core/s3messagedictionary.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QDesktopServices>
#include <QUrl>

namespace {

// Created on first use and handed out by reference, so callers can both read and replace it.
// Assigning to it destroys the previous way.
std::unique_ptr<s3ActivateBrowser>& way()
{
    static std::unique_ptr<s3ActivateBrowser> current;
    return current;
}

// The desktop's opener stands for "the program registered for web pages"
// where the system registers none of its own.
const char kDesktopOpener[] = "xdg-open";

} // namespace

// The manager keeps the ownership. The pointer is good until setActivation or an initWWWBrowser
// with a different choice replaces the way, and it is null before the first one is set.
s3ActivateBrowser* s3BrowserManager::activation()
{
    return way().get();
}

void s3BrowserManager::setActivation(std::unique_ptr<s3ActivateBrowser> next)
{
    way() = std::move(next);
}

const char* s3BrowserManager::loadTargetText(s3BrowserLoadTarget target)
{
    switch (target) {
    case NEW_BROWSER: return "NEW_BROWSER";
    case CURRENT_BROWSER: return "CURRENT_BROWSER";
    case COMMANDOVERVIEW: return "COMMANDOVERVIEW";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

// Takes the first row that fits, ignoring case: either the text contains the program name, as a
// full path to Firefox.exe does, or it equals the name once .exe is added, as chrome does. Without
// a match a default row comes back, and initWWWBrowser recognises the miss by the id UNKNOWN.
s3KnownBrowser s3BrowserManager::findKnownBrowser(const s3String& programFile)
{
    // The second column selects the way in initWWWBrowser: 1 is DDE, 2 the desktop's opener or a
    // started program, and 0 none, so MicrosoftEdge.exe is recognised but gets no way.
    static const s3KnownBrowser table[] = {
        {s3ActivateBrowserID::IEXPLORER, 1, s3Literal("IEXPLORE"), s3Literal("iexplore.exe")},
        {s3ActivateBrowserID::FIREFOX, 2, s3Literal("Mozilla Firefox"), s3Literal("firefox.exe")},
        {s3ActivateBrowserID::SEAMONKEY, 2, s3Literal("SeaMonkey"), s3Literal("seamonkey.exe")},
        {s3ActivateBrowserID::EDGE, 2, s3Literal("Microsoft Edge"), s3Literal("LaunchWinApp.exe")},
        {s3ActivateBrowserID::EDGE, 0, s3Literal("Microsoft Edge"), s3Literal("MicrosoftEdge.exe")},
        {s3ActivateBrowserID::CHROME, 2, s3Literal("Google Chrome"), s3Literal("chrome.exe")},
    };
    for (const s3KnownBrowser& row : table) {
        if (programFile.contains(row.programFile, Qt::CaseInsensitive) ||
            row.programFile.compare(programFile + s3Literal(".exe"), Qt::CaseInsensitive) == 0)
            return row;
    }
    return s3KnownBrowser();
}

bool s3BrowserManager::initWWWBrowser(bool useDefaultProgram, s3String browserFileName, const s3String& foundIn)
{
    // The own window is the choice when neither the default program nor a file is asked for. This
    // is settled before browserFileName is overwritten below.
    const bool useControl = !useDefaultProgram && browserFileName.isEmpty();
    bool desktopOpener = false;
    if (useDefaultProgram) {
        browserFileName = s3GetDefaultProgram(s3Literal(".html"));
        if (browserFileName.isEmpty()) {
            browserFileName = s3Literal(kDesktopOpener);
            desktopOpener = true;
        }
    }
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("s3BrowserManager::initWWWBrowser()%1 (gefunden in %2)")
                            .arg(s3FormatKeyValue(s3Literal("browserFileName"), browserFileName) + s3Literal(" ") +
                                     s3FormatKeyValue(s3Literal("useBrowserControl"), useControl),
                                 !useDefaultProgram && !useControl ? foundIn : s3Literal("Registry")));
    // The same choice again leaves the way alone, and with it an open window or DDE conversations.
    if (s3ActivateBrowser* current = way().get()) {
        if ((useControl && current->browserId() == s3ActivateBrowserID::CONTROL) ||
            (!browserFileName.isEmpty() && browserFileName == current->fileName()))
            return true;
    }
    // The new way is made first: a choice that fails keeps the working one.
    std::unique_ptr<s3ActivateBrowser> next;
    if (useControl) {
        next = std::make_unique<s3ActivateBrowserControl>();
    } else if (desktopOpener) {
        // The table has no row for xdg-open, so this case has to come before the lookup, which
        // would refuse it.
        next = std::make_unique<s3ActivateBrowserDefaultProgram>(s3ActivateBrowserID::UNKNOWN, browserFileName);
    } else {
        const s3KnownBrowser entry = findKnownBrowser(browserFileName);
        if (glob::testFlag(121))
            glob::traceLine(s3Literal("s3BrowserManager::initWWWBrowser() browserName=%1").arg(entry.name));
        if (entry.id == s3ActivateBrowserID::UNKNOWN) {
            s3BrowserError(s3GetMessageText(4305) + s3Literal(" (") + foundIn + s3Literal(")\n") + browserFileName +
                           s3Literal("\n") + s3GetMessageText(4102) + s3Literal("\n") + s3GetMessageText(4103) +
                           s3Literal(":\nMozilla Firefox, Microsoft Internet Explorer, Microsoft Edge, Seamonkey, "
                                     "Google Chrome"));
            return false;
        }
        // Edge is accepted only as the default program, where the desktop's opener starts it;
        // naming its file in the settings ends in a box.
        if (entry.id == s3ActivateBrowserID::EDGE && !useDefaultProgram) {
            s3BrowserError(s3GetMessageText(10747) + s3Literal("\n(") + foundIn + s3Literal(")\n") +
                           s3GetMessageText(10748));
            return false;
        }
        if (entry.kind == 1)
            next = std::make_unique<s3ActivateBrowserDDE>(entry.id, browserFileName);
        else if (entry.kind == 2 && useDefaultProgram)
            next = std::make_unique<s3ActivateBrowserDefaultProgram>(entry.id, browserFileName);
        else if (entry.kind == 2)
            next = std::make_unique<s3ActivateBrowserCommandLine>(entry.id, browserFileName);
        else
            return false;
    }
    next->setFoundIn(foundIn);
    // This destroys the previous way; if that was the client's own window, its destructor closes
    // the window.
    way() = std::move(next);
    return true;
}

bool s3BrowserManager::initFromMainIni()
{
    // A set stdbrowser outweighs browser, whose value initWWWBrowser then overwrites. With neither
    // entry the choice is the client's own window.
    s3Settings settings(2, s3Literal("WWW"));
    return initWWWBrowser(settings.readBool(s3Literal("stdbrowser"), false),
                          settings.read(s3Literal("browser"), s3String()), s3Settings::mainFileName());
}

bool s3BrowserManager::usesBrowserControl()
{
    // The first test covers the time before a way is set.
    return way() && way()->browserId() == s3ActivateBrowserID::CONTROL;
}

bool s3BrowserManager::openMail(const s3String& url)
{
    const QUrl address(QUrl::fromPercentEncoding(url.toUtf8()), QUrl::TolerantMode);
    if (!QDesktopServices::openUrl(address)) {
        s3BrowserError(s3GetMessageText(4307) + s3Literal("\n(") + url + s3Literal(")"));
        return false;
    }
    return true;
}

void s3BrowserManager::load(const s3String& clientDirectory, const s3String& url, s3BrowserLoadTarget target)
{
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("s3BrowserManager::load(%1)")
                            .arg(s3FormatKeyValue(s3Literal("browserLoadTargetAsString"), QLatin1String(loadTargetText(target))) +
                                 s3Literal(" ") + s3FormatKeyValue(s3Literal("URL"), url) + s3Literal(" ") +
                                 s3FormatKeyValue(s3Literal("clientDirectory"), clientDirectory)));
    // Tested before the target, so mail does not land in the overview's pane.
    if (url.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        openMail(url);
        return;
    }
    if (target == COMMANDOVERVIEW) {
        commandOverviewEventModel* overview = commandOverviewEventModel::instance();
        // Without an overview, or when its pane is not shown or not found, the address falls
        // through to the way in use, which is then not asked for a new window.
        s3Browser* pane = overview != nullptr && overview->showBrowser() ? overview->findBrowser() : nullptr;
        if (pane != nullptr) {
            // A temporary object, needed for its bauURL; it has opened no window, so its
            // destructor closes none.
            const s3ActivateBrowserControl builder;
            pane->setUrl(builder.bauURL(clientDirectory, url));
            return;
        }
    }
    if (way())
        way()->loadURL(clientDirectory, url, target == NEW_BROWSER);
}
