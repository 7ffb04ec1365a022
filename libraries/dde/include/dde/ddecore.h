#pragma once

// The DDE library's core: the process's one instance of the DDE management
// library and its callback, registered service names, server-side topics with
// their process-wide table, and the records that carry one callback's arguments.
// A program makes DDECore early in its start, before any window, and destroys
// it last, after every object that uses DDE. A second instance is an assertion.
#include <core/s3string.h>

#include <platform/ddeml.h>

#include <QByteArray>
#include <QHash>
#include <QtGlobal>

class DDEConnectDservEvt;
class DDERequestDservEvt;
class DDEExecuteDservEvt;
class DDEPokeDservEvt;

class DDECore
{
public:
    DDECore();
    virtual ~DDECore();
    Q_DISABLE_COPY(DDECore)

    // The one object; asserts when there is none.
    static DDECore* instance();
    static bool exists() { return s_instance != nullptr; }
    // The instance identifier; 0 while the library is inert.
    quint32 idInst() const { return m_idInst; }

    bool nameService(HSZ name, bool doRegister);
    // This process is a winvyx client: the names it registers from now on say
    // that they are a winvyx client's own service, and it takes no conversation
    // that another program opened on behalf of a remote server (the ERP
    // server's requests reach no winvyx's services, on any topic).
    void setWinvyxClient(bool winvyxClient) { m_winvyxClient = winvyxClient; }
    bool isWinvyxClient() const { return m_winvyxClient; }
    // Whether this process serves the service name, compared as DDE compares
    // names (without regard to case).
    bool servesName(const s3String& name) const;
    HSZ createStringHandle(const s3String& text);
    HSZ createStringHandleAnsi(const QByteArray& bytes);
    bool freeStringHandle(HSZ handle);
    s3String stringFromHandle(HSZ handle) const;
    quint32 lastError() const;
    enum ErrorKind { NullConnection = 0,
                     UnknownAdvise = 1,
                     UnknownTransaction = 2,
                     NoConversation = 3,
                     NoTransaction = 4,
                     Unknown = 5 };
    void reportError(int kind, quint32 ddeError = 0);
    // Reports the pending error while DDE tracing is on, unless it is none or a
    // plain refusal.
    void checkLastError();

    static HDDEDATA ddeProc(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                            ULONG_PTR data1, ULONG_PTR data2);

private:
    static DDECore* s_instance;
    quint32 m_idInst = 0;
    bool m_winvyxClient = false;
    // Registered names, case-folded, with how often each is registered.
    QHash<QString, int> m_servedNames;
};

// Trace lines of the library go out under this test flag.
constexpr int ddeTraceFlag = 111;
// An address as "0x" and hexadecimal digits, as the trace lines show objects.
s3String ddeAddress(const void* object);

// One registered service name, for the object's whole life.
class DDEServerName
{
public:
    explicit DDEServerName(const s3String& name);
    virtual ~DDEServerName();
    Q_DISABLE_COPY(DDEServerName)
    HSZ handle() const { return m_handle; }

private:
    HSZ m_handle = 0;
};

// The arguments of one DDE callback.
class DDEEvent
{
public:
    DDEEvent() = default;
    DDEEvent(quint32 data1, quint32 data2, quint32 handle1, quint32 handle2, quint32 dataHandle,
             quint32 conversation, quint32 type, quint32 format)
        : m_data1(data1), m_data2(data2), m_handle1(handle1), m_handle2(handle2), m_dataHandle(dataHandle),
          m_conversation(conversation), m_type(type), m_format(format)
    {
    }
    DDEEvent(const DDEEvent&) = default;
    DDEEvent& operator=(const DDEEvent&) = default;

    virtual HCONV conversation() const { return m_conversation; }
    virtual UINT format() const { return m_format; }
    virtual HSZ itemHandle() const { return m_handle2; }
    virtual HSZ topicHandle() const { return m_handle1; }
    virtual HDDEDATA dataHandle() const { return m_dataHandle; }
    virtual quint32 transactionId() const { return m_data1; }
    virtual bool hasData() const { return m_dataHandle != 0; }
    virtual HSZ serviceHandle() const { return m_handle2; }
    virtual HDDEDATA createReply(const s3String& text) const;

    UINT type() const { return m_type; }
    void setFormat(UINT format) { m_format = format; }
    // The text of the data up to its terminating NUL. A text with a NUL inside
    // (anything but NULs after the first one) is never cut there: it gives the
    // empty text, and textIsWhole false.
    s3String data() const;
    bool textIsWhole() const;
    quint32 dataAsDword(quint32 fallback = 0) const;
    // The size of the data in bytes, 0 without data.
    quint32 dataSize() const;
    s3String itemName() const;
    HDDEDATA createDataHandle(const QByteArray& bytes) const;

private:
    quint32 m_data1 = 0;
    // Kept with the callback's other arguments though no handler reads it yet.
    [[maybe_unused]] quint32 m_data2 = 0;
    quint32 m_handle1 = 0;
    quint32 m_handle2 = 0;
    quint32 m_dataHandle = 0;
    quint32 m_conversation = 0;
    quint32 m_type = 0;
    quint32 m_format = 0;
};

class DDERequestDservEvt : public DDEEvent
{
public:
    explicit DDERequestDservEvt(const DDEEvent& event) : DDEEvent(event) {}
    s3String item() const;
};

// The execute string is always read as UTF-16, whatever format the callback names.
class DDEExecuteDservEvt : public DDEEvent
{
public:
    explicit DDEExecuteDservEvt(const DDEEvent& event) : DDEEvent(event) { setFormat(CF_UNICODETEXT); }
    s3String command() const { return data(); }
};

class DDEPokeDservEvt : public DDEEvent
{
public:
    explicit DDEPokeDservEvt(const DDEEvent& event) : DDEEvent(event) {}
    s3String item() const;
};

class DDEConnectDservEvt : public DDEEvent
{
public:
    explicit DDEConnectDservEvt(const DDEEvent& event) : DDEEvent(event) {}
    s3String topic() const;
    s3String service() const;
};

class DDECompleteDcliEvt : public DDEEvent
{
public:
    explicit DDECompleteDcliEvt(const DDEEvent& event) : DDEEvent(event) {}
};

// A topic the process serves. It enters the process's topic table (by its
// upper-cased name) when made and leaves it when destroyed.
class DDETopicServer
{
public:
    explicit DDETopicServer(const s3String& name);
    virtual ~DDETopicServer();
    Q_DISABLE_COPY(DDETopicServer)

    virtual void connectConfirm(const DDEConnectDservEvt& event);
    virtual HDDEDATA request(const DDERequestDservEvt& event);
    virtual DWORD execute(const DDEExecuteDservEvt& event);
    virtual DWORD poke(const DDEPokeDservEvt& event);

    static DDETopicServer* find(const s3String& name);
    const s3String& name() const { return m_name; }

private:
    s3String m_name;
};
