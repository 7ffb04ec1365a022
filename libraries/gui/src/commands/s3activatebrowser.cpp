/*
 * Shows an address in one of four ways: in the client's own window, by starting a browser program,
 * through the desktop's opener or by DDE. Each way's loadURL builds the address with bauURL, which
 * settles whether the text is a URL, a file or neither and then calls the virtual adjustUrl of the
 * way in use. loadURL returns nothing, so a failure that is reported comes as an s3BrowserError
 * box. The own window and the DDE conversations are kept between loads and looked at again on each
 * load, because the window or the browser can be closed in the meantime.
 */
#include "commands/s3activatebrowser.h"

#include "dialog/s3messagebox.h"
#include "dialog/s3windowopeners.h"
#include "frame/s3docwindow.h"
#include "model/browsereventmodel.h"
#include "widget/browser/s3browser.h"

#include <core/s3assert.h>
#include <core/s3executeprogram.h>
#include <core/s3messagedictionary.h>
#include <core/s3pathutil.h>
#include <core/s3stringtokenizer.h>
#include <core/s3systemqueries.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QDesktopServices>
#include <QThread>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

void traceLoad(const char* function, const void* self, const s3String& clientDirectory, const s3String& url,
               bool newWindow)
{
    // The flag is tested before the text is put together, so a load without tracing costs no
    // formatting.
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("%1(this=%2,%3)")
                            .arg(QLatin1String(function), s3String::hex(self),
                                 s3FormatKeyValue(s3Literal("newWindow"), newWindow) + s3Literal(" ") +
                                     s3FormatKeyValue(s3Literal("URL"), url) + s3Literal(" ") +
                                     s3FormatKeyValue(s3Literal("clientDirectory"), clientDirectory)));
}

s3String withBackslashesTurned(s3String url)
{
    url.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return url;
}

} // namespace

void s3BrowserError(const s3String& text)
{
    s3ErrorBox(nullptr, s3Literal("browserError"), text, false);
}

bool s3IsFileUrl(const s3String& url)
{
    return url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

// Counts the slashes or backslashes right after the five characters of "file:" and decides by that
// run; a text without this prefix, or an n of 0 or less, stays as it is.
void s3InsertFileUrlSlashes(s3String& url, int n)
{
    if (n <= 0 || !s3IsFileUrl(url))
        return;
    int count = 0;
    while (5 + count < url.size() && (url.at(5 + count) == QLatin1Char('/') || url.at(5 + count) == QLatin1Char('\\')))
        ++count;
    if (count > n)
        return;
    if (count == n && url.indexOf(QLatin1Char(':'), 5) == 5 + count + 1)
        return;
    url.insert(5, QString(n, QLatin1Char('/')));
}

s3ActivateBrowser::s3ActivateBrowser(s3ActivateBrowserID id, const s3String& fileName)
    : m_browserId(id), m_fileName(fileName)
{
}

s3ActivateBrowser::~s3ActivateBrowser() = default;

// Tries the cases in order: a URL, an absolute path, no client directory to resolve against, and
// last a path relative to that directory. The anchor is split off first because the file system
// knows the file only without it: manual.htm#k2 is looked up as manual.htm, and #k2 is put back
// behind the full path.
s3String s3ActivateBrowser::bauURL(const s3String& clientDirectory, const s3String& url) const
{
    const s3String t = url.unquoted();
    s3StringTokenizer tokens(t, s3Literal(" \t\n"));
    const s3String first = tokens.nextToken();
    const int hash = first.indexOf(QLatin1Char('#'));
    const s3String path = hash < 0 ? first : s3String(first.left(hash));
    const s3String anchor = hash < 0 ? s3String() : s3String(first.mid(hash));
    s3String result;
    if (s3IsUrl(t)) {
        result = t;
    } else if (!path.isEmpty() && QFileInfo(path).isAbsolute()) {
        result = s3Literal("file:") + t;
    } else if (clientDirectory.isEmpty()) {
        result = t;
    } else {
        const s3String full = s3ClientFilePath(path, clientDirectory);
        // A file must exist to become a file address; only names under help/ do without. Other
        // text goes on as it was given, so a bare host name is not turned into a file address.
        if (QFileInfo(full).isFile() || t.startsWith(QLatin1String("help/"), Qt::CaseInsensitive))
            result = s3Literal("file:") + full + anchor;
        else
            result = url;
    }
    // Runs last, so that the adjustment sees the finished address, including the file: prefix that
    // s3InsertFileUrlSlashes looks for.
    result = adjustUrl(result);
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("s3ActivateBrowser::bauURL(this=%1) = %2").arg(s3String::hex(this), result));
    return result;
}

s3ActivateBrowserControl::s3ActivateBrowserControl() : s3ActivateBrowser(s3ActivateBrowserID::CONTROL, s3String())
{
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("s3ActivateBrowserControl::s3ActivateBrowserControl(this=%1)").arg(s3String::hex(this)));
}

s3ActivateBrowserControl::~s3ActivateBrowserControl()
{
    // The QPointer turns null when the model is destroyed, so the frame is asked for only while
    // the model lives.
    if (!m_browserModel.isNull())
        delete m_browserModel->aktFrame();
}

s3String s3ActivateBrowserControl::adjustUrl(const s3String& url) const
{
    return withBackslashesTurned(url);
}

void s3ActivateBrowserControl::loadURL(const s3String& clientDirectory, const s3String& url, bool newWindow)
{
    traceLoad("s3ActivateBrowserControl::loadURL", this, clientDirectory, url, newWindow);
    s3Browser* pane = nullptr;
    // A pane found here is reused. A window is opened on request, when there is none yet or its
    // model is gone, and when the model no longer finds a browser in it.
    if (!newWindow && !m_browserModel.isNull())
        pane = m_browserModel->findBrowser();
    if (pane == nullptr) {
        if (glob::testFlag(121))
            glob::traceLine(s3Literal("s3ActivateBrowserControl::loadURL(this=%1) Browserfenster wird geoeffnet")
                                .arg(s3String::hex(this)));
        s3EventModel* model = nullptr;
        s3IWidget* widget = nullptr;
        s3String error;
        if (!s3OpenBrowserWindow(model, widget, error)) {
            // An empty text means there is nothing to report; the load then ends without a box.
            if (!error.isEmpty())
                s3BrowserError(error);
            return;
        }
        // From here on this window is the one that is reused and that the destructor closes; one
        // opened before it is no longer tracked.
        m_browserModel = qobject_cast<browserEventModel*>(model);
        pane = dynamic_cast<s3Browser*>(widget);
        // With flag 199 the new window is ended at once and no address is loaded.
        if (glob::testFlag(199) && !m_browserModel.isNull()) {
            m_browserModel->endModel();
            return;
        }
    }
    if (pane == nullptr || m_browserModel.isNull())
        return;
    pane->setUrl(bauURL(clientDirectory, url));
    s3SetForegroundWindow(m_browserModel->aktFrame());
}

QStringList s3ActivateBrowserCommandLine::arguments(const s3String& url, bool newWindow)
{
    QStringList arguments;
    if (newWindow)
        arguments << QStringLiteral("-new-window");
    arguments << url;
    return arguments;
}

s3String s3ActivateBrowserCommandLine::adjustUrl(const s3String& url) const
{
    s3String adjusted = url;
    if (m_browserId == s3ActivateBrowserID::FIREFOX || m_browserId == s3ActivateBrowserID::SEAMONKEY)
        s3InsertFileUrlSlashes(adjusted, 3);
    else if (m_browserId == s3ActivateBrowserID::CHROME)
        s3InsertFileUrlSlashes(adjusted, 2);
    return adjusted;
}

void s3ActivateBrowserCommandLine::loadURL(const s3String& clientDirectory, const s3String& url, bool newWindow)
{
    traceLoad("s3ActivateBrowserCommandLine::loadURL", this, clientDirectory, url, newWindow);
    if (m_fileName.isEmpty())
        return;
    // The address is one argument of its own: no quote in it can add a switch.
    s3String error;
    if (!s3ExecuteProgramDetached(m_fileName, arguments(bauURL(clientDirectory, url), newWindow), &error))
        s3BrowserError(s3GetMessageText(3674) + s3Literal("\n(") + m_fileName + s3Literal(")\n(") + m_foundIn +
                       s3Literal(")"));
}

void s3ActivateBrowserDefaultProgram::loadURL(const s3String& clientDirectory, const s3String& url, bool newWindow)
{
    traceLoad("s3ActivateBrowserDefaultProgram::loadURL", this, clientDirectory, url, newWindow);
    const QUrl address(bauURL(clientDirectory, url), QUrl::TolerantMode);
    // A missing local file is reported here with its path, before the opener is involved.
    // toLocalFile leaves the anchor out, so a.htm#k2 is checked as a.htm.
    if (address.isLocalFile() && !QFileInfo::exists(address.toLocalFile())) {
        s3BrowserError(s3GetMessageText(25) + s3Literal("\n\n") +
                       QDir::toNativeSeparators(address.toLocalFile()));
        return;
    }
    if (!QDesktopServices::openUrl(address))
        s3BrowserError(s3GetMessageText(10749) + s3Literal("\n(") + m_fileName + s3Literal(")"));
}

s3ActivateBrowserDDE::s3ActivateBrowserDDE(s3ActivateBrowserID browserID, const s3String& fileName)
    : s3ActivateBrowser(browserID, fileName)
{
    ASSERT(1111, browserID == s3ActivateBrowserID::IEXPLORER);
}

s3String s3ActivateBrowserDDE::adjustUrl(const s3String& url) const
{
    s3String adjusted = url;
    // Unless flag 166 is set, file addresses and texts that are not URLs lose their anchor, while
    // web addresses keep theirs: file:C:\help\a.htm#k2 leaves as file:C:/help/a.htm.
    if ((s3IsFileUrl(adjusted) || !s3IsUrl(adjusted)) && !glob::testFlag(166)) {
        const int hash = adjusted.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            adjusted.truncate(hash);
    }
    return withBackslashesTurned(adjusted);
}

s3ActivateBrowserDDE::~s3ActivateBrowserDDE() = default;

namespace {
const char* const kExplorerService = "IEXPLORE";
// A conversation with the browser on the topic: the one held while it is
// connected, else a new one; null while the browser does not answer.
void refreshExplorerConversation(std::unique_ptr<DDEConversation>& conversation, const char* topic)
{
    // release() gives the held conversation to the call and reset() takes over what comes back, so
    // it has a single owner whether it is the old one or a new one.
    conversation.reset(GetValidConversation(conversation.release(), s3String(kExplorerService), s3String(topic)));
}
} // namespace

void s3ActivateBrowserDDE::loadURL(const s3String& clientDirectory, const s3String& url, bool newWindow)
{
    traceLoad("s3ActivateBrowserDDE::loadURL", this, clientDirectory, url, newWindow);
    if (m_fileName.isEmpty())
        return;
    // The limit holds for what goes out: the built address can be longer than the given one.
    const s3String address = bauURL(clientDirectory, url);
    // Checked before any DDE call, so an address of 256 characters or more ends here without
    // starting the browser.
    if (address.size() > kMaxDdeUrl) {
        s3BrowserError(s3GetMessageText(18) + s3Literal("\n(") + address + s3Literal(")"));
        return;
    }
    if (!DDECore::exists()) {
        s3BrowserError(s3GetMessageText(3675));
        return;
    }
    // The WWW_Version conversation only serves to find out whether the browser is running; no
    // request is sent on it.
    refreshExplorerConversation(m_versionConversation, "WWW_Version");
    if (m_versionConversation == nullptr) {
        if (glob::testFlag(121))
            glob::traceLine(s3Literal("s3ActivateBrowserDDE::loadURL(this=%1) Browser wird gestartet").arg(s3String::hex(this)));
        s3String error;
        if (!s3ExecuteProgram(m_fileName, s3String(), s3String(), false, &error)) {
            s3BrowserError(s3GetMessageText(3674) + s3Literal("\n(") + m_fileName + s3Literal(")\n(") + m_foundIn +
                           s3Literal(")"));
            return;
        }
        // The browser needs a moment to offer its topics: the first answer ends the wait.
        m_versionConversation.reset(
            WaitForValidConversation(20, nullptr, s3String(kExplorerService), s3Literal("WWW_Version")));
        // Another half second for the browser to get ready. It blocks the calling thread and is
        // also spent when the wait brought no conversation.
        QThread::msleep(500);
    }
    if (m_versionConversation == nullptr) {
        s3BrowserError(s3GetMessageText(3675));
        return;
    }
    openUrl(address);
}

// Shared by WWW_OpenURL (id 0) and WWW_Activate (id 1); the id goes into the callback object and
// comes back through ddeEvent to callBack. False stands for a missing conversation.
bool s3ActivateBrowserDDE::request(std::unique_ptr<DDEConversation>& conversation, const char* topic,
                                   const s3String& item, int id)
{
    refreshExplorerConversation(conversation, topic);
    if (conversation == nullptr)
        return false;
    // The library owns a started request until its end; one that did not go out is ours.
    auto* transaction = new s3RequestTrans(new s3DdeCallBack_ddeEventProg(this, id), conversation.get(), item, CF_TEXT);
    if (!transaction->started())
        delete transaction;
    return true;
}

void s3ActivateBrowserDDE::openUrl(const s3String& item)
{
    if (!request(m_openUrlConversation, "WWW_OpenURL", item, 0))
        s3BrowserError(s3GetMessageText(3675));
}

int s3ActivateBrowserDDE::ddeEvent(const DDECompleteDcliEvt& event, int number)
{
    callBack(event, number);
    return 0;
}

void s3ActivateBrowserDDE::callBack(const DDECompleteDcliEvt& event, int id)
{
    ASSERT(1111, id == 0 || id == 1);
    // The end of WWW_Activate needs no follow-up; going on would read its answer as one to
    // WWW_OpenURL and could ask for the activation again.
    if (id != 0)
        return;
    // The browser's answer: the window it opened, -2 when it wants to be brought up.
    const qint32 window = qint32(event.dataAsDword(0xFFFFFFFFu));
    if (window == -2 && !request(m_activateConversation, "WWW_Activate", s3Literal("0xFFFFFFFF,0x0"), 1))
        s3BrowserError(s3GetMessageText(3675));
}
