#include "commands/s3commandmanager.h"

#include "commands/commandovervieweventmodel.h"
#include "commands/s3screeneditor.h"
#include "commands/s3vozuurlparser.h"
#include "comm/connection.h"
#include "comm/s3httpclient.h"
#include "comm/s3callbackeventmodel.h"
#include "comm/s3connectionlist.h"
#include "comm/s3eventmodellist.h"
#include "dialog/s3messagebox.h"
#include "model/login/verbindereventmodel.h"

#include <core/s3assert.h>
#include <core/s3commandhistory.h>
#include <core/s3commandtext.h>
#include <core/s3executeprogram.h>
#include <core/s3messagedictionary.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QFile>
#include <QUrl>
#include <QRegularExpression>

#include <memory>

namespace {

std::unique_ptr<s3CommandManager> g_manager;
s3TestConsoleOpener g_testConsole = nullptr;

s3String addressText(const void* p) { return s3String::number(quintptr(p), 16); }

void continueAutoRun()
{
    if (glob::testFlag(199) && commandOverviewEventModel::instance() != nullptr)
        commandOverviewEventModel::instance()->continueAutoCommand(false);
}

void openTestConsole(const s3String& screen)
{
    if (g_testConsole != nullptr)
        g_testConsole(screen);
    else
        glob::traceLine(s3Literal("s3CommandManager::doKommando() no test console in this program: '%1'").arg(screen));
}

// A command as a box or trace shows it: a link's password masked, long link texts cut.
s3String shownCommand(const s3String& command)
{
    constexpr int maxShown = 300;
    const s3String masked = s3MaskLinkPasswords(command);
    return masked.size() <= maxShown ? masked : s3String(masked.left(maxShown) + QChar(0x2026));
}

// A refused command: always traced (a page or program that tries is worth
// knowing about), and told to the user in a box.
void refuseCommand(s3EventModel* model, const char* box, const s3String& why, const s3String& command)
{
    glob::traceLine(s3Literal("s3CommandManager::doKommando() refused (%1): %2 '%3'")
                        .arg(QLatin1String(box), why, shownCommand(command)));
    s3ErrorBox(model, s3Literal("s3CommandManager::") + QLatin1String(box), why + s3Literal("\n") + shownCommand(command),
               false);
}

// The blank-trimmed text (blanks only, as a command line keeps tabs).
s3String trimmedBlanks(const s3String& text)
{
    s3String t = text;
    t.trimBlanks();
    return t;
}

} // namespace

s3CommandManager::s3CommandManager()
{
    s3Settings settings(2, s3Literal("screenEditor"));
    m_screenEditorPortBase = settings.readInt(s3Literal("screenEditorPortBase"), 9000);
    m_screenEditorPortToUse = settings.readInt(s3Literal("screenEditorPortToUse"), -1);
    if (glob::testFlag(123))
        glob::traceLine(s3Literal("s3CommandManager::s3CommandManager(this=%1)").arg(addressText(this)));
}

int s3CommandManager::screenEditorPortOffset() const
{
    return s3ScreenEditorPortOffset(m_screenEditorPortBase, s3TerminalSessionNumber());
}

int s3CommandManager::screenEditorPort() const
{
    return s3ScreenEditorPort(m_screenEditorPortToUse, m_screenEditorPortBase, s3TerminalSessionNumber());
}

bool s3CommandManager::openScreenEditorScreen(s3HttpClient* client, int screenNumber, int priority, bool standard)
{
    return callScreenEditor(client, s3Literal("screenNumber=%1").arg(screenNumber), priority, standard);
}

bool s3CommandManager::openScreenEditorInfosystem(s3HttpClient* client, const s3String& area,
                                                  const s3String& searchWord, int priority, bool standard)
{
    return callScreenEditor(client,
                            s3Literal("area=%1&searchWord=%2").arg(area.percentEncoded(), searchWord.percentEncoded()),
                            priority, standard);
}

bool s3CommandManager::callScreenEditor(s3HttpClient* client, const s3String& requestPart, int priority,
                                        bool standard)
{
    if (client == nullptr)
        return false;
    const s3String address = s3ScreenEditorUrl(screenEditorPort(), requestPart, priority, standard);
    if (glob::testFlag(123))
        glob::traceLine(s3Literal("s3CommandManager::callScreenEditor() %1").arg(address));
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http")) {
        client->deleteLater();
        return false;
    }
    connect(client, &s3HttpClient::finished, this,
            [this](s3HttpClient* from, int status, s3String content, s3String location, QList<QNetworkCookie>,
                   bool error, s3String errorText) {
                slotScreenEditorFinished(from, status, content.toUtf8(), location, QStringList(), error, errorText);
            });
    // The editor listens on this machine: no proxy stands between.
    client->setMaxAnswerSize(s3HttpAnswerLimit::ScreenEditor);
    client->get(url, true, s3String());
    return true;
}

void s3CommandManager::slotScreenEditorFinished(s3HttpClient* client, int, const QByteArray& content,
                                                const QString&, const QStringList&, bool error,
                                                const s3String& errorText)
{
    if (client != nullptr)
        client->deleteLater();
    const s3String ports = s3ScreenEditorPortDescription(m_screenEditorPortToUse, m_screenEditorPortBase,
                                                         screenEditorPort());
    const s3String text = error ? s3ScreenEditorTransportErrorText(ports, errorText)
                                : s3ScreenEditorReplyError(QString::fromUtf8(content), ports);
    emit signalFinishedCallScreenEditor(text.isEmpty(), text);
}

s3CommandManager::~s3CommandManager()
{
    if (glob::testFlag(123))
        glob::traceLine(s3Literal("s3CommandManager::~s3CommandManager(this=%1)").arg(addressText(this)));
}

s3CommandManager* s3CommandManager::instance() { return g_manager.get(); }

void s3CommandManager::setInstance(s3CommandManager* manager)
{
    // The pointer is empty before the old instance goes, so no caller reaches it.
    std::unique_ptr<s3CommandManager> old(g_manager.release());
    g_manager.reset(manager);
}

void s3SetTestConsoleOpener(s3TestConsoleOpener opener) { g_testConsole = opener; }

void s3CommandManager::doKommandoNoResult(s3EventModel* model, const s3String& command, const s3String& text,
                                          s3CommandOrigin origin)
{
    s3String ignored;
    doKommando(model, command, text, false, s3String(), ignored, origin);
}

void s3CommandManager::doKommando(s3EventModel* model, const s3String& command, const s3String& text, bool reuse,
                                  const s3String& identifier, s3String& newIdentifier, s3CommandOrigin origin)
{
    if (command.isEmpty()) {
        s3ErrorBox(model, s3Literal("s3EventModelHistory::doKommando"), s3GetMessageText(5259), false);
        return;
    }
    // One reading decides what the command is, for every origin
    // (core/s3commandtext.h); a link is decoded and judged here alone.
    const s3CommandReading reading = s3ReadCommand(command);
    if (origin != s3CommandOrigin::Link && reading.kind == s3CommandKind::Link) {
        // A link handed over as it came (guilaunch, second start, pipe, start after the login).
        s3VozuUrlData link;
        s3String error;
        if (!s3VozuUrlParser::parseLink(reading.text, link, error)) {
            refuseCommand(model, "linkRefused", s3GetMessageText(10953) + s3Literal(" ") + error, command);
            return;
        }
        // Its command is taken as the command topic takes a text: one pair of
        // double quotes comes off ("vozucmd:%22KUNDE%22" runs KUNDE).
        const s3String linkCommand = link.cmd.unquoted();
        if (linkCommand.isEmpty()) {
            glob::traceLine(s3Literal("s3CommandManager::doKommando() the link names no command: '%1'")
                                .arg(shownCommand(command)));
            return;
        }
        doKommando(model, linkCommand, text.isEmpty() || text == command ? linkCommand : text, reuse, identifier,
                   newIdentifier, s3CommandOrigin::Link);
        return;
    }
    if (origin != s3CommandOrigin::UserInput && reading.kind == s3CommandKind::ClientOnly) {
        refuseCommand(model, "clientOnlyCommand", s3GetMessageText(10952), command);
        return;
    }
    if (origin == s3CommandOrigin::Link && reading.kind == s3CommandKind::LocalProgram) {
        refuseCommand(model, "linkRefused", s3GetMessageText(10950), command);
        return;
    }
    const s3String& word = reading.text;
    if (word == QLatin1String("TestausgabeZeigen")) {
        openTestConsole(s3String());
        return;
    }
    if (word == QLatin1String("PrintMemoryStatus")) {
        s3String status;
        if (s3MemoryStatusText(status)) {
            s3InfoBox(model, s3String(), status, false);
            continueAutoRun();
        }
        return;
    }
    if (word == QLatin1String("DumpConnections")) {
        s3ConnectionList::dumpConnections();
        return;
    }
    if (word == QLatin1String("JetztDiagnosemeldungAusgeben")) {
        s3AssertFailed(99999, "false", s3Literal("Testweise Stacktrace erzeugen"),
                       "libraries/gui/src/s3commandmanager", __LINE__, "s3CommandManager::doKommando");
    }
    if (word.startsWith(QLatin1String("ShowScreen:::"), Qt::CaseInsensitive)) {
        openTestConsole(word.mid(13));
        return;
    }
    if (reading.kind == s3CommandKind::LocalProgram) {
        if (origin != s3CommandOrigin::UserInput && origin != s3CommandOrigin::SameUserCaller) {
            // A local program runs as the user: only the user and the user's own programs may start one.
            glob::traceLine(s3Literal("s3CommandManager::doKommando() local program refused from an outside caller: '%1'")
                                .arg(shownCommand(command)));
            s3ErrorBox(model, s3Literal("s3CommandManager::doWindowsKommando 3"),
                       s3GetMessageText(868) + s3Literal("\n") + shownCommand(command), false);
            return;
        }
        if (doWindowsKommando(model, reading.programLine()))
            s3CommandHistory::instance()->prepend(command, text, false);
        return;
    }
    sendServerCommand(model, command, reuse, identifier, newIdentifier);
    s3CommandHistory::instance()->prepend(command, text, false);
}

bool s3CommandManager::isClientOnlyCommand(const s3String& command) { return s3IsClientOnlyCommand(command); }

bool s3CommandManager::splitProgramLine(const s3String& line, s3String& program, QStringList& arguments,
                                        int& message)
{
    program.clear();
    arguments.clear();
    message = 0;
    const s3String text = trimmedBlanks(line);
    s3String rest;
    if (text.startsWith(QLatin1Char('"'))) {
        const int close = text.indexOf(QLatin1Char('"'), 1);
        if (close < 0) {
            message = 4780;
            return false;
        }
        // No shell reads the line: the quotes only group the path.
        program = text.mid(1, close - 1);
        rest = text.mid(close + 1);
    } else {
        const int blank = text.indexOf(QLatin1Char(' '));
        program = blank < 0 ? text : s3String(text.left(blank));
        rest = blank < 0 ? s3String() : s3String(text.mid(blank + 1));
    }
    if (program.isEmpty()) {
        message = 4780;
        return false;
    }
    QString word;
    bool inWord = false;
    QChar quote;
    for (QChar c : rest) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                word += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            inWord = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord)
                arguments << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (!quote.isNull()) {
        arguments.clear();
        program.clear();
        message = 4780;
        return false;
    }
    if (inWord)
        arguments << word;
    return true;
}

bool s3CommandManager::doWindowsKommando(s3EventModel* model, const s3String& commandLine)
{
    s3String line = commandLine;
    if (line == QLatin1String("vozu-passwordProgram") && !m_passwordProgram.isEmpty())
        line = m_passwordProgram;
    s3String program;
    QStringList arguments;
    int message = 0;
    if (!splitProgramLine(line, program, arguments, message)) {
        s3ErrorBox(model, s3Literal("s3CommandManager::doWindowsKommando 1"),
                   s3GetMessageText(message) + s3Literal("\n") + commandLine, false);
        return false;
    }
    s3String error;
    if (!s3ExecuteProgramDetached(program, arguments, &error)) {
        s3ErrorBox(model, s3Literal("s3CommandManager::doWindowsKommando 2"),
                   s3GetMessageText(868) + s3Literal("\n") + error, false);
        continueAutoRun();
        return false;
    }
    return true;
}

void s3CommandManager::sendServerCommand(s3EventModel* model, const s3String& command, bool reuse,
                                         const s3String& identifier, s3String& newIdentifier)
{
    verbinderEventModel* request = newRequestEventModel(model);
    if (request == nullptr)
        return;
    request->requestCommand(s3Literal("*") + command, reuse, identifier, newIdentifier);
}

verbinderEventModel* s3CommandManager::newRequestEventModel(s3EventModel* model)
{
    auto* request = new verbinderEventModel(model);
    connect(request, &verbinderEventModel::connectResult, this, &s3CommandManager::slotRequestResult,
            Qt::QueuedConnection);
    return request;
}

bool s3CommandManager::requestHelp(s3EventModel* model, const s3String& anwKontext, const s3String& type,
                                   const s3String& mask, const s3String& stdHelp, const s3String& customHelp,
                                   bool showExternHelp)
{
    verbinderEventModel* request = newRequestEventModel(model);
    return request != nullptr && request->requestHelp(anwKontext, type, mask, stdHelp, customHelp, showExternHelp);
}

bool s3CommandManager::requestOneTimePassword()
{
    verbinderEventModel* request = newRequestEventModel(nullptr);
    return request != nullptr && request->requestOneTimePassword();
}

verbinderEventModel* s3CommandManager::requestUserFileAction(s3EventModel* model, const s3String& actionName)
{
    verbinderEventModel* request = newRequestEventModel(model);
    if (request != nullptr)
        request->requestUserFileAction(actionName);
    return request;
}

bool s3CommandManager::doKommandoVorhanden(s3CallbackEventModel* callback, const s3String& identifier,
                                           const s3String& command)
{
    connection* found = s3ConnectionList::findByCallerNumber(identifier);
    if (found != nullptr && (!connection_is_ok(found) || !found->reuseWindows() || found->aufruferNummer() != identifier))
        found = nullptr;
    if (found == nullptr) {
        const s3String text = s3GetMessageText(5170) + s3Literal(": ") + identifier;
        if (callback != nullptr)
            callback->setCallbackResult(false, text);
        return false;
    }
    s3EventModel* model = found->eventModelList().lastModel();
    ASSERT(1111, model != nullptr, "eventModel != nullptr");
    s3String error;
    if (model->sendMaskeWerteSetzen(callback, command, error))
        return true;
    if (callback != nullptr)
        callback->setCallbackResult(false, error);
    return false;
}

void s3CommandManager::setPasswordProgram(const s3String& program, const s3String& arguments)
{
    m_passwordProgram = program;
    if (!program.isEmpty() && !arguments.isEmpty())
        m_passwordProgram += s3Literal(" ") + arguments;
}

void s3CommandManager::slotRequestResult(bool ok, s3String resultString)
{
    if (ok || resultString.isEmpty())
        return;
    s3ErrorBox(nullptr, s3Literal("kommandoFenster:kommandoAusfuehren"),
               s3GetMessageText(5171) + s3Literal("\n\n") + resultString, false);
}

bool s3MemoryStatusText(s3String& text)
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    QFile status(QStringLiteral("/proc/self/status"));
    if (!meminfo.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
        return false;
    auto valueKb = [](const QByteArray& all, const char* key) -> qint64 {
        const QRegularExpression re(QStringLiteral("^%1:\\s+(\\d+)").arg(QLatin1String(key)),
                                    QRegularExpression::MultilineOption);
        const auto m = re.match(QString::fromLatin1(all));
        return m.hasMatch() ? m.captured(1).toLongLong() : -1;
    };
    const QByteArray mem = meminfo.readAll();
    const QByteArray self = status.readAll();
    const qint64 used = valueKb(self, "VmRSS"), peak = valueKb(self, "VmHWM");
    const qint64 available = valueKb(mem, "MemAvailable"), total = valueKb(mem, "MemTotal");
    if (used < 0 || peak < 0 || available < 0 || total < 0)
        return false;
    text = s3Literal("Memory usage: %1MB/%2MB,   Available physical: %3MB/%4MB")
               .arg(used / 1024)
               .arg(peak / 1024)
               .arg(available / 1024)
               .arg(total / 1024);
    return true;
}
