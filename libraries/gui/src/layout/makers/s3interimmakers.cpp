#include "layout/makers/s3interimmakers.h"

#include "widget/list/s3listbox.h"
#include "widget/list/s3listboxmakers.h"

#include "event/s3func.h"
#include "frame/s3docwindow.h"
#include "frame/s3docwindowwin.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "layout/gridlayout.h"
#include "layout/makers/s3hostpane.h"
#include "widget/s3pane.h"
#include "widget/s3widget.h"
#include "widget/tree/s3tree.h"

#include <core/s3imageloader.h>
#include <core/s3standardicons.h>
#include <core/s3useroptions.h>

#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMovie>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabBar>
#include <QPointer>
#include <QResizeEvent>
#include <QTreeWidget>

namespace {

using A = s3LayoutAttr;
using K = s3LayoutKind;

s3String textOf(const s3LayoutElement& e)
{
    return e.text(A::TEXT);
}

const QFont& dialogFont(const s3BuildContext& ctx)
{
    return ctx.font();
}

// Sizes a Qt look widget would take, measured once on throw-away Qt widgets
// of the application's style; the native controls of the stand-in draw with the same.
struct NaturalSizes
{
    int editHeight;
    int comboHeight;
    int buttonHeight;
    int checkIndicator;
    static const NaturalSizes& get()
    {
        static const NaturalSizes sizes = [] {
            QLineEdit edit;
            QComboBox combo;
            QPushButton button(QStringLiteral("OK"));
            QCheckBox check;
            return NaturalSizes{edit.sizeHint().height(), combo.sizeHint().height(), button.sizeHint().height(),
                                check.sizeHint().width()};
        }();
        return sizes;
    }
};

QSize textSize(const QFontMetrics& metrics, const QString& text)
{
    return metrics.size(Qt::TextShowMnemonic, text.isEmpty() ? QStringLiteral(" ") : text);
}

QSize textSize(const s3BuildContext& ctx, const QString& text)
{
    return textSize(ctx.fontMetrics(), text);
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

Qt::Alignment horizontalAlignment(const s3LayoutElement& e, Qt::Alignment fallback = Qt::AlignLeft)
{
    if (e.has(A::RIGHT))
        return Qt::AlignRight;
    if (e.has(A::HCENTER) || e.has(A::CENTER))
        return Qt::AlignHCenter;
    if (e.has(A::LEFT))
        return Qt::AlignLeft;
    return fallback;
}

bool rightAlignedType(const s3LayoutElement& e)
{
    const s3String type = e.text(A::TYPE);
    return !type.isEmpty() && s3IsRightAlignedFieldType(type);
}

QColor colorOf(const s3LayoutElement& e)
{
    const s3LayoutAttribute* c = e.find(A::COLOR);
    if (!c || c->valueKind != s3LayoutAttribute::Numbers || c->count < 3)
        return QColor();
    return QColor(qBound(0, c->numbers[0], 255), qBound(0, c->numbers[1], 255), qBound(0, c->numbers[2], 255));
}

// An image named by a layout: a standard icon, a resource or a file.
QPixmap pixmapOf(const s3String& name, int iconSize = 32)
{
    if (name.isEmpty())
        return QPixmap();
    if (name.startsWith(QLatin1String("IDI_")))
        return s3StandardIcons::icon(name).pixmap(iconSize, iconSize);
    return s3LoadPixmap(name, false);
}

// Native controls are made once their style, text and size are set.
template <class W>
W* created(W* w)
{
    if (w->isNativeWindows())
        w->create();
    return w;
}

// --- A group line: its title and a line (or a bar) to the right ----------------

class GroupLineWidget : public QWidget
{
public:
    GroupLineWidget(const QString& title, bool bar) : m_title(title), m_bar(bar) {}
    QSize sizeHint() const override
    {
        const QSize t = textSize(fontMetrics(), m_title);
        return QSize(t.width() + 16, t.height() + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFontMetrics fm(font());
        const int y = height() / 2;
        QString title = m_title;
        title.remove(QLatin1Char('&'));
        const int tw = title.isEmpty() ? 0 : fm.horizontalAdvance(title) + 6;
        if (m_bar) {
            p.fillRect(rect(), palette().color(QPalette::Midlight));
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(rect().adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
            return;
        }
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(0, 0, tw, height()), Qt::AlignLeft | Qt::AlignVCenter, title);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(tw, y, width() - 1, y);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(tw, y + 1, width() - 1, y + 1);
    }

private:
    QString m_title;
    bool m_bar;
};

// --- A notebook: a tab bar above pages that are panes of the window's look -----

class InterimNoteBook : public s3HostPane
{
public:
    explicit InterimNoteBook(s3IWidget* parent) : s3HostPane(parent)
    {
        m_tabs = new QTabBar;
        m_tabs->setDrawBase(true);
        m_tabs->setExpanding(false);
        setHostedTabs();
        QObject::connect(m_tabs, &QTabBar::currentChanged, m_tabs, [this](int index) { showPage(index); });
    }

    void addPage(s3Pane* page, const QString& title, bool makeCurrent)
    {
        m_pages.append(page);
        m_tabs->addTab(title);
        if (makeCurrent)
            m_tabs->setCurrentIndex(m_pages.size() - 1);
        showPage(m_tabs->currentIndex());
    }
    int pageCount() const { return m_pages.size(); }
    int currentIndex() const { return m_tabs->currentIndex(); }
    void setCurrentIndex(int index) { m_tabs->setCurrentIndex(index); }
    QTabBar* tabBar() const { return m_tabs; }

    QSize layoutSizeHint(int width, int height, bool flag) override
    {
        QSize size(0, 0);
        for (s3Pane* page : m_pages)
            size = size.expandedTo(GridLayout::preferredSize(page, flag));
        // The tab widget's frame: 8 around the pages, and the tab bar on top.
        size += QSize(8, 8 + m_tabs->sizeHint().height());
        size.setWidth(qMax(size.width(), m_tabs->sizeHint().width()));
        if (width != -1)
            size.setWidth(width);
        if (height != -1)
            size.setHeight(height);
        return size;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        s3Pane::resizeEvent(event);
        const int tabHeight = m_tabs->sizeHint().height();
        m_tabs->setGeometry(0, 0, width(), tabHeight);
        for (s3Pane* page : m_pages)
            page->setGeometry(4, tabHeight + 4, qMax(0, width() - 8), qMax(0, height() - tabHeight - 8));
    }

private:
    void setHostedTabs()
    {
        m_tabs->setParent(hostWidget());
        m_tabs->show();
    }
    void showPage(int index)
    {
        for (int i = 0; i < m_pages.size(); ++i)
            m_pages[i]->setVisible(i == index);
    }

    QTabBar* m_tabs;
    QVector<s3Pane*> m_pages;
};

// --- A splitter: its panes side by side or one above the other ----------------

class InterimSplitter : public s3Widget<s3SplitterKind>
{
public:
    InterimSplitter(s3IWidget* parent, Qt::Orientation orientation) : s3Widget<s3SplitterKind>(parent)
    {
        setOrientation(orientation);
        setChildrenCollapsible(false);
    }
    // The panes name this splitter as their parent: they go first.
    ~InterimSplitter() override { deleteChildren(); }
    QSize layoutSizeHint(int width, int height, bool flag) override
    {
        QSize size(0, 0);
        const bool across = orientation() == Qt::Horizontal;
        int count = 0;
        for (s3IWidget* child : children()) {
            const QSize s = GridLayout::preferredSize(child, flag);
            size = across ? QSize(size.width() + s.width(), qMax(size.height(), s.height()))
                          : QSize(qMax(size.width(), s.width()), size.height() + s.height());
            ++count;
        }
        const int handles = qMax(0, count - 1) * handleWidth();
        size += across ? QSize(handles, 0) : QSize(0, handles);
        if (width != -1)
            size.setWidth(width);
        if (height != -1)
            size.setHeight(height);
        return size;
    }
};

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

s3IWidget* s3InterimNativePane(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* pane = new s3Pane(ctx.parent());
    pane->create();
    const QColor color = colorOf(e);
    if (color.isValid())
        pane->setBackgroundColor(color);
    pane->setName(e.name());
    ctx.buildChildren(e, pane);
    return pane;
}

s3IWidget* s3InterimQtSplitter(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* splitter =
        new InterimSplitter(ctx.parent(), e.kind == K::SplitV ? Qt::Horizontal : Qt::Vertical);
    splitter->setName(e.name());
    for (const s3LayoutElement& child : e.children) {
        s3IWidget* w = ctx.build(child, splitter);
        if (ctx.failed())
            return splitter;
        if (w)
            splitter->addWidget(w->qWidget());
    }
    return splitter;
}

s3IWidget* s3InterimNativeSplitter(const s3LayoutElement& e, s3BuildContext& ctx)
{
    // No native splitter bar yet: the panes share the space in a grid.
    auto* pane = new s3Pane(ctx.parent());
    pane->create();
    pane->setName(e.name());
    const bool across = e.kind == K::SplitV;
    int count = 0;
    for (const s3LayoutElement& child : e.children) {
        s3IWidget* w = ctx.build(child, pane);
        if (ctx.failed())
            return pane;
        if (!w)
            continue;
        s3GridData* data = w->layoutData();
        data->row = across ? 0 : count;
        data->column = across ? count : 0;
        data->hSpan = data->vSpan = 1;
        data->hAlign = data->vAlign = s3GridData::Fill;
        data->grabH = data->grabV = true;
        ++count;
    }
    pane->setGridLayout(new GridLayout(across ? qMax(1, count) : 1, QMargins(), 6));
    return pane;
}

namespace {
s3IWidget* makeNoteBook(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* notebook = new InterimNoteBook(ctx.parent());
    notebook->setName(e.name());
    bool anySelected = false;
    for (const s3LayoutElement& pageElement : e.children) {
        if (pageElement.kind != K::Page)
            continue;
        auto* page = new s3Pane(notebook);
        if (page->isNativeWindows()) {
            page->zWindow::setStyle(page->zWindow::style() | WS_BORDER);
            page->create();
        } else {
            page->setFrameShape(QFrame::StyledPanel);
        }
        page->setName(pageElement.name());
        page->setLayoutData(ctx.layoutRecord(pageElement).release());
        page->layoutData()->exclude = true; // the notebook places its pages
        if (!ctx.buildChildren(pageElement, page))
            return notebook;
        if (page->isNativeWindows()) {
            // The page's border is drawn inside its window: the cells keep off it.
            const GridLayout* grid = page->gridLayout();
            page->setGridLayout(new GridLayout(grid->columns(), grid->margins() + QMargins(2, 2, 2, 2),
                                               grid->rowSpacing()));
        }
        const bool selected = pageElement.has(A::SELECTED) && !anySelected;
        anySelected = anySelected || selected;
        notebook->addPage(page, textOf(pageElement), selected);
    }
    return notebook;
}
} // namespace

s3IWidget* s3InterimQtNoteBook(const s3LayoutElement& e, s3BuildContext& ctx) { return makeNoteBook(e, ctx); }
s3IWidget* s3InterimNativeNoteBook(const s3LayoutElement& e, s3BuildContext& ctx) { return makeNoteBook(e, ctx); }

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

// --- Texts -------------------------------------------------------------------------

namespace {
s3IWidget* makeStatic(const s3LayoutElement& e, s3BuildContext& ctx, bool wrap)
{
    auto* label = new s3Widget<s3StaticTextKind>(ctx.parent());
    const s3String text = textOf(e);
    const Qt::Alignment align = horizontalAlignment(e);
    if (label->isNativeWindows()) {
        DWORD style = label->zWindow::style();
        if (align & Qt::AlignRight)
            style |= SS_RIGHT;
        else if (align & Qt::AlignHCenter)
            style |= SS_CENTER;
        label->zWindow::setStyle(style);
    } else {
        label->setAlignment(align | Qt::AlignVCenter);
        label->setWordWrap(wrap);
        label->setTextInteractionFlags(wrap ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    }
    label->setText(text);
    const QColor color = colorOf(e);
    if (color.isValid())
        label->setBackgroundColor(color);
    label->setName(e.name());
    QSize natural = textSize(ctx, text);
    giveRecord(label, e, ctx, natural);
    return created(label);
}
} // namespace

s3IWidget* s3InterimQtStatic(const s3LayoutElement& e, s3BuildContext& ctx) { return makeStatic(e, ctx, false); }
s3IWidget* s3InterimNativeStatic(const s3LayoutElement& e, s3BuildContext& ctx) { return makeStatic(e, ctx, false); }
s3IWidget* s3InterimQtMessageText(const s3LayoutElement& e, s3BuildContext& ctx) { return makeStatic(e, ctx, true); }
s3IWidget* s3InterimNativeMessageText(const s3LayoutElement& e, s3BuildContext& ctx)
{
    return makeStatic(e, ctx, true);
}

// --- Entry fields and editors ------------------------------------------------------

namespace {
bool isMultiLine(const s3LayoutElement& e)
{
    const s3LayoutAttribute* dim = e.find(A::DIM);
    return e.has(A::MULTI) || (dim && dim->numbers[1] > 1);
}
} // namespace

s3IWidget* s3InterimQtEdit(const s3LayoutElement& e, s3BuildContext& ctx)
{
    const bool multi = isMultiLine(e);
    const int maxChars = e.number(A::MAXCHAR, multi ? 2999 : 299);
    const Qt::Alignment align = horizontalAlignment(e, rightAlignedType(e) ? Qt::AlignRight : Qt::AlignLeft);
    s3IWidget* w = nullptr;
    int naturalHeight = NaturalSizes::get().editHeight;
    if (multi) {
        auto* edit = new s3Widget<s3PlainTextEditKind>(ctx.parent());
        edit->setPlainText(textOf(e));
        edit->QPlainTextEdit::setReadOnly(e.has(A::READONLY));
        if (e.has(A::FIXEDFONT))
            edit->QWidget::setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        naturalHeight = QFontMetrics(edit->font()).lineSpacing() * 3 + 8;
        w = edit;
    } else {
        auto* edit = new s3Widget<s3LineEditKind>(ctx.parent());
        edit->setMaxLength(maxChars);
        edit->QLineEdit::setText(textOf(e).left(maxChars));
        edit->setAlignment(align | Qt::AlignVCenter);
        edit->QLineEdit::setReadOnly(e.has(A::READONLY));
        if (e.has(A::PASSWORD))
            edit->setEchoMode(QLineEdit::Password);
        edit->setCursorPosition(0);
        w = edit;
    }
    w->setName(e.name());
    giveRecord(w, e, ctx, QSize(ctx.metrics().charsToPixels(10), naturalHeight), !multi);
    return w;
}

s3IWidget* s3InterimNativeEdit(const s3LayoutElement& e, s3BuildContext& ctx)
{
    const bool multi = isMultiLine(e);
    const int maxChars = e.number(A::MAXCHAR, multi ? 2999 : 299);
    auto* edit = new s3Widget<s3EditControlKind>(ctx.parent());
    DWORD style = edit->zWindow::style() | WS_BORDER;
    style |= multi ? (ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN) : ES_AUTOHSCROLL;
    const Qt::Alignment align = horizontalAlignment(e, rightAlignedType(e) ? Qt::AlignRight : Qt::AlignLeft);
    if (align & Qt::AlignRight)
        style |= ES_RIGHT;
    else if (align & Qt::AlignHCenter)
        style |= ES_CENTER;
    if (e.has(A::PASSWORD))
        style |= ES_PASSWORD;
    if (e.has(A::READONLY))
        style |= ES_READONLY;
    edit->zWindow::setStyle(style);
    edit->setName(e.name());
    const int lineHeight = ctx.fontMetrics().lineSpacing();
    giveRecord(edit, e, ctx,
               QSize(ctx.metrics().charsToPixels(10), multi ? lineHeight * 3 + 8 : NaturalSizes::get().editHeight),
               !multi);
    created(edit);
    edit->setLimitText(maxChars);
    edit->setText(textOf(e).left(maxChars));
    return edit;
}

s3IWidget* s3InterimQtEditor(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* editor = new s3Widget<s3PlainTextEditKind>(ctx.parent());
    editor->QPlainTextEdit::setReadOnly(e.has(A::READONLY));
    if (e.has(A::FIXEDFONT))
        editor->QWidget::setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor->setName(e.name());
    const int line = QFontMetrics(editor->font()).lineSpacing();
    giveRecord(editor, e, ctx, QSize(ctx.metrics().charsToPixels(40), line * 10 + 8));
    return editor;
}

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

// --- Buttons and check boxes -------------------------------------------------------

namespace {
s3IWidget* makeButton(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* button = new s3Widget<s3PushButtonKind>(ctx.parent());
    const s3String text = textOf(e);
    button->setText(text);
    button->setName(e.name());
    if (e.has(A::SELECTED)) {
        if (button->isNativeWindows())
            button->zPushButton::setDefault(true);
        else
            button->QPushButton::setDefault(true);
    }
    button->QPushButton::setAutoDefault(false);
    QSize natural = textSize(ctx, text) + QSize(24, 0);
    natural = natural.expandedTo(QSize(ctx.metrics().charsToPixels(6), NaturalSizes::get().buttonHeight));
    giveRecord(button, e, ctx, natural, true);
    if (e.has(A::READONLY))
        button->setEnabled(false);
    return created(button);
}
} // namespace

s3IWidget* s3InterimQtButton(const s3LayoutElement& e, s3BuildContext& ctx) { return makeButton(e, ctx); }
s3IWidget* s3InterimNativeButton(const s3LayoutElement& e, s3BuildContext& ctx) { return makeButton(e, ctx); }
// A colour button exists only in the native look; the Qt look leaves its cell empty.
s3IWidget* s3InterimQtColorButton(const s3LayoutElement&, s3BuildContext&) { return nullptr; }
s3IWidget* s3InterimNativeColorButton(const s3LayoutElement& e, s3BuildContext& ctx) { return makeButton(e, ctx); }

namespace {
s3IWidget* makeCheckBox(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* check = new s3Widget<s3CheckBoxKind>(ctx.parent());
    const s3String text = textOf(e);
    check->setText(text);
    check->setName(e.name());
    const QSize t = textSize(ctx, text);
    const QSize natural(NaturalSizes::get().checkIndicator + (text.isEmpty() ? 0 : t.width() + 6),
                        qMax(t.height(), NaturalSizes::get().checkIndicator));
    giveRecord(check, e, ctx, natural);
    if (check->isNativeWindows()) {
        check->create();
        if (e.has(A::SELECTED))
            check->sendMessage(BM_SETCHECK, BST_CHECKED, 0);
    } else {
        check->setChecked(e.has(A::SELECTED));
    }
    if (e.has(A::READONLY))
        check->setEnabled(false);
    return check;
}
} // namespace

s3IWidget* s3InterimQtCheckBox(const s3LayoutElement& e, s3BuildContext& ctx) { return makeCheckBox(e, ctx); }
s3IWidget* s3InterimNativeCheckBox(const s3LayoutElement& e, s3BuildContext& ctx) { return makeCheckBox(e, ctx); }

// --- Combo boxes and lists ---------------------------------------------------------

namespace {
s3IWidget* makeComboBox(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* combo = new s3Widget<s3ComboBoxKind>(ctx.parent());
    combo->setName(e.name());
    const s3LayoutAttribute* dim = e.find(A::DIM);
    const int visible = dim && dim->numbers[1] > 0 ? dim->numbers[1] : 10;
    auto data = ctx.layoutRecord(e);
    // DIM's height counts the visible items of the open list, not the field.
    data->heightHint = NaturalSizes::get().comboHeight;
    // DIM counts the characters of the text; the drop-down button comes beside it.
    data->widthHint = (data->widthHint < 0 ? ctx.metrics().charsToPixels(15) : data->widthHint) +
                      NaturalSizes::get().comboHeight;
    combo->resize(data->widthHint, data->heightHint);
    combo->setLayoutData(data.release());
    if (combo->isNativeWindows()) {
        combo->zWindow::setStyle(combo->zWindow::style() | WS_VSCROLL |
                                 (e.has(A::EDITABLE) ? CBS_DROPDOWN : CBS_DROPDOWNLIST));
        combo->create();
    } else {
        combo->setMaxVisibleItems(visible);
        combo->setEditable(e.has(A::EDITABLE));
    }
    if (e.has(A::READONLY))
        combo->setEnabled(false);
    return combo;
}
} // namespace

s3IWidget* s3InterimQtComboBox(const s3LayoutElement& e, s3BuildContext& ctx) { return makeComboBox(e, ctx); }
s3IWidget* s3InterimNativeComboBox(const s3LayoutElement& e, s3BuildContext& ctx) { return makeComboBox(e, ctx); }

// The list family's boxes, sized to their rows (at most 20) and headings.
s3IWidget* s3InterimQtListBox(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* list = static_cast<s3ListBox*>(s3MakeQtListBox(e, ctx.parent()));
    int headings = 0;
    for (const s3LayoutElement& c : e.children)
        headings += c.kind == K::ListColumn ? 1 : 0;
    for (int i = 0; i < headings; ++i)
        list->resizeColumnToContents(i);
    const int rows = qMax(1, qMin(list->topLevelItemCount(), 20));
    const int rowHeight = qMax(list->sizeHintForRow(0), QFontMetrics(list->QTreeWidget::font()).lineSpacing() + 2);
    giveRecord(list, e, ctx,
               QSize(qMax(ctx.metrics().charsToPixels(20), list->header()->length() + 4),
                     rowHeight * rows + (headings == 0 ? 0 : list->header()->sizeHint().height()) + 4));
    return list;
}

s3IWidget* s3InterimNativeListBox(const s3LayoutElement& e, s3BuildContext& ctx)
{
    s3IWidget* list = s3MakeNativeListBox(e, ctx.parent());
    const int line = ctx.fontMetrics().lineSpacing() + 2;
    int rows = 0;
    for (const s3LayoutElement& r : e.children)
        rows += r.kind == K::ListItem ? 1 : 0;
    giveRecord(list, e, ctx, QSize(ctx.metrics().charsToPixels(20), line * qBound(1, rows, 20) + 4));
    return list;
}

// --- Group lines, images, progress bars, calendars ---------------------------------

namespace {
s3IWidget* makeGroupLine(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* pane = new s3HostPane(ctx.parent());
    pane->setName(e.name());
    auto* line = pane->host(new GroupLineWidget(textOf(e), glob::userOptions()->drawGroupLineAsBar));
    line->setFont(dialogFont(ctx));
    auto data = ctx.layoutRecord(e);
    // A line follows the width of its cell.
    data->hAlign = s3GridData::Fill;
    const QSize natural = line->sizeHint();
    if (data->widthHint <= 0)
        data->widthHint = natural.width();
    data->heightHint = qMax(data->heightHint, natural.height());
    pane->setLayoutData(data.release());
    return pane;
}

s3IWidget* makeImage(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* pane = new s3HostPane(ctx.parent());
    pane->setName(e.name());
    auto* label = pane->host(new QLabel);
    const QPixmap pixmap = pixmapOf(textOf(e));
    if (pixmap.isNull() && !textOf(e).isEmpty())
        ctx.warn(e, QStringLiteral("image '%1' not found").arg(textOf(e)));
    label->setPixmap(pixmap);
    label->setScaledContents(e.has(A::ZOOMTOFIT));
    label->setAlignment(horizontalAlignment(e, Qt::AlignLeft) |
                        (e.text(A::VALIGN) == QLatin1String("TOP") ? Qt::AlignTop : Qt::AlignVCenter));
    giveRecord(pane, e, ctx, pixmap.isNull() ? QSize(0, 0) : pixmap.size() / pixmap.devicePixelRatio());
    return pane;
}

s3IWidget* makeImageAnimated(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* pane = new s3HostPane(ctx.parent());
    pane->setName(e.name());
    auto* label = pane->host(new QLabel);
    label->setAlignment(horizontalAlignment(e, Qt::AlignLeft) | Qt::AlignVCenter);
    auto* movie = new QMovie(textOf(e), QByteArray(), label);
    QSize natural(0, 0);
    if (movie->isValid()) {
        movie->jumpToFrame(0);
        natural = movie->currentPixmap().size();
        label->setMovie(movie);
        movie->start();
    }
    giveRecord(pane, e, ctx, natural);
    return pane;
}

s3IWidget* makeProgressBar(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* pane = new s3HostPane(ctx.parent());
    pane->setName(e.name());
    auto* bar = pane->host(new QProgressBar);
    bar->setRange(0, 100);
    bar->setValue(0);
    giveRecord(pane, e, ctx, QSize(ctx.metrics().charsToPixels(20), bar->sizeHint().height()));
    return pane;
}

s3IWidget* makeCalendar(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* pane = new s3HostPane(ctx.parent());
    pane->setName(e.name());
    auto* calendar = pane->host(new QCalendarWidget);
    const QDate date = QDate::fromString(textOf(e), QStringLiteral("yyyyMMdd"));
    if (date.isValid())
        calendar->setSelectedDate(date);
    giveRecord(pane, e, ctx, calendar->sizeHint());
    return pane;
}
} // namespace

s3IWidget* s3InterimQtGroupLine(const s3LayoutElement& e, s3BuildContext& ctx) { return makeGroupLine(e, ctx); }
s3IWidget* s3InterimNativeGroupLine(const s3LayoutElement& e, s3BuildContext& ctx) { return makeGroupLine(e, ctx); }
s3IWidget* s3InterimQtImage(const s3LayoutElement& e, s3BuildContext& ctx) { return makeImage(e, ctx); }
s3IWidget* s3InterimNativeImage(const s3LayoutElement& e, s3BuildContext& ctx) { return makeImage(e, ctx); }
s3IWidget* s3InterimQtImageAnimated(const s3LayoutElement& e, s3BuildContext& ctx) { return makeImageAnimated(e, ctx); }
s3IWidget* s3InterimNativeImageAnimated(const s3LayoutElement& e, s3BuildContext& ctx)
{
    return makeImageAnimated(e, ctx);
}
s3IWidget* s3InterimQtProgressBar(const s3LayoutElement& e, s3BuildContext& ctx) { return makeProgressBar(e, ctx); }
s3IWidget* s3InterimNativeProgressBar(const s3LayoutElement& e, s3BuildContext& ctx) { return makeProgressBar(e, ctx); }
s3IWidget* s3InterimQtCalendar(const s3LayoutElement& e, s3BuildContext& ctx) { return makeCalendar(e, ctx); }
s3IWidget* s3InterimNativeCalendar(const s3LayoutElement& e, s3BuildContext& ctx) { return makeCalendar(e, ctx); }

s3IWidget* s3MakePlaceholder(const s3LayoutElement& e, s3BuildContext& ctx)
{
    s3HostPane* pane = s3MakePlaceholderPane(ctx.parent(), QLatin1String(s3LayoutKindName(e.kind)), e.name());
    pane->setName(e.name());
    giveRecord(pane, e, ctx, QSize(160, 60));
    return pane;
}

