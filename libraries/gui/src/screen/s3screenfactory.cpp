#include "screen/s3screenfactory.h"

#include "widget/s3windowfunctions.h"

#include "comm/connection.h"
#include "frame/s3docwindow.h"
#include "layout/s3dialogfactory.h"
#include "layout/s3layoutgenerator.h"
#include "model/s3enddialog.h"
#include "model/s3eventmodel.h"
#include "screen/dbobjektwahleventmodel.h"

#include <core/s3basicbox.h>
#include <core/s3file.h>
#include <core/s3language.h>
#include <core/s3pathutil.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QDir>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

namespace {

s3ScreenFactory::ModelMaker g_modelMaker = nullptr;

// Kinds 1 to 3 of the dynamic screens are object selections; every other
// screen is a record screen.
s3EventModel* recordScreenModel(const s3ScreenRequest& request)
{
    const s3String kind = request.properties.typeOfDynamicScreen();
    if (kind.startsWith(QLatin1String("OBJEKTWAHL")))
        return new dbObjektwahlEventModel(kind, request.properties.selectObjectCommand(),
                                          request.flags.selectObjectMode());
    return new dbEventModel;
}

// A name the server gives for a file of the client directory or the temporary
// folder stays inside it: no absolute path, no way up.
bool staysInside(const s3String& name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('\\')))
        return false;
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

} // namespace

s3ScreenFactory::~s3ScreenFactory() = default;

s3ScreenFactory* s3ScreenFactory::create(const SSP9& properties)
{
    if (!properties.typeOfDynamicScreen().isEmpty())
        return new s3DynamicScreenFactory;
    return new s3StaticScreenFactory;
}

void s3ScreenFactory::setModelMaker(ModelMaker maker)
{
    g_modelMaker = maker;
}

int s3ScreenFactory::initialMode(const SSM& mode)
{
    if (mode.isEmpty())
        return 5;
    if (mode.isNew())
        return 1;
    if (mode.isCopy())
        return 2;
    if (mode.isShow())
        return 3;
    if (mode.isEdit())
        return 4;
    return 0;
}

void s3ScreenFactory::initEventModel(dbEventModel* model, const s3ScreenRequest& request)
{
    model->setAnwKontext(request.context.anwContext());
    model->setScreenNumber(request.id.number());
    model->setPriority(request.id.priority());
    model->setShowAsDialog(request.id.showAsDialog());
    model->setScreenTest(request.id.screenTest());
    model->setWorkspace(request.properties.workspace());
    model->setSearchWord(request.properties.searchWord());
    model->setGroup(request.properties.group());
    model->setNumberOfLines(request.properties.numberOfLines());
    model->setTypeOfDynamicScreen(request.properties.typeOfDynamicScreen());
    model->setScreenFlags(request.flags);
    if (!request.properties.help().isEmpty())
        model->setHelpText(request.properties.help());
    if (!request.properties.helpCust().isEmpty())
        model->setHelpTextCust(request.properties.helpCust());
    model->setEditHeaderForbidden(request.permissions.editHeaderForbidden());
    model->setEditTableForbidden(request.permissions.editTableForbidden());
    if (!request.properties.typeOfDynamicScreen().isEmpty())
        model->takeItemInfos(request.headerItemInfos, request.tableItemInfos);
    model->setScreenMode(initialMode(request.mode));
}

s3String s3StaticScreenFactory::layoutPath(const s3ScreenRequest& request) const
{
    const s3String folder = request.id.screenTest() ? s3Literal("tmp/") : s3Literal("masken/");
    return s3ClientFilePath(folder + s3CurrentLanguageDir() + request.id.screenFileName());
}

s3String s3DynamicScreenFactory::layoutPath(const s3ScreenRequest& request) const
{
    return s3ClientFilePath(s3Literal("w32lay/") + s3CurrentLanguageDir() + request.id.screenFileName());
}

s3EventModel* s3ScreenFactory::createScreen(connection* con, s3EventModel*, const s3ScreenRequest& request)
{
    const s3String fileName = request.id.screenFileName();
    const s3String copyName = request.id.tempScreenFileName().isEmpty() ? fileName : request.id.tempScreenFileName();
    if (!staysInside(fileName) || !staysInside(copyName)) {
        s3TestausProxy::instance()->write(
            s3Literal("s3ScreenFactory::createScreen() refused file names '%1' '%2'").arg(fileName, copyName));
        return nullptr;
    }

    s3EventModel* model = (g_modelMaker ? g_modelMaker : recordScreenModel)(request);
    if (model == nullptr)
        return nullptr;
    if (con != nullptr)
        model->setConnection(con);
    dbEventModel* screen = s3AsDbEventModel(model);
    if (screen != nullptr)
        initEventModel(screen, request);
    model->setScreenContextConfig(s3ScreenContext(request.context.configContext()));
    model->setScreenContextUser(s3ScreenContext(request.context.userContext()));
    model->setScreenContextZUB(s3ScreenContext(request.context.zubContext()));
    if (screen == nullptr)
        model->setScreenMode(initialMode(request.mode));
    model->setLayoutFile(fileName, true);

    // The window is built from a copy, so that an update of the client
    // directory meanwhile cannot tear the file; the copy goes once read.
    const s3String copy = s3TempFilePath(copyName);
    QDir().mkpath(QFileInfo(copy).absolutePath());
    s3String source = layoutPath(request);
    s3String copyError;
    if (s3CopyFile(source, copy, true, &copyError))
        source = copy;
    s3DialogFactory factory(source, source == copy ? s3DialogFactory::DeleteFile : 0, nullptr);
    factory.setSourceName(fileName);
    if (request.id.showAsDialog())
        factory.setWindowFlags(Qt::WindowFlags(0x3000));
    factory.setItemInfos(request.headerItemInfos, request.tableItemInfos);
    s3DocWindow* frame = factory.createDialog(model);
    if (frame == nullptr) {
        // The server hears "not ok" at once; a box with the layout's error
        // comes once that answer is on its way, not while the server waits.
        // In automatic-test mode the box is a trace line that waits for nobody.
        const s3String text = model->pendingErrorText();
        model->setPendingErrorText(s3String());
        s3EndDialog(model);
        if (text.isEmpty())
            return nullptr;
        if (glob::testFlags()->contains(199))
            s3ShowCriticalMessage(text);
        else
            QTimer::singleShot(0, qApp, [text] { s3ShowCriticalMessage(text); });
        return nullptr;
    }
    // A screen's own window is one of the main windows the window menu lists,
    // and the next one opens beside it rather than on top of it.
    if (!request.id.showAsDialog() && frame->isNormalWindow())
        model->registerWindowMenu(false);
    // Rights act on the commands of the window, so they come once it is built.
    if (screen != nullptr)
        screen->initScreenMode(initialMode(request.mode), request.permissions, request.flags);

    if (!request.id.screenTest() && !request.properties.titleSuffix().isEmpty())
        frame->setTitle(frame->mainTitle() + s3Literal(" - ") + request.properties.titleSuffix(), nullptr);
    // The dynamic panes: description i replaces "childPane<i>" inside
    // "parentPane<i>"; a selection that only selects has no second one.
    const bool onlySelect = request.properties.typeOfDynamicScreen() == QLatin1String("OBJEKTWAHL_NURSEL");
    bool panesRead = false;
    for (int i = 0; i < request.dynamicScreens.size() && i < 4; ++i) {
        if (request.dynamicScreens.at(i).isEmpty() || (onlySelect && i == 1))
            continue;
        panesRead = model->readPane(model, s3Literal("parentPane%1").arg(i + 1), s3Literal("childPane%1").arg(i + 1),
                                    request.dynamicScreens.at(i)) ||
                    panesRead;
    }
    if (screen != nullptr && panesRead)
        screen->panesReloaded(false);
    // The window was sized before its dynamic panes came: it grows to hold
    // them (a larger size the user kept stays) from the corner it was placed
    // at, so that it stays beside the windows already open, and only as far
    // back into the work area as it must.
    if (panesRead && !frame->isVisible()) {
        const QRect before = frame->frameGeometry();
        s3AdjustFrameToLayout(frame);
        QRect after = frame->frameGeometry();
        after.setSize(after.size().expandedTo(before.size()));
        after.moveTopLeft(before.topLeft());
        const QRect area = s3GetWorkArea();
        if (after.bottom() > area.bottom())
            after.moveBottom(area.bottom());
        if (after.right() > area.right())
            after.moveRight(area.right());
        after.moveTopLeft(QPoint(qMax(after.left(), area.left()), qMax(after.top(), area.top())));
        frame->setFrameGeometry(after);
    }
    // A new screen steps off the windows already open, so that a second search
    // window does not open exactly on top of the first.
    if (!frame->isVisible()) {
        QRect place = frame->frameGeometry();
        model->cascadeWindowRect(frame, place);
        if (place != frame->frameGeometry())
            frame->setFrameGeometry(place);
    }
    if (!request.flags.invisible())
        frame->show();
    return model;
}
