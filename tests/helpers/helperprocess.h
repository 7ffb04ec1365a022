#pragma once

// Runs a helper program as a process, unattended: its message boxes go to a
// journal, its mail to an outbox folder, both inside the test's own folder.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

struct HelperRun {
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
