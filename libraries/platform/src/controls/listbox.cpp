// The "ListBox" class on QListWidget: single, multiple (LBS_MULTIPLESEL) or
// no selection (LBS_NOSEL), texts with tab stops (LBS_USETABSTOPS), and owner
// drawing (LBS_OWNERDRAWFIXED), where the parent draws every row on
// WM_DRAWITEM into a context over the row. The parent hears of the user's
// selection changes only.
#include "controls/control.h"
#include "gdi/gdi.h"
#include "user/shimwidget.h"

#include <platform/qtwindow.h>
#include <platform/wingdi.h>

#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <cstring>

namespace w32 {

namespace {

// Turns list box messages into calls on a QListWidget and turns the widget's signals back into
// notifications to the parent. ListBoxProc() builds the control on WM_CREATE; later messages find
// the same per-window state again through the window handle. Rows live as widget items, with the
// caller's value under Qt::UserRole, while height, extent and tab stops live in the state and are
// read by the delegate whenever it measures or paints. Changes made by messages raise the silent
// counter around the Qt call, so that selectionChanged stays quiet for them.
struct ListState : Control
{
    // Null when qt holds no QListWidget, so callers test the result before use.
    QListWidget* list() const { return qobject_cast<QListWidget*>(qt.data()); }
    // Copies the texts in row order for sorting and searching; empty when there is no list.
    QStringList items() const
    {
        QStringList out;
        if (QListWidget* l = list())
            for (int i = 0; i < l->count(); ++i)
                out << l->item(i)->text();
        return out;
    }
    // Set from the parent's WM_MEASUREITEM answer or by LB_SETITEMHEIGHT, and read through
    // rowHeight().
    int itemHeight = 0;       // 0: from the font
    int horizontalExtent = 0; // width that the horizontal scroll bar reaches
    QVector<int> tabStops;    // in dialog units; empty: every 32
};

ListState* stateOf(HWND hwnd)
{
    return controlOf<ListState>(hwnd);
}

DWORD styleOf(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    return rec ? rec->style : 0;
}

// Variable-height lists count as owner drawn too, but all their rows share the one height that
// create() asks for.
bool ownerDrawn(DWORD style)
{
    return style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
}

bool multiple(DWORD style)
{
    return style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
}

// The one source of row height for painting, WM_MEASUREITEM and LB_GETITEMHEIGHT. An explicit
// height wins; otherwise the current font decides, so a font change alters the result only while
// itemHeight is 0.
int rowHeight(HWND hwnd)
{
    ListState* s = stateOf(hwnd);
    if (s && s->itemHeight > 0)
        return s->itemHeight;
    return QFontMetrics(QFontFromHFONT(s ? s->font : nullptr)).height();
}

// Draws the rows: the parent's drawing for owner-drawn lists, else the text
// with its tabs expanded to the tab stops.
class RowDelegate : public QStyledItemDelegate
{
public:
    RowDelegate(HWND hwnd, QObject* parent) : QStyledItemDelegate(parent), m_hwnd(hwnd) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ListState* s = stateOf(m_hwnd);
        // A set extent replaces the text's own width, which is what gives the horizontal scroll
        // bar its range; 0 goes back to the measured width.
        const int width = s && s->horizontalExtent > 0 ? s->horizontalExtent : QStyledItemDelegate::sizeHint(option, index).width();
        return QSize(width, rowHeight(m_hwnd));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        WindowRecord* rec = find(m_hwnd);
        ListState* s = stateOf(m_hwnd);
        if (!rec || !s)
            return;
        const bool selected = option.state & QStyle::State_Selected;
        // Qt's item focus alone is not enough: the window must also be the one GetFocus() reports.
        // The WM_SETFOCUS and WM_KILLFOCUS cases repaint the viewport for this reason.
        const bool focused = (option.state & QStyle::State_HasFocus) && GetFocus() == m_hwnd;
        if (ownerDrawn(rec->style)) {
            drawByParent(painter, option, index, rec, s, selected, focused);
            return;
        }
        const QColor back = gdi::colorOf(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        // Unselected rows take background and text colour from the option's palette, so colours
        // set on the widget show; only selected rows use the system highlight colours.
        painter->fillRect(option.rect, selected ? back : option.palette.color(QPalette::Base));
        painter->setPen(selected ? gdi::colorOf(GetSysColor(COLOR_HIGHLIGHTTEXT)) : option.palette.color(QPalette::Text));
        painter->setFont(QFontFromHFONT(s->font));
        QTextOption text(Qt::AlignLeft | Qt::AlignVCenter);
        text.setWrapMode(QTextOption::NoWrap);
        if (rec->style & LBS_USETABSTOPS) {
            // Dialog units: four to the average character.
            const qreal unit = QFontMetricsF(QFontFromHFONT(s->font)).averageCharWidth() / 4.0;
            QList<qreal> stops;
            // With an average character width of 8 pixels a unit is 2 pixels, so the default stops
            // fall every 64 pixels.
            if (s->tabStops.isEmpty())
                text.setTabStopDistance(32 * unit);
            for (int stop : s->tabStops)
                stops << stop * unit;
            // A single stop is a repeating distance, not one position: with 2-pixel units, 40
            // gives tabs every 80 pixels, while 40 and 100 give fixed stops at 80 and 200.
            if (s->tabStops.size() == 1)
                text.setTabStopDistance(s->tabStops.first() * unit);
            else if (!stops.isEmpty())
                text.setTabArray(stops);
        }
        painter->drawText(QRectF(option.rect.adjusted(2, 0, 0, 0)), index.data().toString(), text);
        if (focused)
            DrawFocusRectOn(painter, option.rect);
    }

private:
    static void DrawFocusRectOn(QPainter* painter, const QRect& rect)
    {
        painter->save();
        painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so both are
        // reduced by one to keep the dots inside the row.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

    // Fills a DRAWITEMSTRUCT and sends WM_DRAWITEM synchronously, so the context and the structure
    // need to live only until SendMessageW() returns. Without a parent the row is left undrawn.
    void drawByParent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, WindowRecord* rec,
                      ListState* s, bool selected, bool focused) const
    {
        if (!rec->parent)
            return;
        QListWidget* list = s->list();
        // Qt gives row rectangles relative to the viewport, but the parent expects them relative
        // to the list window; the offset converts between the two.
        const QPoint offset = list ? list->viewport()->geometry().topLeft() : QPoint();
        const QRect r = option.rect.translated(offset);
        HDC dc = gdi::createPaintDC(painter, m_hwnd, rec->widget ? rec->widget->size() : QSize());
        if (s->font)
            SelectObject(dc, s->font);
        painter->save();
        // Undoes the offset for the drawing itself. With the viewport at (3, 2), a row at (0, 20)
        // is reported at (3, 22), and the shift by (-3, -2) brings it back to (0, 20) on the
        // painter.
        painter->translate(-offset);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTBOX;
        dis.CtlID = UINT(rec->id);
        dis.itemID = UINT(index.row());
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (selected ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) | (list && !list->isEnabled() ? ODS_DISABLED : 0);
        dis.hwndItem = m_hwnd;
        dis.hDC = dc;
        // Right and bottom are exclusive in a RECT, so they are built from width and height;
        // QRect::right() would be one less.
        dis.rcItem = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        dis.itemData = ULONG_PTR(index.data(Qt::UserRole).toULongLong());
        SendMessageW(rec->parent, WM_DRAWITEM, WPARAM(rec->id), reinterpret_cast<LPARAM>(&dis));
        painter->restore();
        gdi::destroyDC(dc);
    }

    // Kept as a handle and looked up on each call, since the delegate is made before the window's
    // state is installed.
    HWND m_hwnd;
};

// The styles are tested by precedence: LBS_NOSEL beats LBS_EXTENDEDSEL, which beats
// LBS_MULTIPLESEL. Runs at creation and again on WM_STYLECHANGED.
void applySelectionMode(HWND hwnd)
{
    ListState* s = stateOf(hwnd);
    QListWidget* list = s ? s->list() : nullptr;
    if (!list)
        return;
    const DWORD style = styleOf(hwnd);
    if (style & LBS_NOSEL)
        list->setSelectionMode(QAbstractItemView::NoSelection);
    else if (style & LBS_EXTENDEDSEL)
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (style & LBS_MULTIPLESEL)
        list->setSelectionMode(QAbstractItemView::MultiSelection);
    else
        list->setSelectionMode(QAbstractItemView::SingleSelection);
}

// Builds the widget, connects its signals, installs the state and only then applies the selection
// mode, because applySelectionMode() finds the list through that state.
void create(HWND hwnd)
{
    auto* list = new QListWidget;
    list->setFrameShape(QFrame::NoFrame);
    // Holds because rowHeight() gives every row the same height; Qt can then measure one row
    // instead of all.
    list->setUniformItemSizes(true);
    list->setItemDelegate(new RowDelegate(hwnd, list));
    WindowRecord* rec = find(hwnd);
    list->setVerticalScrollBarPolicy((rec->style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy((rec->style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // State and record are looked up when the signal fires, so a window without them is ignored
    // and a later change of LBS_NOTIFY takes effect.
    const auto selectionChanged = [hwnd] {
        auto* s = stateOf(hwnd);
        WindowRecord* r = find(hwnd);
        if (s && r && !s->silent && (r->style & LBS_NOTIFY))
            notifyParent(hwnd, LBN_SELCHANGE);
    };
    // With multiple selection, rows can be switched on and off without the current row being the
    // selection, so the selection signal is used; with single selection a change of current row is
    // the change to report.
    if (multiple(rec->style))
        QObject::connect(list, &QListWidget::itemSelectionChanged, list, selectionChanged);
    else
        QObject::connect(list, &QListWidget::currentRowChanged, list, selectionChanged);
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [hwnd](QListWidgetItem*) {
        WindowRecord* r = find(hwnd);
        if (r && (r->style & LBS_NOTIFY))
            notifyParent(hwnd, LBN_DBLCLK);
    });
    installControl(hwnd, std::make_unique<ListState>(), list);
    applySelectionMode(hwnd);
    // An owner-drawn list asks its parent for the height of its rows.
    if (ownerDrawn(rec->style) && rec->parent) {
        MEASUREITEMSTRUCT measure{};
        measure.CtlType = ODT_LISTBOX;
        measure.CtlID = UINT(rec->id);
        // The font's height goes in as the default, so a parent that leaves the field alone gets
        // rows of that height.
        measure.itemHeight = UINT(rowHeight(hwnd));
        SendMessageW(rec->parent, WM_MEASUREITEM, WPARAM(rec->id), reinterpret_cast<LPARAM>(&measure));
        // The state is looked up again because the parent's handler ran in between and may have
        // changed or destroyed the window.
        if (ListState* s = stateOf(hwnd); s && int(measure.itemHeight) > 0)
            s->itemHeight = int(measure.itemHeight);
    }
}

// Inserts a row without notifying the parent and returns the row it landed on. An index outside 0
// to count appends, which is how -1 means the end. The caller's value is stored only if withData
// is set; otherwise the item data reads as 0.
int insertAt(ListState* s, int index, const QString& text, LPARAM data, bool withData)
{
    QListWidget* l = s->list();
    if (index < 0 || index > l->count())
        index = l->count();
    ++s->silent;
    auto* item = new QListWidgetItem(text);
    if (withData)
        item->setData(Qt::UserRole, qlonglong(data));
    l->insertItem(index, item);
    --s->silent;
    return index;
}

// Makes the view ask the delegate for sizes again and repaint; needed after a change to height,
// extent, tab stops or font, since Qt does not see those fields. The state must not be null.
void relayout(ListState* s)
{
    if (QListWidget* l = s->list()) {
        l->doItemsLayout();
        l->viewport()->update();
    }
}

} // namespace

LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return 0;
    // Handled before the state is looked up, because create() is what installs it.
    if (message == WM_CREATE) {
        create(hwnd);
        return 0;
    }
    auto* s = stateOf(hwnd);
    QListWidget* list = s ? s->list() : nullptr;
    LRESULT result = 0;
    // Many messages carry the row in wParam; the signed cast keeps -1 as -1. LB_SETSEL,
    // LB_GETSELITEMS and others use wParam differently and do not rely on this value.
    const int index = int(INT_PTR(wParam));
    const bool valid = list && index >= 0 && index < list->count();
    // Without LBS_HASSTRINGS an owner-drawn list keeps the caller's value, not a text.
    const bool keepsStrings = !ownerDrawn(rec->style) || (rec->style & LBS_HASSTRINGS);
    switch (message) {
    case LB_ADDSTRING: {
        if (!list)
            return LB_ERR;
        const QString text = keepsStrings ? stringArg(lParam) : QString();
        int at = list->count();
        if ((rec->style & LBS_SORT) && keepsStrings) {
            const QStringList items = s->items();
            at = 0;
            // Equal texts are passed over, so a new one goes after them: adding "PEAR" to "Apple",
            // "pear" gives row 2. The scan relies on the rows being in order already.
            while (at < items.size() && items[at].compare(text, Qt::CaseInsensitive) <= 0)
                ++at;
        }
        return insertAt(s, at, text, lParam, !keepsStrings);
    }
    case LB_INSERTSTRING:
        // Only an index past the end is refused; a negative one goes on to insertAt(), which
        // appends. LBS_SORT is not applied here.
        if (!list || index > list->count())
            return LB_ERR;
        return insertAt(s, index, keepsStrings ? stringArg(lParam) : QString(), lParam, !keepsStrings);
    case LB_DELETESTRING:
        if (!valid)
            return LB_ERR;
        ++s->silent;
        // takeItem() hands the item over to the caller, so it must be deleted here.
        delete list->takeItem(index);
        --s->silent;
        return list->count();
    case LB_RESETCONTENT:
        if (list) {
            ++s->silent;
            list->clear();
            --s->silent;
        }
        return 0;
    case LB_SETCURSEL:
        if (!list || multiple(rec->style))
            return LB_ERR;
        ++s->silent;
        if (valid) {
            list->setCurrentRow(index);
        } else {
            // An index out of range, including -1, clears the selection, and the answer is LB_ERR
            // even when clearing was intended.
            list->setCurrentRow(-1);
            list->clearSelection();
        }
        --s->silent;
        return valid ? index : LB_ERR;
    case LB_GETCURSEL: {
        if (!list)
            return LB_ERR;
        const int row = list->currentRow();
        // With multiple selection this is the caret row, selected or not. With single selection
        // the current row counts only if it is also selected, as LB_SETCARETINDEX can move it
        // without selecting.
        if (multiple(rec->style))
            return row;
        return row >= 0 && list->item(row)->isSelected() ? row : LB_ERR;
    }
    case LB_SETSEL: {
        // The selection of one row, or with -1 of every row; multiple selection only.
        if (!list || !multiple(rec->style))
            return LB_ERR;
        // The parameters are swapped compared with most messages: lParam is the row and wParam the
        // on or off flag.
        const int row = int(INT_PTR(lParam));
        if (row != -1 && (row < 0 || row >= list->count()))
            return LB_ERR;
        ++s->silent;
        if (row == -1) {
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setSelected(wParam != 0);
        } else {
            list->item(row)->setSelected(wParam != 0);
        }
        --s->silent;
        return LB_OKAY;
    }
    case LB_GETSEL:
        return valid ? (list->item(index)->isSelected() ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT: {
        if (!list || !multiple(rec->style))
            return LB_ERR;
        int n = 0;
        for (int i = 0; i < list->count(); ++i)
            n += list->item(i)->isSelected() ? 1 : 0;
        return n;
    }
    case LB_GETSELITEMS: {
        if (!list || !multiple(rec->style) || !lParam)
            return LB_ERR;
        auto* rows = reinterpret_cast<int*>(lParam);
        int n = 0;
        // wParam is the capacity of the caller's array. With rows 1, 3 and 4 selected and room for
        // 2, it writes 1 and 3 and returns 2.
        for (int i = 0; i < list->count() && n < int(wParam); ++i)
            if (list->item(i)->isSelected())
                rows[n++] = i;
        return n;
    }
    case LB_SETCARETINDEX:
        if (!valid)
            return LB_ERR;
        ++s->silent;
        // NoUpdate moves the current row while leaving the selection as it is.
        list->setCurrentRow(index, QItemSelectionModel::NoUpdate);
        --s->silent;
        return LB_OKAY;
    case LB_GETCARETINDEX:
        if (!list || list->count() == 0)
            return LB_ERR;
        // A filled list without a current row reports row 0 as its caret.
        return list->currentRow() >= 0 ? list->currentRow() : 0;
    case LB_SETITEMHEIGHT:
        // Heights up to 255 are accepted; 0 is valid and returns the rows to the font's height.
        if (!s || LOWORD(lParam) > 255)
            return LB_ERR;
        s->itemHeight = int(LOWORD(lParam));
        relayout(s);
        return LB_OKAY;
    case LB_GETITEMHEIGHT: return rowHeight(hwnd);
    case LB_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!valid || !r)
            return LB_ERR;
        // visualItemRect() is relative to the viewport, so it is moved into window coordinates, as
        // in drawByParent().
        const QRect q = list->visualItemRect(list->item(index)).translated(list->viewport()->geometry().topLeft());
        *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        if (!list)
            return MAKELONG(0xFFFF, 1);
        // The coordinates are signed: 0xFFFF must read as -1, not 65535, for points left of or
        // above the window.
        const QPoint p(short(LOWORD(lParam)), short(HIWORD(lParam)));
        QListWidgetItem* item = list->itemAt(p - list->viewport()->geometry().topLeft());
        // The high word tells whether the point missed the rows. A miss in a list of five gives
        // row 4 with 1; an empty list gives row 0 with 1.
        return item ? MAKELONG(WORD(list->row(item)), 0) : MAKELONG(WORD(std::max(0, list->count() - 1)), 1);
    }
    case LB_SETHORIZONTALEXTENT:
        if (s) {
            s->horizontalExtent = int(wParam);
            relayout(s);
        }
        return 0;
    case LB_GETHORIZONTALEXTENT: return s ? s->horizontalExtent : 0;
    case LB_SETTABSTOPS: {
        if (!s || !(rec->style & LBS_USETABSTOPS))
            return FALSE;
        s->tabStops.clear();
        const auto* stops = reinterpret_cast<const int*>(lParam);
        // A null pointer or a count of 0 leaves the list of stops empty, which brings back the
        // default spacing in paint().
        for (int i = 0; stops && i < int(wParam); ++i)
            s->tabStops << stops[i];
        relayout(s);
        return TRUE;
    }
    case LB_GETTEXT: {
        if (!valid || !lParam)
            return LB_ERR;
        // A list without strings answers with the stored value, so the buffer must hold a
        // ULONG_PTR rather than characters.
        if (!keepsStrings) {
            *reinterpret_cast<ULONG_PTR*>(lParam) = ULONG_PTR(list->item(index)->data(Qt::UserRole).toULongLong());
            return sizeof(ULONG_PTR);
        }
        const std::wstring w = list->item(index)->text().toStdWString();
        // No buffer size is passed, so the caller must provide LB_GETTEXTLEN plus one characters.
        // "abc" copies four characters with the terminator and returns 3.
        std::memcpy(reinterpret_cast<LPWSTR>(lParam), w.c_str(), (w.size() + 1) * sizeof(wchar_t));
        return LRESULT(w.size());
    }
    case LB_GETTEXTLEN:
        if (!valid)
            return LB_ERR;
        // Measured on the wide string, as in LB_GETTEXT, because its length can differ from the
        // QString's where wchar_t holds a whole code point.
        return keepsStrings ? list->item(index)->text().toStdWString().size() : sizeof(ULONG_PTR);
    case LB_GETCOUNT:
        return list ? list->count() : 0;
    case LB_SELECTSTRING:
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
        if (!list || !keepsStrings)
            return LB_ERR;
        // The three messages share one search; only LB_FINDSTRINGEXACT sets the last argument, and
        // only LB_SELECTSTRING goes on to move the selection.
        const int found = findString(s->items(), index, stringArg(lParam), message == LB_FINDSTRINGEXACT);
        if (found < 0)
            return LB_ERR;
        if (message == LB_SELECTSTRING) {
            if (multiple(rec->style))
                return LB_ERR;
            ++s->silent;
            list->setCurrentRow(found);
            --s->silent;
        }
        return found;
    }
    case LB_GETITEMDATA:
        return valid ? LRESULT(list->item(index)->data(Qt::UserRole).toLongLong()) : LB_ERR;
    case LB_SETITEMDATA:
        if (!valid)
            return LB_ERR;
        // The same slot holds the value of a list without strings, so setting it there also
        // changes what LB_GETTEXT returns.
        list->item(index)->setData(Qt::UserRole, qlonglong(lParam));
        return 0;
    case LB_GETTOPINDEX: {
        if (!list || list->count() == 0)
            return 0;
        // Looks up the row just inside the viewport's top left corner; with no row there, row()
        // gives -1 and the answer becomes 0.
        const int row = list->row(list->itemAt(2, 2));
        return row < 0 ? 0 : row;
    }
    case LB_SETTOPINDEX:
        if (!valid)
            return LB_ERR;
        list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
        return 0;
    case WM_STYLECHANGED:
        applySelectionMode(hwnd);
        return 0;
    case WM_GETDLGCODE:
        // Asks a dialog to leave arrow keys and characters to the list instead of using them for
        // navigation.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (list)
            list->viewport()->update();
        if (rec->style & LBS_NOTIFY)
            notifyParent(hwnd, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    case WM_SETFONT:
        // The font must be stored before relayout(), which measures the rows with it.
        commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLORLISTBOX, result);
        if (s)
            relayout(s);
        return 0;
    default:
        // Shared control messages are tried first; what they do not handle goes to the default
        // window procedure.
        if (commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLORLISTBOX, result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace w32
