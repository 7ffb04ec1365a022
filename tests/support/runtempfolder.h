#pragma once

#include <QByteArray>
#include <QVector>

// The temporary folder of one test process, made at its start under the
// machine's and handed to everything the process and the programs it starts
// make there (TMPDIR, and XDG_RUNTIME_DIR); removed with all in it at the end.
// A run leaves nothing in the machine's temporary folder, also where a death
// test's child ends the program on purpose or a library keeps a folder to the
// end, nor in the user's own folders: the run has a home of its own in it
// (HOME and the XDG folders for settings, data and caches), where Qt's dialog
// history, the web engine's profile, shader caches and the window manager's
// log go, and a runtime folder of its own, so that its DDE services and pipes
// never meet those of a client the user runs.
// The process works in a folder inside it, so that what code under test
// writes beside itself stays out of the build folder.
class RunTempFolder
{
public:
    explicit RunTempFolder(const char* programPath);
    ~RunTempFolder();
    RunTempFolder(const RunTempFolder&) = delete;
    RunTempFolder& operator=(const RunTempFolder&) = delete;

private:
    // A variable of the environment as the run found it, given back at its end.
    struct Saved
    {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    void set(const char* name, const QByteArray& value);

    QVector<Saved> m_saved;
    QByteArray m_path;
    QByteArray m_cwdBefore;
};
