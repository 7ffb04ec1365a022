#pragma once

// Runs a helper program as a process, unattended: its message boxes go to a
// journal, its mail to an outbox folder, both inside the test's own folder.
#include "buildpaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

struct HelperRun
{
    int exitCode = -1000;
    QList<QJsonObject> boxes;
    QByteArray output;
};

inline HelperRun runHelper(const QString& program, const QStringList& arguments, const QTemporaryDir& dir,
                           const QString& workingFolder = QString(),
                           const QProcessEnvironment& extra = QProcessEnvironment())
{
    const QString journal = dir.filePath(QStringLiteral("boxes.jsonl"));
    QFile::remove(journal);
    QDir(dir.path()).mkpath(QStringLiteral("outbox"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("WINVYX_BOX_JOURNAL"), journal);
    env.insert(QStringLiteral("WINVYX_MAIL_OUTBOX"), dir.filePath(QStringLiteral("outbox")));
    env.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingFolder.isEmpty() ? dir.path() : workingFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    HelperRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "helper did not end: " << program.toStdString();
        return run;
    }
    run.output = process.readAll();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2000;
    QFile file(journal);
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                run.boxes << QJsonDocument::fromJson(line).object();
    return run;
}

inline QString writeTestFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    return path;
}

inline QByteArray readTestFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parses a mail with Python's own e-mail package, so that a mistake in our
// composer cannot hide behind a reader of our own. One interpreter serves the
// whole test program, a mail a line: starting Python with its e-mail package
// costs many times a parse, and the mailer tests parse dozens of mails.
inline QJsonObject parseWithPython(const QString& emlFile)
{
    static const char* script = R"(
import email, email.policy, json, os, sys
for line in sys.stdin.buffer:
  try:
    m = email.message_from_bytes(open(os.fsdecode(line.rstrip(b'\n')), 'rb').read(), policy=email.policy.default)
    body = m.get_body(preferencelist=('html', 'plain'))
    answer = {
      'subject': str(m['subject']), 'to': str(m['to'] or ''), 'cc': str(m['cc'] or ''), 'bcc': str(m['bcc'] or ''),
      'from': str(m['from'] or ''), 'replyto': str(m['reply-to'] or ''), 'priority': str(m['x-priority'] or ''),
      'toaddresses': [a.addr_spec for a in m['to'].addresses] if m['to'] else [],
      'tonames': [a.display_name for a in m['to'].addresses] if m['to'] else [],
      'receipt': str(m['disposition-notification-to'] or ''),
      'type': body.get_content_type(), 'body': body.get_content(), 'unsent': str(m['x-unsent'] or ''),
      'defects': sum(len(p.defects) + sum(len(getattr(v, 'defects', ())) for v in p.values()) for p in m.walk()),
      'attachments': [{'name': a.get_filename(), 'hex': a.get_content().hex() if isinstance(a.get_content(), bytes)
                       else a.get_content().encode('utf-8').hex()} for a in m.iter_attachments()]}
  except Exception as e:
    answer = {'error': repr(e)}
  sys.stdout.write(json.dumps(answer) + '\n')
  sys.stdout.flush()
)";
    // Never deleted: the interpreter ends by itself when the program's end closes its input.
    static QProcess* python = nullptr;
    if (!python || python->state() != QProcess::Running) {
        delete python;
        python = new QProcess;
        python->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        python->start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
        python->waitForStarted(30000);
    }
    python->write(QFile::encodeName(emlFile) + '\n');
    QDeadlineTimer deadline(30000);
    while (!python->canReadLine() && python->state() == QProcess::Running && !deadline.hasExpired())
        python->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    if (!python->canReadLine()) {
        ADD_FAILURE() << "python3 parsed no mail: " << emlFile.toStdString();
        python->kill();
        python->waitForFinished();
        return QJsonObject();
    }
    const QJsonObject mail = QJsonDocument::fromJson(python->readLine()).object();
    EXPECT_FALSE(mail.contains(QLatin1String("error"))) << mail.value(QLatin1String("error")).toString().toStdString();
    return mail;
}

// What in a mail's bytes breaks a line rule: every line ends in CR LF, is at
// most `limit` characters long (RFC 5322: 998, and should be 78) and holds no
// control character (the bodies are base64, so this holds for the whole
// message). Empty when nothing does.
inline QString mailLineProblems(const QByteArray& mail, int limit = 998)
{
    const QList<QByteArray> lines = mail.split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (!line.endsWith('\r'))
            return QStringLiteral("line %1 ends in a bare line feed").arg(i + 1);
        if (line.size() - 1 > limit)
            return QStringLiteral("line %1 has %2 characters").arg(i + 1).arg(line.size() - 1);
        for (int k = 0; k + 1 < line.size(); ++k)
            if (uchar(line.at(k)) < 0x20 || uchar(line.at(k)) == 0x7f)
                return QStringLiteral("line %1 holds the control character %2").arg(i + 1).arg(int(line.at(k)));
    }
    return lines.last().isEmpty() ? QString() : QStringLiteral("the last line has no line end");
}

// The lines of the program's own category, without their prefix; the
// toolkit's own warnings may stand between them.
inline QString ownLogLines(const QString& path, const QString& category)
{
    QString own;
    const QString prefix = category + QStringLiteral(": ");
    for (const QString& line : QString::fromUtf8(readTestFile(path)).split(QStringLiteral("\r\n")))
        if (line.startsWith(prefix))
            own += line.mid(prefix.size()) + QStringLiteral("\r\n");
    return own;
}

inline QStringList outboxFiles(const QTemporaryDir& dir)
{
    QDir outbox(dir.filePath(QStringLiteral("outbox")));
    QStringList files;
    for (const QString& name : outbox.entryList({QStringLiteral("*.eml")}, QDir::Files))
        files << outbox.filePath(name);
    return files;
}

// The one mail a successful run left in the outbox, parsed; empty on failure.
inline QJsonObject onlyMailOf(const HelperRun& run, const QTemporaryDir& dir)
{
    EXPECT_EQ(0, run.exitCode) << run.output.toStdString();
    EXPECT_TRUE(run.boxes.isEmpty());
    const QStringList mails = outboxFiles(dir);
    EXPECT_EQ(1, mails.size());
    if (run.exitCode != 0 || mails.size() != 1)
        return QJsonObject();
    EXPECT_EQ(QString(), mailLineProblems(readTestFile(mails.first())));
    const QJsonObject mail = parseWithPython(mails.first());
    EXPECT_EQ(0, mail["defects"].toInt());
    return mail;
}

#ifdef ACROBATPRINTER_PATH
// A registry whose App Paths entry names the folder of the platform's reader
// (or another folder with an "AcroRd32.exe"), which prints into the folder
// "printed" of the test's own.
inline QProcessEnvironment readerInstalled(const QTemporaryDir& dir, const QString& readerFolder = QString())
{
    const QString folder = dir.filePath(QStringLiteral("registry"));
    QDir().mkpath(folder);
    QSettings machine(folder + QStringLiteral("/HKEY_LOCAL_MACHINE.ini"), QSettings::IniFormat);
    machine.setValue(QStringLiteral("Software/Microsoft/Windows/CurrentVersion/App Paths/AcroRd32.exe/Path"),
                     readerFolder.isEmpty() ? QFileInfo(buildPath(ACROBATPRINTER_PATH)).absolutePath() : readerFolder);
    machine.sync();
    QProcessEnvironment env;
    env.insert(QStringLiteral("WINVYX_REGISTRY_DIR"), folder);
    env.insert(QStringLiteral("WINVYX_PRINTER_OUTBOX"), dir.filePath(QStringLiteral("printed")));
    return env;
}
#endif
