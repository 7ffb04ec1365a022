// The "ListBox" class on QListWidget.
#include "controls/control.h"
#include "user/shimwidget.h"

#include <QListWidget>

#include <cstring>

namespace w32 {

namespace {

struct ListState : Control {
    QListWidget* list() const { return qobject_cast<QListWidget*>(qt.data()); }
    QStringList items() const
    {
        QStringList out;
        if (QListWidget* l = list())
            for (int i = 0; i < l->count(); ++i)
                out << l->item(i)->text();
        return out;
    }
};

void create(HWND hwnd)
{
    auto* list = new QListWidget;
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    WindowRecord* rec = find(hwnd);
    list->setVerticalScrollBarPolicy((rec->style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    QObject::connect(list, &QListWidget::currentRowChanged, list, [hwnd](int) {
        auto* s = controlOf<ListState>(hwnd);
        WindowRecord* r = find(hwnd);
        if (s && r && !s->silent && (r->style & LBS_NOTIFY))
            notifyParent(hwnd, LBN_SELCHANGE);
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [hwnd](QListWidgetItem*) {
        WindowRecord* r = find(hwnd);
        if (r && (r->style & LBS_NOTIFY))
            notifyParent(hwnd, LBN_DBLCLK);
    });
    installControl(hwnd, std::make_unique<ListState>(), list);
}

int insertAt(ListState* s, int index, const QString& text)
{
    QListWidget* l = s->list();
    if (index < 0 || index > l->count())
        index = l->count();
    ++s->silent;
    l->insertItem(index, text);
    --s->silent;
    return index;
}

} // namespace

LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return 0;
    if (message == WM_CREATE) {
        create(hwnd);
        return 0;
    }
    auto* s = controlOf<ListState>(hwnd);
    QListWidget* list = s ? s->list() : nullptr;
    LRESULT result = 0;
    const int index = int(INT_PTR(wParam));
    const bool valid = list && index >= 0 && index < list->count();
    switch (message) {
    case LB_ADDSTRING: {
        if (!list)
            return LB_ERR;
        const QString text = stringArg(lParam);
        int at = list->count();
        if (rec->style & LBS_SORT) {
            const QStringList items = s->items();
            at = 0;
            while (at < items.size() && items[at].compare(text, Qt::CaseInsensitive) <= 0)
                ++at;
        }
        return insertAt(s, at, text);
    }
    case LB_INSERTSTRING:
        if (!list || index > list->count())
            return LB_ERR;
        return insertAt(s, index, stringArg(lParam));
    case LB_DELETESTRING:
        if (!valid)
            return LB_ERR;
        ++s->silent;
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
        if (!list)
            return LB_ERR;
        ++s->silent;
        if (valid) {
            list->setCurrentRow(index);
        } else {
            list->setCurrentRow(-1);
            list->clearSelection();
        }
        --s->silent;
        return valid ? index : LB_ERR;
    case LB_GETCURSEL: {
        if (!list)
            return LB_ERR;
        const int row = list->currentRow();
        return row >= 0 && list->item(row)->isSelected() ? row : LB_ERR;
    }
    case LB_GETTEXT: {
        if (!valid || !lParam)
            return LB_ERR;
        const std::wstring w = list->item(index)->text().toStdWString();
        std::memcpy(reinterpret_cast<LPWSTR>(lParam), w.c_str(), (w.size() + 1) * sizeof(wchar_t));
        return LRESULT(w.size());
    }
    case LB_GETTEXTLEN:
        return valid ? list->item(index)->text().size() : LB_ERR;
    case LB_GETCOUNT:
        return list ? list->count() : 0;
    case LB_SELECTSTRING:
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
        if (!list)
            return LB_ERR;
        const int found = findString(s->items(), index, stringArg(lParam), message == LB_FINDSTRINGEXACT);
        if (found < 0)
            return LB_ERR;
        if (message == LB_SELECTSTRING) {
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
        list->item(index)->setData(Qt::UserRole, qlonglong(lParam));
        return 0;
    case LB_GETTOPINDEX: {
        if (!list || list->count() == 0)
            return 0;
        const int row = list->row(list->itemAt(2, 2));
        return row < 0 ? 0 : row;
    }
    case LB_SETTOPINDEX:
        if (!valid)
            return LB_ERR;
        list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (rec->style & LBS_NOTIFY)
            notifyParent(hwnd, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    default:
        if (commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLORLISTBOX, result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace w32
