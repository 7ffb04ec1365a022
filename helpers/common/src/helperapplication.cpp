#include <helpers/helperapplication.h>

#include <core/s3errorreport.h>

namespace {

char* programName(int argc, char** argv)
{
    static char fallback[] = "helper";
    return argc > 0 && argv[0] != nullptr ? argv[0] : fallback;
}

} // namespace

HelperApplication::HelperApplication(int argc, char** argv)
    : m_qtArgv{programName(argc, argv), nullptr}, m_application(m_qtArgc, m_qtArgv)
{
    m_arguments << QString::fromLocal8Bit(m_qtArgv[0]);
    for (int i = 1; i < argc; ++i)
        m_arguments << QString::fromLocal8Bit(argv[i]);
    // An error report names the run's arguments as they were given.
    s3SetProgramArguments(m_arguments);
}
