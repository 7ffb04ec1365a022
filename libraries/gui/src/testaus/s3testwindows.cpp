// The client's own windows opened over sample content for the start-up test
// options: output, editors, image viewer, options, browser and command overview.
#include "testaus/s3testscreens.h"

#include "commands/commandovervieweventmodel.h"
#include "dialog/s3windowopeners.h"
#include "frame/s3docwindow.h"
#include "model/login/s3commandsettings.h"
#include "model/editor/s3htmleditoreventmodel.h"
#include "model/dialog/s3optionseventmodel.h"
#include "model/editor/s3texteditoreventmodel.h"
#include "model/output/zuboutputeventmodel.h"
#include "widget/browser/s3browser.h"

#include <core/s3file.h>
#include <core/s3language.h>
#include <core/s3pathutil.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3user.h>

#include <QDir>
#include <QFileInfo>

namespace {

s3String fileNameOf(const s3String& path) { return QFileInfo(path.toSlashes()).fileName(); }

// The twin editor screens: the file is edited in a copy in the temporary folder.
template <typename Opener>
s3EventModel* openEditorScreen(const char* function, const s3String& fileName, const char* layout,
                               const s3String& title, Opener open)
{
    const s3String tempFile = s3TempFilePath(fileNameOf(fileName));
    QDir().mkpath(QFileInfo(tempFile).absolutePath());
    s3String error;
    if (!s3CopyFile(fileName, tempFile, true, &error)) {
        s3TestausProxy::instance()->write(
            s3Literal("%1() s3File::copy(fileName=%2, tmpFileName=%3) failed, errorString=%4")
                .arg(QLatin1String(function), fileName, tempFile, error));
        return nullptr;
    }
    const s3String layoutFile = s3Literal("w32lay/") + QLatin1String(layout);
    if (!s3CopyLayoutFileToTmpDir(layoutFile, false))
        return nullptr;
    s3EventModel* model = open(tempFile, s3TempFilePath(s3String(layout)), title);
    if (model != nullptr)
        model->initWidgets();
    return model;
}

// A client file copied to where the command overview reads its layout folder:
// "var/<folder>/<language folder><name>", from the language's own file when
// the client directory has one.
bool copyToVar(const s3String& folder, const s3String& name, const s3String& layoutFolder)
{
    const s3String language = s3CurrentLanguageDir();
    s3String source = s3ClientFilePath(folder + s3Literal("/") + language + name);
    if (!QFileInfo(source.toSlashes()).isFile())
        source = s3ClientFilePath(folder + s3Literal("/") + name);
    const s3String target = s3TempFilePath(s3Literal("var/") + layoutFolder + s3Literal("/") + language + name);
    QDir().mkpath(QFileInfo(target.toSlashes()).absolutePath());
    s3String error;
    if (!s3CopyFile(source, target, true, &error)) {
        s3TestausProxy::instance()->write(
            s3Literal("test_commandOverview() copy of '%1' failed: %2").arg(source, error));
        return false;
    }
    return true;
}

} // namespace

s3EventModel* test_zubOutputDialog()
{
    if (!s3CopyLayoutFileToTmpDir(s3Literal("w32lay/lisgen.lay"), false))
        return nullptr;
    zubOutputEventModel* model = nullptr;
    if (!do_lg_makeWin(nullptr, s3Literal("Test-Xq-Ausgabefenster"), s3Literal("lisgen.lay"), model))
        return nullptr;
    return model;
}

s3EventModel* test_htmlEditorDialog(const s3String& fileName, bool readOnly)
{
    return openEditorScreen("test_htmlEditorDialog", fileName, "ftext-html.lay",
                            s3Literal("Test-HTML-Editor %1").arg(fileNameOf(fileName)),
                            [&](const s3String& tempFile, const s3String& layout, const s3String& title) {
                                return static_cast<s3EventModel*>(
                                    s3OpenHtmlTextWindow(nullptr, fileName, tempFile, layout, title, readOnly));
                            });
}

s3EventModel* test_textEditorDialog(const s3String& fileName, bool readOnly)
{
    return openEditorScreen("test_textEditorDialog", fileName, "ftext.lay",
                            s3Literal("Test-Texteditor %1").arg(fileNameOf(fileName)),
                            [&](const s3String& tempFile, const s3String& layout, const s3String& title) {
                                return static_cast<s3EventModel*>(s3OpenTextEditorDialog(
                                    nullptr, fileName, tempFile, layout, title, readOnly, true, 91, false));
                            });
}

s3EventModel* test_imageViewer(const s3String& imageFile)
{
    s3DocWindow* frame =
        s3OpenImageContainer(nullptr, imageFile, s3Literal("Test-Imageviewer %1").arg(imageFile));
    s3EventModel* model = frame != nullptr ? frame->eventModel() : nullptr;
    if (model != nullptr)
        model->initWidgets();
    return model;
}

s3EventModel* test_optionsDialog(bool fakeLogin)
{
    if (fakeLogin)
        s3User::instance()->startSaving();
    s3DocWindow* frame = s3OpenOptionsDialog(nullptr);
    return frame != nullptr ? frame->eventModel() : nullptr;
}

s3EventModel* test_browserWindow(s3Browser*& pane)
{
    pane = nullptr;
    s3EventModel* model = nullptr;
    s3IWidget* widget = nullptr;
    s3String error;
    if (!s3OpenBrowserWindow(model, widget, error))
        return nullptr;
    pane = dynamic_cast<s3Browser*>(widget);
    return model;
}

s3EventModel* test_commandOverview(const s3CommandSettings& settings, const s3String& userPageFile)
{
    const struct
    {
        const char* folder;
        const char* name;
    } files[] = {{"w32lay", "commandoverview.lay"}, {"acm-test", "standard.acm"}, {"acm-test", "processes.acm"}};
    for (const auto& file : files)
        if (!copyToVar(s3String(file.folder), s3String(file.name), settings.layoutDir))
            return nullptr;
    s3EventModel* model = nullptr;
    s3String error;
    if (!s3OpenCommandOverview(settings, model, error))
        return nullptr;
    if (auto* overview = dynamic_cast<commandOverviewEventModel*>(model))
        overview->loadUserCommandsPage(userPageFile, true);
    return model;
}
