#pragma once

#include <core/s3session.h>
#include <core/s3testflagset.h>

#include <QDir>
#include <QFile>
#include <QScopedPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The child of a death test: fatal path for real, box on stderr only (the
// autotest flag), the report in the fixture's folder, never in the build folder.
inline void prepareChild(const QString& dir, bool withClientDir = true)
{
    glob::testFlags()->remove(191);
    glob::testFlags()->insert(199);
    QDir::setCurrent(dir);
    if (withClientDir)
        glob::session()->setClientDir(dir);
}

inline QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}

// Death tests re-run the test in a new process: the child finds the parent's
// folder in the environment instead of making its own.
class s3FatalPathDeathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = qEnvironmentVariable("WINVYX_DEATH_TEST_DIR");
        if (!path.isEmpty())
            return;
        dir.reset(new QTemporaryDir);
        ASSERT_TRUE(dir->isValid());
        path = dir->path();
        ASSERT_TRUE(QDir(path).mkpath(QStringLiteral("tmp")));
        qputenv("WINVYX_DEATH_TEST_DIR", path.toLocal8Bit());
    }
    void TearDown() override
    {
        if (dir)
            qunsetenv("WINVYX_DEATH_TEST_DIR");
    }
    QString report() const { return readFile(path + "/tmp/SYS.FEHL"); }
    QScopedPointer<QTemporaryDir> dir;
    QString path;
};
