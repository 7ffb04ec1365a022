#include "testsupport.h"
#include "runtempfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toUtf8().constData() << '"';
}

void PrintTo(const s3String& text, std::ostream* os)
{
    PrintTo(static_cast<const QString&>(text), os);
}

void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << "hex[" << bytes.toHex(' ').constData() << ']';
}

QByteArray fromHex(const char* hex)
{
    QByteArray compact(hex);
    compact = compact.simplified().replace(' ', QByteArray());
    return QByteArray::fromHex(compact);
}

RunTempFolder::RunTempFolder(const char* programPath)
    : m_before(qgetenv("TMPDIR")), m_hadBefore(qEnvironmentVariableIsSet("TMPDIR"))
{
    const QString name = QFileInfo(QFile::decodeName(programPath)).fileName();
    QByteArray path = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".run-XXXXXX"));
    // Owner-only and never an existing one.
    if (::mkdtemp(path.data()) == nullptr)
        return;
    m_path = path;
    qputenv("TMPDIR", m_path);
    // Without a runtime folder Qt and the local channels would make theirs in
    // the machine's temporary folder, where they stay after the run.
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = m_path + "/runtime";
        if (::mkdir(runtime.constData(), 0700) == 0) {
            qputenv("XDG_RUNTIME_DIR", runtime);
            m_setRuntime = true;
        }
    }
    // Code under test that writes beside itself (a settings file with no
    // folder named, a trace file) writes into the run's folder, not the build's.
    const QByteArray work = m_path + "/work";
    char before[4096];
    if (::getcwd(before, sizeof before) != nullptr && ::mkdir(work.constData(), 0700) == 0 &&
        ::chdir(work.constData()) == 0)
        m_cwdBefore = before;
}

RunTempFolder::~RunTempFolder()
{
    if (m_path.isEmpty())
        return;
    if (m_hadBefore)
        qputenv("TMPDIR", m_before);
    else
        qunsetenv("TMPDIR");
    if (m_setRuntime)
        qunsetenv("XDG_RUNTIME_DIR");
    if (!m_cwdBefore.isEmpty() && ::chdir(m_cwdBefore.constData()) != 0)
        std::perror("chdir");
    QDir(QFile::decodeName(m_path)).removeRecursively();
}
