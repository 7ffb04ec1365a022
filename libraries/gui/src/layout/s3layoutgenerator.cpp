#include "layout/s3layoutgenerator.h"

#include "event/s3func.h"
#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "frame/s3stash.h"
#include "gdi/s3reffont.h"
#include "layout/gridlayout.h"
#include "layout/s3layoutelement.h"
#include "layout/s3layoutmakers.h"
#include "layout/s3windowletters.h"
#include "model/s3eventmodel.h"
#include "widget/s3pane.h"

#include <core/s3session.h>
#include <core/s3themeconfig.h>

#include <QApplication>
#include <QDesktopWidget>
#include <QMainWindow>
#include <QScreen>

namespace {

bool isWindowPart(s3LayoutKind kind)
{
    return kind == s3LayoutKind::Menu || kind == s3LayoutKind::ToolBar || kind == s3LayoutKind::StatusLine;
}

// A server field is an EDIT with the server's field type: the type decides
// whether it is a check box, a combo box or a document button.
s3LayoutKind fieldKind(const s3LayoutElement& e)
{
    if (e.kind != s3LayoutKind::Edit && e.kind != s3LayoutKind::ColumnEdit)
        return e.kind;
    const s3String type = e.text(s3LayoutAttr::TYPE);
    if (type.isEmpty())
        return e.kind;
    const bool column = e.kind == s3LayoutKind::ColumnEdit;
    if (s3IsCheckBoxFieldType(type))
        return column ? s3LayoutKind::ColumnCheckBox : s3LayoutKind::CheckBox;
    if (s3IsComboBoxFieldType(type) ||
        (type.startsWith(QLatin1String("TAZ"), Qt::CaseInsensitive) && glob::session()->tazUseComboBox()))
        return column ? s3LayoutKind::ColumnComboBox : s3LayoutKind::ComboBox;
    if (!column && s3IsDocumentFieldType(type))
        return s3LayoutKind::DocButton;
    return e.kind;
}

QMainWindow* mainWindowOf(s3DocWindow* frame)
{
    return dynamic_cast<QMainWindow*>(frame->qWidget());
}

QRect workArea()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return QRect(0, 0, 1024, 768);
}

} // namespace

s3LayoutGenerator::s3LayoutGenerator(s3EventModel* model)
    : s3LayoutGenerator(model, model != nullptr && model->useNativeWindows())
{
}

s3LayoutGenerator::s3LayoutGenerator(s3EventModel* model, bool nativeWindows)
    : m_ctx(*this, model, nativeWindows)
{
}

s3LayoutGenerator::~s3LayoutGenerator()
{
    if (!m_released)
        destroyBuilt();
}

void s3LayoutGenerator::destroyBuilt()
{
    for (const QPointer<QObject>& frame : m_frames)
        delete frame.data();
    m_frames.clear();
}

void s3LayoutGenerator::release()
{
    m_released = true;
}

s3DocWindow* s3LayoutGenerator::mainFrame() const
{
    for (const QPointer<QObject>& object : m_frames) {
        s3DocWindow* frame = s3IWidget::toDocWindow(s3IWidgetOf(object.data()));
        if (frame && frame->isNormalWindow())
            return frame;
    }
    return nullptr;
}

QList<s3DocWindow*> s3LayoutGenerator::frames() const
{
    QList<s3DocWindow*> out;
    for (const QPointer<QObject>& object : m_frames)
        if (s3DocWindow* frame = s3IWidget::toDocWindow(s3IWidgetOf(object.data())))
            out.append(frame);
    return out;
}

bool s3LayoutGenerator::buildFrames(const s3LayoutElement& document)
{
    for (const s3LayoutElement& e : document.children) {
        if (!buildFrame(e)) {
            destroyBuilt();
            return false;
        }
    }
    if (document.children.empty())
        return true;
    // The windows are complete: now they take their model, the main window first.
    QList<s3DocWindow*> built = frames();
    std::stable_sort(built.begin(), built.end(),
                     [](s3DocWindow* a, s3DocWindow* b) { return a->isNormalWindow() && !b->isNormalWindow(); });
    for (s3DocWindow* frame : built) {
        s3ChildInfo info;
        info.m_name = frame->name();
        info.m_eventModel = m_ctx.model();
        if (frame->eventModel() == nullptr)
            frame->setChildInfo(info);
        // A screen whose model keeps positions opens where it stood last time.
        if (s3EventModel* model = frame->eventModel(); model && model->storePositions() && model->restoreFramePosition(frame))
            m_restored.insert(frame);
    }
    return true;
}

bool s3LayoutGenerator::buildFrame(const s3LayoutElement& fe)
{
    if (fe.kind != s3LayoutKind::FrameDialog && fe.kind != s3LayoutKind::FrameMain) {
        m_ctx.fail(fe, QStringLiteral("expected a DIALOG or FRAME block"));
        return false;
    }
    m_ctx.m_frame = nullptr;
    m_ctx.m_windowMenu = nullptr;
    m_ctx.m_finishSteps.clear();
    s3BuildContext::Scope scope(m_ctx, nullptr);
    const s3KindMakers row = s3LayoutMakersFor(fe.kind);
    const s3MakeWidget maker = m_ctx.nativeWindows() ? row.native : row.qt;
    s3IWidget* made = maker ? maker(fe, m_ctx) : nullptr;
    s3DocWindow* frame = s3IWidget::toDocWindow(made);
    if (made && !frame)
        delete made;
    if (!frame) {
        m_ctx.fail(fe, QStringLiteral("no window for '%1'").arg(QLatin1String(s3LayoutKindName(fe.kind))));
        return false;
    }
    m_frames.append(QPointer<QObject>(frame->qObject()));
    if (m_ctx.failed())
        return false;
    m_ctx.m_frame = frame;
    if (!buildFrameContent(fe, frame))
        return false;
    finishFrame(frame, fe);
    return !m_ctx.failed();
}

bool s3LayoutGenerator::buildFrameContent(const s3LayoutElement& fe, s3DocWindow* frame)
{
    if (!m_ctx.nativeWindows()) {
        // The Qt window keeps menu, tool bars and status line around its
        // central widget; the frame's cells go into a pane with the frame's grid.
        auto* content = new s3Pane(frame);
        content->setGridLayout(m_ctx.newGridLayout(fe));
        if (QMainWindow* main = mainWindowOf(frame))
            main->setCentralWidget(content);
        for (const s3LayoutElement& child : fe.children) {
            s3BuildContext::Scope scope(m_ctx, isWindowPart(child.kind) ? static_cast<s3IWidget*>(frame) : content);
            buildElement(child);
            if (m_ctx.failed())
                return false;
        }
        addMessageBar(content);
        content->show();
        return !m_ctx.failed();
    }

    // The native window holds its cells itself; menu, tool bars and status
    // line take a full row each, in the order of the text.
    frame->setGridLayout(m_ctx.newGridLayout(fe));
    const int columns = fe.gridColumns();
    int lastRow = -1; // the last row taken so far, after shifting
    int shift = 0;    // rows the parts before a cell pushed it down
    int restart = -1; // the row the cells go on with after a part
    s3BuildContext::Scope scope(m_ctx, frame);
    for (const s3LayoutElement& child : fe.children) {
        s3IWidget* w = buildElement(child);
        if (m_ctx.failed())
            return false;
        s3GridData* data = w ? w->layoutData() : nullptr;
        if (isWindowPart(child.kind)) {
            if (data) {
                data->row = lastRow + 1;
                data->column = 0;
                data->hSpan = columns;
                data->edgeToEdge = true;
                lastRow = data->row;
            }
            restart = lastRow + 1;
            continue;
        }
        if (child.row < 0)
            continue;
        if (restart >= 0) {
            shift = restart - child.row;
            restart = -1;
        }
        if (data && data->row >= 0)
            data->row = child.row + shift;
        lastRow = qMax(lastRow, child.row + shift + qMax(1, child.vSpan) - 1);
    }
    addMessageBar(frame);
    return !m_ctx.failed();
}

void s3LayoutGenerator::addMessageBar(s3IWidget* container)
{
    GridLayout* grid = container->gridLayout();
    if (m_messageBar.isEmpty() || grid == nullptr)
        return;
    // The bar takes the first row of the cells, below the window's menu and
    // tool bars: the cells from there move down by one row.
    QVector<s3GridData*> cells;
    int first = -1;
    for (s3IWidget* child : container->children()) {
        s3GridData* data = child->layoutData();
        if (data == nullptr || data->row < 0 || isWindowPart(data->kind))
            continue;
        cells.append(data);
        first = first < 0 ? data->row : qMin(first, data->row);
    }
    if (first < 0)
        first = 0;
    s3LayoutElement bar(s3LayoutKind::MessageText);
    for (auto [attr, text] : {std::make_pair(s3LayoutAttr::NAME, s3String("guiVersionMessageBar")),
                              std::make_pair(s3LayoutAttr::TEXT, m_messageBar)}) {
        s3LayoutAttribute a;
        a.attr = attr;
        a.valueKind = s3LayoutAttribute::Text;
        a.text = text;
        bar.attributes.push_back(a);
    }
    s3LayoutAttribute fill;
    fill.attr = s3LayoutAttr::FILL_HORIZONTAL;
    bar.attributes.push_back(fill);
    bar.row = first;
    bar.gridColumn = 0;
    bar.span = grid->columns();
    s3BuildContext::Scope scope(m_ctx, container);
    s3IWidget* made = buildElement(bar);
    if (made == nullptr)
        return;
    for (s3GridData* data : cells)
        if (data->row >= first)
            ++data->row;
    s3GridData* data = made->layoutData();
    data->row = first;
    data->column = 0;
    data->hSpan = grid->columns();
    // The bar stands out in the theme's warning colour, its text too.
    const QColor warning = s3ThemeColor(colorFieldMandatory);
    if (warning.isValid()) {
        made->setBackgroundColor(warning);
        for (s3IWidget* part : made->children())
            part->setBackgroundColor(warning);
    }
}

s3IWidget* s3LayoutGenerator::buildElement(const s3LayoutElement& e)
{
    if (m_ctx.failed())
        return nullptr;
    const s3LayoutKind kind = fieldKind(e);
    const s3KindMakers row = s3LayoutMakersFor(kind);
    const s3MakeWidget maker = m_ctx.nativeWindows() ? row.native : row.qt;
    if (!maker) {
        // Kinds without makers in either look are read by their container's makers.
        if (row.qt || row.native)
            m_ctx.fail(e, QStringLiteral("'%1' cannot be built in the %2 look")
                              .arg(QLatin1String(s3LayoutKindName(kind)),
                                   m_ctx.nativeWindows() ? QStringLiteral("native") : QStringLiteral("Qt")));
        return nullptr;
    }
    m_ctx.m_kinds.append(kind);
    s3IWidget* w = maker(e, m_ctx);
    m_ctx.m_kinds.removeLast();
    // A maker that made nothing after an element of its own kind joined that
    // element's widget, which stays the one to join.
    if (w || m_ctx.m_lastKind != kind || m_ctx.m_lastParent != m_ctx.parent())
        m_ctx.m_lastWidget = w;
    m_ctx.m_lastKind = kind;
    m_ctx.m_lastParent = m_ctx.parent();
    if (m_ctx.failed()) {
        delete w;
        return nullptr;
    }
    if (w) {
        applyCommon(w, e);
        w->layoutData()->kind = kind;
    }
    return w;
}

void s3LayoutGenerator::applyCommon(s3IWidget* w, const s3LayoutElement& e)
{
    if (w->name().isEmpty() && !e.name().isEmpty())
        w->setName(e.name());
    if (!w->layoutData())
        w->setLayoutData(m_ctx.layoutRecord(e));
    s3GridData* data = w->layoutData();
    // A pane with a name or server item is a child the model finds again
    // (panes read in later name their target by it).
    if (s3Pane* pane = w->toPane()) {
        if (m_ctx.model() && pane->childInfo()->m_eventModel == nullptr && (!e.name().isEmpty() || e.has(s3LayoutAttr::ID)))
            pane->setChildInfo(m_ctx.childInfo(e));
    }
    // The context-menu kind goes to the control's input handler; a control
    // whose layout names none keeps its handler's own.
    if (e.has(s3LayoutAttr::CONTEXTTYPE))
        if (s3InputHandlerBase* handler = w->inputHandler())
            handler->setContextMenuName(e.text(s3LayoutAttr::CONTEXTTYPE));
    if (m_collectInto)
        m_madeInto.append(QPointer<QObject>(w->qObject()));
    if (!data->scope.isEmpty() && m_ctx.model()) {
        // Bound to the screen's context: hidden now unless it matches, and
        // shown or hidden again whenever the context changes.
        if (!s3ScopeMatches(data->scope, m_ctx.model()->screenContext()))
            data->stashed = true;
        if (m_ctx.frame() != nullptr)
            m_ctx.frame()->addToStash(w);
    }
    const bool shown = !(data->invisible || data->stashed || data->hidden);
    w->setVisible(shown);
    // A widget placed with this one in its cell (a field's selection button) goes with it.
    if (data->linked)
        data->linked->setVisible(shown);
}

bool s3LayoutGenerator::buildInto(const s3LayoutElement& elements, s3IWidget* container)
{
    if (!container)
        return false;
    m_ctx.m_frame = s3DocWindowOfWidget(container);
    m_collectInto = true;
    m_madeInto.clear();
    {
        s3BuildContext::Scope scope(m_ctx, container);
        for (const s3LayoutElement& e : elements.children) {
            buildElement(e);
            if (m_ctx.failed())
                break;
        }
    }
    m_collectInto = false;
    if (m_ctx.failed()) {
        // Top-level ones first: their children go with them.
        for (const QPointer<QObject>& object : m_madeInto)
            delete object.data();
        m_madeInto.clear();
        return false;
    }
    for (const auto& step : m_ctx.m_finishSteps)
        step();
    m_ctx.m_finishSteps.clear();
    // The new controls' letters join the window's.
    s3AssignWindowLetters(m_ctx.frame());
    // The window keeps its size; the new cells and everything around them are
    // laid out anew, from the container outwards.
    for (s3IWidget* w = container; w; w = w->parentIWidget())
        w->doLayout(true);
    return true;
}

void s3LayoutGenerator::finishFrame(s3DocWindow* frame, const s3LayoutElement& fe)
{
    for (const auto& step : m_ctx.m_finishSteps)
        step();
    m_ctx.m_finishSteps.clear();
    // Whatever letters the layout gives, each opens one thing.
    s3AssignWindowLetters(frame);
    // A dialog is at least as wide as its title needs.
    int titleWidth = 0;
    if (fe.kind == s3LayoutKind::FrameDialog)
        titleWidth = s3TitleWidthInChars(frame->windowTitle()) * m_ctx.metrics().averageWidth100 / 100;
    s3AdjustFrameToLayout(frame, titleWidth);
    // View > Default size goes back to the size the layout gave.
    frame->storeDefaultSize();
}

void s3AdjustFrameToLayout(s3DocWindow* frame, int minimumWidth)
{
    if (!frame)
        return;
    const QRect area = workArea();
    QSize client;
    QMainWindow* main = frame->isNativeWindows() ? nullptr : mainWindowOf(frame);
    if (main && main->centralWidget()) {
        s3IWidget* content = s3IWidgetOf(main->centralWidget());
        const QSize size = GridLayout::updateLayoutSize(content);
        if (s3Pane* pane = s3IWidget::toPane(content))
            pane->setSizeHint(size);
        main->centralWidget()->updateGeometry();
        client = main->sizeHint();
        if (!client.isValid())
            client = size;
    } else {
        client = GridLayout::updateLayoutSize(frame);
    }
    // The window's borders: as the shown window has them, else at least the
    // usual title bar and frame (8, 40, 8, 8) until the window system says.
    const QSize own = (frame->frameSize() - frame->size()).expandedTo(QSize(0, 0));
    const QSize border = frame->isVisible() ? own : own.expandedTo(QSize(16, 48));
    client.setWidth(qMax(client.width(), minimumWidth));
    client = client.boundedTo(area.size() - border).expandedTo(QSize(1, 1));
    if (frame->isNativeWindows()) {
        const QRect outer = frame->frameGeometry();
        frame->setFrameGeometry(QRect(outer.topLeft(), client + own));
        // What the frame keeps beside its borders (the menu bar's strip) shows
        // only in the client it leaves: the window grows by what is missing.
        const QSize missing = (client - frame->size()).expandedTo(QSize(0, 0));
        if (!missing.isNull())
            frame->setFrameGeometry(QRect(outer.topLeft(), client + own + missing));
    } else {
        frame->resize(client);
    }
    // The sizes were asked anew above: a pass that keeps them is enough (and
    // costs nothing when the resize already laid the frame out).
    frame->doLayout(false);
}
