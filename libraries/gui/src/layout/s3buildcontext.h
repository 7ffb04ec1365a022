#pragma once

// What a maker sees while the generator builds one window from an element tree.
//
// A maker (s3MakeWidget, s3layoutmakers.h) creates the widget of one element in
// its look under parent(), applies the element's attributes, sets its object
// name from NAME and returns it. It does not place the widget: the generator
// gives every widget a maker returns its layout record (s3GridData::fromElement)
// unless the maker set one, shows it unless INVISIBLE, and binds its SCOPE.
// Container makers (panes, pages, splitters, notebooks) build their content by
// calling back into buildChildren. A maker that cannot build its element calls
// fail() and returns null; returning null without fail() means "no widget in
// this look" (a colour button in the Qt look), which is no error.
#include "layout/s3griddata.h"
#include "layout/s3layoutelement.h"
#include "model/s3childinfo.h"

#include <core/s3string.h>

#include <shared/ii.h>

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QRect>
#include <QVector>

#include <functional>
#include <memory>

class GridLayout;
class s3DocWindow;
class s3EventModel;
class s3IWidget;
class s3LayoutGenerator;
class s3Menu;
class s3RefFontDescriptor;

// Makes the frame of a window when the caller's window is a class of its own
// derived from s3DocWindow: kind is an s3DocWindow::Kind. The frame is made
// without model, as every frame of the generator is.
using s3FrameMaker = s3DocWindow* (*)(int kind, int subWindowNumber, bool nativeWindows);

class s3BuildContext
{
public:
    s3BuildContext(s3LayoutGenerator& generator, s3EventModel* model, bool nativeWindows);
    Q_DISABLE_COPY(s3BuildContext)

    // The container the element's widget goes into (the frame for window
    // parts: menus, tool bars, status lines).
    s3IWidget* parent() const { return m_parent; }
    // The frame being built; null while the frame itself is made and for panes
    // read into a widget that belongs to no frame.
    s3DocWindow* frame() const { return m_frame; }
    // The controller the layout is read for; may be null.
    s3EventModel* model() const { return m_model; }
    // The look of the whole window, chosen once: the model's useNativeWindows
    // (or the look of the widget that a pane is read into).
    bool nativeWindows() const { return m_nativeWindows; }
    // The flags the frames are made with; empty for the kind's own.
    Qt::WindowFlags windowFlags() const { return m_windowFlags; }
    // The caller's frame class, null for s3DocWindow itself.
    s3FrameMaker frameMaker() const { return m_frameMaker; }

    // The element's child record: FUNCTION, server item (ID or -1, TYPE, table
    // flag: TABLEITEM, inside a TABLE, or a table function; FLAGS), NAME, NAME2,
    // MAXCHAR as column limit, and the model.
    s3ChildInfo childInfo(const s3LayoutElement& element) const;
    // A dynamic screen's fields come without ID: they take their server item
    // from these, by NAME (the table's inside a TABLE, else the header's).
    void setItemInfos(const QVector<II>& header, const QVector<II>& table);
    // The dialog font ("font_dlg"), null where no font manager runs; the
    // measures in characters and lines that DIM uses, from that font.
    s3RefFontDescriptor* dialogFont() const { return m_dialogFont; }
    const s3LayoutMetrics& metrics() const { return m_metrics; }
    // That font as Qt knows it, and its metrics, measured once per build.
    const QFont& font() const { return m_font; }
    const QFontMetrics& fontMetrics() const { return m_fontMetrics; }
    // A first geometry for constructors that take one: the DIM size in pixels
    // (0 where DIM gives none) at the origin. The grid places the widget later.
    QRect initialGeometry(const s3LayoutElement& element) const;

    // Builds the element's children into parent in source order, each through
    // its maker and with its layout record; a grid container (frame, PANE,
    // PAGE) also gets its grid layout. False when a child failed.
    bool buildChildren(const s3LayoutElement& element, s3IWidget* parent);
    // Builds one element under parent as buildChildren does for each child (for
    // makers that interleave elements with parts of their own, as tool bars do);
    // null when it makes no widget or failed.
    s3IWidget* build(const s3LayoutElement& element, s3IWidget* parent);
    // The grid an element's cells ask for: its GRID_LAYOUT columns, its margins
    // (NOMARGINS, NORIGHTMARGIN; a frame's own) and its row spacing
    // (NOVERTSPACING).
    std::unique_ptr<GridLayout> newGridLayout(const s3LayoutElement& element) const;
    // What a notebook page's grid adds to its top margin (s3NoteBookPageTopExtra).
    static constexpr int kPageTopExtra = 3;
    // The record the generator gives a widget: cell, DIM in pixels of the
    // metrics, alignment, indents. A maker that must adjust it (a button's
    // height) sets it on its widget itself.
    std::unique_ptr<s3GridData> layoutRecord(const s3LayoutElement& element) const
    {
        return s3GridData::fromElement(element, m_metrics);
    }

    // The element cannot be built: the build stops, whatever was built goes,
    // and the error reads "line L, column C: what".
    void fail(const s3LayoutElement& element, const QString& what);
    bool failed() const { return !m_errorText.isEmpty(); }
    const s3String& errorText() const { return m_errorText; }
    // A remark that does not stop the build (an image that is missing, an
    // attribute a look ignores); traced and kept for tests.
    void warn(const s3LayoutElement& element, const QString& what);
    const QStringList& warnings() const { return m_warnings; }

    // Where the walk is: inside a TOOLBAR (controls there are transparent in
    // the native look), inside a TABLE (controls are columns).
    bool inToolBar() const { return m_kinds.contains(s3LayoutKind::ToolBar); }
    bool inTable() const { return m_kinds.contains(s3LayoutKind::Table); }

    // The window menu, set by the menu makers, so that tool buttons find the
    // action of their name.
    // The widget of the element built last in this container, when that
    // element was of the kind; null otherwise (consecutive records join).
    s3IWidget* previousSibling(s3LayoutKind kind) const
    {
        return m_lastKind == kind && m_lastParent == m_parent ? m_lastWidget : nullptr;
    }
    void setWindowMenu(s3Menu* menu) { m_windowMenu = menu; }
    s3Menu* windowMenu() const { return m_windowMenu; }

    // Work that must wait until the frame is complete (default buttons, first
    // focus, sizes that depend on siblings): run in the order given, after the
    // layout sizes were computed and before the frame is placed.
    void whenFrameComplete(std::function<void()> step) { m_finishSteps.append(std::move(step)); }

private:
    friend class s3LayoutGenerator;
    struct Scope
    {
        s3BuildContext& ctx;
        s3IWidget* parent;
        Scope(s3BuildContext& c, s3IWidget* p) : ctx(c), parent(c.m_parent) { c.m_parent = p; }
        ~Scope() { ctx.m_parent = parent; }
    };

    s3LayoutGenerator& m_generator;
    s3EventModel* m_model;
    bool m_nativeWindows;
    Qt::WindowFlags m_windowFlags;
    s3FrameMaker m_frameMaker = nullptr;
    s3IWidget* m_parent = nullptr;
    s3DocWindow* m_frame = nullptr;
    s3RefFontDescriptor* m_dialogFont = nullptr;
    s3LayoutMetrics m_metrics;
    QFont m_font;
    QFontMetrics m_fontMetrics;
    s3Menu* m_windowMenu = nullptr;
    QVector<s3LayoutKind> m_kinds;                    // the kinds being built, outermost first
    s3LayoutKind m_lastKind = s3LayoutKind::Document; // the element built last, and where
    s3IWidget* m_lastParent = nullptr;
    s3IWidget* m_lastWidget = nullptr;
    QHash<QString, II> m_headerInfos;
    QHash<QString, II> m_tableInfos;
    s3String m_errorText;
    int m_errorLine = 0;
    int m_errorColumn = 0;
    QStringList m_warnings;
    QVector<std::function<void()>> m_finishSteps;
};
