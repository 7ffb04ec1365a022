// A window with every icon of the web font and of the icon set "v2014", once
// of Qt widgets and once a native window that paints through GDI, image lists
// and blits: both grabbed, and the colours of every cell compared. With
// WINVYX_SCREENSHOTS set the two grabs are written there as PNG files.
#include "gdi/s3brushcache.h"
#include "gdi/s3clientimages.h"
#include "gdi/s3webfontreader.h"

#include <core/s3imagenames.h>
#include <core/s3imageloaderset.h>
#include <core/s3pixmap.h>

#include <platform/commctrl.h>
#include <platform/qtwindow.h>
#include <platform/wingdi.h>
#include <platform/winuser.h>

#include <QDir>
#include <QRegularExpression>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QColor kInk(27, 186, 164); // brand green: the colour of the web-font icons
const int kCell = 28;
const int kColumns = 20;
const int kMargin = 8;
const int kHeader = 24;

// What both windows show, in the same places.
struct IconSheet
{
    QStringList fontNames;
    QVector<s3Pixmap> fontIcons;
    QStringList setNames;
    QVector<s3Pixmap> setIcons;

    IconSheet()
    {
        s3WebFontReader* reader = s3WebFontReader::instance();
        reader->ensureLoaded();
        // The font's own icons: entries the reader made for a bare glyph code
        // (named 0x and eight hex digits) by an earlier request are not among them.
        static const QRegularExpression codeName(QStringLiteral("^0x[0-9a-f]{8}$"));
        for (const s3String& name : reader->icons().keys())
            if (!codeName.match(name).hasMatch())
                fontNames << name;
        fontNames.sort();
        for (const QString& name : fontNames)
            fontIcons << s3WebFontIconPixmap(reader, name, kInk, QSize(24, 24));
        s3ImageLoaderSet loaders;
        setNames = QDir(s3IconDirectory()).entryList(QDir::Files, QDir::Name);
        for (const QString& file : setNames)
            setIcons << loaders.pixmap("icon:" + QFileInfo(file).completeBaseName(), false);
    }
    int fontRows() const { return (fontNames.size() + kColumns - 1) / kColumns; }
    // Top-left corner of a cell: section 0 the web font, 1 the icon set.
    QPoint cell(int section, int index) const
    {
        int top = kMargin + kHeader;
        if (section == 1)
            top += fontRows() * kCell + kHeader;
        return QPoint(kMargin + (index % kColumns) * kCell, top + (index / kColumns) * kCell);
    }
    QSize size() const
    {
        const QPoint last = cell(1, setNames.size() - 1);
        return QSize(kMargin * 2 + kColumns * kCell, last.y() + kCell + kMargin);
    }
    static QString title(int section)
    {
        return section == 0 ? QStringLiteral("Web font \"vozu-webfont-v17-Patch\"") : QStringLiteral("Icon set v2014");
    }
};

IconSheet& sheet()
{
    static IconSheet s;
    return s;
}

// The Qt look: labels in a fixed grid on a white window.
std::unique_ptr<QWidget> qtWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle("Icons (Qt)");
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, Qt::white);
    window->setPalette(pal);
    window->setAutoFillBackground(true);
    window->setFixedSize(sheet().size());
    for (int section = 0; section < 2; ++section) {
        auto* title = new QLabel(IconSheet::title(section), window.get());
        title->setGeometry(QRect(sheet().cell(section, 0) - QPoint(0, kHeader), QSize(kColumns * kCell, kHeader)));
        const QVector<s3Pixmap>& icons = section == 0 ? sheet().fontIcons : sheet().setIcons;
        for (int i = 0; i < icons.size(); ++i) {
            auto* label = new QLabel(window.get());
            label->setAlignment(Qt::AlignCenter);
            label->setPixmap(icons[i]);
            label->setGeometry(QRect(sheet().cell(section, i), QSize(kCell, kCell)));
        }
    }
    return window;
}

// The native look: one window that draws the same through GDI.
struct NativeIcons
{
    HIMAGELIST list = nullptr;
};
NativeIcons g_native;

LRESULT nativeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, s3GetBrush(Qt::white));
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(hwnd, &ps);
        for (int section = 0; section < 2; ++section) {
            const QPoint at = sheet().cell(section, 0) - QPoint(0, kHeader);
            s3DrawText(dc, RECT{at.x(), at.y(), at.x() + kColumns * kCell, at.y() + kHeader}, IconSheet::title(section),
                       Qt::black, false, true);
        }
        for (int i = 0; i < sheet().fontIcons.size(); ++i) {
            const s3Pixmap& icon = sheet().fontIcons[i];
            const QPoint at = sheet().cell(0, i);
            icon.draw(dc, QRect(at + QPoint((kCell - icon.width()) / 2, (kCell - icon.height()) / 2), icon.size()),
                      SRCCOPY, COLORONCOLOR);
        }
        for (int i = 0; i < sheet().setIcons.size(); ++i) {
            const QPoint at = sheet().cell(1, i) + QPoint((kCell - 16) / 2, (kCell - 16) / 2);
            ImageList_Draw(g_native.list, i, dc, at.x(), at.y(), ILD_TRANSPARENT);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

HWND nativeWindow()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = nativeProc;
        wc.lpszClassName = L"IconSheetWindow";
        registered = RegisterClassExW(&wc) != 0;
    }
    g_native.list = ImageList_Create(16, 16, s3ImageListFlags(), 131, 8);
    for (const s3Pixmap& icon : sheet().setIcons)
        EXPECT_GE(icon.addToImageList(g_native.list, int(s3ImageListFlags()), QColor()), 0);
    const QSize size = sheet().size();
    return CreateWindowExW(0, L"IconSheetWindow", L"Icons (native)", WS_POPUP | WS_VISIBLE, 0, 0, size.width(),
                           size.height(), nullptr, nullptr, nullptr, nullptr);
}

// The ink of a cell: how many pixels differ from white, and the mean colour
// of its strong pixels (far from white), which blending at the edges leaves alone.
struct Ink
{
    int count = 0;
    QColor mean;
};
Ink inkOf(const QImage& image, const QPoint& topLeft)
{
    Ink ink;
    long r = 0, g = 0, b = 0;
    int strong = 0;
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            const QColor c = image.pixelColor(topLeft + QPoint(x, y));
            const int distance = 765 - c.red() - c.green() - c.blue();
            if (distance < 60)
                continue;
            ++ink.count;
            if (distance < 200)
                continue;
            ++strong;
            r += c.red();
            g += c.green();
            b += c.blue();
        }
    if (strong)
        ink.mean = QColor(int(r / strong), int(g / strong), int(b / strong));
    return ink;
}

void saveScreenshot(const QImage& image, const char* name)
{
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(name));
}

} // namespace

TEST(IconWindowTest, BothLooksShowEveryIconInItsColourInTheSamePlace)
{
    s3String error;
    ASSERT_TRUE(s3InitClientImages(error));
    ASSERT_EQ(sheet().fontIcons.size(), 80);
    ASSERT_EQ(sheet().setIcons.size(), 131);

    const std::unique_ptr<QWidget> qt = qtWindow();
    qt->show();
    const QImage qtImage = qt->grab().toImage().convertToFormat(QImage::Format_RGB32);
    saveScreenshot(qtImage, "icons.qt.png");

    HWND hwnd = nativeWindow();
    ASSERT_TRUE(hwnd);
    QWidget* native = QWidgetFromWindow(hwnd);
    ASSERT_TRUE(native);
    const QImage nativeImage = native->grab().toImage().convertToFormat(QImage::Format_RGB32);
    saveScreenshot(nativeImage, "icons.native.png");
    ASSERT_EQ(nativeImage.size(), qtImage.size());

    // A screen of fewer than 32 bits (Xvfb) gets masked image lists: their
    // edges are hard where Qt blends, so there only the amount of ink counts.
    const bool blended = s3AlphaImageListsUsable();
    for (int section = 0; section < 2; ++section) {
        const bool masked = section == 1 && !blended;
        const int countSlack = masked ? 3 : 10;
        const QStringList& names = section == 0 ? sheet().fontNames : sheet().setNames;
        for (int i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i].toStdString());
            const QPoint at = sheet().cell(section, i);
            const Ink q = inkOf(qtImage, at);
            const Ink n = inkOf(nativeImage, at);
            EXPECT_GT(q.count, 8) << "the Qt look shows the icon";
            EXPECT_NEAR(n.count, q.count, q.count / countSlack + 3) << "the native look shows as much of it";
            if (!masked) {
                EXPECT_NEAR(n.mean.red(), q.mean.red(), 12);
                EXPECT_NEAR(n.mean.green(), q.mean.green(), 12);
                EXPECT_NEAR(n.mean.blue(), q.mean.blue(), 12);
            }
            const bool ownColour = QStringList{"error", "warning", "information", "question"}.contains(names[i]);
            if (section == 0 && !ownColour) {
                EXPECT_GT(q.mean.green(), q.mean.red() + 60) << "web-font icons in the brand green";
            }
        }
    }
    // The blank gap between two cells stays white in both looks.
    const QPoint gap = sheet().cell(0, sheet().fontNames.size()) + QPoint(kCell / 2, kCell / 2);
    EXPECT_EQ(qtImage.pixelColor(gap), QColor(Qt::white));
    EXPECT_EQ(nativeImage.pixelColor(gap), QColor(Qt::white));

    DestroyWindow(hwnd);
    ImageList_Destroy(g_native.list);
}
