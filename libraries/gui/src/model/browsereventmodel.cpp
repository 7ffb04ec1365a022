/*
 * Routes the commands of a window with a browser pane. An event goes first to the pane of its
 * widget; what is not handled there goes to the command manager if it is a help action, otherwise
 * to the base model. Menu items added for Qt windows carry this model as their event model. The
 * selected text size is remembered so that its check mark can move.
 */
#include "model/browsereventmodel.h"

#include "commands/s3commandmanager.h"
#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "menu/s3menu.h"
#include "model/s3sessionstatusline.h"
#include "widget/browser/s3browser.h"

#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

browserEventModel::browserEventModel(connection* con, QObject* parent) : s3EventModelHistory(con, parent)
{
    registerWindowMenu(false);
}

browserEventModel::~browserEventModel() = default;

// The number is the dictionary message used as the item's text. recvEvent() has its own branch for
// FileProperties; the other names fall through to triggerPageAction(). The list is built at the
// first call and lives until the program ends, so the reference can be kept.
const QList<QPair<s3String, int>>& browserEventModel::pageActions()
{
    static const QList<QPair<s3String, int>> actions{
        {s3Literal("FileProperties"), 10867},
        {s3Literal("EditCut"), 3600},
        {s3Literal("EditCopy"), 3601},
        {s3Literal("EditPaste"), 3602},
        {s3Literal("EditDelete"), 3603},
        {s3Literal("EditSelectAll"), 3604},
        {s3Literal("OpenLinkInThisWindow"), 7297},
        {s3Literal("OpenLinkInNewWindow"), 7298},
        {s3Literal("CopyLinkToClipboard"), 7299},
        {s3Literal("CopyImageToClipboard"), 7300},
        {s3Literal("CopyImageUrlToClipboard"), 7333},
        {s3Literal("DownloadLinkToDisk"), 7374},
        {s3Literal("DownloadImageToDisk"), 7375},
        {s3Literal("CopyMediaUrlToClipboard"), 7376},
        {s3Literal("InspectElement"), 7527},
    };
    return actions;
}

s3Browser* browserEventModel::findBrowser() const
{
    s3DocWindow* frame = aktFrame();
    return frame != nullptr ? s3FindBrowser(frame->qObject()) : nullptr;
}

void browserEventModel::recvEvent(s3Event& event)
{
    if (glob::testFlag(125))
        testEvent(s3Literal("browserEventModel"), event);
    const s3String action = event.actionName();
    // The pane comes from the event's widget, not from findBrowser(), so the right pane answers
    // even if the frame holds another one.
    s3Browser* pane = s3BrowserOfWidget(event.widget());
    bool handled = pane != nullptr;
    if (pane != nullptr) {
        if (action == QLatin1String("FileSaveAs"))
            pane->saveAs();
        else if (action == QLatin1String("FilePrintPageSetup"))
            pane->pageSetup();
        else if (action == QLatin1String("FilePrint"))
            pane->print();
        else if (action == QLatin1String("FilePrintPreview"))
            pane->printPreview();
        else if (action == QLatin1String("FileProperties"))
            pane->showProperties();
        else if (action == QLatin1String("EditFind"))
            pane->find();
        else if (action == QLatin1String("ViewPrev"))
            pane->back();
        else if (action == QLatin1String("ViewNext"))
            pane->forward();
        else if (action == QLatin1String("ViewStop"))
            pane->stop();
        else if (action == QLatin1String("ViewRefresh") || action == QLatin1String("ViewRefreshNoCache"))
            pane->reload(action == QLatin1String("ViewRefreshNoCache"));
        else if (action.startsWith(QLatin1String("AnsichtSchrift"), Qt::CaseInsensitive))
            setTextSize(pane, action);
        else if (action == QLatin1String("AnsichtQuelltext"))
            pane->viewSource();
        else if (action == QLatin1String("ExtrasOptionen"))
            pane->internetOptions();
        else
            handled = pane->triggerPageAction(action);
    }
    // Still unhandled are events without a pane and names that triggerPageAction() turned down.
    if (handled)
        return;
    if (!s3IsHelpAction(action)) {
        if (glob::testFlag(128))
            testEvent(s3Literal("browserEventModel: unbekannte Message"), event);
        s3EventModelHistory::recvEvent(event);
        return;
    }
    // Without a command manager a help action ends here; the base model does not get it.
    if (s3CommandManager* manager = s3CommandManager::instance()) {
        bool external = false;
        // Has its own statement before requestHelp() because it can set external, which is passed
        // on below; within one argument list the order of evaluation would be open.
        const s3String context = s3HelpContextOfAction(action, external);
        manager->requestHelp(this, context, s3Literal("browser"), event.fieldName(), helpText(), helpTextCust(),
                             external);
    }
}

void browserEventModel::setTextSize(s3Browser* browser, const s3String& actionName)
{
    if (browser != nullptr)
        browser->setFontSize(actionName);
    // The old mark is cleared before the new one is set: with the same size chosen twice the item
    // is unchecked, then checked, and stays marked. In the other order it would end without a
    // mark. A null browser still moves the mark.
    if (!m_textSizeAction.isEmpty())
        setMenuItemChecked(m_textSizeAction, false);
    m_textSizeAction = actionName;
    setMenuItemChecked(m_textSizeAction, true);
}

void browserEventModel::updateMenuActions()
{
    s3EventModelHistory::updateMenuActions();
    s3Menu* menu = aktFrameWindowMenu();
    if (useNativeWindows() || menu == nullptr)
        return;
    for (const auto& entry : pageActions()) {
        s3ChildInfo* existing = nullptr;
        // A name the model already finds among its children is left alone, so such an item is not
        // doubled.
        if (findChild(s3ChildNameKey{entry.first, false}, existing))
            continue;
        s3ChildInfo item;
        item.m_function = 1;
        item.m_name = entry.first;
        item.m_eventModel = this;
        menu->addItem(item, s3GetMessageText(entry.second), QStringList(), s3String());
    }
}

void browserEventModel::initWidgets()
{
    s3EventModelHistory::initWidgets();
    s3ShowSessionInStatusLine(getConnection(), this);
    // Comes after the base call, since it can only delete children that exist by then.
    removeQtPrintPreview();
}

void browserEventModel::removeQtPrintPreview()
{
    if (!useNativeWindows() && !glob::testFlag(504))
        deleteChildren(s3ChildNameKey{s3Literal("FilePrintPreview"), false});
}

void browserEventModel::endServiceUX(int requestCode)
{
    if (glob::testFlag(125))
        s3TestausProxy::instance()->write(s3Literal("browserEventModel::endServiceUX(%1)").arg(requestCode));
    // Without a connection startEvents(false) is called and the method ends. With one, the request
    // code is just traced under flag 128, and the base class is not called.
    if (getConnection() == nullptr) {
        startEvents(false);
        return;
    }
    if (glob::testFlag(128))
        s3TestausProxy::instance()->write(
            s3Literal("browserEventModel::endServiceUX(%1) nicht behandelte Server-Antwort").arg(requestCode));
}
