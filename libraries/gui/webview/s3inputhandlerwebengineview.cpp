/*
 * Puts the client's own context menu in place of the web engine's. A right click passes through
 * eventFilter, which swallows it or lets it travel on; showContextMenu posts the base class's
 * opening to the event loop, and initContextMenu turns the page's context data into entries before
 * it hands the menu to the base class.
 */
#include "s3inputhandlerwebengineview.h"

#include "s3webenginedevelopertools.h"
#include "s3webengineview.h"

#include "event/s3contextmenurequest.h"
#include "menu/s3menu.h"
#include "menu/s3popupmenu.h"
#include "widget/browser/s3webpagerules.h"

#include <core/s3messagedictionary.h>
#include <core/s3testflagset.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QWebEngineContextMenuData>

s3InputHandlerWebEngineView::s3InputHandlerWebEngineView(s3WebEngineView* view, s3ChildInfo* childInfo)
    : s3InputHandlerBase(view, nullptr, false, false, childInfo), m_view(view)
{
}

s3InputHandlerWebEngineView::~s3InputHandlerWebEngineView() = default;

bool s3InputHandlerWebEngineView::eventFilter(QObject* watched, QEvent* event)
{
    if (widget() != nullptr && watched == widget()->qObject() && event->type() == QEvent::ContextMenu) {
        // Returning true ends the event here, so no menu comes up while the handler has none or
        // its events are off.
        if (!hasContextMenu() || !eventsOn())
            return true;
        // The event goes on to the view unaccepted, and the base class's filter is passed over.
        event->ignore();
        return false;
    }
    return s3InputHandlerBase::eventFilter(watched, event);
}

void s3InputHandlerWebEngineView::showContextMenu(const s3Point& pos)
{
    // The receiver of the queued call is qApp, which outlives the handler; the guarded pointer
    // makes the call do nothing if the handler has gone by then.
    QPointer<s3InputHandlerWebEngineView> self(this);
    QMetaObject::invokeMethod(
        qApp,
        [self, pos] {
            if (!self.isNull())
                self->s3InputHandlerBase::showContextMenu(pos);
        },
        Qt::QueuedConnection);
}

void s3InputHandlerWebEngineView::initContextMenu(s3ContextMenu* menu)
{
    if (menu == nullptr)
        return;
    if (m_view != nullptr && m_view->page() != nullptr) {
        const QWebEngineContextMenuData& data = m_view->page()->contextMenuData();
        s3WebContextData context;
        context.link = !data.linkUrl().isEmpty();
        context.mediaType = int(data.mediaType());
        context.editable = data.isContentEditable();
        context.selected = !data.selectedText().isEmpty();
        context.developerTools = s3WebEngineDeveloperTools::isEnabled();
        context.printPreview = glob::testFlags()->contains(504);
        const s3Menu* windowMenu = s3GetWindowMenu(m_view);
        for (const QString& entry : s3WebContextMenuEntries(context)) {
            if (entry == QLatin1String("-")) {
                menu->addItem(s3String(), s3Literal("-"), false, false);
                continue;
            }
            // An entry that the window's menu does not know gives no item, except the inspector
            // below.
            const s3Action* action = windowMenu != nullptr ? windowMenu->findAction(entry) : nullptr;
            if (action != nullptr) {
                menu->addItem(action->plainText(), entry, !action->isEnabled(), false);
                continue;
            }
            // The developer tools are offered whenever they are on, also where
            // the window's menu does not list them (the native look's menus
            // come from the layout alone).
            if (entry == QLatin1String("InspectElement"))
                menu->addItem(s3GetMessageText(7527), entry, false, false);
        }
    }
    s3InputHandlerBase::initContextMenu(menu);
}
