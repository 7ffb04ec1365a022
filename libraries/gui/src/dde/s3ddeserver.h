#pragma once

// The client's DDE server: one object per process, made by the program's entry
// right after the DDE core and destroyed before it. Its service names and the
// topics SYSTEM, COMMAND, COMMANDFILE and HELP are registered once, at the
// first login of the process (start). Only programs of the same user reach it,
// never a conversation another client opened for its ERP server (any topic);
// a command that is a vozuurl address still runs as a link (outside input).
#include <dde/ddecore.h>

#include <core/s3string.h>

#include <QtGlobal>

#include <memory>

class s3Timer;

// The one blocked request of a topic, answered later or emptied by its time-out.
class DDEAsyncRequestData
{
public:
    DDEAsyncRequestData() = default;
    virtual ~DDEAsyncRequestData();
    Q_DISABLE_COPY(DDEAsyncRequestData)

    bool isEmpty() const { return m_conversation == 0; }
    HCONV conversation() const { return m_conversation; }
    s3String item() const { return isEmpty() ? s3String() : m_item; }
    bool hasAnswer() const { return !isEmpty() && m_answered; }
    bool takeAnswer(s3String& text);
    bool begin(const DDERequestDservEvt& event, int timeoutMs);
    bool respond(bool ok, const s3String& answer);
    void reset();
    void automaticEmtpyReply();

private:
    void dropTimer();

    s3String m_item;
    s3String m_answer;
    HCONV m_conversation = 0;
    bool m_answered = false;
    bool m_ok = false;
    s3Timer* m_timer = nullptr;
};

class DDETopicBase : public DDETopicServer
{
public:
    explicit DDETopicBase(const s3String& name) : DDETopicServer(name) {}

    HDDEDATA request(const DDERequestDservEvt& event) override;
    DWORD execute(const DDEExecuteDservEvt& event) override;
    virtual bool executeCommand(const s3String& text);
    virtual bool requestItem(const s3String& item, s3String& answer);
    virtual bool isAsyncItem(const s3String& item);
    virtual bool beginAsyncRequest(const s3String& item, int& timeoutMs);
    virtual bool finishAsyncRequest(const s3String& item, bool ok, const s3String& answer);

private:
    DDEAsyncRequestData m_pending;
};

class DDETopicSYSTEM : public DDETopicBase
{
public:
    DDETopicSYSTEM() : DDETopicBase(s3String("SYSTEM")) {}
    bool requestItem(const s3String& item, s3String& answer) override;
    bool isAsyncItem(const s3String& item) override;
    bool beginAsyncRequest(const s3String& item, int& timeoutMs) override;
};

class DDETopicCOMMAND : public DDETopicBase
{
public:
    DDETopicCOMMAND() : DDETopicBase(s3String("COMMAND")) {}
    bool executeCommand(const s3String& text) override;

protected:
    explicit DDETopicCOMMAND(const s3String& name) : DDETopicBase(name) {}
};

class DDETopicCOMMANDFILE : public DDETopicCOMMAND
{
public:
    DDETopicCOMMANDFILE() : DDETopicCOMMAND(s3String("COMMANDFILE")) {}
    bool executeCommand(const s3String& text) override;
    s3String getCommand(const s3String& fileName);
};

class DDETopicHELP : public DDETopicBase
{
public:
    DDETopicHELP() : DDETopicBase(s3String("HELP")) {}
    bool executeCommand(const s3String& text) override;
};

class DDEServer
{
public:
    DDEServer();
    virtual ~DDEServer();
    Q_DISABLE_COPY(DDEServer)

    // The one object; asserts when there is none.
    static DDEServer* instance();
    static bool exists() { return s_instance != nullptr; }

    // Registers the session's server names and the topics; the first login
    // calls it once.
    void start();
    bool isStarted() const { return m_started; }
    // Answers the pending asynchronous request of the SYSTEM topic (the
    // one-time password); nothing while no such request is pending.
    void finishSystemRequest(const s3String& item, bool ok, const s3String& answer);

private:
    static DDEServer* s_instance;
    bool m_started = false;
    std::unique_ptr<DDEServerName> m_serverName1;
    std::unique_ptr<DDEServerName> m_serverName2;
    std::unique_ptr<DDETopicSYSTEM> m_topicSystem;
    std::unique_ptr<DDETopicCOMMAND> m_topicCommand;
    std::unique_ptr<DDETopicCOMMANDFILE> m_topicCommandFile;
    std::unique_ptr<DDETopicHELP> m_topicHelp;
};

// Why DDE and the command pipe are off: each private folder that cannot be
// used, which and why, for the user; empty when both can be used.
s3String ddeLocalChannelsProblemText();

// The session key: "<session>:<host>" (or the host alone), lower-cased, at most
// 100 characters; the host part is cut first.
s3String ddeSessionKey(const s3String& sessionId, const s3String& host);
