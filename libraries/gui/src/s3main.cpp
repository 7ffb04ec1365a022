#include "s3main.h"

#include "dde/s3ddeserver.h"
#include "dde/s3vozuurlhandoff.h"
#include "s3application.h"
#include "s3endsignals.h"
#include "s3initapplication.h"
#include "s3mainarguments.h"

#include <dde/ddecore.h>

#include <core/s3assert.h>
#include <core/s3basicbox.h>
#include <core/s3qtsetup.h>
#include <core/s3settings.h>
#include <core/s3systemqueries.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3universalexceptionhandler.h>

#include <platform/ddeml.h>
#include <platform/ole.h>

#include <QApplication>
#include <QHostInfo>

#include <memory>

namespace {

// s3ImmediateExit ends the run without coming back here: the DDE library ends
// first all the same, so that its sockets and their short folder go.
bool endDdeBeforeExit()
{
    if (DDECore::exists() && DDECore::instance()->idInst() != 0)
        DdeUninitialize(DDECore::instance()->idInst());
    return true;
}

} // namespace

int s3Main(int argc, char** argv)
{
    // The fatal path (signals, std::terminate, pure virtual calls) for the whole run.
    static s3UniversalExceptionHandler exceptionHandler;
    // SIGTERM, SIGINT and SIGHUP end the run through the clean-up below.
    s3EndSignals::install();

    s3String tempDirError;
    if (!s3TempDirCreate(&tempDirError)) {
        QApplication application(argc, argv);
        s3ShowCriticalMessage(tempDirError);
        return 1;
    }

    s3String iniFile;
    const QList<QByteArray> words = s3WithoutIniPair(argc, argv, &iniFile);
    s3Settings::setMainIniOverride(iniFile);
    const s3String cmdline = s3Settings(2, s3Literal("winvyx")).read(s3Literal("cmdline"), s3String());
    // The built list always replaces argv: a "-ini" pair removed and "cmdline"
    // words added can leave the count unchanged while the words differ.
    const QList<QByteArray> all = s3CompleteArguments(words, argc > 0 ? QByteArray(argv[0]) : QByteArray(), cmdline);
    s3ArgumentVector arguments(all);
    s3HideSecretArguments(argc, argv);
    for (int number : s3EarlyTestFlags(all))
        glob::testFlags()->insert(number);

    auto ddeCore = std::make_unique<DDECore>();
    auto ddeServer = std::make_unique<DDEServer>();
    s3AddBeforeExitHook(endDdeBeforeExit);

    const HRESULT oleResult = OleInitialize(nullptr);
    if (oleResult != 0) {
        s3TestausProxy::instance()->write(s3String("main") + s3Literal("OleInitialize() fehlgeschlagen oleInitializeResult=%1").arg(oleResult));
    }

    s3SetupQtPlatform();
    int result = 1;
    s3Application* application = s3Application::create(arguments.argc(), arguments.argv());
    if (application != nullptr) {
        s3EndSignals::watch();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        s3SetHostName(QHostInfo::localHostName());
        if (s3HandVozuUrlToRunningClient(all))
            result = 0;
        else if (s3InitApplication(application) && s3EndSignals::requested() == 0)
            result = application->exec();
        s3CleanupApplication();
        delete application;
    }
    if (oleResult == 0 || oleResult == 1)
        OleUninitialize();
    ddeServer.reset();
    ddeCore.reset();
    s3EndSignals::endBySignal();
    return result;
}
