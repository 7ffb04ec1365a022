/*
 * Runs an identity provider as a child Node process and tells tests how to reach it. start()
 * launches the script and reads its standard output until a line names the port; issuer() and
 * port() rest on that number, so they are of use only once start() has returned an empty text.
 * stop() ends the child and also runs from the destructor. userOf() is static and needs nothing
 * but an issuer address and a token.
 */
#pragma once

// The test identity provider: tests/oidc/provider.mjs (the npm package
// oidc-provider with a configuration of our own) under Node, started on a
// free loopback port, with one user. scripts/setup installs its packages.
#include "buildpaths.h"
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

class TestIdentityProvider
{
public:
    static constexpr const char* kUser = "clerk";
    static constexpr const char* kPassword = "Anmelde-Wort-7";
    static constexpr const char* kClientId = "erp-desktop";

    ~TestIdentityProvider() { stop(); }

    // Empty when the provider runs; otherwise why it cannot (the test skips).
    // With "--tls-cert" and "--tls-key" it speaks https as "localhost".
    QString start(const QStringList& extraArguments = {})
    {
        // Kept because issuer() needs the scheme later; the option itself reaches the script
        // through extraArguments.
        m_tls = extraArguments.contains(QStringLiteral("--tls-cert"));
        const QString folder = sourcePath("tests/oidc");
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty())
            return QStringLiteral("no Node.js on this machine (scripts/setup installs it)");
        // Looked for before the launch, so that a missing package gives a reason to skip instead
        // of a module error from Node.
        if (!QFileInfo::exists(folder + QStringLiteral("/node_modules/oidc-provider/package.json")))
            return QStringLiteral("the npm package oidc-provider is not installed in tests/oidc (scripts/setup runs npm ci)");
        // The script is named without a folder below, so the working folder has to be set before
        // the process starts.
        m_process.setWorkingDirectory(folder);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // Port 0 lets the system pick a free port, which is why the real number has to be read
        // back from the output.
        m_process.start(node, QStringList{QStringLiteral("provider.mjs"), QStringLiteral("--port"), QStringLiteral("0"),
                                          QStringLiteral("--user"), QLatin1String(kUser), QStringLiteral("--password"),
                                          QLatin1String(kPassword), QStringLiteral("--client"), QLatin1String(kClientId)} +
                                  extraArguments);
        if (!m_process.waitForStarted(10000))
            return QStringLiteral("node did not start: ") + m_process.errorString();
        QElapsedTimer clock;
        clock.start();
        QByteArray out;
        // Ends early when the process dies, so a script that fails at once does not cost the full
        // 30 seconds.
        while (clock.elapsed() < 30000 && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(200);
            out += m_process.readAllStandardOutput();
            // Output comes in pieces: the port is taken only once its line has ended, or
            // "listening 41" could be read from a coming "listening 41873".
            const int at = out.indexOf("listening ");
            if (at >= 0 && out.indexOf('\n', at) > at) {
                // "listening " has 10 characters: with it at 0 and the line's end at 15, mid(10,
                // 5) gives "41873". Text that is no number becomes 0 and is reported as a failure.
                m_port = out.mid(at + 10, out.indexOf('\n', at) - at - 10).trimmed().toInt();
                return m_port > 0 ? QString() : QStringLiteral("the provider named no port");
            }
        }
        return QStringLiteral("the provider did not start: ") + QString::fromUtf8(m_process.readAllStandardError());
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        // A process that ignores the request for 5 seconds is killed; the second wait lets
        // QProcess see the end before it is destroyed.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString issuer() const
    {
        return (m_tls ? QStringLiteral("https://localhost:%1") : QStringLiteral("http://127.0.0.1:%1")).arg(m_port);
    }
    int port() const { return m_port; }

    // The user an access token stands for, by the provider's user info end
    // point; empty when the provider does not take the token. Blocks; any thread.
    static QString userOf(const QString& issuer, const QString& accessToken)
    {
        QNetworkAccessManager manager;
        // A proxy set up on the machine must not get a request meant for the loopback address.
        manager.setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest request(QUrl(issuer + QStringLiteral("/me")));
        request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
        QNetworkReply* reply = manager.get(request);
        // A loop of its own lets the call block in a thread that runs none; the timer ends it when
        // no answer comes.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
        // After a time-out the reply may carry no error yet, but an incomplete body parses to an
        // empty object, so the user is still empty.
        const QString user = reply->error() == QNetworkReply::NoError
                                 ? QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1String("sub")).toString()
                                 : QString();
        delete reply;
        return user;
    }

private:
    QProcess m_process;
    int m_port = 0;
    bool m_tls = false;
};
