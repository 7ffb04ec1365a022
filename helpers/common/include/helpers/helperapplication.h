#pragma once

#include <QApplication>
#include <QStringList>

// The application object of a helper program. Qt is given the program's name
// only: what a server or a job names (a printer, a version, a file, a command)
// must never reach Qt as one of its own options (-platform, -stylesheet,
// -reverse...). The program reads its arguments from arguments(), decoded as Qt
// decodes them, the program path first.
class HelperApplication
{
public:
    HelperApplication(int argc, char** argv);

    const QStringList& arguments() const { return m_arguments; }

private:
    // Qt keeps references to the count and the vector for the program's life.
    int m_qtArgc = 1;
    char* m_qtArgv[2];
    QApplication m_application;
    QStringList m_arguments;
};
