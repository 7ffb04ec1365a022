#pragma once

// The flat list of a document window's widgets in the widget tree's own order
// (depth first, the window first), which serves the Tab order: the next or
// previous Tab stop, with wrap-around. Rebuilt lazily after invalidate, and
// whenever a widget on it has gone meanwhile.
#include <QPointer>
#include <QVector>

#include <utility>

class QObject;
class s3DocWindow;
class s3IWidget;

// The Tab-stop test: takes Tab focus, no window, enabled; with checkChange a
// read-only field of a screen that guards them is none; with mustBeVisible a
// hidden widget is none.
class s3HasTab
{
public:
    s3HasTab(bool checkChange, bool mustBeVisible) : m_checkChange(checkChange), m_mustBeVisible(mustBeVisible) {}
    bool operator()(s3IWidget* widget) const;

private:
    bool m_checkChange;
    bool m_mustBeVisible;
};

class s3DialogControl
{
public:
    explicit s3DialogControl(s3DocWindow* window) : m_docWindow(window) {}

    void invalidate() { m_rebuild = true; }
    void init();
    // The next (or previous) Tab stop after `from`, wrapping around; `from`
    // itself when none qualifies; the window when `from` is not on the list.
    s3IWidget* nextControl(s3IWidget* from, bool forward, bool checkChange, bool mustBeVisible);
    // Asks the window for the focus on the next Tab stop; read-only fields
    // count when there is no other.
    void moveFocus(s3IWidget* from, bool forward, int reason);
    int count()
    {
        init();
        return m_winList.size();
    }

private:
    void collectControls(s3IWidget* widget);
    int indexOf(s3IWidget* widget) const;

    s3DocWindow* m_docWindow;
    // Each widget with a guard on its object: a widget deleted without an
    // invalidate never reaches the tests.
    QVector<std::pair<s3IWidget*, QPointer<QObject>>> m_winList;
    bool m_rebuild = true;
};
