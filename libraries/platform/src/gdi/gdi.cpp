// GDI objects and device contexts drawn with QPainter.
#include "gdi/gdi.h"
#include "user/window.h"

#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>
#include <QtMath>

#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// One record serves every kind of GDI object; kind says which of the other fields mean anything.
// The map in objects() owns it and the outside sees its handle.
struct Object
{
    DWORD kind = 0;
    // Stock objects are shared by all contexts and outlive DeleteObject.
    bool stock = false;
    // Stays invalid for objects without a colour of their own, which toRef reports as CLR_INVALID.
    QColor color;
    UINT brushStyle = BS_SOLID;
    int penStyle = PS_SOLID;
    int penWidth = 1;
    LOGFONTW logFont{};
    QFont font;
    // The pixels of a bitmap, or a pattern brush's own copy of them.
    QImage image;
    QRegion region;
    // The memory of a DIB section, which image looks into without owning it. It must not be
    // resized while the object lives, as the caller holds a pointer to it too.
    std::vector<uchar> bits;
    int bitCount = 32;
    // The memory context that holds this bitmap. While it is set, no other context can select the
    // bitmap and DeleteObject refuses it.
    HDC selectedIn = nullptr;
};

// Everything SaveDC copies and RestoreDC brings back, apart from the bitmap. Drawing calls read it
// each time, so the painter itself keeps no settings between calls.
struct State
{
    COLORREF text = 0;
    COLORREF bk = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop = R2_COPYPEN;
    HGDIOBJ font = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ bitmap = nullptr;
    POINT pos{0, 0};
    UINT align = TA_LEFT | TA_TOP;
    // Added to logical coordinates to get device pixels.
    QPoint origin;
    // Held in device pixels, so a later change of the origin does not move it. A null rectangle
    // means no clipping.
    QRect clip;
    COLORREF dcBrush = 0xFFFFFF;
    COLORREF dcPen = 0;
    int mapMode = MM_TEXT;
    int stretchMode = BLACKONWHITE;
};

// A device context comes in three sorts: on a window's running paint (painter from outside), on a
// window outside a paint (no painter), and in memory (ownPainter on the selected bitmap).
struct Context
{
    HWND hwnd = nullptr;
    // Set at the first drawing outside a paint, so a long run of calls on one context asks for one
    // repaint.
    bool repaintAsked = false;
    // What drawing goes to. It belongs to the paint for a window and points at ownPainter for a
    // memory context; null means there is nothing to draw on.
    QPainter* painter = nullptr;
    bool borrowed = false; // GetDC's context over the window's paint under way
    std::unique_ptr<QPainter> ownPainter;
    bool memory = false;
    // The window's client size or the size of the selected bitmap, the starting point of
    // GetClipBox.
    QSize size;
    QRect paintArea; // what the paint under way paints, null for all
    State state;
    std::vector<State> saved;
};

// Handles are running numbers, not addresses, and are not given out twice, so an old handle cannot
// name a newer object. Objects start far above 31 because brushColor reads handles up to there as
// system colours.
quintptr g_nextObject = 0x00100000;
quintptr g_nextDC = 0x00200000;

// A static inside the function is built at first use, so other static objects may create GDI
// objects during start-up.
std::unordered_map<quintptr, std::unique_ptr<Object>>& objects()
{
    static std::unordered_map<quintptr, std::unique_ptr<Object>> map;
    return map;
}

std::unordered_map<quintptr, std::unique_ptr<Context>>& contexts()
{
    static std::unordered_map<quintptr, std::unique_ptr<Context>> map;
    return map;
}

// Gives null for null, deleted and unknown handles; the callers rely on that for checking their
// arguments. The pointer holds until the object is deleted.
Object* object(HGDIOBJ h)
{
    auto it = objects().find(reinterpret_cast<quintptr>(h));
    return it == objects().end() ? nullptr : it->second.get();
}

Context* context(HDC h)
{
    auto it = contexts().find(reinterpret_cast<quintptr>(h));
    return it == contexts().end() ? nullptr : it->second.get();
}

HGDIOBJ addObject(std::unique_ptr<Object> obj)
{
    const quintptr h = g_nextObject;
    g_nextObject += 4;
    objects().emplace(h, std::move(obj));
    return reinterpret_cast<HGDIOBJ>(h);
}

// The reverse of gdi::colorOf, with CLR_INVALID standing for an invalid colour both ways.
COLORREF toRef(const QColor& c)
{
    return c.isValid() ? RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue())) : CLR_INVALID;
}

// Builds each stock object at its first request and keeps the handle, so asking for the same index
// again gives the same handle.
HGDIOBJ stockObject(int index)
{
    static std::unordered_map<int, HGDIOBJ> stock;
    auto it = stock.find(index);
    if (it != stock.end())
        return it->second;
    auto obj = std::make_unique<Object>();
    obj->stock = true;
    switch (index) {
    case WHITE_BRUSH:
        obj->kind = OBJ_BRUSH;
        obj->color = Qt::white;
        break;
    case LTGRAY_BRUSH:
        obj->kind = OBJ_BRUSH;
        obj->color = QColor(192, 192, 192);
        break;
    case GRAY_BRUSH:
        obj->kind = OBJ_BRUSH;
        obj->color = QColor(128, 128, 128);
        break;
    case DKGRAY_BRUSH:
        obj->kind = OBJ_BRUSH;
        obj->color = QColor(64, 64, 64);
        break;
    case BLACK_BRUSH:
        obj->kind = OBJ_BRUSH;
        obj->color = Qt::black;
        break;
    case NULL_BRUSH:
        obj->kind = OBJ_BRUSH;
        obj->brushStyle = BS_NULL;
        break;
    case DC_BRUSH:
        obj->kind = OBJ_BRUSH;
        // Marks a brush without a colour of its own: Paint::brush() takes the context's dcBrush
        // when it meets this value. DC_PEN below works the same way with dcPen.
        obj->brushStyle = 0xDC;
        break;
    case WHITE_PEN:
        obj->kind = OBJ_PEN;
        obj->color = Qt::white;
        break;
    case BLACK_PEN:
        obj->kind = OBJ_PEN;
        obj->color = Qt::black;
        break;
    case NULL_PEN:
        obj->kind = OBJ_PEN;
        obj->penStyle = PS_NULL;
        break;
    case DC_PEN:
        obj->kind = OBJ_PEN;
        obj->penStyle = 0xDC;
        break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
        obj->kind = OBJ_FONT;
        obj->font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        obj->logFont = gdi::logFontFromFont(obj->font);
        break;
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT:
        obj->kind = OBJ_FONT;
        obj->font = QApplication::font();
        obj->logFont = gdi::logFontFromFont(obj->font);
        break;
    // Nothing is stored for an unknown index; the unfinished object is dropped and the caller gets
    // null.
    default: return nullptr;
    }
    HGDIOBJ h = addObject(std::move(obj));
    stock.emplace(index, h);
    return h;
}

HDC addContext(std::unique_ptr<Context> dc)
{
    // Every context starts with a font, a brush and a pen, so SelectObject has a previous one to
    // return. No bitmap is set, which leaves a memory context unable to draw until one is
    // selected.
    dc->state.font = stockObject(SYSTEM_FONT);
    dc->state.brush = stockObject(WHITE_BRUSH);
    dc->state.pen = stockObject(BLACK_PEN);
    const quintptr h = g_nextDC;
    g_nextDC += 4;
    contexts().emplace(h, std::move(dc));
    return reinterpret_cast<HDC>(h);
}

// Prepares the painter for one drawing call and restores it afterwards.
class Paint
{
public:
    // Brings the context's state onto its painter for as long as this object lives. Callers have
    // to test it before use, because a context without an active painter leaves m_dc null.
    explicit Paint(HDC hdc) : m_dc(context(hdc))
    {
        if (m_dc && !m_dc->painter && !m_dc->memory && m_dc->hwnd && !m_dc->repaintAsked) {
            // Nothing reaches the screen outside a paint: what is drawn on a
            // window's context shows when the window paints next.
            m_dc->repaintAsked = true;
            w32::repaintLater(m_dc->hwnd);
        }
        // Forgetting the context here also keeps the destructor from restoring a state that was
        // not saved.
        if (!m_dc || !m_dc->painter || !m_dc->painter->isActive()) {
            m_dc = nullptr;
            return;
        }
        QPainter* p = m_dc->painter;
        p->save();
        // The clip is in device pixels, so it has to be set before the origin shifts the
        // coordinates. Intersecting keeps the clip the paint already had.
        if (!m_dc->state.clip.isNull())
            p->setClipRect(m_dc->state.clip, Qt::IntersectClip);
        p->translate(m_dc->state.origin);
        switch (m_dc->state.rop) {
        // Of the raster operations these two change how pixels combine; the others draw as a plain
        // copy.
        case R2_XORPEN: p->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
        case R2_NOT: p->setCompositionMode(QPainter::RasterOp_NotDestination); break;
        default: break;
        }
        p->setFont(gdi::fontOf(reinterpret_cast<HFONT>(m_dc->state.font)));
    }
    ~Paint()
    {
        if (m_dc)
            m_dc->painter->restore();
    }
    explicit operator bool() const { return m_dc != nullptr; }
    // Goes through m_dc without a check, like the two functions below it, so it may be used only
    // after the object tested true.
    QPainter* operator->() const { return m_dc->painter; }
    QPainter& painter() const { return *m_dc->painter; }
    Context* dc() const { return m_dc; }

    QPen pen() const
    {
        // A pen that was deleted while selected counts as no pen.
        Object* o = object(m_dc->state.pen);
        if (!o || o->penStyle == PS_NULL)
            return Qt::NoPen;
        // The colour of DC_PEN is looked up at every drawing call, so SetDCPenColor works without
        // selecting the pen again.
        QColor c = o->penStyle == 0xDC ? gdi::colorOf(m_dc->state.dcPen) : o->color;
        // GDI's width 0 means one pixel, so smaller widths are raised to 1.
        QPen pen(c, std::max(1, o->penWidth));
        // Qt's default cap would lengthen a line by half the pen's width at both ends.
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        switch (o->penStyle) {
        case PS_DASH: pen.setStyle(Qt::DashLine); break;
        case PS_DOT: pen.setStyle(Qt::DotLine); break;
        case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
        case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
        default: break;
        }
        return pen;
    }
    QBrush brush() const
    {
        Object* o = object(m_dc->state.brush);
        if (!o || o->brushStyle == BS_NULL)
            return Qt::NoBrush;
        if (o->brushStyle == 0xDC)
            return gdi::colorOf(m_dc->state.dcBrush);
        if (o->brushStyle == BS_PATTERN) {
            // A colour pattern is used as a texture with its own colours; a monochrome one goes on
            // to be coloured by the context.
            if (o->image.format() != QImage::Format_Mono)
                return QBrush(o->image);
            // The colours are set on a copy, so the brush can serve contexts with different
            // colours. Bits of 0 take the text colour and bits of 1 the background colour.
            QImage mono = o->image;
            mono.setColor(0, gdi::colorOf(m_dc->state.text).rgb());
            mono.setColor(1, gdi::colorOf(m_dc->state.bk).rgb());
            return QBrush(mono);
        }
        return o->color;
    }

private:
    Context* m_dc;
};

// A RECT excludes its right and bottom edge and a QRect includes them: left 0 and right 10 become
// the columns 0 to 9, ten in all.
QRect qrect(const RECT* r)
{
    return QRect(QPoint(r->left, r->top), QPoint(r->right - 1, r->bottom - 1));
}

// Translates DT_ flags for both measuring and drawing, so the two agree on alignment, wrapping and
// mnemonics.
int drawTextFlags(UINT format)
{
    int flags = 0;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight
                                                                           : Qt::AlignLeft;
    // Vertical alignment counts with DT_SINGLELINE alone, as GDI has it; text of several lines
    // starts at the top.
    if (format & DT_SINGLELINE)
        flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom
                                                                                 : Qt::AlignTop;
    else
        flags |= Qt::AlignTop;
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    // An "&" marks a mnemonic unless DT_NOPREFIX is given. DT_HIDEPREFIX still takes the "&" out
    // but leaves the letter without underline.
    if (!(format & DT_NOPREFIX))
        flags |= (format & DT_HIDEPREFIX) ? Qt::TextHideMnemonic : Qt::TextShowMnemonic;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    return flags;
}

} // namespace

namespace gdi {

// Borrows the painter: it has to stay alive until destroyDC, which ends nothing but a context's
// own painter.
HDC createPaintDC(QPainter* painter, HWND hwnd, const QSize& clientSize, const QRect& paintArea)
{
    auto dc = std::make_unique<Context>();
    dc->hwnd = hwnd;
    dc->painter = painter;
    dc->size = clientSize;
    dc->paintArea = paintArea;
    return addContext(std::move(dc));
}

// A context without a painter. Its state can be set and texts can be measured, while drawing
// merely asks the window to repaint.
HDC createAttributeDC(HWND hwnd)
{
    auto dc = std::make_unique<Context>();
    dc->hwnd = hwnd;
    return addContext(std::move(dc));
}

void destroyDC(HDC hdc)
{
    auto it = contexts().find(reinterpret_cast<quintptr>(hdc));
    if (it == contexts().end())
        return;
    // Frees the bitmap for other contexts and for DeleteObject.
    if (Object* bmp = object(it->second->state.bitmap))
        bmp->selectedIn = nullptr;
    // The painter is ended while the context and the bitmap's image both still exist.
    if (it->second->ownPainter && it->second->ownPainter->isActive())
        it->second->ownPainter->end();
    contexts().erase(it);
}

QColor colorOf(COLORREF c)
{
    if (c == CLR_INVALID)
        return QColor();
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QColor brushColor(HBRUSH brush)
{
    const quintptr v = reinterpret_cast<quintptr>(brush);
    // Windows lets a system colour index plus one stand in for a brush handle: 6 means
    // GetSysColor(5). These values are sorted out before the handle is looked up.
    if (v > 0 && v <= 31)
        return colorOf(GetSysColor(int(v - 1)));
    Object* o = object(brush);
    if (!o || o->kind != OBJ_BRUSH || o->brushStyle == BS_NULL)
        return QColor();
    return o->color;
}

QFont fontOf(HFONT font)
{
    Object* o = object(font);
    // A missing or deleted font falls back to the application's font, so measuring and drawing can
    // go on.
    if (!o || o->kind != OBJ_FONT)
        return QApplication::font();
    return o->font;
}

} // namespace gdi

using gdi::colorOf;

QFont QFontFromHFONT(HFONT font)
{
    return gdi::fontOf(font);
}

COLORREF COLORREFFromQColor(const QColor& color)
{
    return toRef(color);
}

// A null window is accepted and gives a context without a painter. An unknown window handle fails
// with an error code.
HDC GetDC(HWND hwnd)
{
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A window inside its paint gives a context that draws on that paint: a
    // control that leaves a part of its picture to its owner (a grid's cell)
    // lets the owner draw there while it paints.
    if (w32::WindowRecord* rec = w32::find(hwnd); rec && rec->paintDC) {
        Context* paint = context(rec->paintDC);
        if (paint && paint->painter && paint->painter->isActive()) {
            // The new context shares the painter but has its own state, so colours and objects the
            // caller selects do not leak into the paint's context.
            HDC dc = gdi::createPaintDC(paint->painter, hwnd, paint->size);
            // Tells ReleaseDC that this context may be destroyed although it has a painter.
            context(dc)->borrowed = true;
            return dc;
        }
    }
    return gdi::createAttributeDC(hwnd);
}

HDC GetWindowDC(HWND hwnd)
{
    return GetDC(hwnd);
}

int ReleaseDC(HWND, HDC hdc)
{
    Context* dc = context(hdc);
    // The paint's own context must survive until the paint ends, and memory contexts go through
    // DeleteDC, so both are refused here.
    if (!dc || (dc->painter && !dc->borrowed) || dc->memory)
        return 0;
    gdi::destroyDC(hdc);
    return 1;
}

HDC CreateCompatibleDC(HDC)
{
    auto dc = std::make_unique<Context>();
    // No painter yet: SelectObject opens one when a bitmap is selected.
    dc->memory = true;
    return addContext(std::move(dc));
}

BOOL DeleteDC(HDC hdc)
{
    Context* dc = context(hdc);
    if (!dc || !dc->memory)
        return FALSE;
    gdi::destroyDC(hdc);
    return TRUE;
}

HWND WindowFromDC(HDC hdc)
{
    Context* dc = context(hdc);
    return dc ? dc->hwnd : nullptr;
}

int SaveDC(HDC hdc)
{
    Context* dc = context(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->state);
    // The number returned counts from 1 and can be handed to RestoreDC as it is.
    return int(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int savedDC)
{
    Context* dc = context(hdc);
    if (!dc || dc->saved.empty())
        return FALSE;
    const int n = int(dc->saved.size());
    // A negative number counts back from the newest state and a positive one names a level. With
    // three states saved, -1 gives index 2 and 1 gives index 0.
    const int index = savedDC < 0 ? n + savedDC : savedDC - 1;
    if (index < 0 || index >= n)
        return FALSE;
    // The bitmap stays, because the painter is open on it and its selectedIn points here; swapping
    // the handle alone would break both.
    const HGDIOBJ bitmap = dc->state.bitmap;
    dc->state = dc->saved[size_t(index)];
    dc->state.bitmap = bitmap;
    // Drops the restored state and all saved after it, so their numbers are given out anew by
    // SaveDC.
    dc->saved.resize(size_t(index));
    return TRUE;
}

int GetDeviceCaps(HDC, int index)
{
    // Every context answers with the primary screen's values. Fixed ones stand in when there is no
    // screen.
    QScreen* screen = QGuiApplication::primaryScreen();
    switch (index) {
    case HORZRES: return screen ? screen->geometry().width() : 1024;
    case VERTRES: return screen ? screen->geometry().height() : 768;
    case BITSPIXEL: return screen ? screen->depth() : 32;
    case PLANES: return 1;
    case LOGPIXELSX: return screen ? int(screen->logicalDotsPerInchX()) : 96;
    case LOGPIXELSY: return screen ? int(screen->logicalDotsPerInchY()) : 96;
    default: return 0;
    }
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    Context* dc = context(hdc);
    if (!dc)
        return FALSE;
    // The old origin is written before the new one is set, since the caller may want to put it
    // back later.
    if (old)
        *old = POINT{dc->state.origin.x(), dc->state.origin.y()};
    dc->state.origin = QPoint(x, y);
    return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT origin)
{
    Context* dc = context(hdc);
    if (!dc || !origin)
        return FALSE;
    *origin = POINT{dc->state.origin.x(), dc->state.origin.y()};
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old)
{
    Context* dc = context(hdc);
    if (!dc)
        return FALSE;
    // Hands old on, so the caller gets the origin from before the shift.
    return SetViewportOrgEx(hdc, dc->state.origin.x() + dx, dc->state.origin.y() + dy, old);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    Context* dc = context(hdc);
    if (!dc)
        return 0;
    // The arguments are logical, so the origin is added before storing: with an origin of (10,
    // 10), left 0 and right 5 cover device columns 10 to 14.
    const QRect r = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).translated(dc->state.origin);
    dc->state.clip = dc->state.clip.isNull() ? r : dc->state.clip.intersected(r);
    return dc->state.clip.isEmpty() ? 1 : 2; // NULLREGION or SIMPLEREGION
}

// Returns 1 with a copy of the clip in region, 0 if nothing clips, and -1 for a bad handle. The
// region has to exist beforehand, and is left alone when 0 is returned.
int GetClipRgn(HDC hdc, HRGN region)
{
    Context* dc = context(hdc);
    Object* rgn = object(region);
    if (!dc || !rgn || rgn->kind != OBJ_REGION)
        return -1;
    if (dc->state.clip.isNull())
        return 0;
    rgn->region = QRegion(dc->state.clip);
    return 1;
}

int SelectClipRgn(HDC hdc, HRGN region)
{
    Context* dc = context(hdc);
    if (!dc)
        return ERROR;
    if (!region) {
        // Selecting no region takes the context's clip away. A clip the painter had from its paint
        // still holds.
        dc->state.clip = QRect();
        return SIMPLEREGION;
    }
    Object* rgn = object(region);
    if (!rgn || rgn->kind != OBJ_REGION)
        return ERROR;
    // The region is copied, in device coordinates; the context keeps its bounds.
    dc->state.clip = rgn->region.boundingRect();
    return dc->state.clip.isEmpty() ? NULLREGION : SIMPLEREGION;
}

int GetClipBox(HDC hdc, LPRECT rect)
{
    Context* dc = context(hdc);
    if (!dc || !rect)
        return 0;
    // Starts with the whole surface and narrows it by the area being painted and the context's
    // clip, all in device pixels.
    QRect r = QRect(QPoint(), dc->size);
    if (!dc->paintArea.isNull())
        r = r.intersected(dc->paintArea);
    if (!dc->state.clip.isNull())
        r = r.intersected(dc->state.clip);
    // The caller works in logical coordinates, so the origin is taken off again at the end.
    r.translate(-dc->state.origin);
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return r.isEmpty() ? 1 : 2;
}

HGDIOBJ GetStockObject(int index)
{
    return stockObject(index);
}

// The object's kind decides which place in the state it takes. The previous handle is returned so
// that the caller can select it back; null means that nothing changed.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    Context* dc = context(hdc);
    Object* o = object(h);
    if (!dc || !o)
        return nullptr;
    HGDIOBJ old = nullptr;
    switch (o->kind) {
    case OBJ_FONT:
        old = dc->state.font;
        dc->state.font = h;
        break;
    case OBJ_BRUSH:
        old = dc->state.brush;
        dc->state.brush = h;
        break;
    case OBJ_PEN:
        old = dc->state.pen;
        dc->state.pen = h;
        break;
    case OBJ_BITMAP: {
        // A bitmap goes into memory contexts and into one at a time, as two painters cannot draw
        // on the same image at once.
        if (!dc->memory || (o->selectedIn && o->selectedIn != hdc))
            return nullptr;
        old = dc->state.bitmap;
        // Cleared before the new mark is set, so selecting the bitmap that is already in place
        // leaves it marked as held.
        if (Object* prev = object(old))
            prev->selectedIn = nullptr;
        // A QPainter cannot begin on a new image while it is still active on the old one.
        if (dc->ownPainter && dc->ownPainter->isActive())
            dc->ownPainter->end();
        dc->state.bitmap = h;
        o->selectedIn = hdc;
        // GetClipBox and the contexts that ask for the size follow the bitmap from now on.
        dc->size = o->image.size();
        if (!o->image.isNull()) {
            if (!dc->ownPainter)
                dc->ownPainter = std::make_unique<QPainter>();
            dc->ownPainter->begin(&o->image);
            // From here on the context can draw.
            dc->painter = dc->ownPainter.get();
        } else {
            dc->painter = nullptr;
        }
        if (!old) {
            // The one-pixel bitmap a fresh memory context holds.
            static HGDIOBJ placeholder = CreateBitmap(1, 1, 1, 1, nullptr);
            // The first selection has no earlier bitmap to return, and null would read as a
            // failure.
            old = placeholder;
        }
        break;
    }
    default: return nullptr;
    }
    return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    Context* dc = context(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_FONT: return dc->state.font;
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_PEN: return dc->state.pen;
    // Null until a bitmap has been selected into the context.
    case OBJ_BITMAP: return dc->state.bitmap;
    default: return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ h)
{
    auto it = objects().find(reinterpret_cast<quintptr>(h));
    if (it == objects().end())
        return FALSE;
    // Reports success without deleting, so code that deletes all its handles alike may pass stock
    // objects too.
    if (it->second->stock)
        return TRUE;
    if (it->second->selectedIn)
        return FALSE; // Windows refuses to delete a bitmap that a context holds
    // Pens, brushes and fonts are erased even while selected. A context that still names one then
    // draws without pen or brush, or with the application's font.
    objects().erase(it);
    return TRUE;
}

int GetObjectW(HGDIOBJ h, int size, LPVOID buffer)
{
    Object* o = object(h);
    if (!o)
        return 0;
    // Shared by all kinds: without a buffer it gives the size needed, with one too small it copies
    // nothing and returns 0.
    auto copy = [&](const auto& value) {
        const int n = int(sizeof value);
        if (!buffer)
            return n;
        if (size < n)
            return 0;
        std::memcpy(buffer, &value, size_t(n));
        return n;
    };
    switch (o->kind) {
    case OBJ_PEN: return copy(LOGPEN{UINT(o->penStyle), POINT{o->penWidth, 0}, toRef(o->color)});
    case OBJ_BRUSH: return copy(LOGBRUSH{o->brushStyle, toRef(o->color), 0});
    case OBJ_FONT: return copy(o->logFont);
    case OBJ_BITMAP: {
        // The address of the pixels is given for DIB sections alone; other bitmaps keep bits empty
        // and report null.
        BITMAP bm{0, o->image.width(), o->image.height(), LONG(o->image.bytesPerLine()), 1, WORD(o->bitCount),
                  o->bits.empty() ? nullptr : o->bits.data()};
        return copy(bm);
    }
    default: return 0;
    }
}

DWORD GetObjectType(HGDIOBJ h)
{
    if (Object* o = object(h))
        return o->kind;
    // Objects and contexts live in separate maps, so a handle unknown to the first is looked up in
    // the second.
    if (Context* dc = context(reinterpret_cast<HDC>(h)))
        return dc->memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto obj = std::make_unique<Object>();
    obj->kind = OBJ_BRUSH;
    // The mask drops the high byte, so even CLR_INVALID gives a real colour, white, and the brush
    // paints.
    obj->color = colorOf(color & 0xFFFFFF);
    return reinterpret_cast<HBRUSH>(addObject(std::move(obj)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return nullptr;
    auto obj = std::make_unique<Object>();
    obj->kind = OBJ_BRUSH;
    // Every style but BS_NULL becomes a solid brush of the given colour.
    obj->brushStyle = lb->lbStyle == BS_NULL ? BS_NULL : BS_SOLID;
    obj->color = colorOf(lb->lbColor & 0xFFFFFF);
    return reinterpret_cast<HBRUSH>(addObject(std::move(obj)));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    Object* bmp = object(bitmap);
    if (!bmp || bmp->kind != OBJ_BITMAP || bmp->image.isNull())
        return nullptr;
    auto obj = std::make_unique<Object>();
    obj->kind = OBJ_BRUSH;
    obj->brushStyle = BS_PATTERN;
    // A deep copy, so the bitmap can be changed or deleted while the brush lives. That matters
    // most for a DIB section, whose image does not own its memory.
    obj->image = bmp->image.copy();
    return reinterpret_cast<HBRUSH>(addObject(std::move(obj)));
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    auto obj = std::make_unique<Object>();
    obj->kind = OBJ_PEN;
    // The low four bits hold the line style; the bits above them are dropped, so the style can be
    // compared directly in Paint::pen().
    obj->penStyle = style & 0xF;
    obj->penWidth = width;
    obj->color = colorOf(color & 0xFFFFFF);
    return reinterpret_cast<HPEN>(addObject(std::move(obj)));
}

HFONT CreateFontIndirectW(const LOGFONTW* lf)
{
    if (!lf)
        return nullptr;
    auto obj = std::make_unique<Object>();
    obj->kind = OBJ_FONT;
    obj->logFont = *lf;
    // The name is ended on the object's own copy, because the caller's array may be full to its
    // last place.
    obj->logFont.lfFaceName[31] = 0;
    obj->font = gdi::fontFromLogFont(obj->logFont);
    return reinterpret_cast<HFONT>(addObject(std::move(obj)));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR faceName)
{
    // Zeroed so that the face name stays ended by a null: at most 31 of its 32 places are copied
    // below.
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic);
    lf.lfUnderline = BYTE(underline);
    lf.lfStrikeOut = BYTE(strikeOut);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    if (faceName)
        std::wcsncpy(lf.lfFaceName, faceName, 31);
    return CreateFontIndirectW(&lf);
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    // Sizes beyond 32767 are refused, which also keeps the byte counts of a row well inside an
    // int.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return nullptr;
    auto obj = std::make_unique<Object>();
    obj->kind = OBJ_BITMAP;
    obj->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be filled.
    obj->image.fill(Qt::black);
    return reinterpret_cast<HBITMAP>(addObject(std::move(obj)));
}

HBITMAP CreateBitmap(int width, int height, UINT, UINT bitCount, const void* bits)
{
    // One and 32 bits a pixel are the two depths the image formats here stand for.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || (bitCount != 1 && bitCount != 32))
        return nullptr;
    auto obj = std::make_unique<Object>();
    obj->kind = OBJ_BITMAP;
    obj->bitCount = int(bitCount);
    if (bitCount == 1) {
        obj->image = QImage(width, height, QImage::Format_Mono);
        obj->image.setColorCount(2);
        // Bits of 0 are black and bits of 1 white, until a blit or a pattern brush puts the
        // context's colours on a copy.
        obj->image.setColor(0, qRgb(0, 0, 0));
        obj->image.setColor(1, qRgb(255, 255, 255));
        obj->image.fill(0);
        if (bits) {
            // Monochrome rows are WORD aligned.
            const int stride = ((width + 15) / 16) * 2;
            // The source rows and the image's rows are padded differently, so they are copied one
            // by one. A width of 17 has source rows of 4 bytes, of which 3 are copied.
            for (int y = 0; y < height; ++y)
                std::memcpy(obj->image.scanLine(y), static_cast<const uchar*>(bits) + y * stride, size_t((width + 7) / 8));
        }
    } else {
        obj->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        if (bits)
            for (int y = 0; y < height; ++y)
                std::memcpy(obj->image.scanLine(y), static_cast<const uchar*>(bits) + y * width * 4, size_t(width) * 4);
        else
            obj->image.fill(Qt::black);
    }
    return reinterpret_cast<HBITMAP>(addObject(std::move(obj)));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD)
{
    // Cleared first, so a failed call leaves the caller with null and not with a stale pointer.
    if (bits)
        *bits = nullptr;
    if (!info)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int width = h.biWidth;
    // The height's sign tells the row order in Windows; the size of the image is its absolute
    // value.
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || h.biCompression != BI_RGB || (h.biBitCount != 1 && h.biBitCount != 32))
        return nullptr;
    auto obj = std::make_unique<Object>();
    obj->kind = OBJ_BITMAP;
    obj->bitCount = h.biBitCount;
    // Rows of a device-independent bitmap are DWORD aligned; the memory is ours
    // and the image draws straight into it (rows top-down).
    const int stride = ((width * h.biBitCount + 31) / 32) * 4;
    // With one bit a pixel, a width of 33 needs (33 + 31) / 32 = 2 DWORDs, a stride of 8 bytes.
    // The memory starts out as zeros.
    obj->bits.assign(size_t(stride) * size_t(height), 0);
    if (h.biBitCount == 32) {
        // This QImage constructor uses the given memory and neither copies nor frees it, so what
        // the caller writes through its pointer shows in the bitmap.
        obj->image = QImage(obj->bits.data(), width, height, stride, QImage::Format_ARGB32_Premultiplied);
    } else {
        obj->image = QImage(obj->bits.data(), width, height, stride, QImage::Format_Mono);
        obj->image.setColorCount(2);
        // A monochrome request has to bring two entries in bmiColors, which become the colours of
        // the bits 0 and 1.
        for (int i = 0; i < 2; ++i)
            obj->image.setColor(i, qRgb(info->bmiColors[i].rgbRed, info->bmiColors[i].rgbGreen, info->bmiColors[i].rgbBlue));
    }
    if (bits)
        *bits = obj->bits.data();
    return reinterpret_cast<HBITMAP>(addObject(std::move(obj)));
}

COLORREF SetDCBrushColor(HDC hdc, COLORREF color)
{
    Context* dc = context(hdc);
    if (!dc)
        return CLR_INVALID;
    // After the swap the parameter holds the previous colour, which is what the caller gets back.
    // The setters below work the same way.
    std::swap(dc->state.dcBrush, color);
    return color;
}

COLORREF SetDCPenColor(HDC hdc, COLORREF color)
{
    Context* dc = context(hdc);
    if (!dc)
        return CLR_INVALID;
    std::swap(dc->state.dcPen, color);
    return color;
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    Context* dc = context(hdc);
    if (!dc)
        return CLR_INVALID;
    std::swap(dc->state.text, color);
    return color;
}

COLORREF GetTextColor(HDC hdc)
{
    Context* dc = context(hdc);
    return dc ? dc->state.text : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    Context* dc = context(hdc);
    if (!dc)
        return CLR_INVALID;
    std::swap(dc->state.bk, color);
    return color;
}

COLORREF GetBkColor(HDC hdc)
{
    Context* dc = context(hdc);
    return dc ? dc->state.bk : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode)
{
    Context* dc = context(hdc);
    // An unknown mode is refused with 0 and the old one stays in force.
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT))
        return 0;
    std::swap(dc->state.bkMode, mode);
    return mode;
}

int GetBkMode(HDC hdc)
{
    Context* dc = context(hdc);
    return dc ? dc->state.bkMode : 0;
}

int SetROP2(HDC hdc, int mode)
{
    Context* dc = context(hdc);
    if (!dc)
        return 0;
    // Any value is stored; Paint acts on R2_XORPEN and R2_NOT, and FillRect takes its short way
    // with R2_COPYPEN alone.
    std::swap(dc->state.rop, mode);
    return mode;
}

int GetROP2(HDC hdc)
{
    Context* dc = context(hdc);
    return dc ? dc->state.rop : 0;
}

int SetMapMode(HDC hdc, int mode)
{
    Context* dc = context(hdc);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    std::swap(dc->state.mapMode, mode);
    return mode;
}

int GetMapMode(HDC hdc)
{
    Context* dc = context(hdc);
    return dc ? dc->state.mapMode : 0;
}

int SetStretchBltMode(HDC hdc, int mode)
{
    Context* dc = context(hdc);
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    std::swap(dc->state.stretchMode, mode);
    return mode;
}

int GetStretchBltMode(HDC hdc)
{
    Context* dc = context(hdc);
    return dc ? dc->state.stretchMode : 0;
}

UINT SetTextAlign(HDC hdc, UINT align)
{
    Context* dc = context(hdc);
    // 0 is a valid alignment (left and top), so a failure has to be told by another value.
    if (!dc)
        return UINT(-1);
    std::swap(dc->state.align, align);
    return align;
}

UINT GetTextAlign(HDC hdc)
{
    Context* dc = context(hdc);
    return dc ? dc->state.align : UINT(-1);
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    if (!rect || !context(hdc))
        return 0;
    const QColor c = gdi::brushColor(brush);
    // The commonest fill (a background under a paint, no clip or raster
    // operation of the context's own) goes straight to the painter: saving and
    // restoring its state costs more than the fill of a small control.
    Context* dc = context(hdc);
    // This way goes around Paint, so all that Paint would do has to be unneeded here or done by
    // hand. The origin is added to the rectangle itself.
    if (dc->painter && dc->state.clip.isNull() && dc->state.rop == R2_COPYPEN && dc->painter->isActive()) {
        if (c.isValid())
            dc->painter->fillRect(qrect(rect).translated(dc->state.origin), c);
        // A brush without a colour fills nothing and still counts as success.
        return 1;
    }
    // Also reached for a window outside its paint, where Paint asks for the repaint.
    Paint p(hdc);
    if (p && c.isValid())
        p->fillRect(qrect(rect), c);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    if (!rect || !context(hdc))
        return 0;
    const QColor c = gdi::brushColor(brush);
    Paint p(hdc);
    if (p && c.isValid()) {
        const QRect r = qrect(rect);
        // Four bars one pixel thick, all inside the rectangle, with the last two lying on its
        // right and bottom pixels. The inside is left as it is.
        p->fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
        p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
        p->fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
        p->fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
    }
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect)
{
    Paint p(hdc);
    if (!rect || !context(hdc))
        return FALSE;
    if (p) {
        // The operation flips what is already there and ignores the black given to fillRect, so
        // inverting twice brings the picture back.
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        p->fillRect(qrect(rect), Qt::black);
    }
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect)
{
    Paint p(hdc);
    if (!rect || !context(hdc))
        return FALSE;
    if (p) {
        QPen pen(Qt::black, 1, Qt::DotLine);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        // A one pixel pen outlines a rectangle one pixel wider and higher than its size, so it is
        // made smaller by one to stay inside.
        p->drawRect(qrect(rect).adjusted(0, 0, -1, -1));
    }
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    Paint p(hdc);
    if (!context(hdc))
        return FALSE;
    if (p) {
        const QRect r(QPoint(left, top), QPoint(right - 1, bottom - 1));
        // The whole area is filled first and the outline drawn over its edge, so without a pen the
        // brush covers the edge as well.
        p->fillRect(r, p.brush());
        p->setPen(p.pen());
        p->setBrush(Qt::NoBrush);
        if (p.pen().style() != Qt::NoPen)
            p->drawRect(r.adjusted(0, 0, -1, -1));
    }
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    Paint p(hdc);
    if (!context(hdc))
        return FALSE;
    if (p) {
        p->setPen(p.pen());
        p->setBrush(p.brush());
        // One less than qrect() would give at the right and bottom, for the outline's extra pixel:
        // from 0 to 10 the ellipse is 9 wide and its outline ends at column 9.
        p->drawEllipse(QRect(QPoint(left, top), QPoint(right - 2, bottom - 2)));
    }
    return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old)
{
    Context* dc = context(hdc);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->state.pos;
    // The position belongs to the saved state, so RestoreDC brings it back too.
    dc->state.pos = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    Context* dc = context(hdc);
    if (!dc)
        return FALSE;
    {
        Paint p(hdc);
        if (p) {
            p->setPen(p.pen());
            p->drawLine(QPoint(dc->state.pos.x, dc->state.pos.y), QPoint(x, y));
        }
    }
    // The position moves on even when nothing could be drawn, so a chain of lines stays connected
    // in the code that follows.
    dc->state.pos = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count)
{
    Paint p(hdc);
    // A single point makes no line, so fewer than two points count as an error.
    if (!context(hdc) || !points || count < 2)
        return FALSE;
    if (p) {
        p->setPen(p.pen());
        for (int i = 1; i < count; ++i)
            p->drawLine(QPoint(points[i - 1].x, points[i - 1].y), QPoint(points[i].x, points[i].y));
    }
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count)
{
    Paint p(hdc);
    if (!context(hdc) || !points || count < 2)
        return FALSE;
    if (p) {
        QPolygon poly;
        for (int i = 0; i < count; ++i)
            poly << QPoint(points[i].x, points[i].y);
        p->setPen(p.pen());
        p->setBrush(p.brush());
        // Joins the last point to the first by itself, so callers need not repeat the first one.
        p->drawPolygon(poly);
    }
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    Paint p(hdc);
    // A context that cannot draw at the moment reports CLR_INVALID, though a window has been asked
    // to repaint by then.
    if (!p)
        return CLR_INVALID;
    p->fillRect(QRect(x, y, 1, 1), colorOf(color));
    return color;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    Context* dc = context(hdc);
    Object* bmp = dc ? object(dc->state.bitmap) : nullptr;
    // Pixels are read from a selected bitmap alone, so a window's context gives CLR_INVALID.
    if (!bmp)
        return CLR_INVALID;
    // No Paint is at work here, so the origin is added by hand before the bounds are checked.
    const QPoint pt = QPoint(x, y) + dc->state.origin;
    if (!bmp->image.rect().contains(pt))
        return CLR_INVALID;
    return toRef(bmp->image.pixelColor(pt));
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const INT*)
{
    Context* dc = context(hdc);
    if (!dc)
        return FALSE;
    Paint p(hdc);
    // Not being able to draw now is no failure: a window's context has its repaint asked for, and
    // the text is drawn then.
    if (!p)
        return TRUE;
    const QString s = text ? QString::fromWCharArray(text, int(length)) : QString();
    // The rectangle is filled before the clip is set and the text drawn, whatever the background
    // mode is.
    if (rect && (options & ETO_OPAQUE))
        p->fillRect(qrect(rect), colorOf(dc->state.bk));
    // Lasts for this call, because Paint restores the painter at the end.
    if (rect && (options & ETO_CLIPPED))
        p->setClipRect(qrect(rect), Qt::IntersectClip);
    // Paint has put the context's font on the painter by now, so these metrics belong to the text
    // drawn below.
    const QFontMetrics fm(p->font());
    const int w = fm.horizontalAdvance(s);
    const UINT align = dc->state.align;
    // TA_CENTER is 6 and holds the bit of TA_RIGHT, which is 2. The whole value has to be compared
    // first, or centred text would pass for right-aligned.
    if ((align & TA_CENTER) == TA_CENTER)
        x -= w / 2;
    else if (align & TA_RIGHT)
        x -= w;
    int top = y;
    // TA_BASELINE contains the bit of TA_BOTTOM in the same way, so it is tested first as well.
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = y - fm.ascent();
    else if (align & TA_BOTTOM)
        top = y - fm.height();
    if (dc->state.bkMode == OPAQUE)
        p->fillRect(QRect(x, top, w, fm.height()), colorOf(dc->state.bk));
    p->setPen(colorOf(dc->state.text));
    // Qt places text by its baseline, so the ascent is added to the top edge.
    p->drawText(QPoint(x, top + fm.ascent()), s);
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int length)
{
    // A negative length would turn into a huge unsigned one, so it is raised to 0.
    return ExtTextOutW(hdc, x, y, 0, nullptr, text, UINT(std::max(0, length)), nullptr);
}

namespace {

// What DrawTextW measures of a text in a rectangle of a size: the text as it
// shows (cut with an ellipsis), its bound from the rectangle's corner and its
// width as DT_CALCRECT answers it.
struct TextMeasure
{
    QString shown;
    QRect bound;
    int width = 0;
};

// "&&" shows one "&", a single "&" marks the mnemonic and takes no room.
QString withoutMnemonics(QString s)
{
    // Pairs are parked as a character that captions do not use, so that removing single "&"s
    // cannot hit them: "a&&b&c" ends as "a&bc".
    s.replace(QLatin1String("&&"), QString(QChar(1)));
    return s.remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
}

TextMeasure measureText(const QFont& font, const QString& s, const QSize& size, UINT format)
{
    const QFontMetrics fm(font);
    const int flags = drawTextFlags(format);
    TextMeasure m;
    m.shown = s;
    // Without an ellipsis flag the text is measured as it stands, however wide it is.
    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
        // A mnemonic's "&" takes no room, so it cuts no caption short; a cut
        // caption keeps its other "&"s as text.
        const bool prefix = !(format & DT_NOPREFIX);
        const QString visible = prefix ? withoutMnemonics(s) : s;
        if (fm.horizontalAdvance(visible) > size.width()) {
            m.shown = fm.elidedText(visible, (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight,
                                    size.width());
            // The text is drawn with mnemonics switched on, which would swallow a single "&", so
            // those that are left are doubled.
            if (prefix)
                m.shown.replace(QLatin1String("&"), QLatin1String("&&"));
        }
    }
    // An empty rectangle, common with DT_CALCRECT, would wrap or bound the text at nothing, so a
    // very large one takes its place.
    m.bound = fm.boundingRect(QRect(QPoint(), size.width() > 0 ? size : QSize(100000, 100000)), flags, m.shown);
    m.width = m.bound.width();
    if ((format & DT_CALCRECT) && (format & DT_SINGLELINE)) {
        // One line measures as GetTextExtentPoint32W does: advances, not the inked box.
        m.width = fm.horizontalAdvance((format & DT_NOPREFIX) ? m.shown : withoutMnemonics(m.shown));
    }
    return m;
}

// Controls draw the same captions in the same rectangles at every paint: the
// measures (two text layouts each) are kept per font object, which never
// changes, until the store is full and starts again.
struct MeasureKey
{
    // The handle can stand for the font because a font object keeps its font for life and its
    // number is not used again.
    HGDIOBJ font;
    UINT format;
    QSize size;
    QString text;
    bool operator==(const MeasureKey& o) const
    {
        // All four fields are compared, as different keys may share a hash.
        return font == o.font && format == o.format && size == o.size && text == o.text;
    }
};

struct MeasureKeyHash
{
    size_t operator()(const MeasureKey& k) const
    {
        // The small values are mixed into the seed of the text's hash, so the same caption in
        // different sizes or fonts spreads over the buckets.
        return qHash(k.text, uint(reinterpret_cast<quintptr>(k.font) ^ k.format ^ (uint(k.size.width()) << 16) ^ uint(k.size.height())));
    }
};

// The reference holds until a later call finds the store full and clears it, so callers should use
// it at once and not keep it.
const TextMeasure& keptMeasure(HGDIOBJ font, const QFont& qfont, const QString& s, const QSize& size, UINT format)
{
    static std::unordered_map<MeasureKey, TextMeasure, MeasureKeyHash> kept;
    constexpr size_t kKept = 2048;
    MeasureKey key{font, format, size, s};
    auto it = kept.find(key);
    if (it != kept.end())
        return it->second;
    // Emptying the whole store needs no record of age; the captions still in use are measured
    // again at their next paint.
    if (kept.size() >= kKept)
        kept.clear();
    return kept.emplace(std::move(key), measureText(qfont, s, size, format)).first->second;
}

} // namespace

int DrawTextW(HDC hdc, LPCWSTR text, int length, LPRECT rect, UINT format)
{
    Context* dc = context(hdc);
    if (!dc || !rect || !text)
        return 0;
    // A negative length means that the text ends at its null.
    const QString s = length < 0 ? QString::fromWCharArray(text) : QString::fromWCharArray(text, length);
    const HGDIOBJ fontHandle = dc->state.font;
    const Object* fontObject = object(fontHandle);
    // Only a live font object may serve as a key; a deleted one has no fixed font behind its
    // handle.
    const bool keep = fontObject && fontObject->kind == OBJ_FONT;
    const QFont font = keep ? fontObject->font : gdi::fontOf(reinterpret_cast<HFONT>(fontHandle));
    const QRect r = qrect(rect);
    // Without a font object of its own the context draws with the
    // application's font, which may change: such texts are measured anew.
    TextMeasure fresh;
    if (!keep)
        fresh = measureText(font, s, r.size(), format);
    const TextMeasure& m = keep ? keptMeasure(fontHandle, font, s, r.size(), format) : fresh;
    // Measures are kept from the corner (0, 0), so the same caption at another place finds the
    // same entry and is moved here.
    const QRect bound = m.bound.translated(r.topLeft());
    if (format & DT_CALCRECT) {
        // The left and top edges stay, and nothing is drawn on this path.
        rect->right = rect->left + m.width;
        rect->bottom = rect->top + bound.height();
        return bound.height();
    }
    const int flags = drawTextFlags(format);
    const QString& shown = m.shown;
    Paint p(hdc);
    if (p) {
        // In opaque mode the background goes behind the text's bound, not the whole rectangle, and
        // does not reach outside it.
        if (dc->state.bkMode == OPAQUE)
            p->fillRect(bound.intersected(r), colorOf(dc->state.bk));
        p->setPen(colorOf(dc->state.text));
        gdi::drawText(p.painter(), r, flags, shown);
    }
    return bound.height();
}

namespace {

// The common core of BitBlt, StretchBlt and PatBlt. It returns false for a missing target or
// source bitmap, and true when the target merely cannot draw now.
bool blit(HDC dst, const QRect& target, HDC src, const QRect& source, DWORD rop)
{
    Context* d = context(dst);
    if (!d)
        return false;
    // These operations need no source and are done before src is looked up, which lets PatBlt pass
    // null.
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY || rop == DSTINVERT || rop == PATINVERT) {
        Paint p(dst);
        if (!p)
            return true;
        if (rop == PATINVERT) {
            p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p->fillRect(target, p.brush());
        } else if (rop == DSTINVERT) {
            p->setCompositionMode(QPainter::RasterOp_NotDestination);
            // The colour has no effect: the operation inverts what the target holds.
            p->fillRect(target, Qt::black);
        } else {
            p->fillRect(target, rop == BLACKNESS ? QBrush(Qt::black) : rop == WHITENESS ? QBrush(Qt::white)
                                                                                        : p.brush());
        }
        return true;
    }
    Context* s = context(src);
    Object* bmp = s ? object(s->state.bitmap) : nullptr;
    if (!bmp || bmp->image.isNull())
        return false;
    // A context that draws into the bitmap it reads from has to finish first.
    if (s->painter && s->painter->isActive() && s != d)
        s->painter->end();
    {
        // Blitting within one context reads and writes the same image, so overlapping areas need a
        // copy. Otherwise the image is shared without copying pixels, the source's painter being
        // finished.
        const QImage image = (s == d) ? bmp->image.copy() : bmp->image;
        // The source's origin is added by hand, because Paint applies the target's origin alone.
        const QRect from = source.translated(s->state.origin);
        {
            Paint p(dst);
            if (p) {
                switch (rop) {
                case SRCAND: p->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
                case SRCPAINT: p->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
                case SRCINVERT: p->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
                // Replaces the target's pixels, alpha included, where SourceOver would blend them.
                default: p->setCompositionMode(QPainter::CompositionMode_Source); break;
                }
                if (image.format() == QImage::Format_Mono) {
                    // Monochrome sources take the destination's text and background colours.
                    QImage mono = image.copy(from);
                    // The colours are set on the cut-out copy, so the bitmap's own black and white
                    // stay.
                    mono.setColor(0, colorOf(d->state.text).rgb());
                    mono.setColor(1, colorOf(d->state.bk).rgb());
                    p->drawImage(target, mono);
                } else {
                    p->drawImage(target, image, from);
                }
            }
        }
    }
    // Opens the source's painter again so that its context can go on drawing. The shared image
    // above is gone by now; beginning on a shared QImage would detach it, and a DIB section would
    // lose the memory its caller writes to. No painter settings are lost, since Paint sets them at
    // each call.
    if (s->painter && !s->painter->isActive() && s != d && s->ownPainter)
        s->ownPainter->begin(&bmp->image);
    return true;
}

} // namespace

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop)
{
    // Both rectangles have the same size, so nothing is stretched.
    return blit(dst, QRect(x, y, width, height), src, QRect(srcX, srcY, width, height), rop) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop)
{
    return blit(dst, QRect(x, y, width, height), src, QRect(srcX, srcY, srcWidth, srcHeight), rop) ? TRUE : FALSE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    // With a null source, an operation that needs one fails in blit().
    return blit(hdc, QRect(x, y, width, height), nullptr, QRect(), rop) ? TRUE : FALSE;
}

namespace {

// A caption laid out once: its lines (placed from the top left of the
// rectangle), the offsets that align them, and whether it needs the clip.
struct LaidOutText
{
    // Kept beside the layout so that drawText can compare the real font, not just its hash.
    QFont font;
    std::unique_ptr<QTextLayout> layout;
    // One offset for each line, counted from the rectangle's left edge, as every line is aligned
    // by its own width.
    std::vector<qreal> lineOffsets;
    qreal top = 0;
    bool clip = false;
};

struct LayoutKey
{
    QString text;
    int flags;
    QSize size;
    // Two fonts may share this hash, so a hit in the store still has to pass the font comparison
    // in drawText.
    uint fontHash;
    bool operator==(const LayoutKey& o) const
    {
        return flags == o.flags && size == o.size && fontHash == o.fontHash && text == o.text;
    }
};

struct LayoutKeyHash
{
    size_t operator()(const LayoutKey& k) const
    {
        return qHash(k.text, k.fontHash ^ uint(k.flags) ^ (uint(k.size.width()) << 16) ^ uint(k.size.height()));
    }
};

// The flags a kept layout draws as QPainter does; anything else (tabs,
// justification, wrapping anywhere) goes the painter's own way; expanding
// tabs matters only to a text with tabs, which goes that way too.
constexpr int kLaidOutFlags = Qt::AlignHorizontal_Mask & ~Qt::AlignJustify & ~Qt::AlignAbsolute;
// A flag outside this set sends the text to QPainter, so add one here only after layOut handles
// it.
constexpr int kKnownFlags = kLaidOutFlags | Qt::AlignVertical_Mask | Qt::TextSingleLine | Qt::TextWordWrap |
                            Qt::TextShowMnemonic | Qt::TextHideMnemonic | Qt::TextDontClip | Qt::TextExpandTabs;

// The layout QPainter makes of the text for a rectangle of the size: line
// ends, the mnemonic "&" taken out (and its letter underlined), the lines
// stacked on whole pixels and aligned as the flags ask.
void layOut(LaidOutText& kept, const QString& source, int flags, const QSize& size)
{
    const bool singleLine = flags & Qt::TextSingleLine;
    const bool mnemonics = flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic);
    QString text;
    text.reserve(source.size());
    QVector<QTextLayout::FormatRange> underlines;
    for (int i = 0; i < source.size(); ++i) {
        QChar c = source.at(i);
        // A carriage return becomes a blank, and so does a line feed in a single line. Elsewhere
        // the line feed becomes the separator at which QTextLayout breaks.
        if (c == QLatin1Char('\r') || (singleLine && c == QLatin1Char('\n')))
            c = QLatin1Char(' ');
        else if (c == QLatin1Char('\n'))
            c = QChar::LineSeparator;
        if (mnemonics && c == QLatin1Char('&')) {
            // An "&" at the very end has no letter to mark and is dropped.
            if (++i == source.size())
                break;
            c = source.at(i);
            // The second "&" of a pair is plain text and gets no underline. In "&File" the range
            // covers position 0 of "File".
            if (c != QLatin1Char('&') && (flags & Qt::TextShowMnemonic)) {
                QTextLayout::FormatRange range;
                // Counted in the text being built, which is shorter than the source by the "&"s
                // already removed.
                range.start = text.size();
                range.length = 1;
                range.format.setFontUnderline(true);
                underlines.append(range);
            }
        }
        text += c;
    }
    kept.layout = std::make_unique<QTextLayout>(text, kept.font);
    QTextLayout& layout = *kept.layout;
    // Keeps the shaped glyphs after the layout ends, which is the gain of storing it: later paints
    // draw without shaping again.
    layout.setCacheEnabled(true);
    layout.setFormats(underlines);
    const bool wrap = flags & Qt::TextWordWrap;
    const bool dontClip = flags & Qt::TextDontClip;
    // Without wrapping the width is practically endless, so lines break at separators alone.
    const qreal lineWidth = wrap ? qMax<qreal>(0, size.width()) : qreal(0x01000000);
    const qreal leading = QFontMetricsF(kept.font).leading();
    // Starts at minus one leading, which the first line adds back; leading thus comes between
    // lines and not above the first.
    qreal height = -leading;
    qreal width = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height += leading;
        // Each line starts on a whole pixel: after a line that ends at 15.2 the next one begins at
        // 16.
        height = qCeil(height);
        line.setPosition(QPointF(0., height));
        // The line's exact height, as QPainter stacks lines (height() rounds up).
        height += line.ascent() + line.descent();
        width = qMax(width, line.naturalTextWidth());
        // Lines below the rectangle would be clipped anyway, so they are not laid out unless
        // clipping is off.
        if (!dontClip && height >= size.height())
            break;
    }
    layout.endLayout();
    // Fractions as QPainter keeps them: the glyphs land where its own would.
    qreal xoff = 0;
    kept.top = 0;
    // A text higher than the rectangle gets a negative top here and sticks out above, which the
    // clip test below notices.
    if (flags & Qt::AlignBottom)
        kept.top = size.height() - height;
    else if (flags & Qt::AlignVCenter)
        kept.top = (size.height() - height) / 2;
    if (flags & Qt::AlignRight)
        xoff = size.width() - width;
    else if (flags & Qt::AlignHCenter)
        xoff = (size.width() - width) / 2;
    const QRectF bounds(xoff, kept.top, width, height);
    // The clip is needed only if the block sticks out of the rectangle, and most of the cost of
    // clipping is saved for captions that fit.
    kept.clip = !dontClip && !QRectF(QPointF(), QSizeF(size)).contains(bounds);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const qreal advance = layout.lineAt(i).horizontalAdvance();
        qreal x = 0;
        if (flags & Qt::AlignRight)
            x = size.width() - advance;
        else if (flags & Qt::AlignHCenter)
            x = (size.width() - advance) / 2;
        kept.lineOffsets.push_back(x);
    }
}

} // namespace

namespace gdi {

// Draws as QPainter::drawText does, but keeps the finished layouts, so a caption painted again in
// the same size and font is not laid out anew.
void drawText(QPainter& painter, const QRect& rect, int flags, const QString& text)
{
    // Texts and flags that layOut does not cover take the painter's own way, as does right-to-left
    // layout, where the offsets worked out here would not fit.
    if (text.isEmpty() || (flags & ~kKnownFlags) || painter.layoutDirection() == Qt::RightToLeft ||
        text.contains(QLatin1Char('\t')) || text.contains(QChar(ushort(0x9c)))) {
        painter.drawText(rect, flags, text);
        return;
    }
    static std::unordered_map<LayoutKey, LaidOutText, LayoutKeyHash> kept;
    constexpr size_t kKept = 2048;
    const QFont& font = painter.font();
    // The key holds the size and not the position, so a moved caption finds its layout again.
    LayoutKey key{text, flags, rect.size(), qHash(font)};
    auto it = kept.find(key);
    if (it == kept.end() || !(it->second.font == font)) {
        // A same hash with a different font: the old entry has to go first, because emplace leaves
        // an existing key as it is.
        if (it != kept.end())
            kept.erase(it);
        if (kept.size() >= kKept)
            kept.clear();
        LaidOutText laidOut;
        laidOut.font = font;
        layOut(laidOut, text, flags, rect.size());
        // Renews the iterator, which erasing or clearing has made invalid.
        it = kept.emplace(std::move(key), std::move(laidOut)).first;
    }
    const LaidOutText& t = it->second;
    if (t.clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    // The lines take the painter's current pen, so the colour need not be part of the key.
    for (int i = 0; i < t.layout->lineCount(); ++i)
        t.layout->lineAt(i).draw(&painter, QPointF(rect.x() + t.lineOffsets[size_t(i)], rect.y() + t.top));
    if (t.clip)
        painter.restore();
}

} // namespace gdi

namespace gdi {

// Lets the other GDI sources draw through Paint. The painter is set up for the length of draw,
// which must not keep it; false means that draw was not called.
bool paintOn(HDC hdc, const std::function<void(QPainter&)>& draw)
{
    Paint p(hdc);
    if (!p)
        return false;
    draw(p.painter());
    return true;
}

// Asks without side effects, while creating a Paint could ask the window for a repaint.
bool canPaint(HDC hdc)
{
    Context* dc = context(hdc);
    return dc && dc->painter && dc->painter->isActive();
}

QImage selectedBitmapPart(HDC hdc, const QRect& source)
{
    Context* dc = context(hdc);
    Object* bmp = dc ? object(dc->state.bitmap) : nullptr;
    if (!bmp || bmp->image.isNull())
        return QImage();
    // The context's own painter may hold pixels back: finish it before reading.
    const bool painting = dc->painter && dc->painter->isActive();
    if (painting)
        dc->painter->end();
    // A deep copy, so the result stays valid when the bitmap changes or the painter begins on it
    // again. The source rectangle is logical and gets the origin added.
    QImage part = bmp->image.copy(source.translated(dc->state.origin));
    if (painting && dc->ownPainter)
        dc->ownPainter->begin(&bmp->image);
    return part;
}

QImage* bitmapImage(HGDIOBJ bitmap)
{
    Object* o = object(bitmap);
    // Points to the live image, valid until the bitmap is deleted. Whoever writes through it
    // should ask bitmapSelected first, as SetDIBits does.
    return o && o->kind == OBJ_BITMAP ? &o->image : nullptr;
}

bool bitmapSelected(HGDIOBJ bitmap)
{
    Object* o = object(bitmap);
    return o && o->selectedIn;
}

// The region is stored by value in a new object, which the caller frees with DeleteObject.
HRGN createRegion(const QRegion& region)
{
    auto obj = std::make_unique<Object>();
    obj->kind = OBJ_REGION;
    obj->region = region;
    return reinterpret_cast<HRGN>(addObject(std::move(obj)));
}

QRegion* regionOf(HGDIOBJ region)
{
    Object* o = object(region);
    // The kind is checked, so the handle of another sort of object gives null and not an empty
    // region.
    return o && o->kind == OBJ_REGION ? &o->region : nullptr;
}

} // namespace gdi
