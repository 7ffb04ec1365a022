// The "ComboBox" class on QComboBox: CBS_DROPDOWNLIST chooses from the list
// only, the other kinds have an edit field. As with Windows, a drop-down box is
// one edit line high whatever height it is given: the rest of that height is
// its list's.
#include "controls/control.h"
#include "user/shimwidget.h"

#include "gdi/gdi.h"

#include <platform/qtwindow.h>
#include <platform/wingdi.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPainter>
#include <QWheelEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>

#include <cstring>

namespace w32 {

namespace {

struct ComboState : Control
{
    HWND hwnd = nullptr;
    int listHeight = 0;   // what the created (or last set) height gave the list
    int minVisible = 0;   // rows the open list shows (CB_SETMINVISIBLE), 0: as its height holds
    int droppedWidth = 0; // the open list's least width (CB_SETDROPPEDWIDTH)
    int itemHeight = 0;   // height of the list rows of an owner-drawn box, 0: as Qt says
    int fieldHeight = 0;  // height of the selection field of an owner-drawn box
    // A drop-down list box without its QComboBox yet keeps what the box would
    // hold: its rows, their values and the selection. It paints itself until
    // it is first used, focused or opened (or its Qt control is asked for).
    bool waiting = false;
    QStringList texts;
    QVector<qlonglong> values;
    int current = -1;
    // The palette its last paint made from the colour answer: the style keeps
    // the pictures it drew by palette, so the same answer keeps the same one.
    QPalette shownPalette;
    CtlColors shownColors;
    bool paletteKept = false;
    QComboBox* combo() const { return qobject_cast<QComboBox*>(qt.data()); }
    QStringList items() const
    {
        if (waiting)
            return texts;
        QStringList out;
        if (QComboBox* c = combo())
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
        return out;
    }
    QWidget* qtControl(HWND hwnd) override;
};

// Windows drops the list below the box, never over it.
class ListBelowStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

QStyle* listBelowStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        QStyle* base = QStyleFactory::create(QApplication::style()->objectName());
        style = base ? new ListBelowStyle(base) : new ListBelowStyle;
        style->setParent(qApp);
    }
    return style;
}

bool ownerDrawn(const WindowRecord* rec)
{
    return rec && (rec->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE));
}

// Asks the parent to draw one item of an owner-drawn box into a context over
// the painter: a list row, or the selection field (ODS_COMBOBOXEDIT).
void drawByParent(HWND hwnd, QPainter* painter, const QRect& rect, const QSize& canvas, int item, bool selected,
                  bool focused, bool field)
{
    WindowRecord* rec = find(hwnd);
    auto* s = controlOf<ComboState>(hwnd);
    if (!rec || !rec->parent || !s)
        return;
    HDC dc = gdi::createPaintDC(painter, hwnd, canvas);
    if (s->font)
        SelectObject(dc, s->font);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = UINT(rec->id);
    dis.itemID = UINT(item);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (selected ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) | (field ? ODS_COMBOBOXEDIT : 0);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    QComboBox* combo = s->combo();
    dis.itemData = combo && item >= 0 ? ULONG_PTR(combo->itemData(item).toULongLong()) : 0;
    SendMessageW(rec->parent, WM_DRAWITEM, WPARAM(rec->id), reinterpret_cast<LPARAM>(&dis));
    gdi::destroyDC(dc);
}

// The list rows of an owner-drawn box, drawn by the parent; of the height the
// box was given for its items.
class OwnerDrawDelegate : public QStyledItemDelegate
{
public:
    OwnerDrawDelegate(HWND hwnd, QObject* parent) : QStyledItemDelegate(parent), m_hwnd(hwnd) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize hint = QStyledItemDelegate::sizeHint(option, index);
        if (auto* s = controlOf<ComboState>(m_hwnd); s && s->itemHeight > 0)
            hint.setHeight(s->itemHeight);
        return hint;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!ownerDrawn(find(m_hwnd))) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        drawByParent(m_hwnd, painter, option.rect, view ? view->viewport()->size() : option.rect.size(), index.row(),
                     option.state & QStyle::State_Selected, option.state & QStyle::State_HasFocus, false);
    }

private:
    HWND m_hwnd;
};

class ComboWidget : public QComboBox
{
public:
    explicit ComboWidget(HWND hwnd) : m_hwnd(hwnd) {}
    // The list with its owner-draw rows and key handling, made when first
    // needed: most boxes of a form are never opened, and the list costs more
    // to make than the box.
    QAbstractItemView* list()
    {
        if (!m_listReady) {
            m_listReady = true;
            view()->installEventFilter(this);
            view()->viewport()->installEventFilter(this);
            setItemDelegate(new OwnerDrawDelegate(m_hwnd, this));
            adoptInnerWidgets(m_hwnd, view()->window());
            view()->window()->setFont(font());
            // The list keeps the manner it always had: that of a list made
            // under the application's style, before the box was editable.
            QStyleOptionComboBox option;
            option.initFrom(this);
            option.editable = false;
            if (QApplication::style()->styleHint(QStyle::SH_ComboBox_Popup, &option, this)) {
                view()->setMouseTracking(true);
                if (!isEditable())
                    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            }
        }
        return view();
    }
    bool listOpen() const { return m_listReady && view()->isVisible(); }
    // Set up and placed: from now on Qt answers changes of style and font.
    void settle() { m_new = false; }
    // Opened by the user or by CB_SHOWDROPDOWN: told first.
    void showPopup() override
    {
        notifyParent(m_hwnd, CBN_DROPDOWN);
        auto* s = controlOf<ComboState>(m_hwnd);
        if (!s)
            return;
        m_choosing = false;
        list();
        // The list shows as many whole rows as its height holds, at least one;
        // CB_SETMINVISIBLE asks for a number of rows.
        const int row = std::max(1, view()->sizeHintForRow(0) > 0 ? view()->sizeHintForRow(0) : fontMetrics().height());
        setMaxVisibleItems(s->minVisible > 0 ? s->minVisible : std::max(1, s->listHeight / row));
        {
            const QtFocusIgnored keepFocus;
            QComboBox::showPopup();
        }
        placeBelowWindow();
    }
    // Closed: a choice (a click on a row, Return) makes its row the selection
    // and ends with CBN_SELENDOK, anything else with CBN_SELENDCANCEL; then
    // CBN_CLOSEUP, as Windows orders them.
    void hidePopup() override
    {
        if (!m_listReady)
            return;
        const bool wasOpen = listOpen();
        const bool choice = m_choosing;
        m_choosing = false;
        const int chosen = view()->currentIndex().row();
        {
            const QtFocusIgnored keepFocus;
            QComboBox::hidePopup();
        }
        if (!w32::find(m_hwnd) || !wasOpen)
            return;
        if (choice && chosen >= 0 && chosen != currentIndex())
            setCurrentIndex(chosen); // tells CBN_SELCHANGE
        if (!w32::find(m_hwnd))
            return;
        notifyParent(m_hwnd, choice ? CBN_SELENDOK : CBN_SELENDCANCEL);
        notifyParent(m_hwnd, CBN_CLOSEUP);
    }

    // Return (a choice) or Escape reached the box while its list is open.
    void closeList(bool choice)
    {
        m_choosing = choice;
        hidePopup();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_listReady)
            return QComboBox::eventFilter(watched, event);
        // Qt's list would close on Return and Escape already when they are
        // offered as shortcuts, before the key comes. With Windows the box
        // gets the key while its list is still open, and the box's procedure
        // closes it: the key goes no further, neither to the dialog nor to Qt.
        if (watched == view() && event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
                key->accept();
                return true;
            }
        }
        if (watched == view() && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
                closeList(key->key() != Qt::Key_Escape);
                return true;
            }
            // In the open list the keys move the selection itself, told each time.
            const int count = this->count();
            const int current = currentIndex();
            int next = -2;
            switch (key->key()) {
            case Qt::Key_Up: next = current - 1; break;
            case Qt::Key_Down: next = current + 1; break;
            case Qt::Key_Home: next = 0; break;
            case Qt::Key_End: next = count - 1; break;
            case Qt::Key_PageUp: next = current - std::max(1, maxVisibleItems() - 1); break;
            case Qt::Key_PageDown: next = current + std::max(1, maxVisibleItems() - 1); break;
            default: break;
            }
            if (next != -2 && !(key->modifiers() & Qt::AltModifier)) {
                next = std::clamp(next, 0, count - 1);
                if (count > 0 && next != current) {
                    setCurrentIndex(next);
                    view()->setCurrentIndex(model()->index(next, modelColumn(), rootModelIndex()));
                }
                return true;
            }
        }
        if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            m_choosing = view()->indexAt(mouse->pos()).isValid();
        }
        return QComboBox::eventFilter(watched, event);
    }
    // Windows gives the wheel to the window with the keyboard focus: a closed
    // box the pointer merely passes over keeps its selection.
    void wheelEvent(QWheelEvent* event) override
    {
        if (!hasFocus() && !listOpen()) {
            event->ignore();
            return;
        }
        QComboBox::wheelEvent(event);
    }
    void changeEvent(QEvent* event) override
    {
        // Qt's answer to a change of style or font makes the list at once.
        // A new box has nothing else to redo: the list takes delegate and font
        // when it is made.
        if (m_new && (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)) {
            QWidget::changeEvent(event);
            return;
        }
        QComboBox::changeEvent(event);
    }
    void paintEvent(QPaintEvent* event) override
    {
        WindowRecord* rec = w32::find(m_hwnd);
        if (!ownerDrawn(rec)) {
            QComboBox::paintEvent(event);
            return;
        }
        // The frame and the arrow as Qt draws them; the field by the parent.
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText.clear();
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        if (currentIndex() >= 0)
            drawByParent(m_hwnd, &painter, field, size(), currentIndex(), hasFocus(), hasFocus(), true);
    }

private:
    // Qt puts the list at the edge of its own box; Windows at the edge of the
    // window, border included, and as wide as the window or the width asked
    // for with CB_SETDROPPEDWIDTH.
    void placeBelowWindow()
    {
        QWidget* container = view()->window();
        RECT r;
        if (!container || container == window() || !GetWindowRect(m_hwnd, &r))
            return;
        auto* s = controlOf<ComboState>(m_hwnd);
        const int width = std::max<int>(r.right - r.left, s ? s->droppedWidth : 0);
        const bool below = container->geometry().top() >= mapToGlobal(QPoint(0, 0)).y();
        const QPoint at(r.left, below ? r.bottom : r.top - container->height());
        container->setGeometry(QRect(at, QSize(width, container->height())));
    }

    HWND m_hwnd;
    bool m_choosing = false;
    bool m_listReady = false;
    bool m_new = true;
};

// Whether the box's list is open, without making a list that never was.
bool listOpen(QComboBox* combo)
{
    auto* box = dynamic_cast<ComboWidget*>(combo);
    return box ? box->listOpen() : combo->view()->isVisible();
}

QAbstractItemView* listOf(QComboBox* combo)
{
    auto* box = dynamic_cast<ComboWidget*>(combo);
    return box ? box->list() : combo->view();
}

bool dropsDown(const WindowRecord* rec)
{
    return (rec->style & 3) != CBS_SIMPLE;
}

// The height of the closed box as Windows makes it: one line of its font
// with two pixels above and below, and the window's border.
// The height of a line of the box's font, as its QComboBox measures it.
int lineHeight(const ComboState* s, QComboBox* combo)
{
    return combo ? combo->fontMetrics().height() : QFontMetrics(QFontFromHFONT(s->font)).height();
}

int closedHeight(const WindowRecord* rec, QComboBox* combo)
{
    // An owner-drawn box is as high as its parent set the selection field.
    auto* s = controlOf<ComboState>(rec->hwnd);
    if (s && s->fieldHeight > 0)
        return s->fieldHeight + 2 + 2 * borderWidth(rec->style, rec->exStyle);
    return (s ? lineHeight(s, combo) : combo->fontMetrics().height()) + 4 + 2 * borderWidth(rec->style, rec->exStyle);
}

// Gives a drop-down box its closed height; a greater height it was given goes
// to its list (a smaller one leaves the list as it was).
void keepClosedHeight(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    auto* s = controlOf<ComboState>(hwnd);
    QComboBox* combo = s ? s->combo() : nullptr;
    if (!rec || (!combo && !(s && s->waiting)) || !rec->widget || !dropsDown(rec))
        return;
    RECT r;
    GetWindowRect(hwnd, &r);
    const int height = r.bottom - r.top;
    const int closed = closedHeight(rec, combo);
    if (height > closed)
        s->listHeight = height - closed;
    if (height != closed)
        SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, closed, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

// The QComboBox of a box: made with the window, or once a waiting box is needed.
ComboWidget* makeCombo(HWND hwnd, DWORD style)
{
    auto* combo = new ComboWidget(hwnd);
    combo->setStyle(listBelowStyle());
    // An entry field of its own, as setEditable would give it, without
    // making the list on the way. A Windows box never completes what is
    // typed from its list: the field gets no completer.
    if ((style & 3) != CBS_DROPDOWNLIST) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        combo->setAutoCompletion(false);
        QT_WARNING_POP
        combo->setLineEdit(new QLineEdit(combo));
    }
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFrame(false);
    QObject::connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), combo, [hwnd](int) {
        auto* s = controlOf<ComboState>(hwnd);
        if (s && !s->silent)
            notifyParent(hwnd, CBN_SELCHANGE);
    });
    if (QLineEdit* edit = combo->lineEdit())
        QObject::connect(edit, &QLineEdit::textEdited, edit, [hwnd](const QString&) { notifyParent(hwnd, CBN_EDITCHANGE); });
    return combo;
}

// While a box waits for its QComboBox its window stands in Qt's focus chain,
// so that Tab reaches it; the focus it takes makes the QComboBox.
void keepInQtFocusChain(WindowRecord* rec)
{
    rec->widget->setFocusPolicy((rec->style & WS_DISABLED) ? Qt::NoFocus : Qt::TabFocus);
}

void create(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    auto state = std::make_unique<ComboState>();
    state->hwnd = hwnd;
    // A drop-down list drawn by the style waits: most boxes of a form are
    // only looked at. Boxes with an entry field or drawn by their owner are
    // made at once.
    if ((rec->style & 3) == CBS_DROPDOWNLIST && !ownerDrawn(rec) && rec->widget) {
        state->waiting = true;
        rec->control = std::move(state);
        keepInQtFocusChain(rec);
        return;
    }
    ComboWidget* combo = makeCombo(hwnd, rec->style);
    installControl(hwnd, std::move(state), combo);
    combo->settle();
}

QWidget* ComboState::qtControl(HWND)
{
    if (!waiting)
        return qt.data();
    // The colour question below may destroy the box, and this state with it:
    // from there on only the handle is looked at.
    const HWND hwnd = this->hwnd;
    WindowRecord* rec = find(hwnd);
    if (!rec || !rec->widget)
        return nullptr;
    ComboWidget* combo = makeCombo(hwnd, rec->style);
    // What the box held goes over as it was, telling nobody.
    ++silent;
    for (int i = 0; i < texts.size(); ++i)
        combo->addItem(texts[i], values[i] ? QVariant(values[i]) : QVariant());
    combo->setCurrentIndex(current);
    --silent;
    waiting = false;
    texts.clear();
    values.clear();
    const bool focused = rec->widget->hasFocus();
    rec->widget->setFocusPolicy(Qt::NoFocus);
    adoptQtControl(hwnd, *this, combo);
    combo->settle();
    if (focused)
        combo->setFocus(Qt::OtherFocusReason);
    // It shows the colours the box showed at once.
    const QPointer<QComboBox> made = combo;
    applyCtlColor(hwnd, WM_CTLCOLORLISTBOX, combo, true);
    if (!made || !(rec = find(hwnd)) || !rec->widget)
        return nullptr;
    return combo;
}

// A waiting box paints itself as its QComboBox would: the style draws the
// frame and arrow, then the current row's text in the box's font.
void paintWaiting(HWND hwnd, ComboState* s)
{
    ControlPaint paint(hwnd);
    const HDC dc = paint.dc();
    WindowRecord* rec = paint.record();
    if (!rec)
        return;
    const CtlColors colors = askCtlColor(hwnd, WM_CTLCOLORLISTBOX, true);
    if (!(rec = find(hwnd)) || controlOf<ComboState>(hwnd) != s || !s->waiting)
        return;
    const bool enabled = !(rec->style & WS_DISABLED);
    if (!s->paletteKept || s->shownColors.text != colors.text || s->shownColors.back != colors.back) {
        QPalette made = rec->widget->palette();
        putCtlColors(made, colors, false);
        s->shownPalette = made;
        s->shownColors = colors;
        s->paletteKept = true;
    }
    QPalette& pal = s->shownPalette;
    const bool active = rec->widget->isActiveWindow();
    pal.setCurrentColorGroup(!enabled ? QPalette::Disabled : active ? QPalette::Active
                                                                    : QPalette::Inactive);
    const QFont font = QFontFromHFONT(s->font);
    QStyleOptionComboBox option;
    option.rect = QRect(QPoint(0, 0), rec->widget->contentsRect().size());
    option.palette = pal;
    option.fontMetrics = QFontMetrics(font);
    option.direction = rec->widget->layoutDirection();
    option.state = QStyle::State_None;
    if (enabled)
        option.state |= QStyle::State_Enabled;
    if (active)
        option.state |= QStyle::State_Active;
    if (rec->widget->window()->testAttribute(Qt::WA_KeyboardFocusChange))
        option.state |= QStyle::State_KeyboardFocusChange;
    option.editable = false;
    option.frame = false;
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    option.currentText = s->current >= 0 && s->current < s->texts.size() ? s->texts[s->current] : QString();
    QStyle* style = listBelowStyle();
    const int icon = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, nullptr);
    option.iconSize = QSize(icon, icon);
    gdi::paintOn(dc, [&](QPainter& p) {
        if (colors.back.isValid())
            p.fillRect(option.rect, pal.brush(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Button));
        p.setFont(font);
        p.setPen(pal.color(QPalette::Text));
        style->drawComplexControl(QStyle::CC_ComboBox, &option, &p, nullptr);
        if (s->current < 0)
            option.palette.setBrush(QPalette::ButtonText, option.palette.brush(QPalette::ButtonText).color().lighter());
        style->drawControl(QStyle::CE_ComboBoxLabel, &option, &p, nullptr);
    });
}

// The messages a waiting box answers from what it keeps, as its QComboBox
// would; any other makes the QComboBox first. True when answered.
bool waitingMessage(HWND hwnd, WindowRecord* rec, ComboState* s, UINT message, WPARAM wParam, LPARAM lParam,
                    LRESULT& result)
{
    const int index = int(INT_PTR(wParam));
    const int count = s->texts.size();
    const bool valid = index >= 0 && index < count;
    // As QComboBox keeps its current row: the first row into an empty box
    // becomes current, rows before it shift it, removing it takes its neighbour.
    const auto insert = [&](int at, const QString& text) {
        s->texts.insert(at, text);
        s->values.insert(at, 0);
        if (s->texts.size() == 1)
            s->current = 0;
        else if (s->current >= at)
            ++s->current;
    };
    switch (message) {
    case CB_ADDSTRING: {
        const QString text = stringArg(lParam);
        int at = count;
        if (rec->style & CBS_SORT) {
            at = 0;
            while (at < count && s->texts[at].compare(text, Qt::CaseInsensitive) <= 0)
                ++at;
        }
        insert(at, text);
        result = at;
        return true;
    }
    case CB_INSERTSTRING: {
        if (index > count) {
            result = CB_ERR;
            return true;
        }
        const int at = index < 0 ? count : index;
        insert(at, stringArg(lParam));
        result = at;
        return true;
    }
    case CB_DELETESTRING:
        if (!valid) {
            result = CB_ERR;
            return true;
        }
        s->texts.removeAt(index);
        s->values.remove(index);
        if (s->texts.isEmpty())
            s->current = -1;
        else if (index < s->current)
            --s->current;
        else if (index == s->current)
            s->current = std::min(int(s->texts.size()) - 1, index);
        result = s->texts.size();
        return true;
    case CB_RESETCONTENT:
        s->texts.clear();
        s->values.clear();
        s->current = -1;
        result = CB_OKAY;
        return true;
    case CB_GETCOUNT: result = count; return true;
    case CB_GETCURSEL: result = s->current >= 0 ? s->current : CB_ERR; return true;
    case CB_SETCURSEL:
        s->current = valid ? index : -1;
        result = valid ? index : CB_ERR;
        return true;
    case CB_GETLBTEXT: {
        if (!valid || !lParam) {
            result = CB_ERR;
            return true;
        }
        const std::wstring w = s->texts[index].toStdWString();
        std::memcpy(reinterpret_cast<LPWSTR>(lParam), w.c_str(), (w.size() + 1) * sizeof(wchar_t));
        result = LRESULT(w.size());
        return true;
    }
    case CB_GETLBTEXTLEN: result = valid ? s->texts[index].size() : CB_ERR; return true;
    case CB_GETITEMDATA: result = valid ? LRESULT(s->values[index]) : CB_ERR; return true;
    case CB_SETITEMDATA:
        if (valid)
            s->values[index] = qlonglong(lParam);
        result = valid ? CB_OKAY : CB_ERR;
        return true;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
        const int found = findString(s->texts, index, stringArg(lParam), message == CB_FINDSTRINGEXACT);
        if (found >= 0 && message == CB_SELECTSTRING)
            s->current = found;
        result = found >= 0 ? found : CB_ERR;
        return true;
    }
    case CB_GETMINVISIBLE: result = s->minVisible > 0 ? s->minVisible : 10; return true;
    case CB_GETITEMHEIGHT:
        if (index != -1)
            return false;
        result = s->fieldHeight > 0 ? s->fieldHeight : lineHeight(s, nullptr) + 2;
        return true;
    case CB_GETDROPPEDSTATE: result = FALSE; return true;
    case WM_SETTEXT: {
        DefWindowProcW(hwnd, message, wParam, lParam);
        const int found = findString(s->texts, -1, stringArg(lParam), true);
        if (found >= 0)
            s->current = found;
        result = found >= 0 ? TRUE : CB_ERR;
        if (WindowRecord* r = find(hwnd); r && r->widget)
            r->widget->update();
        return true;
    }
    case WM_GETTEXT:
        result = copyText(s->current >= 0 ? s->texts[s->current] : QString(), reinterpret_cast<LPWSTR>(lParam), int(wParam));
        return true;
    case WM_GETTEXTLENGTH: result = s->current >= 0 ? s->texts[s->current].size() : 0; return true;
    case WM_GETDLGCODE: result = DLGC_WANTARROWS | DLGC_WANTCHARS; return true;
    case WM_ENABLE:
        commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLORLISTBOX, result);
        if (WindowRecord* r = find(hwnd); r && r->widget)
            keepInQtFocusChain(r);
        return true;
    case WM_PAINT:
        paintWaiting(hwnd, s);
        result = 0;
        return true;
    default:
        // The rest needs no QComboBox, or makes it first (needsCombo).
        return false;
    }
}

// Whether a message needs the waiting box's QComboBox: what the box does not
// answer from what it keeps, and what only the QComboBox can handle.
bool needsCombo(UINT message)
{
    switch (message) {
    case WM_SETFOCUS:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
    case CB_SHOWDROPDOWN:
    case CB_GETITEMHEIGHT:
        return true;
    default:
        return false;
    }
}

} // namespace

LRESULT ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return 0;
    if (message == WM_CREATE) {
        create(hwnd);
        return 0;
    }
    auto* s = controlOf<ComboState>(hwnd);
    if (s && s->waiting) {
        LRESULT answer = 0;
        if (waitingMessage(hwnd, rec, s, message, wParam, lParam, answer))
            return answer;
        if (needsCombo(message)) {
            s->qtControl(hwnd);
            if (controlOf<ComboState>(hwnd) != s || !(rec = find(hwnd)))
                return 0;
        }
    }
    QComboBox* combo = s ? s->combo() : nullptr;
    const int index = int(INT_PTR(wParam));
    const bool valid = combo && index >= 0 && index < combo->count();
    // Without CBS_HASSTRINGS an owner-drawn box keeps the caller's value, not a text.
    const bool keepsStrings = !ownerDrawn(rec) || (rec->style & CBS_HASSTRINGS);
    LRESULT result = 0;
    switch (message) {
    case CB_ADDSTRING: {
        if (!combo)
            return CB_ERR;
        if (!keepsStrings) {
            ++s->silent;
            combo->addItem(QString(), qlonglong(lParam));
            --s->silent;
            return combo->count() - 1;
        }
        const QString text = stringArg(lParam);
        int at = combo->count();
        if (rec->style & CBS_SORT) {
            const QStringList items = s->items();
            at = 0;
            while (at < items.size() && items[at].compare(text, Qt::CaseInsensitive) <= 0)
                ++at;
        }
        ++s->silent;
        combo->insertItem(at, text);
        --s->silent;
        return at;
    }
    case CB_INSERTSTRING: {
        if (!combo || index > combo->count())
            return CB_ERR;
        const int at = index < 0 ? combo->count() : index;
        ++s->silent;
        if (keepsStrings)
            combo->insertItem(at, stringArg(lParam));
        else
            combo->insertItem(at, QString(), qlonglong(lParam));
        --s->silent;
        return at;
    }
    case CB_SETMINVISIBLE:
        if (!s || int(wParam) < 1)
            return FALSE;
        s->minVisible = int(wParam);
        return TRUE;
    case CB_GETMINVISIBLE: return s && s->minVisible > 0 ? s->minVisible : (combo ? combo->maxVisibleItems() : 0);
    case CB_SETDROPPEDWIDTH:
        if (!s)
            return CB_ERR;
        s->droppedWidth = int(wParam);
        return s->droppedWidth;
    case CB_GETDROPPEDWIDTH: {
        RECT r;
        if (!s || !GetWindowRect(hwnd, &r))
            return CB_ERR;
        return std::max<int>(s->droppedWidth, r.right - r.left);
    }
    case CB_SETITEMHEIGHT:
        // -1: the selection field; otherwise the list rows.
        if (!s || int(lParam) <= 0 || int(lParam) > 255)
            return CB_ERR;
        if (index == -1) {
            s->fieldHeight = int(lParam);
            keepClosedHeight(hwnd);
        } else {
            s->itemHeight = int(lParam);
        }
        return CB_OKAY;
    case CB_GETITEMHEIGHT:
        if (!combo)
            return CB_ERR;
        if (index == -1)
            return s->fieldHeight > 0 ? s->fieldHeight : combo->fontMetrics().height() + 2;
        return s->itemHeight > 0 ? s->itemHeight : std::max(1, listOf(combo)->sizeHintForRow(0));
    case WM_KEYDOWN:
        // In the open list Return chooses the row the keys reached and
        // Escape keeps the old one; either closes the list.
        if ((wParam == WPARAM(VK_RETURN) || wParam == WPARAM(VK_ESCAPE)) && combo && listOpen(combo)) {
            if (auto* box = dynamic_cast<ComboWidget*>(combo))
                box->closeList(wParam == WPARAM(VK_RETURN));
            return 0;
        }
        // F4 opens and closes the list, as Alt+Up and Alt+Down do.
        if (wParam == WPARAM(VK_F4) && combo && dropsDown(rec)) {
            if (listOpen(combo))
                combo->hidePopup();
            else
                combo->showPopup();
            return 0;
        }
        if (commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLOREDIT, result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case CB_DELETESTRING:
        if (!valid)
            return CB_ERR;
        ++s->silent;
        combo->removeItem(index);
        --s->silent;
        return combo->count();
    case CB_GETCOUNT:
        return combo ? combo->count() : 0;
    case CB_GETCURSEL:
        return combo && combo->currentIndex() >= 0 ? combo->currentIndex() : CB_ERR;
    case CB_SETCURSEL:
        if (!combo)
            return CB_ERR;
        ++s->silent;
        combo->setCurrentIndex(valid ? index : -1);
        if (!valid && combo->isEditable())
            combo->clearEditText();
        --s->silent;
        return valid ? index : CB_ERR;
    case CB_GETLBTEXT: {
        if (!valid || !lParam)
            return CB_ERR;
        if (!keepsStrings) {
            *reinterpret_cast<ULONG_PTR*>(lParam) = ULONG_PTR(combo->itemData(index).toULongLong());
            return sizeof(ULONG_PTR);
        }
        const std::wstring w = combo->itemText(index).toStdWString();
        std::memcpy(reinterpret_cast<LPWSTR>(lParam), w.c_str(), (w.size() + 1) * sizeof(wchar_t));
        return LRESULT(w.size());
    }
    case CB_GETLBTEXTLEN:
        return valid ? combo->itemText(index).size() : CB_ERR;
    case CB_RESETCONTENT:
        if (combo) {
            ++s->silent;
            combo->clear();
            --s->silent;
        }
        return CB_OKAY;
    case CB_SHOWDROPDOWN:
        if (combo) {
            if (wParam)
                combo->showPopup();
            else
                combo->hidePopup();
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return combo && listOpen(combo) ? TRUE : FALSE;
    case CB_GETITEMDATA:
        return valid ? LRESULT(combo->itemData(index).toLongLong()) : CB_ERR;
    case CB_SETITEMDATA:
        if (!valid)
            return CB_ERR;
        combo->setItemData(index, qlonglong(lParam));
        return CB_OKAY;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
        if (!combo)
            return CB_ERR;
        const int found = findString(s->items(), index, stringArg(lParam), message == CB_FINDSTRINGEXACT);
        if (found >= 0 && message == CB_SELECTSTRING) {
            ++s->silent;
            combo->setCurrentIndex(found);
            --s->silent;
        }
        return found >= 0 ? found : CB_ERR;
    }
    case CB_LIMITTEXT:
        if (combo && combo->lineEdit())
            combo->lineEdit()->setMaxLength(wParam ? int(std::min<WPARAM>(wParam, 0x7FFFFFFF)) : 0x7FFFFFFF);
        return TRUE;
    case CB_GETEDITSEL: {
        QLineEdit* edit = combo ? combo->lineEdit() : nullptr;
        if (!edit)
            return CB_ERR;
        const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        const int end = edit->hasSelectedText() ? start + edit->selectedText().size() : start;
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = DWORD(start);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = DWORD(end);
        return MAKELONG(WORD(start), WORD(end));
    }
    case CB_SETEDITSEL: {
        QLineEdit* edit = combo ? combo->lineEdit() : nullptr;
        if (!edit)
            return CB_ERR;
        const int start = short(LOWORD(lParam));
        int end = short(HIWORD(lParam));
        if (start < 0) {
            edit->deselect();
            return TRUE;
        }
        if (end < 0 || end > edit->text().size())
            end = edit->text().size();
        edit->setSelection(start, end - start);
        return TRUE;
    }
    case WM_SETTEXT: {
        DefWindowProcW(hwnd, message, wParam, lParam);
        if (!combo)
            return TRUE;
        const QString text = stringArg(lParam);
        if (combo->isEditable()) {
            combo->setEditText(text);
            return TRUE;
        }
        const int found = findString(s->items(), -1, text, true);
        if (found < 0)
            return CB_ERR;
        ++s->silent;
        combo->setCurrentIndex(found);
        --s->silent;
        return TRUE;
    }
    case WM_GETTEXT:
        return copyText(combo ? combo->currentText() : QString(), reinterpret_cast<LPWSTR>(lParam), int(wParam));
    case WM_GETTEXTLENGTH:
        return combo ? combo->currentText().size() : 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        // From the inner edit and list: the combo box's parent decides.
        return rec->parent ? SendMessageW(rec->parent, message, wParam, reinterpret_cast<LPARAM>(hwnd)) : 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS | (combo && combo->isEditable() ? DLGC_HASSETSEL : 0);
        // An open list keeps Return and Escape: they choose or close.
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg && msg->message == WM_KEYDOWN && (msg->wParam == WPARAM(VK_RETURN) || msg->wParam == WPARAM(VK_ESCAPE)) && combo && listOpen(combo))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SIZE:
        keepClosedHeight(hwnd);
        return 0;
    case WM_SETFONT:
        commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLOREDIT, result);
        keepClosedHeight(hwnd);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+Up and Alt+Down open and close the list.
        if (combo && (wParam == WPARAM(VK_UP) || wParam == WPARAM(VK_DOWN)) && dropsDown(rec)) {
            if (listOpen(combo))
                combo->hidePopup();
            else
                combo->showPopup();
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case CB_GETDROPPEDCONTROLRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || !GetWindowRect(hwnd, r))
            return CB_ERR;
        if (s && dropsDown(rec))
            r->bottom += s->listHeight;
        return CB_OKAY;
    }
    case EM_SETSEL:
        // The dialog manager selects the text of the box's edit field.
        return ComboBoxProc(hwnd, CB_SETEDITSEL, 0, MAKELPARAM(WORD(wParam), WORD(lParam)));
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        notifyParent(hwnd, message == WM_SETFOCUS ? CBN_SETFOCUS : CBN_KILLFOCUS);
        return 0;
    case WM_PAINT: {
        applyCtlColor(hwnd, combo && combo->isEditable() ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX, combo, true);
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        if (commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLOREDIT, result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace w32
