#include "frame/s3dialogcontrol.h"

#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "widget/s3iwidget.h"

#include <core/s3assert.h>

bool s3HasTab::operator()(s3IWidget* widget) const
{
    if (!widget)
        return false;
    bool result = false;
    try {
        if (!widget->acceptsTabFocus() || widget->isWindow() || !widget->isEnabled())
            return false;
        result = true;
        if (const s3InputHandlerBase* handler = widget->inputHandler())
            result = handler->mayChange(m_checkChange);
        if (result && m_mustBeVisible && !widget->isVisible())
            result = false;
    } catch (...) {
        s3CrashHandler::instance()->debugTryCatch(__FILE__, __LINE__, "s3HasTab::operator ()");
    }
    return result;
}

void s3DialogControl::init()
{
    if (!m_rebuild) {
        // A widget deleted since the last build makes the list stale.
        for (const auto& entry : qAsConst(m_winList))
            if (entry.second.isNull()) {
                m_rebuild = true;
                break;
            }
    }
    if (!m_rebuild)
        return;
    m_winList.clear();
    collectControls(m_docWindow);
    m_rebuild = false;
    ASSERT(1111, m_docWindow != nullptr, s3Literal("m_docWindow != nullptr"));
    ASSERT(1111, !m_winList.isEmpty(), s3Literal("! m_winList.isEmpty()"));
}

void s3DialogControl::collectControls(s3IWidget* widget)
{
    if (!widget)
        return;
    m_winList.append({widget, QPointer<QObject>(widget->qObject())});
    for (s3IWidget* child : widget->children())
        collectControls(child);
}

int s3DialogControl::indexOf(s3IWidget* widget) const
{
    for (int i = 0; i < m_winList.size(); ++i)
        if (m_winList[i].first == widget)
            return i;
    return -1;
}

s3IWidget* s3DialogControl::nextControl(s3IWidget* from, bool forward, bool checkChange, bool mustBeVisible)
{
    init();
    int i = indexOf(from);
    if (i < 0) {
        // A widget made since the last build: look again before giving up.
        invalidate();
        init();
        i = indexOf(from);
        if (i < 0)
            return m_docWindow;
    }
    const s3HasTab test(checkChange, mustBeVisible);
    const int size = m_winList.size();
    if (forward) {
        for (int k = i + 1; k < size; ++k)
            if (test(m_winList[k].first))
                return m_winList[k].first;
        for (int k = 0; k < i; ++k)
            if (test(m_winList[k].first))
                return m_winList[k].first;
    } else {
        for (int k = i - 1; k >= 0; --k)
            if (test(m_winList[k].first))
                return m_winList[k].first;
        for (int k = size - 1; k > i; --k)
            if (test(m_winList[k].first))
                return m_winList[k].first;
    }
    return from;
}

void s3DialogControl::moveFocus(s3IWidget* from, bool forward, int reason)
{
    s3IWidget* target = nextControl(from, forward, true, true);
    if (target == from)
        target = nextControl(from, forward, false, true);
    if (target && m_docWindow)
        m_docWindow->requestFocus(target, Qt::FocusReason(reason));
}
