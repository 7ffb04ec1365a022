// The job and command files the helpers are given, when they are no regular
// file, far too large for one or cannot be read: each run ends at once with
// exit 1 and a box that says what the file is, never hangs on it, never reads
// gigabytes, and never takes such a file for an empty job.
#include "buildpaths.h"
#include "helperprocess.h"
#include "../support/testsupport.h"

#include <helpers/parameterfile.h>

#include <QFile>

#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

#if defined(MAPIMAILER_PATH) && defined(OUTLOOKMAILER_PATH) && defined(GUILAUNCH_PATH)

namespace {

// A FIFO, a folder and two sparse files (the size is there, the disk blocks
// are not) of 300 MB and 2 GB.
void placeInputFiles(const QTemporaryDir& dir)
{
    ASSERT_TRUE(makeFifo(dir.filePath("fifo")));
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder"));
    ASSERT_TRUE(makeSparseFile(dir.filePath("300mb"), qint64(300) * 1000 * 1000));
    ASSERT_TRUE(makeSparseFile(dir.filePath("2gb"), qint64(2) * 1024 * 1024 * 1024));
}

TEST(HelperInputFiles, AJobOrCommandFileThatIsNoRegularFileOrTooLargeIsNamedForWhatItIs)
{
    QTemporaryDir dir;
    placeInputFiles(dir);
    const QString mapi = buildPath(MAPIMAILER_PATH), outlook = buildPath(OUTLOOKMAILER_PATH),
                  guilaunch = buildPath(GUILAUNCH_PATH);
    struct Case
    {
        QString program;
        QStringList arguments; // DIR: the test's folder
        QString heading;
    } cases[] = {
        {mapi, {"DIR/fifo"}, "DIR/fifo: Not a regular file"},
        {mapi, {"/dev/zero"}, "/dev/zero: Not a regular file"},
        {mapi, {"DIR/folder"}, "DIR/folder: File does not exist"},
        {mapi, {"DIR/300mb"}, "DIR/300mb: File is larger than 16 MiB"},
        {mapi, {"DIR/2gb"}, "DIR/2gb: File is larger than 16 MiB"},
        {outlook, {"DIR/fifo"}, "DIR/fifo: Not a regular file"},
        {outlook, {"/dev/zero"}, "/dev/zero: Not a regular file"},
        {outlook, {"DIR/300mb"}, "DIR/300mb: File is larger than 16 MiB"},
        {outlook, {"DIR/2gb"}, "DIR/2gb: File is larger than 16 MiB"},
        {guilaunch, {"-f", "DIR/fifo"}, "-f DIR/fifo: Not a regular file"},
        {guilaunch, {"-f", "/dev/zero"}, "-f /dev/zero: Not a regular file"},
        {guilaunch, {"-f", "DIR/folder"}, "-f DIR/folder: File does not exist"},
        {guilaunch, {"-f", "DIR/300mb"}, "-f DIR/300mb: File is larger than 16 MiB"},
        {guilaunch, {"-f", "DIR/2gb"}, "-f DIR/2gb: File is larger than 16 MiB"},
        {guilaunch, {"DIR/fifo"}, "DIR/fifo: Not a regular file"},
        {guilaunch, {"DIR/2gb"}, "DIR/2gb: File is larger than 16 MiB"},
    };
    for (const Case& c : cases) {
        QStringList arguments = c.arguments;
        arguments.replaceInStrings("DIR", dir.path());
        SCOPED_TRACE((QFileInfo(c.program).fileName() + ' ' + arguments.join(' ')).toStdString());
        // OutlookMailer finds its message dictionary in the build folder.
        const HelperRun run = runHelper(c.program, arguments, dir, buildpaths::buildDir());
        EXPECT_EQ(1, run.exitCode) << run.output.toStdString();
        ASSERT_EQ(1, run.boxes.size()) << run.output.toStdString();
        EXPECT_EQ(QString("warning"), run.boxes[0]["icon"].toString());
        QString heading = c.heading;
        heading.replace("DIR", dir.path());
        EXPECT_TRUE(run.boxes[0]["text"].toString().contains("<h2>" + heading.toHtmlEscaped() + "</h2>"))
            << run.boxes[0]["text"].toString().toStdString();
        EXPECT_TRUE(outboxFiles(dir).isEmpty());
    }
}

// A file that is there but cannot be read says so; a folder and a missing
// file do not exist. The link that leads to itself cannot be read by anyone,
// root too; a file in a folder closed to its user and a file of mode 000
// cannot be read by an ordinary user only.
TEST(HelperInputFiles, AFileThatCannotBeReadSaysSoWhereAFolderOrAMissingFileDoesNotExist)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder"));
    ASSERT_TRUE(QFile::link(dir.filePath("loop"), dir.filePath("loop")));
    ASSERT_TRUE(QDir(dir.path()).mkpath("closed"));
    {
        QFile job(dir.filePath("closed/job"));
        ASSERT_TRUE(job.open(QIODevice::WriteOnly));
        QFile locked(dir.filePath("locked"));
        ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
        ASSERT_EQ(0, ::chmod(QFile::encodeName(locked.fileName()).constData(), 0));
    }
    ASSERT_EQ(0, ::chmod(QFile::encodeName(dir.filePath("closed")).constData(), 0));
    // The folder is opened again whatever the test's end, so that it can go.
    struct Reopen
    {
        QString folder;
        ~Reopen() { ::chmod(QFile::encodeName(folder).constData(), 0700); }
    } reopen{dir.filePath("closed")};
    const bool root = ::geteuid() == 0;
    if (root)
        std::cout << "run as root, which reads every file and folder: only the looping link stands for a file that "
                     "cannot be read\n";

    const QString mapi = buildPath(MAPIMAILER_PATH), outlook = buildPath(OUTLOOKMAILER_PATH),
                  guilaunch = buildPath(GUILAUNCH_PATH);
    struct File
    {
        const char* name;
        const char* text;
        bool byRootToo;
    } files[] = {
        {"DIR/loop", "Can't read file", true},
        {"DIR/closed/job", "Can't read file", false},
        {"DIR/locked", "Can't read file", false},
        {"DIR/folder", "File does not exist", true},
        {"DIR/none", "File does not exist", true},
    };
    for (const File& file : files) {
        if (root && !file.byRootToo)
            continue;
        const QString path = QString::fromLatin1(file.name).replace("DIR", dir.path());
        const struct
        {
            QString program;
            QStringList arguments;
            QString heading;
        } runs[] = {
            {mapi, {path}, path + ": " + file.text},
            {outlook, {path}, path + ": " + file.text},
            {guilaunch, {"-f", path}, "-f " + path + ": " + file.text},
        };
        for (const auto& c : runs) {
            SCOPED_TRACE((QFileInfo(c.program).fileName() + ' ' + c.arguments.join(' ')).toStdString());
            const HelperRun run = runHelper(c.program, c.arguments, dir, buildpaths::buildDir());
            EXPECT_EQ(1, run.exitCode) << run.output.toStdString();
            ASSERT_EQ(1, run.boxes.size()) << run.output.toStdString();
            EXPECT_TRUE(run.boxes[0]["text"].toString().contains("<h2>" + c.heading.toHtmlEscaped() + "</h2>"))
                << run.boxes[0]["text"].toString().toStdString();
        }
    }
}

// Read where it is not checked first (guilaunch.ini, or a job that changed
// after its check), such a file leaves the reader empty at once and says why;
// a missing file is no error.
TEST(HelperInputFiles, TheReaderTakesOnlyARegularFileOfBoundedSize)
{
    QTemporaryDir dir;
    placeInputFiles(dir);
    const struct
    {
        QString file;
        QString error;
    } cases[] = {
        {dir.filePath("fifo"), "Not a regular file"},
        {"/dev/zero", "Not a regular file"},
        {dir.filePath("folder"), "Is a folder"},
        {dir.filePath("2gb"), "File is larger than 16 MiB"},
        {dir.filePath("none"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const ParameterFile file(c.file, "default");
        EXPECT_EQ(c.error, file.readError());
        EXPECT_EQ(QString("fallback"), file.value("key", "fallback"));
    }
}

} // namespace

#endif
