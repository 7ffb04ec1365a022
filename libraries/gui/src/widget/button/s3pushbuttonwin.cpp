/*
 * Puts the type icons on a native button in one of two ways. With visual styles on, updateImage
 * gives the control an image list shared by type; otherwise it makes the button owner-drawn, and
 * drawItem paints frame, content and focus itself. Creation may be deferred until the button is
 * first shown, so updateImage does nothing without a window and runs again after create. It also
 * runs after a change of type or theme, which can switch between the two ways.
 */
#include "widget/button/s3pushbuttonwin.h"

#include "gdi/s3brushcache.h"
#include "gdi/s3visualstyles.h"
#include "widget/s3pane.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3pixmap.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/wingdi.h>

#include <QHash>

namespace {

struct ListEntry
{
    s3PushButtonImageList list;
    // Below the first real generation, 0, so a new entry never looks current.
    int generation = -1;
};

QHash<int, ListEntry>& imageLists()
{
    static QHash<int, ListEntry> lists;
    return lists;
}

} // namespace

s3PushButtonImageListData::s3PushButtonImageListData(int type) : m_flags(s3ImageListFlags())
{
    const QSize size = s3PushButton::iconSize();
    m_imageList = ImageList_Create(size.width(), size.height(), m_flags, 6, 6);
    ASSERT(1111, m_imageList != nullptr);
    const QIcon icon = s3PushButton::buttonTypeIcon(type, size);
    const s3Pixmap normal(icon.pixmap(size, QIcon::Normal, QIcon::Off));
    // Failing here leaves the list empty, which updateImage reads through imageCount as a type
    // without an icon.
    if (normal.isNull() || normal.addToImageList(m_imageList, int(m_flags), Qt::white) < 0)
        return;
    const s3Pixmap disabled(icon.pixmap(size, QIcon::Disabled, QIcon::Off));
    // A list with a single image is valid: the control then uses it for all states.
    if (disabled.isNull())
        return;
    // The themed button's states by index: normal, hot, pressed, disabled, default.
    normal.addToImageList(m_imageList, int(m_flags), Qt::white);
    normal.addToImageList(m_imageList, int(m_flags), Qt::white);
    // The disabled image must take index 3; if adding it fails, the normal one fills the place so
    // that the default state keeps index 4.
    if (disabled.addToImageList(m_imageList, int(m_flags), Qt::white) < 0)
        normal.addToImageList(m_imageList, int(m_flags), Qt::white);
    normal.addToImageList(m_imageList, int(m_flags), Qt::white);
}

s3PushButtonImageListData::~s3PushButtonImageListData()
{
    if (m_imageList)
        ImageList_Destroy(m_imageList);
}

int s3PushButtonImageListData::imageCount() const
{
    return ImageList_GetImageCount(m_imageList);
}

s3PushButtonImageList s3PushButtonWin::imageListData(int type)
{
    // Building the list below touches the icon cache but not this hash, so the reference stays
    // valid; an insertion into the hash in between could invalidate it.
    ListEntry& entry = imageLists()[type];
    if (!entry.list || entry.generation != s3PushButton::iconCacheGeneration()) {
        // Buttons that still hold the outdated list keep it alive through their shared pointer
        // until their own updateImage.
        entry.list = std::make_shared<s3PushButtonImageListData>(type);
        entry.generation = s3PushButton::iconCacheGeneration();
    }
    return entry.list;
}

// Leaves init and createNow to the derived constructor; the bool only tells this overload apart.
s3PushButtonWin::s3PushButtonWin(s3IWidget* parent, bool) : s3PushButton(parent) {}

s3PushButtonWin::s3PushButtonWin(s3IWidget* parent, const QRect& geometry, const s3String& text, bool readOnly,
                                 bool readOnlyAendern, bool withInputHandler)
    : s3PushButton(parent)
{
    init(geometry, text, readOnly, readOnlyAendern, withInputHandler);
    createNow();
}

s3PushButtonWin::~s3PushButtonWin()
{
    // Unregisters the draw handler, which points to this object, if it is registered.
    setOwnerDraw(false);
}

void s3PushButtonWin::createNow()
{
    // When creation is deferred, the first setVisible(true) makes up for it.
    if (!s3DeferWidgetCreation(this)) {
        create();
        updateImage();
    }
}

void s3PushButtonWin::setVisible(bool visible)
{
    if (visible && !winId()) {
        create();
        updateImage();
        if (isStashed())
            return;
    }
    s3PushButton::setVisible(visible);
}

void s3PushButtonWin::setButtonType(int type)
{
    if (type == buttonType())
        return;
    setButtonTypeValue(type);
    updateImage();
}

void s3PushButtonWin::setDefaultButton(bool on)
{
    if (isDefault() == on)
        return;
    if (!m_ownerDraw)
        zPushButton::setDefault(on);
    update();
    s3PushButton::setDefaultButton(on);
}

// Swaps the style's type bits and the draw handler together, and returns false when nothing
// changed. Before the window exists only the stored style changes.
bool s3PushButtonWin::setOwnerDraw(bool on)
{
    if (on == m_ownerDraw)
        return false;
    if (on) {
        m_style = (m_style & ~BS_TYPEMASK) | BS_OWNERDRAW;
        registerDrawItem(this, &s3PushButtonWin::drawItem);
    } else {
        m_style &= ~BS_TYPEMASK;
        unregisterDrawItem(this, &s3PushButtonWin::drawItem);
        // Clearing the type cleared BS_DEFPUSHBUTTON too: a default button stays one.
        if (isDefault())
            m_style |= BS_DEFPUSHBUTTON;
    }
    if (winHWnd())
        applyStyle();
    m_ownerDraw = on;
    return true;
}

void s3PushButtonWin::updateImage()
{
    if (!winHWnd())
        return;
    // The member is set again only for a themed button with an icon; left empty, it makes the
    // message below take the icon off the control.
    m_imageList.reset();
    if (buttonType() == 0) {
        setOwnerDraw(false);
    } else {
        s3PushButtonImageList data = imageListData(buttonType());
        if (data->imageCount() == 0) {
            // A type without an image shows no icon.
            setButtonTypeValue(0);
            setOwnerDraw(false);
        } else if (s3IsThemeActive()) {
            setOwnerDraw(false);
            m_imageList = data;
        } else {
            setOwnerDraw(true);
        }
    }
    if (s3IsThemeActive()) {
        BUTTON_IMAGELIST images{m_imageList ? m_imageList->imageList() : nullptr, RECT{0, 0, 0, 0},
                                BUTTON_IMAGELIST_ALIGN_CENTER};
        if (m_imageList && !text().isEmpty()) {
            images.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
            // Beside a caption the icon sits at the left, with about the same space there as above
            // it: for a height of 26 and an edge of 2 the margin is (26 - 16) / 2 - 2 = 3. The
            // margin is at least 1.
            images.margin.left = std::max(1, (height() - iconSize().height()) / 2 - GetSystemMetrics(SM_CYEDGE));
        }
        const LRESULT result = sendMessageEx(BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
        if (glob::testFlags()->contains(287))
            s3TestausProxy::instance()->write(s3String("s3PushButtonWin::updateImage") + s3String("(this=%1) hWnd=%2 hImageList=%3 result=%4")
                                                                                             .arg(s3String::hex(this), sysId(), s3String::hex(images.himl),
                                                                                                  s3String(result ? "true" : "false")));
    }
    update();
}

LRESULT s3PushButtonWin::drawItem(const s3NativeMessage& msg)
{
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(msg.lParam);
    if (!item || item->hwndItem != winHWnd())
        return 0;
    // The focus rectangle lies inside the edge and two more pixels; it also bounds the content. On
    // a very small button it turns empty and is not drawn.
    RECT focus = item->rcItem;
    InflateRect(&focus, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    InflateRect(&focus, -2, -2);
    const bool focusShown = focus.right > focus.left && focus.bottom > focus.top;
    HDC dc = item->hDC;
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        const bool selected = item->itemState & ODS_SELECTED;
        UINT state = DFCS_BUTTONPUSH;
        if (item->itemState & ODS_DISABLED)
            state |= DFCS_INACTIVE;
        // A pressed default button is drawn flat inside its black frame instead of sunken.
        if (selected)
            state |= isDefault() ? DFCS_FLAT : DFCS_PUSHED;
        RECT frame = item->rcItem;
        if (isDefault()) {
            HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
            HGDIOBJ oldPen = SelectObject(dc, pen);
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
            DeleteObject(pen);
            // The control's own frame moves in by one pixel so that it does not paint over the
            // default border.
            InflateRect(&frame, -1, -1);
        }
        DrawFrameControl(dc, &frame, DFC_BUTTON, state);
        RECT content = focus;
        // The content moves with the press, while the focus rectangle stays where it is.
        if (selected)
            OffsetRect(&content, 1, 1);
        drawContent(*item, content);
        if ((item->itemState & ODS_FOCUS) && focusShown)
            DrawFocusRect(dc, &focus);
    } else if ((item->itemAction & ODA_FOCUS) && focusShown) {
        // DrawFocusRect inverts pixels, so a second call at the same place erases the rectangle. A
        // pure focus change therefore needs no repaint, whether the focus comes or goes.
        DrawFocusRect(dc, &focus);
    }
    return 1;
}

void s3PushButtonWin::drawContent(const DRAWITEMSTRUCT& item, const RECT& rect)
{
    HDC dc = item.hDC;
    const bool disabled = item.itemState & ODS_DISABLED;
    const s3String caption = text();
    RECT r = rect;
    if (buttonType() != 0) {
        const s3Pixmap pixmap(buttonTypeIcon(buttonType(), iconSize())
                                  .pixmap(iconSize(), disabled ? QIcon::Disabled : QIcon::Normal, QIcon::Off));
        if (!pixmap.isNull()) {
            const int y = (r.top + r.bottom - iconSize().height()) / 2;
            int x;
            if (caption.isEmpty()) {
                x = (r.left + r.right - iconSize().width()) / 2;
            } else {
                const int gap = std::max(2, (r.bottom - r.top - iconSize().height()) / 2);
                // In a rectangle 22 high the gap is (22 - 16) / 2 = 3: the icon starts 3 pixels
                // from the left and the caption is centred in what remains from 19 on.
                x = r.left + gap;
                r.left = r.left + gap + iconSize().width();
            }
            pixmap.draw(dc, QRect(QPoint(x, y), iconSize()), SRCCOPY, COLORONCOLOR);
        }
    }
    if (caption.isEmpty())
        return;
    // An enabled button keeps the context's colour; reading it here lets the same restoring call
    // below serve both cases.
    const COLORREF oldColor = disabled ? SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT)) : GetTextColor(dc);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const std::wstring w = caption.toStdWString();
    DrawTextW(dc, w.c_str(), int(w.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_EXTERNALLEADING);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
}

// Only the tip is taken over; unlike in the base class, the value never names an image here.
void s3PushButtonWin::setWidgetData(const s3WidgetDataItem& data)
{
    setTipText(data.tipText());
}

LRESULT s3PushButtonWin::defaultProc(const s3NativeMessage& msg)
{
    // A click made by a message (the dialog manager's) is not the user's.
    if (msg.message == BM_CLICK)
        return 1;
    if (msg.message == WM_THEMECHANGED) {
        // The base handles the change first; the image is then chosen anew, since styles may have
        // been switched on or off.
        const LRESULT r = s3PushButton::defaultProc(msg);
        updateImage();
        return r;
    }
    return s3PushButton::defaultProc(msg);
}
