// erpserver: the stand-in ERP server with its program-start daemon on one port.

#include "erpdatabase.h"
#include "erpserver.h"
#include "erpweb.h"

#include <socket/so_pak.h>

#include <core/s3testflagset.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {
// Status 1 is kept for a scenario that ran and did not match; set-up failures here, including a
// failed --add-user, return 2.
enum { ExitPass = 0,
       ExitMismatch = 1,
       ExitUsage = 2 };

// Does not return. The verdict goes to the report file, if one is named, and to standard error; a
// report that cannot be opened leaves the exit status unchanged.
void writeVerdict(erpShared& shared, const QString& reportFile, int code)
{
    QString text = code == ExitPass ? QStringLiteral("PASS\n") : QStringLiteral("FAIL\n");
    for (const QString& f : shared.failures())
        text += f + QLatin1Char('\n');
    if (!reportFile.isEmpty()) {
        // The file closes at the end of this block, which writes out its buffer. It has to happen
        // before _exit, which runs no destructors.
        QFile f(reportFile);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text.toUtf8());
    }
    const QByteArray bytes = (QStringLiteral("erpserver: verdict ") + text).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    // _exit does not flush the stdio buffers either, so both streams are flushed by hand.
    std::fflush(stderr);
    std::fflush(stdout);
    // Connections of other clients may still be served in their threads: the
    // verdict is out, so the process ends here without waiting for them.
    ::_exit(code);
}

// Reads one line of standard input as the password, which keeps it out of the command line and the
// process list. Further lines are ignored.
int addUser(const QString& file, const QStringList& names)
{
    if (names.size() != 1) {
        std::cerr << "erpserver: --add-user FILE NAME, the password on standard input\n";
        return ExitUsage;
    }
    std::string line;
    std::getline(std::cin, line);
    QString password = QString::fromStdString(line);
    // getline removes only the "\n"; without this, input with Windows line ends would make the
    // "\r" part of the password.
    if (password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    QString error;
    if (!erpUsersFile::addUser(file, names[0], password, &error)) {
        std::cerr << "erpserver: " << error.toStdString() << "\n";
        return ExitUsage;
    }
    return ExitPass;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("erpserver"));
    // Assertions of the protocol code throw, so one bad connection never ends the server.
    glob::testFlags()->insert(191);
    // Writing to a socket the other side has closed would otherwise end the whole process; with
    // the signal ignored, the write just fails.
    std::signal(SIGPIPE, SIG_IGN);
    // A client's message is at most a file block and some fields: a longer
    // announced length is refused before anything is allocated for it.
    pak_setMaxMessageLength(16 * 1024 * 1024);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Stand-in ERP server and program-start daemon on one port of 127.0.0.1 and ::1.\n"
        "It logs users in from the folder's users file, runs the handshakes and answers\n"
        "the client's requests from the folder's server.ini, or plays a scenario and\n"
        "ends with its verdict (exit status 0 pass, 1 mismatch, 2 usage or set-up error).\n"
        "The chosen port is printed on the first line of standard output.\n"
        "The scenario format is explained in tools/erpserver/README.md."));
    parser.addHelpOption();
    const QCommandLineOption folderOpt(QStringLiteral("folder"),
                                       QStringLiteral("Demo folder with \"users\" and \"server.ini\" (default data/demo)."),
                                       QStringLiteral("dir"), QStringLiteral("data/demo"));
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port to listen on; 0 picks a free one (default 0)."),
                                     QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption certOpt(QStringLiteral("tls-cert"), QStringLiteral("PEM certificate: speak TLS."),
                                     QStringLiteral("file"));
    const QCommandLineOption keyOpt(QStringLiteral("tls-key"), QStringLiteral("PEM private key of the certificate."),
                                    QStringLiteral("file"));
    const QCommandLineOption scenarioOpt(QStringLiteral("scenario"),
                                         QStringLiteral("Play this scenario file and end with its verdict."),
                                         QStringLiteral("file"));
    const QCommandLineOption reportOpt(QStringLiteral("report"),
                                       QStringLiteral("Write the verdict (PASS or FAIL and every mismatch) to this file."),
                                       QStringLiteral("file"));
    const QCommandLineOption timeoutOpt(QStringLiteral("timeout"),
                                        QStringLiteral("Longest run of a scenario in milliseconds (default 60000)."),
                                        QStringLiteral("ms"), QStringLiteral("60000"));
    const QCommandLineOption addUserOpt(QStringLiteral("add-user"),
                                        QStringLiteral("Tool mode: add user NAME (or give it a new password) to the users "
                                                       "file, the password read from standard input."),
                                        QStringLiteral("file"));
    const QCommandLineOption databaseOpt(
        QStringLiteral("database"),
        QStringLiteral("SQLite file of the records the screens show (default erp.sqlite in the folder); a new "
                       "file is filled with demo data."),
        QStringLiteral("file"));
    // The help text and the default value both come from the same constant, so they cannot drift
    // apart.
    const QCommandLineOption customersOpt(QStringLiteral("customers"),
                                          QStringLiteral("Customers of a new database file (default %1).")
                                              .arg(erpDatabase::DemoCustomers),
                                          QStringLiteral("count"), QString::number(erpDatabase::DemoCustomers));
    // An option missing from this list would be rejected as unknown by process.
    parser.addOptions({folderOpt, portOpt, certOpt, keyOpt, scenarioOpt, reportOpt, timeoutOpt, addUserOpt,
                       databaseOpt, customersOpt});
    parser.addPositionalArgument(QStringLiteral("NAME"), QStringLiteral("With --add-user: the user's name."),
                                 QStringLiteral("[NAME]"));
    // Ends the program itself for --help and for unknown options, so nothing below runs then.
    parser.process(app);

    // Tool mode leaves before the folder is read, so it needs no server.ini and opens no port.
    if (parser.isSet(addUserOpt))
        return addUser(parser.value(addUserOpt), parser.positionalArguments());

    if (!parser.positionalArguments().isEmpty()) {
        std::cerr << "erpserver: a NAME belongs only to --add-user\n";
        return ExitUsage;
    }
    // Declared before the servers and therefore destroyed after them; the web server and the
    // callbacks below hold only plain pointers to it.
    auto shared = std::make_shared<erpShared>();
    QString error;
    const QDir folder(parser.value(folderOpt));
    // Prints the message and gives back the exit status, so that a failed set-up step can report
    // and leave in one statement.
    auto usage = [&](const QString& text) {
        std::cerr << "erpserver: " << text.toStdString() << "\n";
        return ExitUsage;
    };
    // The users file is read only when server.ini has loaded, so error describes the first
    // failure.
    if (!shared->config.load(folder.filePath(QStringLiteral("server.ini")), &error) || !shared->users.load(folder.filePath(QStringLiteral("users")), &error))
        return usage(error);
    // True when exactly one of the two options is given.
    if (parser.isSet(certOpt) != parser.isSet(keyOpt))
        return usage(QStringLiteral("--tls-cert and --tls-key go together"));
    if (parser.isSet(certOpt)) {
        QFile cert(parser.value(certOpt)), key(parser.value(keyOpt));
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return usage(QStringLiteral("cannot read the certificate or the key"));
        shared->certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
        const QByteArray keyBytes = key.readAll();
        // QSslKey has to be told the algorithm and is null when the PEM holds another kind, so RSA
        // is tried first and then EC.
        shared->key = QSslKey(keyBytes, QSsl::Rsa, QSsl::Pem);
        if (shared->key.isNull())
            shared->key = QSslKey(keyBytes, QSsl::Ec, QSsl::Pem);
        if (shared->certificate.isNull() || shared->key.isNull())
            return usage(QStringLiteral("the certificate or the key is no PEM"));
        // Set only after both parts have been read; every failure above has already returned.
        shared->useTls = true;
    }
    bool portOk = false;
    const uint port = parser.value(portOpt).toUInt(&portOk);
    // The port is narrowed to 16 bits further down, where 70000 would silently become 4464. Text
    // such as "abc" or "-1" already fails in toUInt.
    if (!portOk || port > 65535)
        return usage(QStringLiteral("--port needs a number from 0 to 65535"));
    const QString reportFile = parser.value(reportOpt);
    if (parser.isSet(scenarioOpt)) {
        auto scenario = std::make_shared<erpScenario>();
        if (!scenario->load(parser.value(scenarioOpt), &error))
            return usage(error);
        // The connection numbers are collected before the scenario is moved into the shared state.
        // They are the scripts that still have to finish.
        QSet<int> numbers;
        for (int n : scenario->connections.keys())
            numbers.insert(n);
        shared->setScenario(std::move(scenario));
        shared->setPendingScripts(numbers);
        // The callback is stored inside the shared state itself; capturing the shared_ptr there
        // would make the object keep itself alive.
        erpShared* raw = shared.get();
        // Connections may be served in other threads, so the verdict is queued to the
        // application's thread. The failures are read when the queued call runs, so one recorded
        // in between still counts.
        shared->onScriptsDone = [raw, reportFile] {
            QMetaObject::invokeMethod(
                qApp, [raw, reportFile] { writeVerdict(*raw, reportFile, raw->failures().isEmpty() ? ExitPass : ExitMismatch); },
                Qt::QueuedConnection);
        };
        const int timeout = parser.value(timeoutOpt).toInt();
        // "abc", 0 and negative values all fall back to 60000 ms. Whichever comes first, this
        // timer or the end of the scripts, decides the verdict, because writeVerdict ends the
        // process.
        QTimer::singleShot(timeout > 0 ? timeout : 60000, &app, [raw, reportFile] {
            QStringList missing;
            for (int n : raw->pendingScripts())
                missing << QString::number(n);
            // Recorded before the verdict is written, because writeVerdict takes its lines from
            // the list of failures. The message names the connections still pending.
            raw->fail(0, QStringLiteral("timed out; connections not finished: %1").arg(missing.join(QLatin1Char(' '))));
            writeVerdict(*raw, reportFile, ExitMismatch);
        });
        // Without connections there is no script whose end could bring the verdict, so it passes
        // at once. The timer fires only when the event loop runs, so a set-up error below still
        // returns 2 first.
        if (numbers.isEmpty())
            QTimer::singleShot(0, &app, [raw, reportFile] { writeVerdict(*raw, reportFile, ExitPass); });
    }

    // The records exist before the first client comes, so that sessions never
    // race to make them. A scenario plays its own answers and needs none.
    bool countOk = false;
    const int customers = parser.value(customersOpt).toInt(&countOk);
    // Checked with a scenario too, although the number is used only when the records are opened
    // below.
    if (!countOk || customers < 0 || customers > 10000000)
        return usage(QStringLiteral("--customers needs a number from 0 to 10000000"));
    if (!parser.isSet(scenarioOpt)) {
        shared->databasePath = parser.isSet(databaseOpt) ? parser.value(databaseOpt)
                                                         : folder.filePath(QStringLiteral("erp.sqlite"));
        // Lives only in this block, so this database object is gone before the server listens;
        // what stays behind is the path in the shared state.
        erpDatabase records(shared->databasePath);
        if (!records.open(customers, &error))
            return usage(error);
    }

    erpServer server(shared);
    if (!server.listen(quint16(port), &error))
        return usage(error);
    // Stays null when server.ini names no web folder. It is declared out here so that the web
    // server lives as long as the event loop.
    std::unique_ptr<erpWebServer> web;
    if (!shared->config.webFolder.isEmpty()) {
        web = std::make_unique<erpWebServer>(shared.get(), shared->config.webFolder);
        // The web pages always take a free port of their own, whatever --port says; listen also
        // puts the address into the shared state.
        if (!web->listen(0, &error))
            return usage(error);
        shared->log(0, QStringLiteral("web pages at %1").arg(web->baseUrl()));
    }
    // Printed only once everything is listening, so a program that reads this line can connect
    // right away. It is the real port, also when 0 was asked for.
    std::printf("%u\n", unsigned(server.port()));
    // Standard output is buffered in full when it goes to a pipe; without the flush a waiting
    // reader would not see the port.
    std::fflush(stdout);
    shared->log(0, QStringLiteral("listening on port %1%2").arg(server.port()).arg(shared->useTls ? QStringLiteral(" (TLS)") : QString()));
    // A scenario run does not come back from here, since its verdict ends the process from inside
    // the event loop.
    return app.exec();
}
