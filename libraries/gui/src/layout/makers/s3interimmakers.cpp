#include "layout/makers/s3interimmakers.h"

#include "frame/s3docwindow.h"
#include "frame/s3docwindowwin.h"
#include "layout/gridlayout.h"
#include "layout/makers/s3hostpane.h"
#include "widget/s3pane.h"
#include "widget/s3widget.h"


#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QResizeEvent>

namespace {

using A = s3LayoutAttr;

s3String textOf(const s3LayoutElement& e)
{
    return e.text(A::TEXT);
}

// The record of the element with its natural size where DIM gives none; with
// atLeast the natural size is also the least (a button one line high by DIM
// still shows its text).
void giveRecord(s3IWidget* w, const s3LayoutElement& e, s3BuildContext& ctx, const QSize& natural,
                bool atLeast = false)
{
    auto data = ctx.layoutRecord(e);
    if (data->widthHint < 0)
        data->widthHint = natural.width();
    else if (atLeast)
        data->widthHint = qMax(data->widthHint, natural.width());
    if (data->heightHint < 0)
        data->heightHint = natural.height();
    else if (atLeast)
        data->heightHint = qMax(data->heightHint, natural.height());
    w->resize(data->widthHint, data->heightHint);
    w->setLayoutData(data.release());
}

QColor colorOf(const s3LayoutElement& e)
{
    const s3LayoutAttribute* c = e.find(A::COLOR);
    if (!c || c->valueKind != s3LayoutAttribute::Numbers || c->count < 3)
        return QColor();
    return QColor(qBound(0, c->numbers[0], 255), qBound(0, c->numbers[1], 255), qBound(0, c->numbers[2], 255));
}

// Native controls are made once their style, text and size are set.
template <class W>
W* created(W* w)
{
    if (w->isNativeWindows())
        w->create();
    return w;
}

// --- A scroll area around a pane whose window may be smaller than its content -

class InterimScrollArea : public s3Widget<s3ScrollAreaKind>
{
public:
    explicit InterimScrollArea(s3IWidget* parent) : s3Widget<s3ScrollAreaKind>(parent)
    {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
    }
    // The pane names this scroll area as its parent: it goes first.
    ~InterimScrollArea() override { delete m_content.data(); }
    void setContent(s3Pane* pane)
    {
        m_content = pane;
        setWidget(pane);
    }
    QSize layoutSizeHint(int width, int height, bool flag) override
    {
        QSize size = m_content ? GridLayout::preferredSize(m_content, flag) : QSize(0, 0);
        if (width != -1)
            size.setWidth(width);
        if (height != -1)
            size.setHeight(height);
        return size;
    }
    // The content pane keeps its preferred size as its least size, so that a
    // smaller window scrolls instead of squeezing the fields.
    void updateMinimum()
    {
        if (m_content)
            m_content->setMinimumSize(GridLayout::preferredSize(m_content, false));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        updateMinimum();
        s3Widget<s3ScrollAreaKind>::resizeEvent(event);
    }

private:
    QPointer<s3Pane> m_content;
};

// Whether the element's parent is the frame itself or the Qt frame's content pane.
bool frameDirectChild(const s3BuildContext& ctx)
{
    s3IWidget* parent = ctx.parent();
    if (!parent)
        return false;
    if (parent->toDocWindow())
        return true;
    auto* main = dynamic_cast<QMainWindow*>(s3QWidgetOf(parent->parentIWidget()));
    return main && main->centralWidget() == parent->qWidget();
}

} // namespace

// --- Frames -----------------------------------------------------------------------

namespace {
s3IWidget* makeFrame(const s3LayoutElement& e, s3BuildContext& ctx)
{
    s3DocWindow::Kind kind = s3DocWindow::NormalWindow;
    int sub = 0;
    if (const s3LayoutAttribute* submask = e.find(A::SUBMASK)) {
        if (submask->valueKind == s3LayoutAttribute::Word) {
            kind = s3DocWindow::ZoomWindow;
        } else {
            kind = s3DocWindow::SubWindow;
            sub = submask->numbers[0];
        }
    }
    // The native look's window runs its menu commands and tool-bar clicks itself.
    s3DocWindow* frame = ctx.frameMaker()       ? ctx.frameMaker()(kind, sub, ctx.nativeWindows())
                         : ctx.nativeWindows() ? new s3DocWindowWin(nullptr, kind, sub)
                                               : new s3DocWindow(nullptr, kind, sub, false);
    if (ctx.windowFlags() != Qt::WindowFlags())
        frame->setWindowFlags(ctx.windowFlags() | Qt::Window | Qt::WindowCloseButtonHint);
    const s3String title = textOf(e);
    frame->setWindowTitle(title.isEmpty() ? s3String(QApplication::applicationDisplayName()) : title);
    frame->setName(e.name());
    const QColor color = colorOf(e);
    if (color.isValid())
        frame->setBackgroundColor(color);
    return frame;
}
} // namespace

s3IWidget* s3InterimQtFrame(const s3LayoutElement& e, s3BuildContext& ctx) { return makeFrame(e, ctx); }
s3IWidget* s3InterimNativeFrame(const s3LayoutElement& e, s3BuildContext& ctx) { return makeFrame(e, ctx); }

// --- Panes, splitters, notebooks, grid spaces --------------------------------------

s3IWidget* s3InterimQtPane(const s3LayoutElement& e, s3BuildContext& ctx)
{
    // A frame's own pane scrolls unless it says NOAUTOSCROLL; any pane scrolls
    // when it asks for HSCROLL or VSCROLL.
    const bool scrolls = s3PaneUsesScrollBars() &&
                         (e.has(A::HSCROLL) || e.has(A::VSCROLL) || (frameDirectChild(ctx) && !e.has(A::NOAUTOSCROLL)));
    InterimScrollArea* area = scrolls ? new InterimScrollArea(ctx.parent()) : nullptr;
    auto* pane = new s3Pane(area ? static_cast<s3IWidget*>(area) : ctx.parent());
    const QColor color = colorOf(e);
    if (color.isValid())
        pane->setBackgroundColor(color);
    if (area) {
        area->setContent(pane);
        // The model knows the pane inside; the scroll area goes with it.
        if (ctx.model() && (!e.name().isEmpty() || e.has(A::ID)))
            pane->setChildInfo(ctx.childInfo(e));
        area->setHorizontalScrollBarPolicy(e.has(A::VSCROLL) && !e.has(A::HSCROLL) ? Qt::ScrollBarAlwaysOff
                                                                                     : Qt::ScrollBarAsNeeded);
        area->setName(e.name());
    }
    pane->setName(e.name());
    if (!ctx.buildChildren(e, pane))
        return area ? static_cast<s3IWidget*>(area) : pane;
    pane->show();
    if (area) {
        area->setLayoutData(ctx.layoutRecord(e).release());
        area->layoutData()->shrinks = true;
        ctx.whenFrameComplete([area] { area->updateMinimum(); });
        return area;
    }
    return pane;
}


namespace {
s3IWidget* makeGridSpace(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* space = new s3Pane(ctx.parent());
    created(space);
    giveRecord(space, e, ctx, QSize(0, 0));
    return space;
}
} // namespace

s3IWidget* s3InterimQtGridSpace(const s3LayoutElement& e, s3BuildContext& ctx) { return makeGridSpace(e, ctx); }
s3IWidget* s3InterimNativeGridSpace(const s3LayoutElement& e, s3BuildContext& ctx) { return makeGridSpace(e, ctx); }

s3IWidget* s3InterimNativeEditor(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* editor = new s3Widget<s3EditControlKind>(ctx.parent());
    DWORD style = editor->zWindow::style() | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN;
    if (e.has(A::READONLY))
        style |= ES_READONLY;
    editor->zWindow::setStyle(style);
    editor->setName(e.name());
    const int line = ctx.fontMetrics().lineSpacing();
    giveRecord(editor, e, ctx, QSize(ctx.metrics().charsToPixels(40), line * 10 + 8));
    return created(editor);
}

s3IWidget* s3MakePlaceholder(const s3LayoutElement& e, s3BuildContext& ctx)
{
    s3HostPane* pane = s3MakePlaceholderPane(ctx.parent(), QLatin1String(s3LayoutKindName(e.kind)), e.name());
    pane->setName(e.name());
    giveRecord(pane, e, ctx, QSize(160, 60));
    return pane;
}

