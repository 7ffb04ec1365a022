/*
 * Gives code written against Win32 GDI its records, numbers and prototypes. Drawing goes through a
 * device context that carries state: SelectObject and the attribute setters change it and hand
 * back what was there before, and the shapes, text and blits that follow use it. Objects come from
 * the Create functions and end with DeleteObject, once the context has its former object back.
 * Painting off screen joins CreateCompatibleDC, CreateCompatibleBitmap and SelectObject, and
 * BitBlt then copies the finished picture to the window's context.
 */
#pragma once

// GDI: device contexts, brushes, pens, fonts, bitmaps, text and blits, declared
// by us and drawn with QPainter. A device context is valid while its window
// paints (BeginPaint), or over a bitmap selected into a memory context.
#include <platform/windef.h>

struct LOGFONTW
{
    // The sign chooses what is measured: negative is the height of the characters, positive the
    // height of the cell with its internal leading, 0 a default size. A 9 point font at 96 dots
    // per inch is -(9 * 96 / 72) = -12.
    LONG lfHeight;
    LONG lfWidth;
    // In tenths of a degree, counter-clockwise, so 900 is text running upwards.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // Room for 31 characters and the terminating null; a longer family name does not fit.
    WCHAR lfFaceName[32];
};

struct TEXTMETRICW
{
    // The sum of tmAscent and tmDescent. The internal leading is already inside it, while
    // tmExternalLeading is extra space to add between lines: height 16 with external leading 1
    // gives a line step of 17.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct LOGBRUSH
{
    UINT lbStyle;
    COLORREF lbColor;
    // What this holds depends on lbStyle: a hatch number for BS_HATCHED, a bitmap handle for
    // BS_PATTERN, nothing for a solid brush. It is pointer-sized because of the handle.
    ULONG_PTR lbHatch;
};

struct LOGPEN
{
    UINT lopnStyle;
    // A POINT although a pen has one width: x is the width and y is not used.
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct BITMAP
{
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // The distance in bytes from one row to the next, padding included, so rows must be stepped by
    // this and not by width times pixel size. In a device-independent bitmap rows end on 4 bytes:
    // 5 pixels of 24 bits are 15 bytes, stored as 16.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

// Blue comes first in memory, the reverse of a COLORREF, whose lowest byte is red. Red is
// therefore 0x000000FF as a COLORREF but 0x00FF0000 as a little-endian 32-bit pixel; copying one
// into the other swaps red and blue.
struct RGBQUAD
{
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFOHEADER
{
    // The caller sets this to the size of the header before passing it on, as it tells which
    // header layout follows.
    DWORD biSize;
    LONG biWidth;
    // Positive means the rows start at the bottom of the picture, negative that they start at the
    // top. The real height is the absolute value.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct BITMAPINFO
{
    BITMAPINFOHEADER bmiHeader;
    // Two entries, enough for the palette of a monochrome bitmap. A larger palette needs memory
    // allocated beyond the struct.
    RGBQUAD bmiColors[2];
};

using COLOR16 = USHORT;

struct TRIVERTEX
{
    LONG x;
    LONG y;
    // Channels span 16 bits with the 8-bit value in the high byte, so 255 is given as 0xFF00 and
    // 128 as 0x8000. An unshifted 255 would be almost black.
    COLOR16 Red;
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
};

// Holds positions in the vertex array given to GradientFill, not coordinates. Two corners are
// enough for a rectangle, and several rectangles can share vertices.
struct GRADIENT_RECT
{
    ULONG UpperLeft;
    ULONG LowerRight;
};

struct BLENDFUNCTION
{
    BYTE BlendOp;
    BYTE BlendFlags;
    // Scales the whole source: 255 leaves it as it is, 128 makes it about half transparent, 0
    // invisible. It is combined with the pixels' own alpha when AlphaFormat is AC_SRC_ALPHA.
    BYTE SourceConstantAlpha;
    // With AC_SRC_ALPHA the source's colour channels must already be multiplied by their alpha:
    // half-transparent pure red is stored as red 128, alpha 128.
    BYTE AlphaFormat;
};

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
// The same object as NULL_BRUSH under a second name: it fills nothing, so shapes keep only their
// outline.
constexpr int HOLLOW_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_GUI_FONT = 17;
// This brush and DC_PEN take their colour from the context, through SetDCBrushColor and
// SetDCPenColor, which saves creating and deleting an object for each colour.
constexpr int DC_BRUSH = 18;
constexpr int DC_PEN = 19;

// Object types (GetObjectType).
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
// A memory context has its own type, so a test for "is this a device context" has to accept both
// OBJ_DC and OBJ_MEMDC.
constexpr DWORD OBJ_MEMDC = 10;

// Pens and brushes.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_PATTERN = 3;
constexpr UINT BS_HOLLOW = 1;
constexpr UINT BS_HATCHED = 2;

// Background modes, raster operations and text alignment.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
// An R2 number is one more than a four-bit truth table built from pen 1100 and destination 1010.
// XOR gives 0110, which is 6, hence R2_XORPEN is 7; the pen alone is 12, hence R2_COPYPEN is 13.
constexpr int R2_BLACK = 1;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_COPYPEN = 13;
constexpr int R2_WHITE = 16;
constexpr DWORD SRCCOPY = 0x00CC0020;
// The third byte of a raster operation is its truth table over pattern 0xF0, source 0xCC and
// destination 0xAA. Source OR destination is 0xEE here, AND is 0x88, XOR is 0x66, and the inverted
// destination is 0x55.
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD DSTINVERT = 0x00550009;
// The brush's pattern XOR the destination: drawn twice, the screen is as before.
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_RIGHT = 2;
// Contains the bit of TA_RIGHT (2), as TA_BASELINE (24) contains that of TA_BOTTOM (8). Compare
// the masked value: align & 6 for the horizontal part, align & 24 for the vertical one.
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// DrawTextW formats.
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
// Takes effect together with DT_SINGLELINE, and so does DT_BOTTOM; wrapped text starts at the top
// of the rectangle.
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_NOCLIP = 0x00000100;
// Draws nothing and instead changes the rectangle to the size the text needs, so a caller passes a
// copy if it still needs the original.
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;

// Font weights, charsets and qualities.
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE GREEK_CHARSET = 161;
constexpr BYTE TURKISH_CHARSET = 162;
constexpr BYTE VIETNAMESE_CHARSET = 163;
constexpr BYTE ARABIC_CHARSET = 178;
constexpr BYTE RUSSIAN_CHARSET = 204;
constexpr BYTE THAI_CHARSET = 222;
constexpr BYTE EASTEUROPE_CHARSET = 238;
constexpr BYTE OEM_CHARSET = 255;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_DEVICE_PRECIS = 5;
constexpr BYTE OUT_RASTER_PRECIS = 6;
constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
constexpr BYTE OUT_OUTLINE_PRECIS = 8;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
// The pitch lies in the low two bits and the family in the high four, so they are joined with OR:
// FF_SWISS with VARIABLE_PITCH is 0x22.
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;
// tmPitchAndFamily: this bit set means a variable-pitch font.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

// Bitmaps, blending and gradients.
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr BYTE AC_SRC_OVER = 0x00;
constexpr BYTE AC_SRC_ALPHA = 0x01;
constexpr ULONG GRADIENT_FILL_RECT_H = 0x00;
constexpr ULONG GRADIENT_FILL_RECT_V = 0x01;
constexpr ULONG GRADIENT_FILL_TRIANGLE = 0x02;

// Mapping modes.
constexpr int MM_TEXT = 1;
constexpr int MM_ANISOTROPIC = 8;

// Region kinds (results of the clip and region functions).
constexpr int ERROR = 0;
// An empty region is a success and differs from ERROR, so a nonzero result does not mean there is
// something to paint.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// Device capabilities.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Device contexts.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
// Ends what GetDC or GetWindowDC began, while DeleteDC is for contexts made by CreateCompatibleDC;
// the two must not be exchanged.
int ReleaseDC(HWND hwnd, HDC hdc);
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HWND WindowFromDC(HDC hdc);
int SaveDC(HDC hdc);
// A positive number is one that SaveDC returned, a negative one counts back from the latest, so -1
// undoes the last SaveDC. States saved after the restored one are dropped.
BOOL RestoreDC(HDC hdc, int savedDC);
int GetDeviceCaps(HDC hdc, int index);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT origin);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int GetClipBox(HDC hdc, LPRECT rect);
// 1 with a copy of the clip in the region, 0 without clip, -1 on error.
int GetClipRgn(HDC hdc, HRGN region);
// A null region removes the clip.
int SelectClipRgn(HDC hdc, HRGN region);
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);

// Regions (rectangular).
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
int GetRgnBox(HRGN region, LPRECT rect);

// Objects.
HGDIOBJ GetStockObject(int index);
// Returns the object that was selected before. Keep it and select it again before deleting the new
// object or the context, because an object still in a context must not be deleted.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
BOOL DeleteObject(HGDIOBJ object);
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
DWORD GetObjectType(HGDIOBJ object);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// A brush that repeats a bitmap (a monochrome one in the context's text and
// background colours); the bitmap stays the caller's.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HPEN CreatePen(int style, int width, COLORREF color);
HFONT CreateFontIndirectW(const LOGFONTW* font);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName);
// Pass the window's context rather than a new memory context: in Win32 the latter starts with a
// monochrome bitmap, and the result would be monochrome too.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
// Hands out through bits the address of the pixels, which belong to the bitmap and must not be
// used after DeleteObject.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
COLORREF SetDCPenColor(HDC hdc, COLORREF color);

// Attributes.
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetROP2(HDC hdc, int mode);
int GetROP2(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);

// Drawing.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
// Draws the one-unit border with a brush, not with the selected pen, and leaves the inside alone.
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC hdc, const RECT* rect);
// Drawn with XOR, so the same call on the same rectangle takes the focus mark away again.
BOOL DrawFocusRect(HDC hdc, const RECT* rect);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old);
// Starts at the position left by MoveToEx or the previous LineTo and moves it to the new point.
// The end point itself is not painted.
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* points, int count);
BOOL Polygon(HDC hdc, const POINT* points, int count);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);

// Text.
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int length);
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const INT* dx);
// A length of -1 means the text ends at its null. Unless DT_NOPREFIX is given, "&" is not shown
// but underlines the next character, and "&&" shows one "&".
int DrawTextW(HDC hdc, LPCWSTR text, int length, LPRECT rect, UINT format);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int length, SIZE* size);
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics);
int GetTextFaceW(HDC hdc, int count, LPWSTR name);
// Text with tab stops (positions from tabOrigin; none: every eight average
// character widths; one: that distance). Returns width | height << 16.
LONG TabbedTextOutW(HDC hdc, int x, int y, LPCWSTR text, int length, int tabCount, const INT* tabs, int tabOrigin);

// Installed fonts: the callback gets each family (an empty face name), or each
// charset of the named family, and returns 0 to stop.
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM data);
int EnumFontFamiliesExW(HDC hdc, const LOGFONTW* font, FONTENUMPROCW proc, LPARAM data, DWORD flags);

// Blits.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);
// Has no source context, so it suits operations that use just the selected brush and the
// destination: PATCOPY, PATINVERT, DSTINVERT, BLACKNESS and WHITENESS.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
// msimg32: the pixels of one colour left out, and blending with alpha.
BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                    int srcHeight, UINT transparent);
BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, BLENDFUNCTION blend);
// Rectangles only (GRADIENT_FILL_RECT_H / _V); channels are 16 bits.
BOOL GradientFill(HDC hdc, const TRIVERTEX* vertices, ULONG vertexCount, const void* mesh, ULONG meshCount,
                  ULONG mode);

// Device-independent pixels of a bitmap: 32-bit BI_RGB rows, top-down when
// the height is negative. Returns the number of rows copied, 0 on failure.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage);
