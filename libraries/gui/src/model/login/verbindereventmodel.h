#pragma once

// One outside request on a connection of its own: it opens the connection,
// logs in anew and runs the request. Kind 1 is the session login, whose
// connection stays as the session's main connection; kinds 2 to 6 (a command,
// a user-file action, a one-time password, a help request, a command whose
// end the requesting screen waits for) end with their request.
#include "model/login/s3commandsettings.h"
#include "model/s3eventmodel.h"
#include "model/login/s3serverlist.h"

#include <core/s3string.h>

#include <QPointer>
#include <QUrl>

class s3OAuth2;

// What the session login needs beyond the session's connect values.
struct s3LoginParameters
{
    s3ServerEntry entry;
    s3String language;
    bool useSso = false;
};

class verbinderEventModel : public s3EventModel
{
    Q_OBJECT
public:
    enum Kind { NoRequest = 0,
                Login = 1,
                Command,
                UserFileAction,
                OneTimePassword,
                Help,
                ModalCommand };
    enum State { Idle,
                 Connect,
                 AppInit,
                 Resources,
                 UserFile,
                 Overview,
                 UserPage,
                 Request,
                 Main,
                 Finish,
                 Close,
                 Ended };
    // Request codes of the calls this model sends.
    enum Code {
        CodeConnect = 2000,
        CodeAppInit = 2001,
        CodeResources = 2002,
        CodeUserFile = 2003,
        CodeCommand = 2004,
        CodeOneTimePassword = 2005,
        CodeHelp = 2006,
        CodeClose = 2007,
        CodeFinish = 2008,
        CodeUserPage = 2009,
    };

    explicit verbinderEventModel(s3EventModel* requestingModel);
    ~verbinderEventModel() override;

    // Kind 1.
    bool startLogin(const s3LoginParameters& parameters);
    // Kinds 2 to 6; false when the request cannot start (its end then reports
    // false with message 3534).
    bool requestCommand(const s3String& command, bool reuse, const s3String& identifier, s3String& newIdentifier);
    bool requestUserFileAction(const s3String& actionName);
    bool requestOneTimePassword();
    using s3EventModel::requestHelp;
    bool requestHelp(const s3String& anwKontext, const s3String& type, const s3String& mask, const s3String& stdHelp,
                     const s3String& customHelp, bool showExternHelp);
    bool requestModalCommand(const s3String& command, const s3String& identity);

    // Ends the request (or the session): anwendungFinish, socket_close, the
    // end of the model; with ok false the action name first turns into its
    // error variant.
    void finishRequest(bool ok);
    // Ends the request at once in any state: its connection is cut (a read,
    // connect or handshake in progress included) and the end reports false
    // with an empty text.
    void cancel();

    Kind kind() const { return m_kind; }
    State state() const { return m_state; }
    const s3CommandSettings& commandSettings() const { return m_commandSettings; }
    const s3String& actionName() const { return m_actionName; }
    // The daemon's notice of a successful connect (shown once the overview is open).
    const s3String& daemonNotice() const { return m_daemonNotice; }

    void endServiceUX(int requestCode) override;
    bool connectionKilled() override;
    s3DocWindow* modalParentFrame() const override;
    void modalEnd(s3DocWindow* frame) override;

signals:
    void connectResult(bool ok, s3String resultString);

private:
    bool startConnection(Kind kind, bool reuse, const s3String& callerNumber);
    void sendAppInit();
    void readAppInitAnswer();
    void fillSession(const struct s3LoginAnswer& answer);
    void sendResources();
    void sendLoginUserFile();
    void openOverview();
    void sendRequest();
    void endRequest(bool ok, const s3String& text);
    void fail(const s3String& text);
    void sendFinish();
    void sendClose();
    void leaveConnection();
    void endModelLater();
    // The requesting window shows that its request runs: the wait cursor
    // while it waits, and for a command its text in the status line.
    void showRunning(bool running);

    // Single sign-on before the login: discovery, the provider's page, the tokens.
    void startSso();
    void ssoConfigured(int statusCode, const s3String& errorString);
    bool ssoRedirect(const QUrl& url);
    // The provider's page could not load (its certificate is not trusted):
    // the login ends with the reason instead of waiting for a redirect.
    void ssoPageRefused(const s3String& reason);
    void ssoTokens(int statusCode, const s3String& accessToken, int expiresIn, const s3String& refreshToken,
                   int refreshExpiresIn, const s3String& errorString);
    void sendConnect();

    QPointer<s3OAuth2> m_oauth2;
    QPointer<s3EventModel> m_requestingModel;
    Kind m_kind = NoRequest;
    State m_state = Idle;
    s3LoginParameters m_login;
    s3CommandSettings m_commandSettings;
    s3String m_daemonNotice;
    s3String m_failureText;
    // How the request ends once its connection is closed.
    bool m_endOk = false;
    // The session ended with its login (no command overview): the program ends too.
    bool m_quitAtEnd = false;
    bool m_appInitV4 = false;
    bool m_ending = false;
    bool m_resourcesV2 = false;
    // Kind 2 and 6: the command; kind 3: the action; kind 5: the help values.
    s3String m_command;
    bool m_wait = false;
    s3String m_actionName;
    QStringList m_help;
    bool m_showExternHelp = false;
    bool m_showsRunning = false;
    // Kind 1: the password program the command manager learns after the login.
    s3String m_passwordProgram;
    s3String m_passwordProgramArguments;
};

// Opens the command overview from the login's settings and makes it the quit
// owner (the window opener of the layout subsystem registers itself here);
// false with the opener's error text when it did not open. Without an opener
// the session ends right after a successful login and the program with it.
using s3CommandOverviewOpener = bool (*)(const s3CommandSettings& settings, s3EventModel*& model,
                                         s3String& errorText);
void s3SetCommandOverviewOpener(s3CommandOverviewOpener opener);

// Whether the process has logged in once (the DDE server starts only then).
bool s3LoggedInOnce();
// Test hook: a process that has (not yet) logged in, whatever tests ran before.
void s3SetLoggedInOnceForTest(bool once);
// Values of the login answer that other components read.
bool s3HasExternHelp();
bool s3NumberCharAllowed();
