#pragma once

// The ways in which the client shows an address outside a screen: a browser
// window of the client itself, a known browser started with the address, the
// desktop's opener, or Internet Explorer over DDE. The browser manager keeps
// one of them. Each first turns the text it is given into an address with
// bauURL, which resolves file names in the client directory and help files.
#include <core/s3string.h>

#include <dde/ddeconversation.h>

#include <QPointer>
#include <QStringList>

#include <memory>

#include "model/browsereventmodel.h"

// Browser identifications.
enum class s3ActivateBrowserID { UNKNOWN = 0,
                                 CONTROL = 1,
                                 IEXPLORER = 2,
                                 FIREFOX = 3,
                                 SEAMONKEY = 4,
                                 EDGE = 5,
                                 CHROME = 6 };

class s3ActivateBrowser
{
public:
    s3ActivateBrowser(s3ActivateBrowserID id, const s3String& fileName);
    virtual ~s3ActivateBrowser();
    Q_DISABLE_COPY(s3ActivateBrowser)

    virtual void loadURL(const s3String& clientDirectory, const s3String& url, bool newWindow) = 0;
    virtual s3String adjustUrl(const s3String& url) const = 0;

    // The address to open: quotes taken off, a file of the client directory or
    // an absolute path as a file address (with its anchor), a help file even
    // when it is missing; then the way's own adjustment.
    s3String bauURL(const s3String& clientDirectory, const s3String& url) const;

    s3ActivateBrowserID browserId() const { return m_browserId; }
    const s3String& fileName() const { return m_fileName; }
    const s3String& foundIn() const { return m_foundIn; }
    void setFoundIn(const s3String& foundIn) { m_foundIn = foundIn; }

protected:
    s3ActivateBrowserID m_browserId;
    s3String m_fileName;
    s3String m_foundIn;
};

// The client's own browser window; reuses the window it opened last unless a
// new one is asked for.
class s3ActivateBrowserControl : public s3ActivateBrowser
{
public:
    s3ActivateBrowserControl();
    ~s3ActivateBrowserControl() override;
    void loadURL(const s3String& clientDirectory, const s3String& url, bool newWindow) override;
    s3String adjustUrl(const s3String& url) const override;
    browserEventModel* browserModel() const { return m_browserModel.data(); }

private:
    QPointer<browserEventModel> m_browserModel;
};

// A known browser started as a program, the address one argument of its own.
class s3ActivateBrowserCommandLine : public s3ActivateBrowser
{
public:
    using s3ActivateBrowser::s3ActivateBrowser;
    void loadURL(const s3String& clientDirectory, const s3String& url, bool newWindow) override;
    s3String adjustUrl(const s3String& url) const override;
    // The arguments the program gets: " -new-window" for a new window, then
    // the address, never split or read by a shell.
    static QStringList arguments(const s3String& url, bool newWindow);
};

// The desktop's opener for web pages.
class s3ActivateBrowserDefaultProgram : public s3ActivateBrowser
{
public:
    using s3ActivateBrowser::s3ActivateBrowser;
    void loadURL(const s3String& clientDirectory, const s3String& url, bool newWindow) override;
    s3String adjustUrl(const s3String& url) const override { return url; }
};

// Internet Explorer, addressed over DDE ("IEXPLORE", topics "WWW_Version",
// "WWW_OpenURL" and "WWW_Activate"). Started without arguments when it does not
// answer, then waited for: up to 20 attempts half a second apart, blocking.
// The conversations stay open between loads and are checked before each use.
class s3ActivateBrowserDDE : public s3ActivateBrowser, public ddeEventProg
{
public:
    s3ActivateBrowserDDE(s3ActivateBrowserID id, const s3String& fileName);
    ~s3ActivateBrowserDDE() override;
    void loadURL(const s3String& clientDirectory, const s3String& url, bool newWindow) override;
    s3String adjustUrl(const s3String& url) const override;
    // Asks the browser to open the address (WWW_OpenURL); the answer comes later.
    void openUrl(const s3String& item);
    // The end of a request: 0 of WWW_OpenURL (an answer of -2 asks for the
    // window to be brought up: WWW_Activate), 1 of WWW_Activate.
    void callBack(const DDECompleteDcliEvt& event, int id);
    int ddeEvent(const DDECompleteDcliEvt& event, int number) override;
    // The longest address a DDE request carries.
    static constexpr int kMaxDdeUrl = 255;

private:
    // A request on the conversation of a topic (opened anew when it is gone),
    // reported back with the number; false when the browser does not answer.
    bool request(std::unique_ptr<DDEConversation>& conversation, const char* topic, const s3String& item, int id);

    std::unique_ptr<DDEConversation> m_versionConversation;
    std::unique_ptr<DDEConversation> m_openUrlConversation;
    std::unique_ptr<DDEConversation> m_activateConversation;
};

// The browser error box ("browserError"), without controller.
void s3BrowserError(const s3String& text);
// Whether the text begins with "file:" (any case).
bool s3IsFileUrl(const s3String& url);
// Brings the slashes after "file:" to n where fewer stand (Algorithms of the
// known browsers: 3 for Firefox and SeaMonkey, 2 for Chrome).
void s3InsertFileUrlSlashes(s3String& url, int n);
