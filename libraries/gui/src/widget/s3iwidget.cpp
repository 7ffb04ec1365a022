/*
 * Holds the behaviour that widgets share whether they run as Qt widgets or as native windows:
 * layout ownership, casts between the Qt and interface sides, the search for the document window
 * and the mapping of points. Methods that depend on the look ask isNativeWindows() first and then
 * work with the window handle or the Qt widget. Constructing or deleting a widget, or replacing
 * its cell record, is reported to the layout code, so that remembered grid results are not used
 * for a changed set of widgets. The mandatory indicator goes through a function pointer that has
 * to be set before updates have an effect.
 */
#include "widget/s3iwidget.h"

#include "frame/s3docwindow.h"
#include "frame/s3layoutsize.h"
#include "frame/s3stash.h"
#include "gdi/s3reffontdescriptor.h"
#include "layout/gridlayout.h"
#include "layout/s3griddata.h"
#include "s3startvalues.h"
#include "widget/tree/s3tree.h"

#include <core/s3point.h>
#include <core/s3typename.h>

#include <platform/winuser.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWidget>

namespace {

// Shared by all widgets; while it is null, indicator updates do nothing.
s3MandatoryIndicatorUpdate g_mandatoryIndicatorUpdate = nullptr;

HWND hwndOf(const s3IWidget* w)
{
    return reinterpret_cast<HWND>(s3WinIdOf(w));
}

} // namespace

s3IWidget::s3IWidget(s3IWidget* parent) : m_parentIWidget(parent)
{
    // A new child may stand where a deleted object stood in its container's list.
    s3NoteLayoutChange();
}

s3IWidget::~s3IWidget()
{
    // A grid that kept this widget's cell looks again (a new widget may take its address).
    s3NoteWidgetDeleted();
}

bool s3IWidget::setMandatoryIndicatorOnNoteBookPage(bool on)
{
    if (on == m_mandatoryIndicatorOnNoteBookPage)
        return false;
    // Stored before the update call, so that the updater already reads the new state from the
    // widget.
    m_mandatoryIndicatorOnNoteBookPage = on;
    s3UpdateNoteBookPageMandatoryIndicator(this);
    return true;
}

void s3IWidget::setLayoutData(std::unique_ptr<s3GridData> data)
{
    // Two unique_ptr owners never hold the same record, so only null over null counts as
    // unchanged. The test has to come before the move, which empties data.
    if (data != m_layoutData)
        s3NoteLayoutChange();
    m_layoutData = std::move(data);
}

void s3IWidget::excludeFromGridLayout()
{
    // The flag needs a record to live in; an existing one is kept with its other settings.
    if (!m_layoutData)
        m_layoutData = std::make_unique<s3GridData>();
    m_layoutData->exclude = true;
}

void s3IWidget::setGridLayout(std::unique_ptr<GridLayout> layout)
{
    m_gridLayout = std::move(layout);
}

bool s3IWidget::doLayout(bool flag)
{
    // False tells the caller that no grid ran, so the children were not placed here.
    if (!m_gridLayout)
        return false;
    m_gridLayout->layout(this, flag);
    if (isNativeWindows())
        update();
    return true;
}

QSize s3IWidget::layoutSizeHint(int width, int height, bool flag)
{
    // A container asks for what its grid needs (the panes of a splitter).
    if (m_gridLayout && (width == -1 || height == -1))
        return m_gridLayout->computeSize(this, width, height, flag);
    // Reached without a grid or with both sizes given: (200, 50) comes here, while (-1, 50) with a
    // grid is computed above.
    return s3LayoutPreferredSize(this, width, height);
}

bool s3IWidget::isStashed() const
{
    return m_layoutData && m_layoutData->stashed;
}

bool s3IWidget::stash(const s3String& context)
{
    return s3StashByScope(this, context);
}

bool s3IWidget::tipRect(QRect& out) const
{
    // The base has no tip area of its own; clearing the result keeps a caller from using an old
    // rectangle.
    out = QRect();
    return false;
}

bool s3IWidget::tipTextFromContent(s3String& out) const
{
    out.clear();
    return false;
}

bool s3IWidget::scrollsItsContent() const
{
    return !isNativeWindows() && qobject_cast<const QAbstractScrollArea*>(qWidget()) != nullptr;
}

bool s3IWidget::offersColumnLocking() const
{
    return isNativeWindows() || glob::experimentalFeatures()->contains(s3String("lockedColumns"));
}

s3RefFont* s3IWidget::refFont(bool current) const
{
    if (!m_fontDescriptor)
        return nullptr;
    return current ? m_fontDescriptor->currentRefFont() : m_fontDescriptor->refFont();
}

bool s3IWidget::isAtScreenPoint(const s3Point& globalPos) const
{
    if (isNativeWindows()) {
        const HWND own = hwndOf(this);
        // The handle must match exactly, so a child window covering the point gives false.
        // WindowFromPoint returns null where there is no window, hence the test of own before
        // comparing.
        return own && WindowFromPoint(globalPos.toPOINT()) == own;
    }
    const QWidget* own = qWidget();
    return own && QApplication::widgetAt(globalPos) == own;
}

bool s3CastToIWidget(QObject* object, s3IWidget*& out)
{
    out = nullptr;
    if (!object)
        return false;
    // QObject and s3IWidget are separate bases, so the cast goes through the full object's
    // run-time type. It gives null for a plain Qt object, and an exception is turned into the same
    // answer.
    try {
        out = dynamic_cast<s3IWidget*>(object);
    } catch (...) {
        out = nullptr;
    }
    return out != nullptr;
}

bool s3CastToIWidget(const QObject* object, const s3IWidget*& out)
{
    s3IWidget* w = nullptr;
    // The const is removed only to share the cast above; the result is handed out as const again.
    const bool ok = s3CastToIWidget(const_cast<QObject*>(object), w);
    out = w;
    return ok;
}

s3IWidget* s3IWidgetOf(QObject* object)
{
    s3IWidget* w = nullptr;
    s3CastToIWidget(object, w);
    return w;
}

const s3IWidget* s3IWidgetOf(const QObject* object)
{
    const s3IWidget* w = nullptr;
    s3CastToIWidget(object, w);
    return w;
}

s3DocWindow* s3DocWindowOfWidget(s3IWidget* w)
{
    if (!w)
        return nullptr;
    s3IWidget* current = w;
    // A widget hanging in a Qt window its own chain does not reach starts
    // from that window instead.
    if (s3IWidget* top = w->topLevelIWidget(); (!top || !top->isWindow()) && w->qWidget())
        current = s3IWidgetOf(w->qWidget()->window());
    // Each step tries the top level of the current widget and then climbs to its interface parent.
    // The limit of 1024 steps ends the search if the parent links form a ring.
    for (int depth = 0; current && depth < 1024; ++depth) {
        if (s3DocWindow* frame = s3IWidget::toDocWindow(current->topLevelIWidget()))
            return frame;
        current = current->parentIWidget();
    }
    return nullptr;
}

s3String s3IWidgetClassName(const s3IWidget* w)
{
    const QObject* object = s3QObjectOf(w);
    if (!object)
        return s3String();
    s3String name = QString::fromUtf8(s3TypeName(object));
    // Some compilers put "class " before a type name; dropping these 6 characters turns "class
    // s3Pane" into "s3Pane".
    if (name.startsWith(QLatin1String("class ")))
        name = name.mid(6);
    return name;
}

s3String s3IWidgetTraceName(const s3IWidget* w)
{
    return w ? w->sysId() : s3String("nullptr");
}

s3String s3IWidgetTraceText(const s3IWidget* w)
{
    if (!w)
        return s3String("nullptr");
    return w->name() + s3String(" (%1)").arg(s3IWidgetClassName(w));
}

bool s3CastToTree(s3IWidget* w, s3Tree*& out)
{
    out = nullptr;
    if (!w)
        return false;
    try {
        out = dynamic_cast<s3Tree*>(w);
    } catch (...) {
        out = nullptr;
    }
    return out != nullptr;
}

void s3SetMandatoryIndicatorUpdate(s3MandatoryIndicatorUpdate update)
{
    g_mandatoryIndicatorUpdate = update;
}

void s3UpdateNoteBookPageMandatoryIndicator(s3IWidget* widget)
{
    if (g_mandatoryIndicatorUpdate && widget)
        g_mandatoryIndicatorUpdate(widget);
}

bool s3MapFromGlobal(const s3IWidget* w, QPoint& point)
{
    if (!w)
        return false;
    if (w->isNativeWindows()) {
        const HWND hwnd = hwndOf(w);
        if (!hwnd)
            return false;
        // The conversion works on a copy, so the caller's point stays unchanged when it fails.
        POINT p{point.x(), point.y()};
        if (!ScreenToClient(hwnd, &p))
            return false;
        point = QPoint(p.x, p.y);
        return true;
    }
    const QWidget* q = w->qWidget();
    if (!q)
        return false;
    point = q->mapFromGlobal(point);
    return true;
}

// The inverse of s3MapFromGlobal, with the same rule: point changes only when true is returned.
bool s3MapToGlobal(const s3IWidget* w, QPoint& point)
{
    if (!w)
        return false;
    if (w->isNativeWindows()) {
        const HWND hwnd = hwndOf(w);
        if (!hwnd)
            return false;
        POINT p{point.x(), point.y()};
        if (!ClientToScreen(hwnd, &p))
            return false;
        point = QPoint(p.x, p.y);
        return true;
    }
    const QWidget* q = w->qWidget();
    if (!q)
        return false;
    point = q->mapToGlobal(point);
    return true;
}
