/*
 * Turns DDE executes and requests from other programs into client commands, help calls or answers
 * about the session. DDEServer::start registers the service names and topics; DDETopicBase
 * receives each transaction, traces it and passes it to the hooks that the topics override. A
 * one-time password cannot be answered on the spot: request() blocks the conversation and notes it
 * in m_pending, and finishSystemRequest or the time-out later stores an answer and unblocks it.
 * The request that then arrives again collects that answer. Each topic holds at most one blocked
 * request at a time.
 */
#include "dde/s3ddeserver.h"
#include <core/s3commandtext.h>

#include "commands/s3commandmanager.h"
#include "dde/s3commandfile.h"
#include "dialog/s3messagebox.h"

#include <core/s3assert.h>
#include <core/s3pathutil.h>
#include <core/s3session.h>
#include <core/s3systemqueries.h>
#include <core/s3terminalsession.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3timer.h>

#include <core/s3messagedictionary.h>

#include <platform/localpeer.h>

#include <QRunnable>

DDEServer* DDEServer::s_instance = nullptr;

namespace {

// The time-out a blocked request gets unless beginAsyncRequest changes it through its reference
// parameter.
constexpr int asyncRequestTimeoutMs = 60000;

s3String trueFalse(bool value) { return s3String(value ? "true" : "false"); }

// Pads with zeros to eight digits, so 255 gives 0x000000ff.
s3String hex8(quint32 value) { return s3String(QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'))); }

} // namespace

s3String ddeSessionKey(const s3String& sessionId, const s3String& host)
{
    constexpr int maxLength = 100;
    if (sessionId.isEmpty())
        return s3String(host.left(maxLength).toLower());
    // One character is kept free for the colon. A session of 10 characters leaves 89 for the host
    // (10 + 1 + 89 = 100); one of 120 is cut to 99 and leaves the host none.
    const QString session = sessionId.left(maxLength - 1);
    return s3String((session + QLatin1Char(':') + host.left(maxLength - 1 - session.size())).toLower());
}

s3String ddeLocalChannelsProblemText()
{
    s3String reasons;
    // Both folders are checked even when the first one fails, so the user sees every problem in
    // one message.
    for (const char* name : {"dde", "cmdpipe"}) {
        const winvyx::PrivateFolderProblem problem = winvyx::privateRuntimeFolderProblem(QLatin1String(name));
        s3String reason;
        switch (problem.kind) {
        // The continue goes on with the next folder, not just out of the switch, so a usable
        // folder adds neither a reason nor blank lines.
        case winvyx::PrivateFolderProblem::Kind::None:
            continue;
        case winvyx::PrivateFolderProblem::Kind::CannotMake:
            reason = s3GetMessageText(10955).arg(problem.folder, problem.systemError);
            break;
        case winvyx::PrivateFolderProblem::Kind::NotAFolder:
            reason = s3GetMessageText(10956).arg(problem.folder);
            break;
        case winvyx::PrivateFolderProblem::Kind::OtherOwner:
            reason = s3GetMessageText(10957).arg(problem.folder).arg(problem.owner);
            break;
        case winvyx::PrivateFolderProblem::Kind::OpenToOthers:
            reason = s3GetMessageText(10958).arg(problem.folder, problem.systemError);
            break;
        }
        // Where the folder lies tells why another user could get at it.
        if (problem.place == winvyx::PrivateFolderProblem::Place::NoRuntimeFolder &&
            problem.kind == winvyx::PrivateFolderProblem::Kind::OtherOwner)
            reason += QLatin1Char(' ') + s3GetMessageText(10959);
        else if (problem.place == winvyx::PrivateFolderProblem::Place::ShortFolder)
            reason = s3GetMessageText(10960).arg(problem.runtime, problem.shortRoot) + QLatin1Char(' ') + reason;
        reasons += s3Literal("\n\n");
        reasons += reason;
    }
    // The heading is added only when there is a reason: callers take an empty text to mean that
    // both folders can be used.
    return reasons.isEmpty() ? s3String() : s3String(s3GetMessageText(10954) + reasons);
}

DDEAsyncRequestData::~DDEAsyncRequestData() { dropTimer(); }

void DDEAsyncRequestData::dropTimer()
{
    if (m_timer) {
        m_timer->stopAndDelete();
        m_timer = nullptr;
    }
}

// Succeeds only for an answer given with ok set; a refusal or a time-out clears the text and
// returns false. The answer stays stored, since respond() does the reset.
bool DDEAsyncRequestData::takeAnswer(s3String& text)
{
    if (hasAnswer() && m_ok) {
        text = m_answer;
        return true;
    }
    text.clear();
    return false;
}

// Takes the request only when none is pending, so a blocked conversation is never overwritten by
// another. A non-zero conversation handle is what marks the object as occupied.
bool DDEAsyncRequestData::begin(const DDERequestDservEvt& event, int timeoutMs)
{
    if (!isEmpty())
        return false;
    m_item = event.item();
    m_conversation = event.conversation();
    m_answered = m_ok = false;
    // A time-out of 0 sets no timer; the request then stays blocked until respond() is called.
    if (timeoutMs != 0)
        m_timer = s3Timer::singleShot(timeoutMs, QRunnable::create([this] { automaticEmtpyReply(); }));
    return true;
}

// Stores the answer, unblocks the conversation and forgets the request. The return value tells
// whether the unblocking worked, not whether the answer was a good one.
bool DDEAsyncRequestData::respond(bool ok, const s3String& answer)
{
    // The timer goes first, so that the time-out cannot answer a second time while the
    // conversation is being unblocked.
    dropTimer();
    if (isEmpty())
        return false;
    // The answer must be complete before DdeEnableCallback: from here on hasAnswer() is true and
    // request() serves the stored answer.
    m_answered = true;
    m_ok = ok;
    m_answer = answer;
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("Start DdeEnableCallback hConv = %1").arg(hex8(m_conversation)));
    const bool result = DdeEnableCallback(DDECore::instance()->idInst(), m_conversation, EC_ENABLEALL) != 0;
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("End DdeEnableCallback result = %1 (%2)")
                            .arg(trueFalse(result), hex8(DDECore::instance()->lastError())));
    // Frees the topic for the next asynchronous request, also when the unblocking failed. The
    // answer can be collected only up to this point.
    reset();
    return result;
}

// The item is left as it is, because item() returns an empty text while the conversation is 0.
void DDEAsyncRequestData::reset()
{
    m_conversation = 0;
    m_answered = m_ok = false;
    m_answer.clear();
    dropTimer();
}

// Runs when the time-out ends: the blocked request gets a failed, empty answer, so the caller is
// not held for good.
void DDEAsyncRequestData::automaticEmtpyReply()
{
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("DDEAsyncRequestData::automaticEmtpyReply") + s3String("(this=%1)").arg(ddeAddress(this)));
    respond(false, s3String());
}

DWORD DDETopicBase::execute(const DDEExecuteDservEvt& event)
{
    const s3String command = event.command();
    // A link's password comes with the text: the trace shows it masked.
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("DDETopic %1 execute '%2'").arg(name(), s3MaskLinkPasswords(command)));
    // An acknowledgement means that the topic accepted the command, not that the command
    // succeeded. An empty command is refused without asking the topic.
    return !command.isEmpty() && executeCommand(command) ? DDE_FACK : DDE_FNOTPROCESSED;
}

// Called twice for an asynchronous item: the first call starts the work and returns CBR_BLOCK, the
// second finds the stored answer and replies with it.
HDDEDATA DDETopicBase::request(const DDERequestDservEvt& event)
{
    const s3String item = event.item();
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("DDETopic %1 request '%2'").arg(name(), s3MaskLinkPasswords(item)));
    s3String answer;
    bool ok = false;
    // While an answer waits, only a request for the same item gets it; any other item fails and is
    // not looked up or run.
    if (m_pending.hasAnswer()) {
        if (m_pending.item() == item)
            ok = m_pending.takeAnswer(answer);
    } else if ((event.format() == CF_UNICODETEXT || event.format() == CF_TEXT) && !item.isEmpty()) {
        if (isAsyncItem(item)) {
            int timeout = asyncRequestTimeoutMs;
            // A second asynchronous request fails at once while one is pending. The request is
            // noted only after the hook returns true, so its answer has to come after that.
            if (m_pending.isEmpty() && beginAsyncRequest(item, timeout)) {
                m_pending.begin(event, timeout);
                if (glob::testFlag(ddeTraceFlag))
                    glob::traceLine(s3String("DDETopic %1 return CBR_BLOCK hConv = %2").arg(name(), hex8(event.conversation())));
                return CBR_BLOCK;
            }
        } else {
            ok = requestItem(item, answer);
        }
    }
    if (glob::testFlag(ddeTraceFlag)) {
        // A one-time password is a secret: the trace shows that one came, not what it is.
        const s3String shown = isAsyncItem(item) && !answer.isEmpty() ? s3String(s3SecretMask) : answer;
        glob::traceLine(s3String("DDETopic %1 result %2 respond '%3'").arg(name(), trueFalse(ok), shown));
    }
    // A reply is created even for an empty answer as long as ok is set; 0 tells the caller that
    // there is no data.
    return ok ? event.createReply(answer) : 0;
}

bool DDETopicBase::executeCommand(const s3String&) { return false; }

// By default a request runs its item as a command and answers "ok". This holds for COMMAND,
// COMMANDFILE and HELP, so requests to them have effects; SYSTEM overrides it and only reads.
bool DDETopicBase::requestItem(const s3String& item, s3String& answer)
{
    if (!executeCommand(item))
        return false;
    answer = s3String("ok");
    return true;
}

bool DDETopicBase::isAsyncItem(const s3String&) { return false; }

bool DDETopicBase::beginAsyncRequest(const s3String&, int&) { return false; }

// An answer that comes after the time-out, or for another item, finds no matching request and is
// dropped with false.
bool DDETopicBase::finishAsyncRequest(const s3String& item, bool ok, const s3String& answer)
{
    if (m_pending.isEmpty() || m_pending.item() != item)
        return false;
    return m_pending.respond(ok, answer);
}

// Item names are compared exactly; an unknown one returns false and the caller gets no data.
bool DDETopicSYSTEM::requestItem(const s3String& item, s3String& answer)
{
    s3Session* session = glob::session();
    if (item == "CLIENT")
        answer = session->clientName();
    else if (item == "CLIENTDIR")
        answer = session->clientDir();
    else if (item == "USERCODE")
        answer = session->userCode();
    else if (item == "VERSION")
        answer = session->version();
    else if (item == "SESSIONKEY")
        answer = ddeSessionKey(s3GetSessionId(), s3GetHostName());
    else if (item == "UNICODETEST")
        answer = s3String(QStringLiteral("言語の選択"));
    else
        return false;
    return true;
}

bool DDETopicSYSTEM::isAsyncItem(const s3String& item) { return item == "ONETIMEPASSWD"; }

// Only starts the request for the password and leaves the time-out at its default. The answer
// comes back through DDEServer::finishSystemRequest.
bool DDETopicSYSTEM::beginAsyncRequest(const s3String& item, int&)
{
    if (item != "ONETIMEPASSWD" || !s3CommandManager::instance())
        return false;
    s3CommandManager::instance()->requestOneTimePassword();
    return true;
}

// Returns true once the command is handed to the command manager, whose result is not reported
// back. Without a manager, or with nothing left after unquoting, the command is refused.
bool DDETopicCOMMAND::executeCommand(const s3String& text)
{
    const s3String command = text.unquoted();
    if (command.isEmpty() || !s3CommandManager::instance())
        return false;
    // The peer is a program of the user's own: the socket's owner was checked.
    s3CommandManager::instance()->doKommandoNoResult(nullptr, command, s3String(), s3CommandOrigin::SameUserCaller);
    return true;
}

// Here the text is a file name, not a command. A refused file gives an empty command, which the
// base class turns down, so the caller sees the execute as not processed.
bool DDETopicCOMMANDFILE::executeCommand(const s3String& text)
{
    const s3String command = getCommand(text.unquoted());
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("DDETopic %1 execute (2) '%2'").arg(name(), s3MaskLinkPasswords(command)));
    return DDETopicCOMMAND::executeCommand(command);
}

s3String DDETopicCOMMANDFILE::getCommand(const s3String& fileName)
{
    // Only the first line of a regular file, bounded: another program names
    // the file, and a pipe, a device or an endless file would hold the client.
    const s3CommandFileLine read = s3ReadCommandFileLine(s3ClientFilePath(fileName));
    if (!read.ok) {
        // Always traced: a refused file is worth knowing about.
        glob::traceLine(s3String("DDETopic %1 execute getCommand(): '%2' refused: %3").arg(name(), s3MaskLinkPasswords(fileName), read.refusal));
        return s3String();
    }
    return read.line;
}

// The text goes on as it came, without the unquoting that the command topics do.
bool DDETopicHELP::executeCommand(const s3String& text)
{
    if (!s3CommandManager::instance())
        return false;
    s3CommandManager::instance()->requestHelp(nullptr, s3String("HELP_CONTEXT_EGAL"), s3String("DDETopicHELP"),
                                              s3String(), text, s3String(), false);
    return true;
}

DDEServer::DDEServer()
{
    ASSERT(1111, s_instance == nullptr, "s_instance == nullptr");
    s_instance = this;
    // The client's services say what they are, and refuse what another client
    // opens for its ERP server: one server never reads another's session.
    if (DDECore::exists())
        DDECore::instance()->setWinvyxClient(true);
}

DDEServer::~DDEServer()
{
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("DDEServer::~DDEServer") + s3String("() this=%1").arg(ddeAddress(this)));
    // Releases in the reverse order of start(): the topics first, then the service names.
    m_topicHelp.reset();
    m_topicCommandFile.reset();
    m_topicCommand.reset();
    m_topicSystem.reset();
    m_serverName2.reset();
    m_serverName1.reset();
    if (DDECore::exists())
        DDECore::instance()->setWinvyxClient(false);
    if (s_instance == this)
        s_instance = nullptr;
}

DDEServer* DDEServer::instance()
{
    ASSERT(1111, s_instance != nullptr, "s_instance != nullptr");
    return s_instance;
}

void DDEServer::start()
{
    // Set before the checks below, so isStarted() tells that start() was called, not that names or
    // topics are registered.
    m_started = true;
    const s3String name1 = glob::session()->ddeServerName();
    const s3String name2 = glob::session()->ddeServerClientName();
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("DDEServer::start") + s3String("() this=%1, name1='%2' name2='%3'").arg(ddeAddress(this), name1, name2));
    if (name1.isEmpty()) {
        glob::traceLine(s3String("DDE-Server nicht gestartet, weil g_name1 leer ist"));
        return;
    }
    // A private folder that cannot be used keeps DDE and the pipe off: the
    // user learns which folder and why (another user may have made it).
    const s3String problem = ddeLocalChannelsProblemText();
    if (!problem.isEmpty()) {
        glob::traceLine(s3String("DDEServer::start() ") + problem);
        s3ErrorBox(nullptr, s3String("DDEServer::localChannelsOff"), problem, false);
    }
    if (!DDECore::exists())
        return;
    m_serverName1 = std::make_unique<DDEServerName>(name1);
    if (!name2.isEmpty())
        m_serverName2 = std::make_unique<DDEServerName>(name2);
    m_topicSystem = std::make_unique<DDETopicSYSTEM>();
    m_topicCommand = std::make_unique<DDETopicCOMMAND>();
    m_topicCommandFile = std::make_unique<DDETopicCOMMANDFILE>();
    m_topicHelp = std::make_unique<DDETopicHELP>();
}

// The topic is absent before start() and when start() returned early; the answer is then dropped.
void DDEServer::finishSystemRequest(const s3String& item, bool ok, const s3String& answer)
{
    if (m_topicSystem)
        m_topicSystem->finishAsyncRequest(item, ok, answer);
}
