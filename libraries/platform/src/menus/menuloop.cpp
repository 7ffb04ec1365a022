// The menu bar strip, the popup windows and the modal menu loop that drives
// them with the mouse and the keyboard.
#include "gdi/gdi.h"
#include "menus/menu.h"
#include "user/shimwidget.h"

#include <platform/qtmenu.h>
#include <platform/winuser.h>

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <unordered_map>

namespace w32 {

namespace {

QColor sysColor(int index)
{
    const COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QFont menuFont()
{
    return QApplication::font("QMenu");
}

MenuLoopHook& loopHook()
{
    static MenuLoopHook hook;
    return hook;
}

// Geometry of one menu's entries, shared by the bar strip and the popups.
struct EntryBox
{
    QRect rect;
};

constexpr int kBarPadding = 7;
constexpr int kGutter = 24;
constexpr int kArrowSpace = 22;
constexpr int kSeparatorHeight = 7;

int itemHeight(const QFontMetrics& fm)
{
    return std::max(fm.height() + 6, 20);
}

// The bar's entries from the left, one after the other.
std::vector<QRect> barLayout(const MenuRecord* menu, int height)
{
    std::vector<QRect> boxes;
    const QFontMetrics fm(menuFont());
    int x = 0;
    for (const MenuItem& item : menu->items) {
        QString label = item.label();
        label.remove(QLatin1Char('&'));
        const int w = item.separator() ? 6 : fm.horizontalAdvance(label) + 2 * kBarPadding;
        boxes.emplace_back(x, 0, w, height);
        x += w;
    }
    return boxes;
}

struct PopupLayout
{
    std::vector<QRect> boxes;
    QSize size;
};

PopupLayout popupLayout(const MenuRecord* menu)
{
    PopupLayout layout;
    const QFontMetrics fm(menuFont());
    const int h = itemHeight(fm);
    int labelWidth = 0;
    int accelWidth = 0;
    for (const MenuItem& item : menu->items) {
        QString label = item.label();
        label.remove(QLatin1Char('&'));
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(label));
        accelWidth = std::max(accelWidth, fm.horizontalAdvance(item.accelerator()));
    }
    const int width = std::max(120, kGutter + labelWidth + (accelWidth ? 28 + accelWidth : 0) + kArrowSpace);
    int y = 3;
    for (const MenuItem& item : menu->items) {
        int ih = item.separator() ? kSeparatorHeight : h;
        if (!item.separator() && item.bitmap)
            ih = std::max(ih, 20);
        layout.boxes.emplace_back(3, y, width, ih);
        y += ih;
    }
    layout.size = QSize(width + 6, std::max(y + 3, 8));
    return layout;
}

void drawArrow(QPainter& p, const QRect& box, const QColor& colour)
{
    const int cx = box.right() - 10;
    const int cy = box.center().y();
    const QPointF tri[3] = {QPointF(cx - 2, cy - 4), QPointF(cx + 2, cy), QPointF(cx - 2, cy + 4)};
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(tri, 3);
}

void drawCheck(QPainter& p, const QRect& gutter, const QColor& colour)
{
    p.setPen(QPen(colour, 1.6));
    const QPointF c = gutter.center();
    const QPointF pts[3] = {c + QPointF(-4, 0), c + QPointF(-1, 3), c + QPointF(4, -3)};
    p.drawPolyline(pts, 3);
}

} // namespace

void drawMenuLabel(QPainter& painter, const QRect& rect, const QString& label, int flags, bool underline)
{
    painter.drawText(rect, flags | (underline ? Qt::TextShowMnemonic : Qt::TextHideMnemonic), label);
}

class MenuLoop;
MenuLoop* g_loop = nullptr;

// The strip above a window's client area that shows its menu bar.
class MenuStrip : public QWidget
{
public:
    MenuStrip(HWND hwnd, QWidget* parent) : QWidget(parent), m_hwnd(hwnd)
    {
        setObjectName(QStringLiteral("menuBar"));
        setAutoFillBackground(false);
    }
    HWND hwnd() const { return m_hwnd; }
    HMENU menu() const
    {
        WindowRecord* rec = w32::find(m_hwnd);
        return rec ? rec->menu : nullptr;
    }
    std::vector<QRect> boxes() const
    {
        MenuRecord* m = findMenu(menu());
        return m ? barLayout(m, height()) : std::vector<QRect>();
    }
    int entryAt(const QPoint& pos) const
    {
        const std::vector<QRect> b = boxes();
        for (size_t i = 0; i < b.size(); ++i)
            if (b[i].contains(pos))
                return int(i);
        return -1;
    }
    int hot = -1;
    bool open = false;
    bool cues = false;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() != Qt::LeftButton || g_loop)
            return;
        const int entry = entryAt(event->pos());
        if (entry < 0)
            return;
        const QPoint g = event->globalPos();
        SendMessageW(GetAncestor(m_hwnd, GA_ROOT), WM_SYSCOMMAND, SC_MOUSEMENU, MAKELPARAM(WORD(g.x()), WORD(g.y())));
    }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }

private:
    HWND m_hwnd;
};

void MenuStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), sysColor(COLOR_MENUBAR));
    p.fillRect(QRect(0, height() - 1, width(), 1), sysColor(COLOR_3DLIGHT));
    MenuRecord* m = findMenu(menu());
    if (!m)
        return;
    p.setFont(menuFont());
    const std::vector<QRect> b = barLayout(m, height() - 1);
    for (size_t i = 0; i < b.size(); ++i) {
        const MenuItem& item = m->items[i];
        if (item.separator())
            continue;
        QColor text = sysColor(item.grayed() ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
        if (int(i) == hot) {
            p.fillRect(b[i], sysColor(COLOR_MENUHILIGHT));
            if (!item.grayed())
                text = sysColor(COLOR_HIGHLIGHTTEXT);
        }
        p.setPen(text);
        drawMenuLabel(p, b[i], item.label(), Qt::AlignCenter, cues);
    }
}

// One open popup menu. A menu taller than the screen shows a part of its
// entries between two scroll strips: resting on a strip, the wheel and the
// keys move the entries, so every entry stays reachable.
class PopupWindow : public QWidget
{
public:
    PopupWindow(HMENU menu) : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), m_menu(menu)
    {
        setObjectName(QStringLiteral("popupMenu"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose, false);
        relayout();
        m_scrollTimer.setInterval(40);
        QObject::connect(&m_scrollTimer, &QTimer::timeout, [this] {
            if (m_hoverStrip == 0 || !scrollBy(m_hoverStrip * m_step))
                m_scrollTimer.stop();
        });
    }
    HMENU menu() const { return m_menu; }
    void relayout()
    {
        if (MenuRecord* m = findMenu(m_menu))
            m_layout = popupLayout(m);
        m_step = m_layout.boxes.empty() ? 20 : m_layout.boxes.front().height();
        resize(m_layout.size);
    }
    // At most that high; a taller menu scrolls.
    void limitHeight(int maxHeight)
    {
        m_scrolls = m_layout.size.height() > maxHeight && maxHeight > 3 * kScrollStrip;
        resize(m_layout.size.width(), m_scrolls ? maxHeight : m_layout.size.height());
        m_offset = 0;
    }
    bool scrolls() const { return m_scrolls; }
    int offset() const { return m_offset; }
    // The entries where they show now.
    std::vector<QRect> boxes() const
    {
        std::vector<QRect> shown = m_layout.boxes;
        if (m_scrolls)
            for (QRect& r : shown)
                r.translate(0, kScrollStrip - m_offset);
        return shown;
    }
    int entryAt(const QPoint& pos) const
    {
        if (m_scrolls && !viewport().contains(pos))
            return -1;
        const std::vector<QRect> shown = boxes();
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i].contains(pos))
                return int(i);
        return -1;
    }
    // -1 over the upper strip, 1 over the lower one, else 0.
    int stripAt(const QPoint& pos) const
    {
        if (!m_scrolls || !rect().contains(pos))
            return 0;
        return pos.y() < kScrollStrip ? -1 : pos.y() >= height() - kScrollStrip ? 1
                                                                                : 0;
    }
    // Scrolls while the mouse rests on a strip.
    void hoverStrip(int strip)
    {
        m_hoverStrip = strip;
        if (strip != 0 && !m_scrollTimer.isActive()) {
            scrollBy(strip * m_step);
            m_scrollTimer.start();
        }
    }
    // False when already at that end.
    bool scrollBy(int delta)
    {
        const int maxOffset = std::max(0, m_layout.size.height() - viewport().height());
        const int next = std::max(0, std::min(maxOffset, m_offset + delta));
        if (!m_scrolls || next == m_offset)
            return false;
        m_offset = next;
        update();
        return true;
    }
    void ensureVisible(int position)
    {
        if (!m_scrolls || position < 0 || size_t(position) >= m_layout.boxes.size())
            return;
        const QRect box = boxes()[size_t(position)];
        const QRect view = viewport();
        if (box.top() < view.top())
            scrollBy(box.top() - view.top());
        else if (box.bottom() > view.bottom())
            scrollBy(box.bottom() - view.bottom());
    }
    int hot = -1;
    bool cues = false;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    static constexpr int kScrollStrip = 14;
    QRect viewport() const
    {
        return m_scrolls ? QRect(0, kScrollStrip, width(), height() - 2 * kScrollStrip) : rect();
    }
    void paintStrips(QPainter& p);

    HMENU m_menu;
    PopupLayout m_layout;
    bool m_scrolls = false;
    int m_offset = 0;
    int m_step = 20;
    int m_hoverStrip = 0;
    QTimer m_scrollTimer;
};

void PopupWindow::paintStrips(QPainter& p)
{
    const int maxOffset = std::max(0, m_layout.size.height() - viewport().height());
    const struct
    {
        QRect strip;
        bool up;
        bool live;
    } strips[] = {{QRect(0, 0, width(), kScrollStrip), true, m_offset > 0},
                  {QRect(0, height() - kScrollStrip, width(), kScrollStrip), false, m_offset < maxOffset}};
    p.setPen(Qt::NoPen);
    for (const auto& s : strips) {
        p.fillRect(s.strip.adjusted(1, s.up ? 1 : 0, -1, s.up ? 0 : -1), sysColor(COLOR_MENU));
        const QPointF c = s.strip.center();
        const int d = s.up ? -1 : 1;
        const QPointF tri[3] = {c + QPointF(-4, -2 * d), c + QPointF(4, -2 * d), c + QPointF(0, 2 * d)};
        p.setBrush(sysColor(s.live ? COLOR_MENUTEXT : COLOR_GRAYTEXT));
        p.drawPolygon(tri, 3);
    }
}

void PopupWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), sysColor(COLOR_MENU));
    p.setPen(sysColor(COLOR_BTNSHADOW));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    MenuRecord* m = findMenu(m_menu);
    if (!m)
        return;
    p.save();
    if (m_scrolls)
        p.setClipRect(viewport());
    p.setFont(menuFont());
    const std::vector<QRect> shown = boxes();
    for (size_t i = 0; i < m->items.size() && i < shown.size(); ++i) {
        const MenuItem& item = m->items[i];
        const QRect box = shown[i];
        if (item.separator()) {
            p.fillRect(QRect(box.left() + kGutter, box.center().y(), box.width() - kGutter - 2, 1), sysColor(COLOR_3DSHADOW));
            p.fillRect(QRect(box.left() + kGutter, box.center().y() + 1, box.width() - kGutter - 2, 1), sysColor(COLOR_3DHIGHLIGHT));
            continue;
        }
        QColor text = sysColor(item.grayed() ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
        if (int(i) == hot) {
            p.fillRect(box, sysColor(COLOR_MENUHILIGHT));
            if (!item.grayed())
                text = sysColor(COLOR_HIGHLIGHTTEXT);
        }
        const QRect gutter(box.left(), box.top(), kGutter, box.height());
        if (item.bitmap) {
            if (QImage* image = gdi::bitmapImage(item.bitmap)) {
                const QSize s = image->size().boundedTo(QSize(kGutter - 4, box.height() - 2));
                p.drawImage(QRect(gutter.center() - QPoint(s.width() / 2, s.height() / 2), s), *image);
            }
        } else if (item.checked()) {
            drawCheck(p, gutter, text);
        }
        if (item.checked() && item.bitmap) {
            p.setPen(text);
            p.setBrush(Qt::NoBrush);
            p.drawRect(gutter.adjusted(2, 1, -3, -2));
        }
        p.setPen(text);
        const QRect textBox = box.adjusted(kGutter, 0, -kArrowSpace, 0);
        drawMenuLabel(p, textBox, item.label(), Qt::AlignLeft | Qt::AlignVCenter, cues);
        if (!item.accelerator().isEmpty())
            p.drawText(textBox, Qt::AlignRight | Qt::AlignVCenter, item.accelerator());
        if (item.sub)
            drawArrow(p, box, text);
    }
    p.restore();
    if (m_scrolls)
        paintStrips(p);
}

// The modal loop: popups stacked one level per open submenu, the owner's bar
// when entered from it, and the owner told of every step.
class MenuLoop : public QObject
{
public:
    explicit MenuLoop(const MenuLoopStart& start) : m_start(start)
    {
        if (WindowRecord* rec = find(start.owner); rec && start.bar)
            m_strip = dynamic_cast<MenuStrip*>(rec->menuStrip.data());
        m_cues = start.byKey;
    }
    ~MenuLoop() override
    {
        for (Level& l : m_levels)
            delete l.window;
        if (m_strip) {
            m_strip->hot = -1;
            m_strip->cues = false;
            m_strip->update();
        }
    }

    UINT run();
    void finish(UINT command)
    {
        if (m_done)
            return;
        m_done = true;
        m_result = command;
        m_loop.quit();
    }
    PopupWindow* windowOf(HMENU menu) const
    {
        for (const Level& l : m_levels)
            if (l.window && l.window->menu() == menu)
                return l.window;
        return nullptr;
    }
    HMENU innermost() const { return m_levels.empty() ? nullptr : m_levels.back().window->menu(); }
    void changed(HMENU menu)
    {
        if (PopupWindow* w = windowOf(menu)) {
            w->relayout();
            w->update();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Level
    {
        PopupWindow* window = nullptr;
    };

    bool notify() const { return !(m_start.flags & TPM_NONOTIFY) || m_start.bar; }
    bool ownerAlive()
    {
        if (find(m_start.owner))
            return true;
        finish(0);
        return false;
    }
    void send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (ownerAlive())
            SendMessageW(m_start.owner, message, wParam, lParam);
    }
    void select(HMENU menu, int position, bool byMouse);
    void openPopup(HMENU menu, int parentPosition, const QRect& anchor, bool below, bool selectFirst);
    void closeFrom(size_t level);
    void setBarHot(int entry, bool byMouse);
    void openBarEntry(int entry, bool selectFirst);
    void moveHot(int step);
    void choose(size_t level, int position, bool byKey);
    bool handleKey(QKeyEvent* event);
    bool handleMouse(QMouseEvent* event);
    int barEntryCount() const
    {
        MenuRecord* m = findMenu(m_start.bar);
        return m ? int(m->items.size()) : 0;
    }
    QRect barEntryRect(int entry) const
    {
        if (!m_strip)
            return {};
        const std::vector<QRect> b = m_strip->boxes();
        if (entry < 0 || size_t(entry) >= b.size())
            return {};
        return QRect(m_strip->mapToGlobal(b[size_t(entry)].topLeft()), b[size_t(entry)].size());
    }

    MenuLoopStart m_start;
    QPointer<MenuStrip> m_strip;
    std::vector<Level> m_levels;
    QEventLoop m_loop;
    UINT m_result = 0;
    bool m_done = false;
    bool m_cues = false;
};

void MenuLoop::select(HMENU menu, int position, bool byMouse)
{
    MenuRecord* m = findMenu(menu);
    if (!m || position < 0 || size_t(position) >= m->items.size())
        return;
    const MenuItem& item = m->items[size_t(position)];
    UINT flags = MF_HILITE | (byMouse ? MF_MOUSESELECT : 0);
    WORD id = WORD(item.id);
    if (item.separator()) {
        flags |= MF_SEPARATOR;
        id = 0;
    } else {
        if (item.grayed())
            flags |= MF_GRAYED | MF_DISABLED;
        if (item.checked())
            flags |= MF_CHECKED;
        if (item.sub) {
            flags |= MF_POPUP;
            id = WORD(position);
        }
    }
    send(WM_MENUSELECT, MAKEWPARAM(id, WORD(flags)), reinterpret_cast<LPARAM>(menu));
}

namespace {

QRect screenArea(const QPoint& at)
{
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

void MenuLoop::openPopup(HMENU menu, int parentPosition, const QRect& anchor, bool below, bool selectFirst)
{
    if (!findMenu(menu))
        return;
    if (notify())
        send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(WORD(parentPosition), FALSE));
    if (m_done || !findMenu(menu))
        return;
    auto* window = new PopupWindow(menu);
    window->cues = m_cues;
    const QRect area = screenArea(anchor.topLeft());
    window->limitHeight(area.height());
    const QSize size = window->size();
    QPoint pos;
    if (below) {
        pos = QPoint(anchor.left(), anchor.bottom() + 1);
        if (pos.y() + size.height() > area.bottom() + 1 && anchor.top() - size.height() >= area.top())
            pos.setY(anchor.top() - size.height());
    } else {
        // A submenu opens beside its entry, on the left when the right has no room.
        pos = QPoint(anchor.right() - 2, anchor.top() - 3);
        if (pos.x() + size.width() > area.right() + 1)
            pos.setX(anchor.left() - size.width() + 2);
    }
    pos.setX(std::max(area.left(), std::min(pos.x(), area.right() + 1 - size.width())));
    pos.setY(std::max(area.top(), std::min(pos.y(), area.bottom() + 1 - size.height())));
    window->move(pos);
    m_levels.push_back(Level{window});
    window->show();
    if (selectFirst)
        moveHot(1);
}

void MenuLoop::closeFrom(size_t level)
{
    while (m_levels.size() > level) {
        PopupWindow* w = m_levels.back().window;
        const HMENU menu = w->menu();
        m_levels.pop_back();
        delete w;
        if (notify())
            send(WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    }
    if (!m_levels.empty())
        m_levels.back().window->update();
}

void MenuLoop::setBarHot(int entry, bool byMouse)
{
    if (!m_strip)
        return;
    m_strip->hot = entry;
    m_strip->cues = m_cues;
    m_strip->update();
    if (entry >= 0)
        select(m_start.bar, entry, byMouse);
}

void MenuLoop::openBarEntry(int entry, bool selectFirst)
{
    closeFrom(0);
    setBarHot(entry, !selectFirst);
    if (m_done)
        return;
    const HMENU sub = GetSubMenu(m_start.bar, entry);
    if (sub && !(GetMenuState(m_start.bar, UINT(entry), MF_BYPOSITION) & MF_GRAYED))
        openPopup(sub, entry, barEntryRect(entry), true, selectFirst);
}

void MenuLoop::moveHot(int step)
{
    if (m_levels.empty())
        return;
    PopupWindow* w = m_levels.back().window;
    MenuRecord* m = findMenu(w->menu());
    if (!m || m->items.empty())
        return;
    const int n = int(m->items.size());
    int pos = w->hot;
    for (int tries = 0; tries < n; ++tries) {
        pos = pos < 0 ? (step > 0 ? 0 : n - 1) : (pos + step + n) % n;
        if (!m->items[size_t(pos)].separator()) {
            w->hot = pos;
            w->ensureVisible(pos);
            w->update();
            select(w->menu(), pos, false);
            return;
        }
    }
}

void MenuLoop::choose(size_t level, int position, bool byKey)
{
    if (level >= m_levels.size())
        return;
    PopupWindow* w = m_levels[level].window;
    MenuRecord* m = findMenu(w->menu());
    if (!m || position < 0 || size_t(position) >= m->items.size())
        return;
    const MenuItem item = m->items[size_t(position)];
    if (item.separator() || item.grayed())
        return;
    if (item.sub) {
        if (m_levels.size() > level + 1 && m_levels[level + 1].window->menu() == item.sub)
            return;
        closeFrom(level + 1);
        const QRect box = w->boxes()[size_t(position)];
        openPopup(item.sub, position, QRect(w->mapToGlobal(box.topLeft()), box.size()), false, byKey);
        return;
    }
    finish(item.id);
}

bool MenuLoop::handleKey(QKeyEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return true;
    m_cues = true;
    const int key = event->key();
    const bool barMode = m_levels.empty();
    switch (key) {
    case Qt::Key_Alt:
    case Qt::Key_F10:
        finish(0);
        return true;
    case Qt::Key_Escape:
        if (m_levels.size() > 1 || (m_levels.size() == 1 && m_start.bar))
            closeFrom(m_levels.size() - 1);
        else
            finish(0);
        if (!m_done && m_levels.empty() && m_strip)
            setBarHot(m_strip->hot, false);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (barMode) {
            if (m_strip && m_strip->hot >= 0)
                openBarEntry(m_strip->hot, true);
        } else {
            moveHot(key == Qt::Key_Down ? 1 : -1);
        }
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!barMode) {
            m_levels.back().window->hot = -1;
            moveHot(key == Qt::Key_Home ? 1 : -1);
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = key == Qt::Key_Right ? 1 : -1;
        if (!barMode && step > 0) {
            PopupWindow* w = m_levels.back().window;
            if (w->hot >= 0 && GetSubMenu(w->menu(), w->hot)) {
                choose(m_levels.size() - 1, w->hot, true);
                return true;
            }
        }
        if (!barMode && step < 0 && m_levels.size() > 1) {
            closeFrom(m_levels.size() - 1);
            return true;
        }
        const int n = barEntryCount();
        if (m_strip && n > 0) {
            const int next = ((m_strip->hot < 0 ? 0 : m_strip->hot) + step + n) % n;
            if (barMode)
                setBarHot(next, false);
            else
                openBarEntry(next, true);
        }
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (barMode) {
            if (m_strip && m_strip->hot >= 0)
                openBarEntry(m_strip->hot, true);
        } else if (m_levels.back().window->hot >= 0) {
            choose(m_levels.size() - 1, m_levels.back().window->hot, true);
        }
        return true;
    default: break;
    }
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return true;
    // A mnemonic: the only entry with it is chosen; among several the
    // highlight moves to the next one.
    const QChar c = text.at(0).toLower();
    const HMENU menu = barMode ? m_start.bar : m_levels.back().window->menu();
    MenuRecord* m = findMenu(menu);
    if (!m)
        return true;
    std::vector<int> matches;
    for (size_t i = 0; i < m->items.size(); ++i)
        if (!m->items[i].separator() && m->items[i].mnemonic() == c)
            matches.push_back(int(i));
    if (matches.empty())
        return true;
    if (barMode) {
        openBarEntry(matches.front(), true);
        return true;
    }
    PopupWindow* w = m_levels.back().window;
    if (matches.size() == 1) {
        w->hot = matches.front();
        w->ensureVisible(w->hot);
        w->update();
        select(menu, w->hot, false);
        if (!m_done)
            choose(m_levels.size() - 1, matches.front(), true);
        return true;
    }
    int next = matches.front();
    for (int candidate : matches)
        if (candidate > w->hot) {
            next = candidate;
            break;
        }
    w->hot = next;
    w->ensureVisible(next);
    w->update();
    select(menu, next, false);
    return true;
}

bool MenuLoop::handleMouse(QMouseEvent* event)
{
    const QPoint g = event->globalPos();
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    const bool chooser = event->button() == Qt::LeftButton ||
                         (event->button() == Qt::RightButton && (m_start.flags & TPM_RIGHTBUTTON));
    // The innermost popup under the mouse.
    for (size_t level = m_levels.size(); level-- > 0;) {
        PopupWindow* w = m_levels[level].window;
        if (!w->geometry().contains(g))
            continue;
        const int strip = w->stripAt(w->mapFromGlobal(g));
        w->hoverStrip(strip);
        if (strip != 0)
            return true;
        const int entry = w->entryAt(w->mapFromGlobal(g));
        if (entry >= 0 && entry != w->hot && (event->type() == QEvent::MouseMove || press)) {
            closeFrom(level + 1);
            w->hot = entry;
            w->update();
            select(w->menu(), entry, true);
            if (!m_done && GetSubMenu(w->menu(), entry))
                choose(level, entry, false);
        } else if (entry >= 0 && press && GetSubMenu(w->menu(), entry)) {
            choose(level, entry, false);
        }
        if (release && chooser && entry >= 0 && !GetSubMenu(w->menu(), entry))
            choose(level, entry, false);
        return true;
    }
    if (m_strip && m_strip->isVisible()) {
        const QPoint local = m_strip->mapFromGlobal(g);
        if (m_strip->rect().contains(local)) {
            const int entry = m_strip->entryAt(local);
            if (press && entry >= 0 && entry == m_strip->hot && !m_levels.empty())
                finish(0);
            else if (entry >= 0 && (press || (event->type() == QEvent::MouseMove && !m_levels.empty() && entry != m_strip->hot)))
                openBarEntry(entry, false);
            return true;
        }
    }
    if (press)
        finish(0);
    return true;
}

bool MenuLoop::eventFilter(QObject* watched, QEvent* event)
{
    if (m_done || !watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return handleKey(static_cast<QKeyEvent*>(event));
    case QEvent::ShortcutOverride:
        event->accept();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return handleMouse(static_cast<QMouseEvent*>(event));
    case QEvent::Wheel: {
        // The wheel scrolls the long popup under the mouse.
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint g = wheel->globalPosition().toPoint();
        for (size_t level = m_levels.size(); level-- > 0;)
            if (PopupWindow* w = m_levels[level].window; w->geometry().contains(g)) {
                w->scrollBy(-wheel->angleDelta().y() / 40 * QFontMetrics(menuFont()).height());
                break;
            }
        return true;
    }
    case QEvent::ApplicationDeactivate:
        finish(0);
        return false;
    default: return false;
    }
}

UINT MenuLoop::run()
{
    const bool track = m_start.popup != nullptr;
    send(WM_ENTERMENULOOP, track ? TRUE : FALSE, 0);
    if (notify())
        send(WM_INITMENU, reinterpret_cast<WPARAM>(track ? m_start.popup : m_start.bar), 0);
    if (!m_done) {
        if (track) {
            // The point is the popup's corner that the alignment names.
            auto* probe = new PopupWindow(m_start.popup);
            probe->limitHeight(screenArea(m_start.at).height());
            const QSize size = probe->size();
            delete probe;
            QPoint at = m_start.at;
            if (m_start.flags & TPM_RIGHTALIGN)
                at.rx() -= size.width();
            else if (m_start.flags & TPM_CENTERALIGN)
                at.rx() -= size.width() / 2;
            if (m_start.flags & TPM_BOTTOMALIGN)
                at.ry() -= size.height();
            else if (m_start.flags & TPM_VCENTERALIGN)
                at.ry() -= size.height() / 2;
            openPopup(m_start.popup, 0, QRect(at - QPoint(0, 1), QSize(1, 1)), true, false);
        } else if (m_start.barEntry >= 0) {
            openBarEntry(m_start.barEntry, m_start.byKey);
        } else {
            setBarHot(barEntryCount() > 0 ? 0 : -1, false);
        }
    }
    if (!m_done && (track ? !m_levels.empty() : barEntryCount() > 0)) {
        qApp->installEventFilter(this);
        if (loopHook())
            QTimer::singleShot(0, this, [] {
                if (loopHook())
                    loopHook()();
            });
        m_loop.exec();
        qApp->removeEventFilter(this);
    }
    closeFrom(0);
    if (m_strip) {
        m_strip->hot = -1;
        m_strip->update();
    }
    send(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    send(WM_EXITMENULOOP, track ? TRUE : FALSE, 0);
    return m_result;
}

UINT runMenuLoop(const MenuLoopStart& start)
{
    if (g_loop)
        return 0;
    MenuLoop loop(start);
    g_loop = &loop;
    const UINT chosen = loop.run();
    g_loop = nullptr;
    const bool post = start.bar || !(start.flags & (TPM_RETURNCMD | TPM_NONOTIFY));
    if (chosen && post && find(start.owner))
        PostMessageW(start.owner, WM_COMMAND, MAKEWPARAM(WORD(chosen), 0), 0);
    return chosen;
}

bool menuLoopRunning()
{
    return g_loop != nullptr;
}

void endMenuLoop()
{
    if (g_loop)
        g_loop->finish(0);
}

void menuChanged(HMENU menu)
{
    MenuRecord* m = findMenu(menu);
    if (m && m->window)
        if (WindowRecord* rec = find(m->window); rec && rec->menuStrip)
            rec->menuStrip->update();
    if (g_loop)
        g_loop->changed(menu);
}

void placeMenuStrip(WindowRecord* rec)
{
    if (!rec || !rec->widget)
        return;
    const int h = menuBarHeight(rec);
    if (h <= 0) {
        delete rec->menuStrip.data();
        return;
    }
    if (!rec->menuStrip) {
        rec->menuStrip = new MenuStrip(rec->hwnd, rec->widget);
        rec->menuStrip->show();
    }
    const int b = borderWidth(rec->style, rec->exStyle);
    rec->menuStrip->setGeometry(b, b, std::max(0, rec->widget->width() - 2 * b), h);
    rec->menuStrip->update();
}

void menuBarCommand(HWND hwnd, WPARAM command, LPARAM lParam)
{
    WindowRecord* rec = find(hwnd);
    if (!rec || !rec->menu || !findMenu(rec->menu) || g_loop)
        return;
    auto* strip = dynamic_cast<MenuStrip*>(rec->menuStrip.data());
    if (!strip)
        return;
    MenuLoopStart start;
    start.owner = hwnd;
    start.bar = rec->menu;
    if (command == SC_MOUSEMENU) {
        start.barEntry = strip->entryAt(strip->mapFromGlobal(QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));
        if (start.barEntry < 0)
            return;
    } else {
        start.byKey = true;
        const QChar c = QChar(ushort(lParam)).toLower();
        if (!c.isNull()) {
            if (c == QLatin1Char(' '))
                return; // the system menu: the stand-in has none
            MenuRecord* m = findMenu(rec->menu);
            for (size_t i = 0; i < m->items.size(); ++i)
                if (m->items[i].mnemonic() == c) {
                    start.barEntry = int(i);
                    break;
                }
            if (start.barEntry < 0) {
                MessageBeep(0);
                return;
            }
        }
    }
    runMenuLoop(start);
}

} // namespace w32

using namespace w32;

void SetMenuLoopHook(MenuLoopHook hook)
{
    loopHook() = std::move(hook);
}

QWidget* MenuWidget(HMENU menu)
{
    if (g_loop)
        if (PopupWindow* w = g_loop->windowOf(menu))
            return w;
    MenuRecord* m = findMenu(menu);
    if (m && m->window)
        if (WindowRecord* rec = find(m->window))
            return rec->menuStrip.data();
    return nullptr;
}

QRect MenuItemRect(HMENU menu, int position)
{
    QWidget* w = MenuWidget(menu);
    if (auto* popup = dynamic_cast<PopupWindow*>(w))
        return position >= 0 && size_t(position) < popup->boxes().size() ? popup->boxes()[size_t(position)] : QRect();
    if (auto* strip = dynamic_cast<MenuStrip*>(w)) {
        const std::vector<QRect> b = strip->boxes();
        return position >= 0 && size_t(position) < b.size() ? b[size_t(position)] : QRect();
    }
    return {};
}

HMENU OpenPopupMenu()
{
    return g_loop ? g_loop->innermost() : nullptr;
}

int MenuHighlight(HMENU menu)
{
    QWidget* w = MenuWidget(menu);
    if (auto* popup = dynamic_cast<PopupWindow*>(w))
        return popup->hot;
    if (auto* strip = dynamic_cast<MenuStrip*>(w))
        return strip->hot;
    return -1;
}
