/*
 * Opens windows from layouts of the client directory. Each opener first calls
 * s3CopyLayoutFileToTmpDir with toVar, then gives the path from varCopy to a dialog factory, which
 * builds the frame for a new model. The copy has to come first, because the factory is given the
 * path of the copy and not that of the client file. Once the frame exists, the opener looks up its
 * picture or browser pane and shows the frame last.
 */
#include "dialog/s3windowopeners.h"

#include "dialog/simpleeventmodel.h"
#include "frame/s3docwindow.h"
#include "layout/s3dialogfactory.h"
#include "layout/s3griddata.h"
#include "layout/s3layoutgenerator.h"
#include "model/browsereventmodel.h"
#include "widget/image/s3bitmappane.h"

#include <core/s3file.h>
#include <core/s3imageloader.h>
#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3pathutil.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>

#include <QDir>
#include <QFileInfo>

namespace {

// The copy of a client layout in the temporary folder's "var/".
s3String varCopy(const s3String& file)
{
    // Only the file name is kept, so "w32lay/image.lay" becomes "var/image.lay" and the layouts of
    // different languages share one target. The copy therefore has to be renewed before each
    // build.
    return s3TempFilePath(s3Literal("var/") + QFileInfo(file).fileName());
}

} // namespace

bool s3CopyLayoutFileToTmpDir(const s3String& file, bool toVar)
{
    const s3String source = s3ClientFilePath(file);
    const s3String target = toVar ? varCopy(file) : s3TempFilePath(QFileInfo(file).fileName());
    QDir().mkpath(QFileInfo(target).absolutePath());
    s3String error;
    if (!s3CopyFile(source, target, true, &error)) {
        s3TestausProxy::instance()->write(
            s3Literal("s3CopyLayoutFileToTmpDir('%1') failed: %2").arg(source, error));
        return false;
    }
    return true;
}

bool s3SetPaneImage(s3IWidget* pane, const s3String& image)
{
    // A null pane also ends here, since dynamic_cast of null gives null.
    auto* picture = dynamic_cast<s3BitmapPane*>(pane);
    if (picture == nullptr || !picture->setImage(image))
        return false;
    if (s3GridData* data = pane->layoutData()) {
        // The pane takes the picture's size unless the layout fixed one.
        const QSize size = picture->pixmapSize();
        // Each side keeps the larger value: a hint of 100 x 300 and a picture of 320 x 200 give
        // 320 x 300.
        data->widthHint = qMax(data->widthHint, size.width());
        data->heightHint = qMax(data->heightHint, size.height());
        data->resetCache();
    }
    return true;
}

s3DocWindow* s3OpenImageContainer(s3EventModel* model, const s3String& image, const s3String& title)
{
    const s3String file = s3Literal("w32lay/") + s3CurrentLanguageDir() + s3Literal("image.lay");
    if (!s3CopyLayoutFileToTmpDir(file, true))
        return nullptr;
    auto* window = new simpleEventModel;
    if (model != nullptr && model->getConnection() != nullptr)
        window->setConnection(model->getConnection());
    s3DialogFactory factory(varCopy(file), s3DialogFactory::EndModelOnFailure, model);
    s3EventModel* built = window;
    s3DocWindow* frame = factory.createDialogOrEnd(built);
    if (frame == nullptr)
        return nullptr;
    if (!title.isEmpty())
        frame->setTitle(title, nullptr);
    frame->setExitOnEscape(true);
    // The picture can enlarge the pane's hints, so it is set before the frame is fitted to its
    // layout. Centring follows once the size is known. A picture that cannot be set still leaves
    // the window open.
    s3SetPaneImage(s3FrameWidgetNamed(frame, QStringLiteral("imageContainer")), image);
    s3AdjustFrameToLayout(frame);
    s3CenterWindow(frame, model);
    frame->show();
    return frame;
}

bool s3OpenBrowserWindow(s3EventModel*& model, s3IWidget*& pane, s3String& error)
{
    model = nullptr;
    pane = nullptr;
    error.clear();
    const s3String file = s3Literal("w32lay/") + s3CurrentLanguageDir() + s3Literal("browser.lay");
    auto* browser = new browserEventModel;
    s3EventModel* built = browser;
    s3DocWindow* frame = nullptr;
    if (s3CopyLayoutFileToTmpDir(file, true)) {
        s3DialogFactory factory(varCopy(file), s3DialogFactory::EndModelOnFailure, nullptr);
        frame = factory.createDialogOrEnd(built);
    } else {
        // The factory was not given this model, so it is deleted here, and built must not keep
        // pointing to it.
        delete browser;
        built = nullptr;
    }
    if (frame != nullptr) {
        for (QObject* object : frame->qObject()->findChildren<QObject*>()) {
            s3IWidget* w = s3IWidgetOf(object);
            if (w && w->layoutData() && w->layoutData()->kind == s3LayoutKind::Browser) {
                pane = w;
                break;
            }
        }
    }
    // One test covers a failed copy, a failed build and a layout without a browser pane; frame may
    // be null here, which delete accepts.
    if (pane == nullptr) {
        delete frame;
        error = s3GetMessageText(4918);
        return false;
    }
    model = built;
    built->initWidgets();
    frame->show();
    return true;
}
