#pragma once

#include <core/s3commandlineparser.h>

#include <QStringList>

struct GuilaunchSettings
{
    s3String ddeserver;
    s3String client;
    s3String cmd;
    s3String path2exe;
    s3String password;
    bool debug = false;
    s3String commandFile;
    // The password as given on the command line, to mask it in messages.
    bool passwordOnCommandLine = false;
};

// What a run of guilaunch ended with; every failure has its own code.
enum GuilaunchExit {
    ExitPassed = 0,
    ExitCommandLine = 1,
    ExitSettings = 2,
    ExitServerNotRunning = 3,
    ExitClientMismatch = 4,
    ExitExecuteFailed = 5,
    ExitNoGuiFound = 6,
    ExitGuiNotStarted = 7,
};

class GuilaunchCommandLineParser : public s3CommandLineParser
{
public:
    GuilaunchCommandLineParser();
    ~GuilaunchCommandLineParser() override;
    int parse(const QStringList& arguments, GuilaunchSettings& settings, s3String& errorText);

protected:
    QStringList secretOptionNames() const override { return {}; }
};

// Each returns the exit code (ExitPassed when it succeeded) and sets errorText.
int loadSettings(GuilaunchSettings& settings, s3String& errorText);
bool readCommandFile(const s3String& path, GuilaunchSettings& settings, s3String& errorText);
// A vozuurl link names the client to hand it to; every link stays as it came.
void resolveUrlCommand(GuilaunchSettings& settings);
void applyDefaults(GuilaunchSettings& settings);
void qualifyServerName(GuilaunchSettings& settings);
s3String iniFilePath();
int passCommand(const GuilaunchSettings& settings, s3String& errorText);
int startClient(const GuilaunchSettings& settings, s3String& errorText);

// The arguments as they may be shown or logged: the password never appears.
QStringList maskedArguments(const QStringList& arguments, const s3String& password);
