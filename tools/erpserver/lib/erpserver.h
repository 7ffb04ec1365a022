#pragma once

#include "erpconfig.h"
#include "erplocks.h"
#include "erpscenario.h"
#include "erpusersfile.h"

#include <QHash>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// What every connection of one server shares: the configuration, the users, the
// scenario, the password numbers given out, and the scenario's verdict.
class erpShared
{
public:
    erpConfig config;
    erpUsersFile users;
    QSslCertificate certificate;
    QSslKey key;
    bool useTls = false;

    // Null: every connection is served from the configuration (demo). A session
    // keeps the scenario it started with, so a new one may replace it while the
    // sessions of an earlier server still play theirs.
    std::shared_ptr<const erpScenario> scenario();
    void setScenario(std::shared_ptr<const erpScenario> scenario);

    void log(int connection, const QString& text);
    // A mismatch against the scenario, or a connection the scenario scripted that went wrong.
    void fail(int connection, const QString& text);
    void scriptDone(int connection);
    // Password numbers stand for a password on a session's later connections.
    QString issuePassnr(const QString& user);
    bool passnrValid(const QString& user, const QString& passnr);
    // The user a password number stands for; empty for none.
    QString passnrUser(const QString& passnr);
    // A one-time password logs its user in once, on a connection whose daemon
    // login had no name (the launcher's way); empty when it is no such password.
    QString issueOneTimePassword(const QString& user);
    QString takeOneTimePassword(const QString& password);
    // How many one-time passwords the server has given out.
    int oneTimePasswordsIssued();

    // The address of the server's web pages ("http://127.0.0.1:<port>"), empty
    // while none are served; answer values name it as "{webBase}".
    void setWebBase(const QString& base);
    QString webBase();
    // The records the demo's screens show (SQLite); empty: commands open no screens.
    QString databasePath;
    erpRecordLocks locks;
    // A fault for tests: the next request of an open screen ends its connection.
    std::atomic<bool> dropScreenConnection{false};
    // A fault for tests: this many of the next application logins are refused.
    std::atomic<int> refuseLogins{0};
    // True (and one fewer to go) when the login at hand is one of them.
    bool takeLoginRefusal();

    // Single sign-on: the user an identity provider's access token stands
    // for, asked in the session's thread; empty refuses the login. Null: the
    // server takes no single sign-on logins.
    std::function<QString(const QString& accessToken)> ssoUser;

    // Called once, in any thread, when every scripted connection has ended.
    std::function<void()> onScriptsDone;

    // The change texts of dragged chart points, as the sales chart received them.
    void addChartChange(const QString& text);
    QStringList chartChanges();

    // Session threads still running (the server that started them joins them
    // when it is stopped or destroyed).
    std::atomic<int> runningSessions{0};
    QStringList failures();
    QSet<int> pendingScripts();
    void setPendingScripts(const QSet<int>& numbers);
    // A test in the same program lets an "await NAME" step go on; a name
    // released before anyone waits stays released. False after the time.
    void release(const QString& name);
    // False also once `stop` is set (see wakeWaiters).
    bool awaitRelease(const QString& name, int milliseconds, const std::atomic<bool>* stop = nullptr);
    // How many sessions wait at "await NAME" now: a test sees the server hold.
    int awaiting(const QString& name);
    // A scenario's delay: sleeps the time, or less when `stop` is set.
    void pause(int milliseconds, const std::atomic<bool>* stop);
    // Lets every awaitRelease and pause look at its stop flag again.
    void wakeWaiters();

private:
    std::mutex m_mutex;
    QSet<QString> m_released;
    QHash<QString, int> m_awaiting;
    std::condition_variable m_releasedChanged;
    std::shared_ptr<const erpScenario> m_scenario;
    QStringList m_failures;
    QSet<int> m_pending;
    QHash<QString, QString> m_passnrs; // passnr -> user
    QHash<QString, QString> m_oneTime; // one-time password -> user
    int m_oneTimeIssued = 0;
    QString m_webBase;
    QStringList m_chartChanges;
};

// Listens on 127.0.0.1 and ::1 and serves every accepted connection in a
// thread of its own: daemon login and program start, handshakes, framed
// messages, as the scenario or the configuration says.
class erpServer
{
public:
    explicit erpServer(std::shared_ptr<erpShared> shared);
    // Stops: no session thread outlives its server.
    ~erpServer();
    // Port 0 picks a free one (the same on both addresses).
    bool listen(quint16 port, QString* error);
    quint16 port() const;
    // Stops listening, cuts every session's connection (a waiting read,
    // await or delay returns at once) and joins its thread. In the thread
    // that listens.
    void stop();

private:
    class Listener;
    struct Session;
    void accept(qintptr descriptor);
    // Joins the threads of sessions that have ended.
    void reapEnded();

    std::shared_ptr<erpShared> m_shared;
    std::unique_ptr<Listener> m_v4, m_v6;
    std::atomic<int> m_next{0};
    std::mutex m_sessionsLock;
    std::vector<std::unique_ptr<Session>> m_sessions;
};
