#pragma once

#include <QByteArray>

// The temporary folder of one test process, made at its start under the
// machine's and handed to everything the process and the programs it starts
// make there (TMPDIR, and XDG_RUNTIME_DIR where the run has none); removed
// with all in it at the end. A run leaves nothing in the machine's temporary
// folder, also where a death test's child ends the program on purpose or a
// library keeps a folder to the end.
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
    QByteArray m_before;
    bool m_hadBefore = false;
    QByteArray m_path;
    bool m_setRuntime = false;
    QByteArray m_cwdBefore;
};
