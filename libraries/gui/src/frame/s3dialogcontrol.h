#pragma once

// The flat list of a document window's widgets in the widget tree's own order
// (depth first, the window first), which serves the Tab order (the next or
// previous Tab stop, with wrap-around), the mnemonics (the control carrying a
// character, and the characters carried twice) and the text search. Rebuilt
// lazily after invalidate, and whenever a widget on it has gone meanwhile.
#include <core/s3string.h>

#include <QChar>
#include <QPointer>
#include <QVector>

#include <functional>
#include <utility>

class QObject;
class s3DocWindow;
class s3IWidget;
struct s3FindCriteria;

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

// The mnemonic test: the widget's mnemonic is the character, letter case ignored.
class s3HasMnemonic
{
public:
    explicit s3HasMnemonic(QChar c) : m_char(c.toCaseFolded()) {}
    bool operator()(s3IWidget* widget) const;

private:
    QChar m_char;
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
    // The next visible control after `from` that takes the focus by Tab,
    // enabled or not, wrapping around; null when there is none but `from`.
    s3IWidget* nextVisibleControl(s3IWidget* from);
    // The next control after `from` carrying the mnemonic, `from` itself
    // last; the first of the list when `from` is not on it; null for none.
    s3IWidget* findMnemonicControl(s3IWidget* from, QChar c);
    // Appends a line per character that is reserved or carried more than once
    // (prefix first); the number of such characters. visibleOnly looks at the
    // widgets shown at the moment (one notebook page at a time).
    int checkMnemonics(const s3String& prefix, const s3String& reserved, s3String& report, bool visibleOnly = false);
    // The first control matching the criteria: after `after` to the end of
    // the list, without wrapping; or, without `after`, from the start up to
    // and including `upTo`.
    s3IWidget* findText(s3IWidget* after, s3IWidget* upTo, const s3FindCriteria& criteria);
    int count()
    {
        init();
        return m_winList.size();
    }

private:
    void collectControls(s3IWidget* widget);
    int indexOf(s3IWidget* widget) const;
    using Test = std::function<bool(s3IWidget*)>;
    // The first index in [from, to) passing the test; to < 0: the list's end.
    int searchForward(int from, int to, const Test& test) const;

    s3DocWindow* m_docWindow;
    // Each widget with a guard on its object: a widget deleted without an
    // invalidate never reaches the tests.
    QVector<std::pair<s3IWidget*, QPointer<QObject>>> m_winList;
    bool m_rebuild = true;
};
