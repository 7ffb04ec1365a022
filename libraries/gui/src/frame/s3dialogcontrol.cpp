/*
 * Holds one window's widget tree as a flat vector and answers questions about Tab order, mnemonics
 * and text search by scanning it by index. A query calls init first, which refills the vector when
 * it is marked stale or a guarded object has died; indexOf then finds the starting widget and a
 * predicate picks the hit. Wrap-around is built from two scans, one behind the start and one
 * before it. moveFocus alone acts on a result, by handing the target to the window.
 */
#include "frame/s3dialogcontrol.h"

#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "frame/s3findcriteria.h"
#include "widget/s3iwidget.h"

#include <core/s3assert.h>
#include <core/s3messagedictionary.h>

#include <QSet>

bool s3HasTab::operator()(s3IWidget* widget) const
{
    if (!widget)
        return false;
    bool result = false;
    // If the input handler throws, the result already stands at true and stays so once the handler
    // below has reported it.
    try {
        if (!widget->acceptsTabFocus() || widget->isWindow() || !widget->isEnabled())
            return false;
        result = true;
        // A widget without an input handler has nobody to object, so it stays a stop whatever
        // m_checkChange says.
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
    // The guards need a look only while the list counts as current; a marked list is refilled
    // anyway.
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
    // The parent goes in before its children: a window W with the children A (holding A1) and B
    // gives W, A, A1, B.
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
    // The start itself is never tested. With five entries and i = 2, forward tries 3, 4, 0, 1 and
    // backward tries 1, 0, 4, 3.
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
    // Getting `from` back means that no other changeable stop exists, so the second round lets
    // read-only fields count too.
    if (target == from)
        target = nextControl(from, forward, false, true);
    if (target && m_docWindow)
        m_docWindow->requestFocus(target, Qt::FocusReason(reason));
}

bool s3HasMnemonic::operator()(s3IWidget* widget) const
{
    if (!widget)
        return false;
    const QChar c = widget->mnemonic();
    // The null test comes first, so a widget without a mnemonic never matches, not even a search
    // for a null character.
    return !c.isNull() && c.toCaseFolded() == m_char;
}

int s3DialogControl::searchForward(int from, int to, const Test& test) const
{
    // A negative or too large end means the whole rest of the list, which lets callers pass -1.
    if (to < 0 || to > m_winList.size())
        to = m_winList.size();
    for (int k = qMax(from, 0); k < to; ++k)
        if (test(m_winList[k].first))
            return k;
    return -1;
}

s3IWidget* s3DialogControl::nextVisibleControl(s3IWidget* from)
{
    init();
    const int i = indexOf(from);
    if (i < 0)
        return nullptr;
    const Test visibleStop = [](s3IWidget* w) { return w && w->acceptsTabFocus() && !w->isWindow() && w->isVisible(); };
    int k = searchForward(i + 1, -1, visibleStop);
    if (k < 0)
        k = searchForward(0, i, visibleStop);
    return k < 0 ? nullptr : m_winList[k].first;
}

s3IWidget* s3DialogControl::findMnemonicControl(s3IWidget* from, QChar c)
{
    init();
    const s3HasMnemonic test(c);
    const int i = indexOf(from);
    int k = -1;
    if (i >= 0) {
        k = searchForward(i + 1, -1, test);
        // The end i + 1 includes the starting widget, so it is found again if it alone carries the
        // character.
        if (k < 0)
            k = searchForward(0, i + 1, test);
    } else {
        k = searchForward(0, -1, test);
    }
    return k < 0 ? nullptr : m_winList[k].first;
}

int s3DialogControl::checkMnemonics(const s3String& prefix, const s3String& reserved, s3String& report, bool visibleOnly)
{
    report.clear();
    init();
    const auto carried = [visibleOnly](s3IWidget* widget) {
        return widget && (!visibleOnly || widget->isVisible()) ? widget->mnemonic() : QChar();
    };
    int count = 0;
    QSet<QChar> seen;
    for (int i = 0; i < m_winList.size(); ++i) {
        const QChar c = carried(m_winList[i].first);
        if (c.isNull() || seen.contains(c.toCaseFolded()))
            continue;
        seen.insert(c.toCaseFolded());
        bool found = false;
        // A character that is both reserved and carried twice gives two report lines but raises
        // the count once.
        if (reserved.contains(c, Qt::CaseInsensitive)) {
            report += prefix + s3GetMessageText(4844).arg(QString(c)) + QLatin1Char('\n');
            found = true;
        }
        const s3HasMnemonic hasIt(c);
        const Test test = [&](s3IWidget* w) { return hasIt(w) && !carried(w).isNull(); };
        int n = 0;
        // i is the first carrier, so the count starts there: carriers at 2 and 5 give n = 2, and
        // the `seen` set keeps entry 5 from being reported again.
        for (int k = i; k >= 0; k = searchForward(k + 1, -1, test))
            ++n;
        if (n > 1) {
            report += prefix + s3GetMessageText(4845).arg(QString(c), QString::number(n)) + QLatin1Char('\n');
            found = true;
        }
        if (found)
            ++count;
    }
    return count;
}

s3IWidget* s3DialogControl::findText(s3IWidget* after, s3IWidget* upTo, const s3FindCriteria& criteria)
{
    init();
    const Test test = [&criteria](s3IWidget* w) { return s3MatchesSearchPattern(w, criteria); };
    int k = -1;
    if (after) {
        const int i = indexOf(after);
        if (i >= 0)
            k = searchForward(i + 1, -1, test);
    } else {
        // An `upTo` that is null or not on the list gives -1, and the search then runs to the end.
        const int end = indexOf(upTo);
        k = searchForward(0, end < 0 ? -1 : end + 1, test);
    }
    return k < 0 ? nullptr : m_winList[k].first;
}
