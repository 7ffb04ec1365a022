/*
 * Catches input before the engine's render widget gets it, and gathers page information for a
 * dialog. The filter sits on the view first, to notice the render widget when it appears, and then
 * on that widget too. Zoom keys and Ctrl+wheel end in zoomBy, Escape leaves full screen, and a
 * focus-in marks the page as last active before the window hears of it. Separately,
 * s3ShowWebPageInfo runs a script in the page and builds the dialog from the map it returns.
 */
#include "s3webengineeventfilter.h"

#include "s3webenginepage.h"
#include "s3webengineview.h"

#include "dialog/simpleeventmodel.h"
#include "event/s3event.h"
#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "frame/s3layoutsize.h"
#include "layout/s3dialogfactory.h"
#include "widget/browser/s3webpagerules.h"
#include "widget/list/s3listbox.h"

#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QChildEvent>
#include <QFile>
#include <QKeyEvent>
#include <QWheelEvent>

namespace {

// Compared as text, since the class is private to the engine and cannot be named in a cast. If the
// engine's widget had another name, installAt would not be called from eventFilter, and zoom keys,
// wheel and focus would go unnoticed.
const char kRenderWidgetClass[] = "QtWebEngineCore::RenderWidgetHostViewQtDelegateWidget";

} // namespace

s3WebEngineEventFilter::s3WebEngineEventFilter(s3WebEngineView* view) : QObject(view), m_webEngineView(view)
{
    view->installEventFilter(this);
}

s3WebEngineEventFilter::~s3WebEngineEventFilter() = default;

void s3WebEngineEventFilter::installAt(QWidget* renderWidget)
{
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("s3WebEngineEventFilter::installAt(%1) m_renderWidget=%2 m_webEngineView=%3")
                            .arg(s3String::hex(renderWidget), s3String::hex(m_renderWidget.data()), s3String::hex(m_webEngineView)));
    if (renderWidget == m_renderWidget)
        return;
    // The filter stays on a widget that is replaced, but eventFilter compares with m_renderWidget,
    // so events of the old one pass through unhandled.
    if (renderWidget != nullptr)
        renderWidget->installEventFilter(this);
    m_renderWidget = renderWidget;
}

bool s3WebEngineEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == nullptr || event == nullptr)
        return QObject::eventFilter(watched, event);
    if (watched == m_webEngineView) {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished ||
            event->type() == QEvent::ChildRemoved) {
            auto* child = static_cast<QChildEvent*>(event);
            // Only ChildPolished gets past polished(); at ChildAdded the child may still be under
            // construction and report a base class's name.
            if (child->polished() && child->child() != nullptr &&
                qstrcmp(child->child()->metaObject()->className(), kRenderWidgetClass) == 0)
                installAt(qobject_cast<QWidget*>(child->child()));
        }
        return false;
    }
    if (watched == m_renderWidget) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (handleKeyPressEvent(static_cast<QKeyEvent*>(event)))
                return true;
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            handleFocusEvent(event->type() == QEvent::FocusIn);
            break;
        case QEvent::Wheel:
            if (handleWheelEvent(static_cast<QWheelEvent*>(event)))
                return true;
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void s3WebEngineEventFilter::zoomBy(int delta)
{
    if (m_webEngineView == nullptr)
        return;
    m_webEngineView->changeZoomFactorPercent(delta);
    m_webEngineView->showZoomFactorToolTip();
}

bool s3WebEngineEventFilter::handleKeyPressEvent(QKeyEvent* event)
{
    if (m_webEngineView == nullptr)
        return false;
    // Plus, minus and 0 count only with Ctrl, as the page needs the plain keys for typing; other
    // modifiers may be held as well. True tells eventFilter to keep the key from the engine.
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_ZoomIn:
        zoomBy(10);
        return true;
    case Qt::Key_ZoomOut:
        zoomBy(-10);
        return true;
    case Qt::Key_Escape: {
        // The page's own state, not its parent's: in the HTML control the view
        // lies in the control's windows, below the widget that took the screen.
        auto* page = qobject_cast<s3WebEnginePage*>(m_webEngineView->page());
        if (page != nullptr && page->isFullScreen()) {
            m_webEngineView->triggerPageAction(QWebEnginePage::ExitFullScreen);
            return true;
        }
        return false;
    }
    case Qt::Key_Plus:
        if (!ctrl)
            return false;
        zoomBy(10);
        return true;
    case Qt::Key_Minus:
        if (!ctrl)
            return false;
        zoomBy(-10);
        return true;
    case Qt::Key_0:
        if (!ctrl)
            return false;
        // Goes back to 100 through the same relative step: at 130 percent the delta is -30, at 80
        // it is 20.
        zoomBy(100 - m_webEngineView->zoomFactorPercent());
        return true;
    default:
        return false;
    }
}

bool s3WebEngineEventFilter::handleWheelEvent(QWheelEvent* event)
{
    // An exact match: with Ctrl+Shift, or with no modifier, the wheel event goes on to the engine.
    if (event->modifiers() != Qt::ControlModifier)
        return false;
    const int delta = event->angleDelta().y();
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("s3WebEngineEventFilter::handleWheelEvent() event -> delta()=%1").arg(delta));
    // The step does not grow with the turn of the wheel: angles of 120 and 240 both give 10.
    zoomBy(delta > 0 ? 10 : -10);
    event->accept();
    return true;
}

void s3WebEngineEventFilter::handleFocusEvent(bool focusIn)
{
    if (glob::testFlag(121) || glob::testFlag(227))
        glob::traceLine(s3Literal("s3WebEngineEventFilter::handleFocusEvent() focusIn=%1 m_webEngineView=%2")
                            .arg(s3String::fromBool(focusIn), s3String::hex(m_webEngineView)));
    if (!focusIn || m_webEngineView == nullptr)
        return;
    // Makes this page the one lastActive() returns, which slotDownloadRequested turns to for a
    // download that names no page.
    if (auto* page = qobject_cast<s3WebEnginePage*>(m_webEngineView->page()))
        page->setActive();
    s3ProcessFocusIn(m_webEngineView);
}

namespace {

const QString& pageInfoScript()
{
    // Read once per process; if the resource does not open, the script stays empty for the rest of
    // the run.
    static const QString script = [] {
        QFile file(QStringLiteral(":/browser/getallattributes.js"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return script;
}

void showPageInfoDialog(s3WebEngineView* view, const QVariantMap& result)
{
    s3EventModel* owner = s3GetEventModelOfWidget(view);
    auto* dialogModel = new simpleEventModel;
    s3EventModel* built = dialogModel;
    s3DialogFactory factory(s3Literal(":/layouts/webinfo.lay"),
                            s3DialogFactory::EndModelOnFailure | s3DialogFactory::StartModal, owner);
    factory.setWindowFlags(Qt::WindowFlags(0x3100));
    // The variables carry no names, so their order matters: label and value in turn for title,
    // type, encoding and modification date, then three texts and the rows of meta data.
    factory.addVariable(s3GetMessageText(10867));
    factory.addVariable(view->title());
    factory.addVariable(s3GetMessageText(717));
    factory.addVariable(s3WebInfoValue(result.value(QStringLiteral("type"))));
    factory.addVariable(s3GetMessageText(6864));
    factory.addVariable(s3WebInfoValue(result.value(QStringLiteral("encoding"))));
    factory.addVariable(s3GetMessageText(10868));
    factory.addVariable(s3WebInfoValue(result.value(QStringLiteral("modified"))));
    factory.addVariable(s3GetMessageText(8862));
    factory.addVariable(s3GetMessageText(2177));
    factory.addVariable(s3GetMessageText(4862));
    factory.addVariable(s3WebInfoRows(result));
    s3DocWindow* frame = factory.createDialogOrEnd(built);
    if (frame == nullptr || built == nullptr)
        return;
    built->initWidgets();
    // The first list box found sets the window's size; the search stops there, so a later one
    // cannot change it again.
    for (QObject* object : frame->qObject()->findChildren<QObject*>()) {
        s3IWidget* widget = s3IWidgetOf(object);
        if (widget != nullptr && widget->toListBox() != nullptr) {
            s3AdjustWindowToWidget(widget, widget->sizeHint(), true);
            break;
        }
    }
    frame->setDialogName(s3Literal("WebInfoDialog"));
    if (owner != nullptr && owner->aktFrame() != nullptr)
        frame->centerOver(owner->aktFrame());
    frame->setExitOnEscape(true);
    frame->show();
}

} // namespace

void s3ShowWebPageInfo(s3WebEngineView* view)
{
    if (view == nullptr || view->page() == nullptr)
        return;
    QPointer<s3WebEngineView> guard(view);
    // The answer arrives after this function has returned, hence the guard. An answer that is not
    // a map becomes an empty one.
    view->page()->runJavaScript(pageInfoScript(), [guard](const QVariant& result) {
        if (!guard.isNull())
            showPageInfoDialog(guard, result.toMap());
    });
}
