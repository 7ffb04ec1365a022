/*
 * Carries one login, or one later request to the server, through a chain of asynchronous calls on
 * a connection. A start method sets m_kind and the request's values, and startConnection opens the
 * way; each reply arrives in endServiceUX, which reads it and sends the next step. A login goes
 * through connect, application start, resources and user file to the command overview, while the
 * other kinds send their own request after the application start and then finish and close.
 * m_state names the step under way and decides what a late callback or a lost connection may still
 * do. m_endOk and m_failureText hold the result until the end, when the object deletes itself.
 */
#include "model/login/verbindereventmodel.h"

#include "commands/commandovervieweventmodel.h"
#include "commands/s3browsermanager.h"
#include "commands/s3commandmanager.h"
#include "comm/s3oauth2.h"
#include "comm/connection.h"
#include "comm/s3connectionlist.h"
#include "comm/s3connectionsetup.h"
#include "dde/s3ddeserver.h"
#include "dialog/s3messagebox.h"
#include "frame/s3docwindow.h"
#include "model/login/guilogineventmodel.h"
#include "model/login/s3businessappserverconnector.h"
#include "model/s3sessionstatusline.h"
#include "s3application.h"
#include "widget/s3servicefunctions.h"
#include "s3startvalues.h"
#include "testaus/testauseventmodel.h"

#include <shared/s3servicemessages.h>
#include <shared/s3services.h>

#include <core/s3char.h>
#include <core/s3errorreport.h>
#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3systemqueries.h>
#include <core/s3tempdir.h>
#include <core/s3terminalsession.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3useroptions.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

// The login answer in one form for both services (anwendungInit and
// anwendungInit_v4); the work-group pages and the extra values as the newer form has them.
struct s3LoginAnswer
{
    // These lists name the fields both answers share. readAppInitAnswer runs S3_ANSWER_COPY over
    // the same lists, so a field added to one of them is declared here and copied there together.
    S3_ANW_ANS_HEAD(S3_SF_MEMBER)
    S3_ANW_ANS_MIDDLE(S3_SF_MEMBER)
    S3_ANW_ANS_TAIL(S3_SF_MEMBER)
    bool hasExternHelp = false;
    // The older answer has ten single fields for these files; readAppInitAnswer gathers them into
    // this vector.
    QVector<s3String> dateiArbeitsgruppenKommandos;
    // Stays empty with the older service, so that the lookups in it fall back to their defaults.
    s3SoVariantHash extraParametersOut;
    s3String hilfeSpracheServer;
    s3String helpBaseURL;
};

namespace {

// These four values belong to the process and outlive the single request. While the opener is
// null, a login ends its session as soon as it has succeeded.
s3CommandOverviewOpener g_overviewOpener = nullptr;
bool g_loggedInOnce = false;
bool g_hasExternHelp = false;
bool g_numberCharAllowed = true;

void trace(const s3String& text)
{
    if (glob::testFlag(314))
        s3TestausProxy::instance()->write(s3String("verbinderEventModel::") + text);
}

s3String extraText(const s3SoVariantHash& map, const char* key)
{
    return map.value(s3String(key)).text();
}

// The default applies just to a missing key: a key that is present with the value false gives
// false, even where the default is true.
bool extraFlag(const s3SoVariantHash& map, const char* key, bool defaultValue)
{
    const auto it = map.constFind(s3String(key));
    return it == map.constEnd() ? defaultValue : it->flag();
}

// The request values that every connection sends at its start (1.6).
#define S3_REQUEST_ARG(codec, name, secrecy, dflt) , request.name
// The comma stands in front of each item so that the list can follow a fixed first argument:
// "this" and a list of two fields become "this , answer.a , answer.b". S3_REQUEST_ARG works the
// same way.
#define S3_ANSWER_OUT(codec, name, secrecy, dflt) , answer.name
// Needs locals named "out" and "answer" where it is expanded.
#define S3_ANSWER_COPY(codec, name, secrecy, dflt) out.name = answer.name;

// A template, because the requests of both services are filled through the same field names. The
// values come from the session, the start values and this computer, so the session must hold user
// and directories before a connection is started.
template <class Request>
void fillAppInitRequest(Request& request, connection* con, bool start, bool nativeLook)
{
    const s3Session* session = glob::session();
    const s3StartValues* values = glob::startValues();
    request.isOauth2 = session->useSso();
    request.userName = session->loginName();
    request.passwdnr = session->passwdNr();
    request.localHostname = s3GetHostName();
    request.displayID = s3GetSessionId();
    request.sessionClientName = s3GetClientName();
    request.sessionClientAddr = s3GetClientAddress();
    request.connectionID = con->aufruferNummer();
    // The two directories are sent with opposite separators: this one turns "C:/data" into
    // "C:\data", the temporary one below turns "C:\tmp" into "C:/tmp".
    request.mandantDirClient = QString(session->clientWinDir()).replace(QLatin1Char('/'), QLatin1Char('\\'));
    request.tmpDirClient = QString(glob_file_tempDir).replace(QLatin1Char('\\'), QLatin1Char('/'));
    request.guiDir = values->startDir.isEmpty() ? s3String(QDir::currentPath()) : values->startDir;
    // The name is relative, so the file is looked for in the current directory; a missing file
    // marks a local installation.
    request.isLocalInstall = !QFileInfo::exists(QStringLiteral("mandant.ini"));
    request.sprachePC = s3CurrentLanguage();
    request.spracheNamePC = s3CurrentLanguageName();
    s3String dde = values->ddeServerName;
    // A name given at the program start wins over the one in the settings.
    if (dde.isEmpty())
        dde = s3Settings(2, s3Literal("DDE")).read(s3Literal("servername"), s3String());
    request.ddeServerNamePC = dde;
    request.s3Dir = s3Settings(2, s3Literal("Vorlagen")).read(s3Literal("s3dir"), session->clientDir());
    request.winwordDir = s3GetDefaultProgram(s3Literal(".doc"));
    request.excelDir = s3GetDefaultProgram(s3Literal(".xls"));
    request.start = start;
    request.isWartung = session->isWartung();
    request.browserMitLinks = s3BrowserManager::usesBrowserControl();
    request.verwToolTips = glob::userOptions()->useDBObjectToolTips;
    QVector<int> serverFlags = glob::serverFlags()->values().toVector();
    // The extra numbers go into the local copy, so they travel with this request and leave the
    // global set of server flags unchanged.
    if (glob::experimentalFeatures()->contains(s3Literal("htmlFreeTextEditor")))
        serverFlags.append(464);
    if (nativeLook)
        serverFlags.append(425);
    request.serverFlag = serverFlags;
    request.serverDatum = values->datum;
    request.stdPrinter = s3String();
}

} // namespace

void s3SetCommandOverviewOpener(s3CommandOverviewOpener opener) { g_overviewOpener = opener; }

bool s3LoggedInOnce() { return g_loggedInOnce; }

void s3SetLoggedInOnceForTest(bool once) { g_loggedInOnce = once; }

// The requesting model can be gone before this one ends, so each use of the pointer below tests it
// first.
verbinderEventModel::verbinderEventModel(s3EventModel* requestingModel) : m_requestingModel(requestingModel) {}

// Takes back the wait cursor if the object is destroyed in the middle of a request; after a normal
// end the call does nothing.
verbinderEventModel::~verbinderEventModel()
{
    showRunning(false);
}

// Several ways of ending call this with false, some of them one after the other. m_showsRunning
// lets just the first through, so each start of the wait cursor is matched by one end.
void verbinderEventModel::showRunning(bool running)
{
    if (running == m_showsRunning)
        return;
    m_showsRunning = running;
    s3EventModel* model = m_requestingModel.data();
    if (model == nullptr || model == this)
        return;
    // The status text below uses the result of startsWith as a position: "*print" gives mid(1), so
    // "print", and "print" gives mid(0), the whole command.
    model->updateWaitCursor(running ? 1 : 2);
    // The command without the server's "*" in front, as the clerk chose it.
    if (m_kind == Command || m_kind == ModalCommand)
        model->setStatusMessage(running ? s3GetMessageText(10546).arg(m_command.mid(m_command.startsWith(QLatin1Char('*'))))
                                        : s3String(),
                                false);
}

// True means that the login is under way, not that it succeeded; the outcome follows through
// connectResult.
bool verbinderEventModel::startLogin(const s3LoginParameters& parameters)
{
    m_kind = Login;
    m_login = parameters;
    // Of the password the trace gets "empty" or "present", not the text.
    trace(s3Literal("startLogin() server='%1' host='%2' port=%3 tls=%4 user='%5' password %6")
              .arg(parameters.entry.name, parameters.entry.host)
              .arg(parameters.entry.port)
              .arg(s3String::fromBool(parameters.entry.tls), glob::session()->loginName(),
                   glob::session()->password().isEmpty() ? QStringLiteral("empty") : QStringLiteral("present")));
    if (parameters.useSso) {
        startSso();
        return true;
    }
    return startConnection(Login, false, s3String());
}

namespace {

s3String ssoFailureText(const s3String& reason) { return s3GetMessageText(3534) + s3String("\n\n") + reason; }

} // namespace

// Single sign-on comes before any connection: the configuration leads to ssoConfigured, which
// shows the page, the page's redirect to ssoRedirect, the tokens to ssoTokens, and that one starts
// the connection. m_state is Connect already, since the callbacks give up when they find Ended.
void verbinderEventModel::startSso()
{
    m_state = Connect;
    showRunning(true);
    m_oauth2 = new s3OAuth2(this);
    connect(m_oauth2, &s3OAuth2::finishedFetchConfiguration, this, &verbinderEventModel::ssoConfigured);
    // The lambda drops the sixth value of the signal, which ssoTokens has no use for.
    connect(m_oauth2, &s3OAuth2::finishedRequestTokens, this,
            [this](int status, s3String access, int expiresIn, s3String refresh, int refreshExpiresIn, s3String,
                   s3String error) { ssoTokens(status, access, expiresIn, refresh, refreshExpiresIn, error); });
    m_oauth2->fetchConfiguration();
}

// The error text decides; the status code is just traced. An answer that arrives after the request
// has ended is ignored.
void verbinderEventModel::ssoConfigured(int statusCode, const s3String& errorString)
{
    if (m_state == Ended || m_oauth2.isNull())
        return;
    trace(s3Literal("ssoConfigured() status=%1%2").arg(statusCode).arg(errorString.isEmpty() ? s3String() : s3String(" ") + errorString));
    if (!errorString.isEmpty()) {
        endRequest(false, ssoFailureText(errorString));
        return;
    }
    auto* login = qobject_cast<guiloginEventModel*>(m_requestingModel.data());
    // The page keeps both callbacks and may call them after this model is gone. The guarded
    // pointer then makes the first answer false, as for an address that is not the redirect, and
    // the second do nothing.
    QPointer<verbinderEventModel> self(this);
    const bool shown = login != nullptr && login->showSsoPage(
                                               m_oauth2->authorizationUrl(),
                                               [self](const QUrl& url) { return !self.isNull() && self->ssoRedirect(url); },
                                               [self](const s3String& reason) {
                                                   if (!self.isNull())
                                                       self->ssoPageRefused(reason);
                                               });
    // Reached when the requester is no login model or cannot show the page. Without a page no
    // callback would come, so the request is ended here.
    if (!shown)
        endRequest(false, ssoFailureText(s3GetMessageText(10422)));
}

// Called for the addresses the page wants to open. False lets the page go on; true says that the
// address was the redirect and has been taken over here.
bool verbinderEventModel::ssoRedirect(const QUrl& url)
{
    if (m_state == Ended || m_oauth2.isNull() || !m_oauth2->isRedirect(url))
        return false;
    // The page's navigation is refused; the code goes to the token end point.
    if (auto* login = qobject_cast<guiloginEventModel*>(m_requestingModel.data())) {
        login->leaveSsoPage();
        login->stopEvents();
    }
    // The token request waits for the event loop, so it starts after the page's own callback has
    // returned. By then the sign-in object may have been deleted, hence the guarded pointer; if
    // this model is destroyed first, Qt drops the queued call, because "this" is its context.
    QPointer<s3OAuth2> oauth2 = m_oauth2;
    QMetaObject::invokeMethod(
        this, [oauth2, url] {
            if (!oauth2.isNull())
                oauth2->requestTokens(url);
        },
        Qt::QueuedConnection);
    return true;
}

void verbinderEventModel::ssoPageRefused(const s3String& reason)
{
    // Only while the page is this login's: after its redirect the page is done with.
    auto* login = qobject_cast<guiloginEventModel*>(m_requestingModel.data());
    if (m_state == Ended || m_oauth2.isNull() || login == nullptr || !login->ssoPageShown())
        return;
    trace(s3Literal("ssoPageRefused() %1").arg(reason));
    // With this request the sign-in object is finished too; deleteLater leaves it alive until
    // control is back in the event loop.
    m_oauth2->deleteLater();
    endRequest(false, ssoFailureText(reason));
}

// Last step of the sign-on. A failure ends the request without a connection ever having been
// opened.
void verbinderEventModel::ssoTokens(int statusCode, const s3String& accessToken, int expiresIn,
                                    const s3String& refreshToken, int refreshExpiresIn, const s3String& errorString)
{
    if (m_state == Ended)
        return;
    trace(s3Literal("ssoTokens() status=%1 access token %2 expiresIn=%3 refresh token %4 refreshExpiresIn=%5")
              .arg(statusCode)
              .arg(accessToken.isEmpty() ? QStringLiteral("empty") : QStringLiteral("present"))
              .arg(expiresIn)
              .arg(refreshToken.isEmpty() ? QStringLiteral("empty") : QStringLiteral("present"))
              .arg(refreshExpiresIn));
    if (!m_oauth2.isNull())
        m_oauth2->deleteLater();
    if (!errorString.isEmpty()) {
        endRequest(false, ssoFailureText(errorString));
        return;
    }
    s3Session* session = glob::session();
    // The tokens must be in the session before the connection starts, because sendAppInit takes
    // the access token from there.
    session->setAccessToken(accessToken, expiresIn);
    session->setRefreshToken(refreshToken, refreshExpiresIn);
    // The result can be ignored: if no connection can be created, startConnection has already
    // reported it through endRequest.
    startConnection(Login, false, s3String());
}

// newIdentifier is written just when the start succeeded. The caller number is known at once,
// before the server has answered, because the connection object already carries it.
bool verbinderEventModel::requestCommand(const s3String& command, bool reuse, const s3String& identifier,
                                         s3String& newIdentifier)
{
    m_kind = Command;
    m_command = command;
    m_wait = false;
    // Flag 386 turns the reuse of windows on for every command, whatever the caller asked for.
    if (!startConnection(Command, reuse || glob::testFlag(386), identifier))
        return false;
    newIdentifier = getConnection()->aufruferNummer();
    return true;
}

// The name controls more than the request itself: sendRequest derives the file and the read-only
// mode from it, finishRequest the message, and endModelLater whether the requesting model ends as
// well.
bool verbinderEventModel::requestUserFileAction(const s3String& actionName)
{
    m_kind = UserFileAction;
    m_actionName = actionName;
    return startConnection(UserFileAction, false, s3String());
}

// The password is not returned through connectResult; the reply hands it to the DDE server as the
// answer to its ONETIMEPASSWD request.
bool verbinderEventModel::requestOneTimePassword()
{
    m_kind = OneTimePassword;
    return startConnection(OneTimePassword, false, s3String());
}

bool verbinderEventModel::requestHelp(const s3String& anwKontext, const s3String& type, const s3String& mask,
                                      const s3String& stdHelp, const s3String& customHelp, bool showExternHelp)
{
    m_kind = Help;
    // sendRequest reads these texts by position, 0 to 4, so a change of order here has to be made
    // there too.
    m_help = QStringList{anwKontext, type, mask, stdHelp, customHelp};
    m_showExternHelp = showExternHelp;
    return startConnection(Help, false, s3String());
}

// A given identity does two things: it becomes the caller number and turns on the reuse of
// windows. With m_wait set the server is asked to wait, and connectResult comes with the command's
// own reply.
bool verbinderEventModel::requestModalCommand(const s3String& command, const s3String& identity)
{
    m_kind = ModalCommand;
    m_command = command;
    m_wait = true;
    return startConnection(ModalCommand, !identity.isEmpty(), identity);
}

// The common entry of all kinds. False is returned only if no connection could be created, and
// then endRequest has already emitted the failure, so a caller must not report it again.
bool verbinderEventModel::startConnection(Kind kind, bool reuse, const s3String& callerNumber)
{
    connection* con = s3ConnectionList::createConnection();
    if (con == nullptr) {
        endRequest(false, s3GetMessageText(3534));
        return false;
    }
    con->setReuseWindows(reuse);
    // Without a given number the connection keeps the one it was created with.
    if (!callerNumber.isEmpty())
        con->setAufruferNummer(callerNumber);
    setConnection(con);
    m_state = Connect;
    showRunning(true);
    const s3Session* session = glob::session();
    trace(s3Literal("startConnection() kind=%1 caller='%2'").arg(int(kind)).arg(con->aufruferNummer()));
    // A login is left out, since ssoTokens has stored its tokens just before. For the others all
    // three conditions must hold: single sign-on, an expired access token and a refresh token to
    // renew it with.
    if (kind != Login && session->useSso() && session->accessTokenExpired() && !session->refreshToken().isEmpty()) {
        // A token at its end is renewed first; a failed renewal leaves the
        // old one for the server to judge.
        m_oauth2 = new s3OAuth2(this);
        connect(m_oauth2, &s3OAuth2::finishedRequestRefreshAccessToken, this,
                [this](int status, s3String access, int expiresIn, s3String refresh, int refreshExpiresIn,
                       s3String error) {
                    trace(s3Literal("refresh before the request: status=%1 access token %2%3")
                              .arg(status)
                              .arg(access.isEmpty() ? QStringLiteral("empty") : QStringLiteral("present"))
                              .arg(error.isEmpty() ? s3String() : s3String(" ") + error));
                    // Both tokens are replaced together, and just when a new access token came;
                    // otherwise the session keeps its old pair.
                    if (!access.isEmpty()) {
                        glob::session()->setAccessToken(access, expiresIn);
                        glob::session()->setRefreshToken(refresh, refreshExpiresIn);
                    }
                    if (!m_oauth2.isNull())
                        m_oauth2->deleteLater();
                    // While the renewal ran, the request may have been cancelled or its connection
                    // lost. The state is then Ended, and nothing may be sent any more.
                    if (m_state == Connect)
                        sendConnect();
                });
        m_oauth2->requestRefreshAccessToken(session->refreshToken());
        return true;
    }
    sendConnect();
    return true;
}

// Host, port and encryption are taken from the session, not from m_login, so they must have been
// stored there before startLogin is called.
void verbinderEventModel::sendConnect()
{
    const s3Session* session = glob::session();
    do_send_socket_connect(this, CodeConnect, session->portNr(), session->serverHostName(), session->useSsl(),
                           session->clientDir());
}

// Every connection introduces itself this way, not just the login's; "start" tells the server
// which of the two it is.
void verbinderEventModel::sendAppInit()
{
    m_state = AppInit;
    connection* con = getConnection();
    // The login ends within the stall time of the set-up it follows.
    con->setLoginRunning(true);
    const bool start = m_kind == Login;
    // The newer service is used where the server offers it. m_appInitV4 records the choice,
    // because the reply must be read in the same form as the request was sent.
    if (s3ServerFunctionAvailable(s3Literal("anwendungInit_v4"))) {
        s3Request_anwendungInit_v4 request;
        fillAppInitRequest(request, con, start, useNativeWindows());
        request.upgradedServiceNamesPC = s3SoUpgradedServiceNamesPC().toVector();
        // The access token travels in the extra parameters, which are filled for the newer service
        // alone.
        request.extraParametersIn.insert(s3Literal("access_token"), V().setText(glob::session()->accessToken()));
        // Error reports are offered with the first login of the process, and just if there is one
        // on this computer.
        if (start && !s3LoggedInOnce() && s3ErrorReportExists())
            request.extraParametersIn.insert(s3Literal("fetchErrorReports"), V().setFlag(true));
        m_appInitV4 = true;
        do_send_anwendungInit_v4(this, CodeAppInit S3_REQ_anwendungInit_v4(S3_REQUEST_ARG));
    } else {
        s3Request_anwendungInit request;
        fillAppInitRequest(request, con, start, useNativeWindows());
        m_appInitV4 = false;
        do_send_anwendungInit(this, CodeAppInit S3_REQ_anwendungInit(S3_REQUEST_ARG));
    }
}

// Brings both answer forms into one s3LoginAnswer and then branches: a refusal goes to fail, a
// later request to sendRequest, and a login to fillSession and sendResources.
void verbinderEventModel::readAppInitAnswer()
{
    // Reset before anything is read, so the login's stall time ends with a malformed or refused
    // answer too.
    if (connection* con = getConnection())
        con->setLoginRunning(false);
    s3LoginAnswer out;
    bool read = false;
    if (m_appInitV4) {
        s3Answer_anwendungInit_v4 answer;
        read = R_anwendungInit_v4(this S3_ANS_anwendungInit_v4(S3_ANSWER_OUT));
        S3_ANW_ANS_HEAD(S3_ANSWER_COPY)
        S3_ANW_ANS_MIDDLE(S3_ANSWER_COPY)
        S3_ANW_ANS_TAIL(S3_ANSWER_COPY)
        out.hasExternHelp = answer.hasExternHelp;
        out.dateiArbeitsgruppenKommandos = answer.dateiArbeitsgruppenKommandos;
        out.extraParametersOut = answer.extraParametersOut;
    } else {
        s3Answer_anwendungInit answer;
        read = R_anwendungInit(this S3_ANS_anwendungInit(S3_ANSWER_OUT));
        S3_ANW_ANS_HEAD(S3_ANSWER_COPY)
        S3_ANW_ANS_MIDDLE(S3_ANSWER_COPY)
        S3_ANW_ANS_TAIL(S3_ANSWER_COPY)
        out.hasExternHelp = answer.hasExternHelp;
        out.hilfeSpracheServer = answer.hilfeSpracheServer;
        out.helpBaseURL = answer.helpBaseURL;
        // The order of the ten fields is kept, and empty ones are appended as well; fillSession
        // passes each of them to addGroupPage.
        for (const s3String& file : {answer.dateiArbeitsgruppenKommandos1, answer.dateiArbeitsgruppenKommandos2,
                                     answer.dateiArbeitsgruppenKommandos3, answer.dateiArbeitsgruppenKommandos4,
                                     answer.dateiArbeitsgruppenKommandos5, answer.dateiArbeitsgruppenKommandos6,
                                     answer.dateiArbeitsgruppenKommandos7, answer.dateiArbeitsgruppenKommandos8,
                                     answer.dateiArbeitsgruppenKommandos9, answer.dateiArbeitsgruppenKommandos10})
            out.dateiArbeitsgruppenKommandos.append(file);
    }
    if (!read) {
        // The connection failed on a malformed answer; its loss ends the request.
        return;
    }
    if (!out.angemeldet) {
        // The text for a refusal is chosen in steps. With errMsg "a" and errMsgSso "b", a single
        // sign-on session shows "b" and another one "a"; if both are empty, the general message
        // 3534 is shown.
        s3String text = out.errMsg;
        const s3String sso = extraText(out.extraParametersOut, "errMsgSso");
        if (glob::session()->useSso() && !sso.isEmpty())
            text = sso;
        if (text.isEmpty())
            text = s3GetMessageText(3534);
        trace(s3Literal("endServiceUX() login refused: %1").arg(text));
        // The connection itself still works here, so the refusal takes the orderly way through
        // finish and close.
        fail(text);
        return;
    }
    // The later connections of a request take only their caller number.
    getConnection()->setConnectionId(out.aufruferNummer);
    // Requests after the login stop here and leave the session as the login filled it.
    if (m_kind != Login) {
        sendRequest();
        return;
    }
    fillSession(out);
    sendResources();
}

// Spreads the login answer over three places: the session, settings of the whole process, and
// m_commandSettings, which openOverview hands to the command overview. It therefore has to run
// before the overview is opened.
void verbinderEventModel::fillSession(const s3LoginAnswer& answer)
{
    s3Session* session = glob::session();
    session->setClientName(answer.mandantName);
    session->setClientId(answer.mandantID);
    session->setUserCode(answer.benutzerZeichen);
    session->setPasswdNr(answer.passnr);
    session->setServerBuildInfo(answer.serverVersion);
    session->setServerSysInfo(answer.serverSysInfo);
    session->setCommandZUBAllowed(answer.commandZUBAllowed);
    session->setCommandViewTableOfVariablesAllowed(answer.commandViewTableOfVariablesAllowed);
    session->setCommandViewInfosystemAllowed(answer.commandViewInfosystemAllowed);
    session->setCommandViewBarTemplateAllowed(answer.commandViewBarTemplateAllowed);
    session->setCommandViewReferenceRepresentationAllowed(answer.commandViewReferenceRepresentationAllowed);
    session->setTazUseComboBox(answer.tazUseComboBox);
    session->setVerweisAuswahlButton(answer.verweisAuswahlButton);
    session->setShowChartsAsBusinessApp(answer.showChartsAsBusinessApp);
    session->setEditZLge(answer.editZLge);
    session->setBusinessAppServerUrl(answer.businessAppServerLoginUrl);
    // The DDE names are set and the DDE server is started with the first login alone; a further
    // login in the same process leaves both as they are.
    if (!s3LoggedInOnce()) {
        session->setDdeServerName(answer.ddeServerNameServer);
        session->setDdeServerClientName(answer.ddeServerNameServer + s3Literal("_") + answer.mandantName);
        if (DDEServer::exists())
            DDEServer::instance()->start();
    }
    // A flag set on this computer wins over the server's "kontrolle"; 200 first.
    const bool kontrolle = glob::testFlag(200) ? false : glob::testFlag(201) ? true
                                                                             : answer.kontrolle;
    // The result is written back to flag 201. With 200 and 201 both set it is false, and 201 is
    // removed; with neither set the server's value decides.
    if (kontrolle)
        glob::testFlags()->insert(201);
    else
        glob::testFlags()->remove(201);
    s3SetUseWideChars(answer.chineseDouble);
    g_numberCharAllowed = answer.numberCharAllowed;
    g_hasExternHelp = answer.hasExternHelp;
    // The browser is set up just when the server says something about it, either the standard
    // browser or a program file.
    if (answer.useStdBrowser || !answer.browserProgFile.isEmpty())
        s3BrowserManager::initWWWBrowser(answer.useStdBrowser, answer.browserProgFile,
                                         s3GetMessageText(4303) + s3Literal(", ") + s3GetMessageText(4304));
    const s3SoVariantHash& extra = answer.extraParametersOut;
    if (extraFlag(extra, "canFetchErrorReports", false))
        s3ErrorReportSetFetchable();
    // The local report is removed once the server confirms that it has fetched it, not when it was
    // offered.
    if (extraFlag(extra, "errorReportsFetched", false))
        s3ErrorReportRemove();
    session->setGuiVersionOutOfDate(extraText(extra, "guiVersionOutOfDate"));
    // An address the session already has wins over the server's.
    if (session->htmlEditorUrl().isEmpty())
        session->setHtmlEditorUrl(extraText(extra, "htmlEditorUrl"));
    // The default is true, so a server that does not send this key allows the export.
    session->setObjectSelectionExportOfSearchResultsAllowed(
        extraFlag(extra, "isObjectSelectionExportOfSearchResultsAllowed", true));
    // Without the key the current setting stays, instead of being set to false.
    if (extra.contains(s3Literal("germanLanguageHasSubDirectory")))
        s3SetGermanLanguageHasSubDirectory(extraFlag(extra, "germanLanguageHasSubDirectory", false));
    // The password program: the server's, else the server entry's own.
    if (extra.contains(s3Literal("passwordProgram"))) {
        // The presence of the key decides, not its content: an empty program name from the server
        // still overrides the entry's own.
        m_passwordProgram = extraText(extra, "passwordProgram");
        m_passwordProgramArguments = extraText(extra, "passwordProgramArguments");
    } else {
        // The name of the server entry is also the name of its group in the settings.
        s3Settings entry(2, m_login.entry.name);
        m_passwordProgram = entry.read(s3Literal("passwordProgram"), s3String());
        m_passwordProgramArguments = entry.read(s3Literal("passwordProgramArguments"), s3String());
    }

    m_commandSettings.darfExpertenModus = answer.darfExpertenModus;
    m_commandSettings.darfFileInsertKommandos = answer.darfFileInsertKommandos;
    m_commandSettings.darfFileSaveKommandos = answer.darfFileSaveKommandos;
    m_commandSettings.darfEditArbeitsgruppenKommandos = answer.darfEditArbeitsgruppenKommandos;
    m_commandSettings.zeigeStandardKommandos = answer.zeigeStandardKommandos;
    m_commandSettings.zeigeProzesseKommandos = answer.zeigeProzesseKommandos;
    m_commandSettings.zeigeBenutzerKommandos = answer.zeigeBenutzerKommandos;
    for (const s3String& file : answer.dateiArbeitsgruppenKommandos)
        m_commandSettings.addGroupPage(file);
    m_commandSettings.showStartPage = answer.showStartPage;
    m_commandSettings.setStartPageURL(answer.startPageURL);
    // Read back from m_commandSettings, so that session and overview hold the same address after
    // setStartPageURL has dealt with it.
    session->setStartPageUrl(m_commandSettings.startPageURL);
    // An empty language leaves the current one in place.
    if (!m_login.language.isEmpty())
        s3SetLanguage(m_login.language, s3String());
    glob::userOptions()->serverDate = glob::startValues()->datum;
    // Set after the test further up, which must still see the value from before this login.
    g_loggedInOnce = true;

    trace(s3Literal("fillSession() clientName='%1' clientId='%2' userCode='%3' connectionId=%4 version='%5' "
                    "ddeServerName='%6' passwdNr %7")
              .arg(session->clientName(), session->clientId(), session->userCode())
              .arg(getConnection()->connectionId())
              .arg(session->version(), session->ddeServerName(),
                   session->passwdNr().isEmpty() ? QStringLiteral("empty") : QStringLiteral("present")));
    // A session with single sign-on skips this form login, as does one without a server address.
    if (!session->useSso() && !session->businessAppServerUrl().isEmpty()) {
        // It runs beside the rest of the login and ends on its own.
        trace(s3Literal("fillSession() form login at '%1'").arg(session->businessAppServerUrl()));
        (new s3BusinessAppServerConnector)->loginBusinessAppServer();
    }
}

// As with the application start, the chosen form is recorded, here in m_resourcesV2, so that the
// reply is read by the matching function.
void verbinderEventModel::sendResources()
{
    m_state = Resources;
    if (s3ServerFunctionAvailable(s3Literal("getGuiResources_v2"))) {
        m_resourcesV2 = true;
        do_send_getGuiResources_v2(this, CodeResources, s3SoVariantHash());
    } else {
        m_resourcesV2 = false;
        do_send_getGuiResources(this, CodeResources);
    }
}

// Last step before the overview. The file is asked for as read-only, and the login goes on even if
// it does not arrive.
void verbinderEventModel::sendLoginUserFile()
{
    m_state = UserFile;
    do_send_getUserFile(this, CodeUserFile, s3Literal("userfile1"), s3Literal("winvyx::login"), true);
}

// The login's success is emitted in this method, once the overview is open or when the program has
// none. The later steps do not emit it again.
void verbinderEventModel::openOverview()
{
    m_state = Overview;
    s3EventModel* overview = nullptr;
    s3String errorText;
    if (g_overviewOpener == nullptr) {
        // No command overview in this program yet: the session ends with its
        // login, and the program with it.
        trace(s3Literal("openOverview() no command overview: the session ends"));
        emit connectResult(true, s3String());
        // m_endOk is set before the finish is sent, so a connection lost from here on still ends
        // as a success. m_quitAtEnd is read by endModelLater.
        m_endOk = true;
        m_quitAtEnd = true;
        m_state = Main;
        sendFinish();
        return;
    }
    // The opener returns the overview through its second argument, which is used further down as
    // the parent of the notice.
    if (!g_overviewOpener(m_commandSettings, overview, errorText)) {
        fail(errorText);
        return;
    }
    if (s3CommandManager* commands = s3CommandManager::instance())
        commands->setPasswordProgram(m_passwordProgram, m_passwordProgramArguments);
    s3ShowSessionInStatusLine(getConnection(), overview);
    emit connectResult(true, s3String());
    // The text came with the connect reply and was kept until there was a window to show it over.
    if (!m_daemonNotice.isEmpty())
        s3InfoBox(overview, s3Literal("login::daemonNotice"), m_daemonNotice, false);
    auto* commands = qobject_cast<commandOverviewEventModel*>(overview);
    // The pending page needs a second user file, so the state becomes Main only when that reply
    // has arrived.
    if (commands != nullptr && commands->isUserPagePending()) {
        // The server delivers the user's own command page inside this call.
        m_state = UserPage;
        do_send_getUserFile(this, CodeUserPage, s3Literal("userfile2"), s3Literal("userCmds::init"), true);
        return;
    }
    // No finish is sent: after a successful login this model and its connection stay open for the
    // session.
    m_state = Main;
}

// Sends the one call a later connection was opened for. A login does not come here, since
// readAppInitAnswer leads it on to the resources.
void verbinderEventModel::sendRequest()
{
    m_state = Request;
    switch (m_kind) {
    case Command:
        // Without flag 199 the requester hears of success as soon as the command is on its way,
        // and a later failure is shown in a box. With the flag a failure goes out through
        // connectResult instead.
        if (!glob::testFlag(199))
            emit connectResult(true, s3String());
        do_send_komInterpret(this, CodeCommand, m_command, m_wait);
        break;
    case ModalCommand:
        do_send_komInterpret(this, CodeCommand, m_command, m_wait);
        break;
    case UserFileAction: {
        if (m_actionName == QLatin1String("winvyx::serverStressTest")) {
            // Logged in; the request and its connection stay open for the test,
            // which hears of it through its console command once this reply is done.
            m_state = Main;
            QTimer::singleShot(0, qApp, [] { s3TestDoAutotestCommand(s3Literal("winvyx::serverStressTest")); });
            return;
        }
        // The prefix of the action picks the file: "userCmds::init" reads "userfile2",
        // "winvyx::login" reads "userfile1". These two names are read-only; every other action is
        // sent as one that may write.
        const bool userCommands = m_actionName.startsWith(QLatin1String("userCmds::"));
        const bool readOnly = m_actionName == QLatin1String("winvyx::login") || m_actionName == QLatin1String("userCmds::init");
        do_send_getUserFile(this, CodeUserFile, userCommands ? s3Literal("userfile2") : s3Literal("userfile1"),
                            m_actionName, readOnly);
        break;
    }
    case OneTimePassword:
        do_send_getOneTimePasswd(this, CodeOneTimePassword);
        break;
    case Help:
        // The caller's help context goes to "type", its help type to "anwKontext", the field to "obj".
        do_send_showContextHelp(this, CodeHelp, m_help.value(1), m_help.value(0), s3String(), m_help.value(2),
                                m_help.value(3), m_help.value(4), m_showExternHelp);
        break;
    default:
        break;
    }
}

// The hub of the chain: each case first reads its reply with the function that matches the call
// sent, then sends the next step or ends the request.
void verbinderEventModel::endServiceUX(int requestCode)
{
    s3EventModel::endServiceUX(requestCode);
    switch (requestCode) {
    case CodeConnect: {
        bool ok = false;
        s3String text;
        R_socket_connect(this, ok, text);
        // Without a connection there is nothing to finish or close, so the request ends at once.
        if (!ok) {
            leaveConnection();
            endRequest(false, text.isEmpty() ? s3GetMessageText(3534) : text);
            return;
        }
        // With a successful connect the same text is no error but a notice, which openOverview
        // shows later.
        m_daemonNotice = text;
        sendAppInit();
        break;
    }
    case CodeAppInit:
        readAppInitAnswer();
        break;
    case CodeResources: {
        bool ok = false;
        if (m_resourcesV2) {
            s3SoVariantHash extra;
            R_getGuiResources_v2(this, ok, extra);
            // If the newer answer names no layout file, the settings keep what they have; the
            // older service always gets "kommando.lay".
            const auto it = extra.constFind(s3Literal("commandOverviewLayoutFile"));
            if (it != extra.constEnd())
                m_commandSettings.setLayoutFile(it->text(), it->flag());
        } else {
            R_getGuiResources(this, ok);
            m_commandSettings.setLayoutFile(s3Literal("kommando.lay"), false);
        }
        sendLoginUserFile();
        break;
    }
    case CodeUserFile: {
        bool ok = false;
        s3String identifier, context;
        R_getUserFile(this, ok, identifier, context);
        // The same reply code serves the login and the user-file actions. A login goes on in any
        // case, while for an action the result decides how the request ends.
        if (m_kind == Login) {
            if (!ok)
                trace(s3Literal("endServiceUX() the user file did not arrive; the login goes on without history"));
            openOverview();
        } else if (ok) {
            finishRequest(true);
        } else {
            finishRequest(false);
        }
        break;
    }
    case CodeUserPage: {
        bool ok = false;
        s3String identifier, context;
        R_getUserFile(this, ok, identifier, context);
        // A missing command page does not undo the login; the session is in its normal state
        // either way.
        m_state = Main;
        break;
    }
    case CodeCommand: {
        bool ok = false;
        int fnr = 0;
        s3String errStr;
        R_komInterpret(this, ok, fnr, errStr);
        // The wait cursor is taken back before a box can open below, so it does not stay while the
        // clerk reads.
        showRunning(false);
        s3String text;
        if (!ok) {
            // For a command "print" with the server text "no paper" and message 0 this builds
            // "print:\nno paper\n" and then drops the last line break. With another number that
            // message's text follows as the last line.
            text = m_command + s3Literal(":\n");
            if (!errStr.isEmpty())
                text += errStr + s3Literal("\n");
            // Message 0 is none: the server's own text says it all.
            if (fnr != 0)
                text += s3GetMessageText(fnr);
            else if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
        }
        // The automatic test run goes on with its next command once this one
        // has ended; outside that run the overview ignores the call.
        if (commandOverviewEventModel* overview = commandOverviewEventModel::instance())
            overview->continueAutoCommand(false);
        // The result goes out before the finish. m_failureText stays empty, so the close reply
        // does not report the same failure again.
        if (m_kind == ModalCommand) {
            emit connectResult(ok, text);
            finishRequest(ok);
        } else if (ok) {
            finishRequest(true);
        } else {
            if (glob::testFlag(199))
                emit connectResult(false, text);
            else
                s3ErrorBox(nullptr, s3Literal("kommandoFenster:kommandoAusfuehren"),
                           s3GetMessageText(5171) + s3Literal("\n\n") + text, false);
            finishRequest(false);
        }
        break;
    }
    case CodeOneTimePassword: {
        s3String password;
        // The password is passed on when the reply was good; otherwise the DDE server gets a
        // failure and an empty text, so that its request is answered in both cases.
        const bool ok = R_getOneTimePasswd(this, password);
        if (DDEServer::exists())
            DDEServer::instance()->finishSystemRequest(s3Literal("ONETIMEPASSWD"), ok, ok ? password : s3String());
        finishRequest(ok);
        break;
    }
    case CodeHelp:
        // The help reply gives no result to test, so the request ends as a success.
        R_showContextHelp(this);
        finishRequest(true);
        break;
    case CodeFinish:
        // The application is signed off first and the socket closed after it, since the sign-off
        // still needs the connection.
        R_anwendungFinish(this);
        sendClose();
        break;
    case CodeClose: {
        bool closed = false;
        R_socket_close(this, closed);
        leaveConnection();
        m_state = Ended;
        // Here a failure kept by fail reaches the requester, after the connection is closed. An
        // empty text means that there is nothing left to report.
        if (!m_endOk && !m_failureText.isEmpty())
            emit connectResult(false, m_failureText);
        endModelLater();
        break;
    }
    default:
        break;
    }
}

// For failures on a working connection: the text is kept, and finish and close follow before it is
// emitted. endRequest is the way for cases where no more talk with the server is possible or
// wanted.
void verbinderEventModel::fail(const s3String& text)
{
    m_failureText = text;
    m_endOk = false;
    // The DDE request is answered now rather than after the connection has been closed.
    if (m_kind == OneTimePassword && DDEServer::exists())
        DDEServer::instance()->finishSystemRequest(s3Literal("ONETIMEPASSWD"), false, s3String());
    sendFinish();
}

// Ends a request whose reply has been read. A failed user-file action shows its box first and
// passes through here twice: "userCmds::save" becomes "userCmds::saveError", which names the box,
// and on the second pass the suffix prevents another box.
void verbinderEventModel::finishRequest(bool ok)
{
    if (!ok && m_kind == UserFileAction && !m_actionName.endsWith(QLatin1String("Error"))) {
        // The box's end comes back through modalEnd, which finishes the request.
        m_actionName += s3Literal("Error");
        // The clerk reads what was not kept, never the action's internal name.
        const s3String action = m_actionName.chopped(5);
        s3String text = s3GetMessageText(5171);
        if (action.startsWith(QLatin1String("userCmds::")))
            text += s3Literal("\n\n") + s3GetMessageText(10971);
        else if (action.startsWith(QLatin1String("winvyx::")))
            text += s3Literal("\n\n") + s3GetMessageText(10970);
        // If the box could not be shown, no modalEnd would come, so the request is then finished
        // right here.
        if (s3ErrorBox(this, m_actionName, text, true))
            return;
    }
    m_endOk = ok;
    sendFinish();
}

// Ends the request without asking the server. The requester gets connectResult with false and an
// empty text, so there is no message to show.
void verbinderEventModel::cancel()
{
    if (m_state == Ended)
        return;
    trace(s3Literal("cancel() state=%1").arg(int(m_state)));
    // The pointer is fetched before leaveConnection clears it. Since the connection may be freed
    // once no model uses it, the list is asked whether it still exists before it is closed.
    connection* con = getConnection();
    leaveConnection();
    if (con != nullptr && s3ConnectionList::contains(con))
        s3ConnectionList::closeConnectionAndWindows(con, false);
    m_failureText.clear();
    endRequest(false, s3String());
}

void verbinderEventModel::sendFinish()
{
    connection* con = getConnection();
    // On a lost connection no reply to the finish would arrive, so the request ends directly with
    // the result stored so far.
    if (!connection_is_ok(con)) {
        leaveConnection();
        endRequest(m_endOk, m_failureText);
        return;
    }
    m_state = Finish;
    do_send_anwendungFinish(this, CodeFinish);
}

void verbinderEventModel::sendClose()
{
    m_state = Close;
    do_send_socket_close(this, CodeClose);
}

// Ends the request at once, with no further call to the server. Callers that hold a connection let
// go of it first.
void verbinderEventModel::endRequest(bool ok, const s3String& text)
{
    showRunning(false);
    m_state = Ended;
    if (m_kind == OneTimePassword && !ok && DDEServer::exists())
        DDEServer::instance()->finishSystemRequest(s3Literal("ONETIMEPASSWD"), false, s3String());
    // A successful login is left out, because openOverview has emitted its result already.
    if (!(ok && m_kind == Login))
        emit connectResult(ok, text);
    endModelLater();
}

void verbinderEventModel::leaveConnection()
{
    // The communication handler frees a connection that no model uses any more.
    if (getConnection() != nullptr)
        setConnection(nullptr);
}

// The last stop of every way out. Deletion is put off to the event loop, because the callers are
// still running inside methods of this object.
void verbinderEventModel::endModelLater()
{
    // Callers set Ended themselves before they come here, so the state alone cannot show a
    // repeated call; m_ending does.
    if (m_state == Ended && m_ending)
        return;
    m_ending = true;
    m_state = Ended;
    showRunning(false);
    // The command overview ends once its session-ending user-file request has ended.
    const s3String action = m_actionName.endsWith(QLatin1String("Error")) ? m_actionName.chopped(5) : m_actionName;
    // The suffix from finishRequest is cut off first, so a failed "winvyx::terminate" ends the
    // requesting model just as a successful one does.
    if (m_kind == UserFileAction && !m_requestingModel.isNull() && (action == QLatin1String("winvyx::terminate") || action == QLatin1String("winvyx::edit")))
        m_requestingModel->endModel();
    if (m_quitAtEnd)
        s3Application::quit();
    deleteLater();
}

// True means that the loss has been dealt with. The requesting model is asked first, and the
// comparison with "this" keeps the method from calling itself.
bool verbinderEventModel::connectionKilled()
{
    if (!m_requestingModel.isNull() && m_requestingModel != this && m_requestingModel->connectionKilled())
        return true;
    s3EventModel::connectionKilled();
    // The steps listed still wait for a reply that cannot come any more, so the request is ended
    // here. In the other states, such as Main, no step is waiting in this way, and the caller is
    // told false.
    switch (m_state) {
    case Connect:
    case AppInit:
    case Resources:
    case UserFile:
    case Request:
    case Finish:
    case Close: {
        // The user hears why, in plain words, when the connection knows it.
        s3String text = m_failureText;
        // A failure already stored is the real cause and goes before the loss. Otherwise a loss
        // while connecting gives message 3534 and a later one 3548, with the connection's own
        // reason after a blank line.
        if (text.isEmpty()) {
            // Once the server took the connection, a failure is one in the
            // connection, not one of establishing it.
            text = s3GetMessageText(m_state == Connect ? 3534 : 3548);
            if (connection* con = getConnection(); con != nullptr && !con->lossReasonText().isEmpty())
                text += s3Literal("\n\n") + con->lossReasonText();
        }
        // Comes after the reason has been read, as the connection is not available from here on.
        leaveConnection();
        // In Finish and Close the result is already settled: a command that succeeded stays a
        // success even if the connection breaks while it is being closed. In the earlier steps a
        // loss is a failure.
        endRequest(m_state == Finish || m_state == Close ? m_endOk : false, text);
        return true;
    }
    default:
        return false;
    }
}

// Dialogs of this model are placed over the requester's current frame; there is none once the
// requester is gone.
s3DocWindow* verbinderEventModel::modalParentFrame() const
{
    return m_requestingModel.isNull() ? nullptr : m_requestingModel->aktFrame();
}

// The error box is recognised by its name, which finishRequest set to the action with "Error"
// appended. Its end resumes the waiting request; other dialogs go to the base class.
void verbinderEventModel::modalEnd(s3DocWindow* frame)
{
    if (frame != nullptr && m_kind == UserFileAction && frame->dialogName() == m_actionName) {
        finishRequest(false);
        return;
    }
    s3EventModel::modalEnd(frame);
}

bool s3HasExternHelp() { return g_hasExternHelp; }

bool s3NumberCharAllowed() { return g_numberCharAllowed; }
