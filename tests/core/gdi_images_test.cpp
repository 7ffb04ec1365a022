// Images, image names and loaders, and the Windows bitmap a pixmap carries.
// This program is built without the resource library, so its start-up check
// fails here as it does for a client whose library is missing.
#include <core/s3imageloaderset.h>
#include <core/s3imagenames.h>
#include <core/s3pixmap.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/wingdi.h>

#include <QBitmap>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sets a test flag for one scope.
struct FlagScope
{
    int number;
    // Inserts the number at once and removes it when the scope ends, whether or not it was set
    // before, so a scope suits flags that are not already set.
    explicit FlagScope(int n) : number(n) { glob::testFlags()->insert(n); }
    ~FlagScope() { glob::testFlags()->remove(number); }
};

// Collects trace lines for one scope.
struct TraceScope
{
    static QStringList& lines()
    {
        // A function-local static lets the callback reach the list without capturing anything. The
        // list outlives the scope, which is why the constructor has to empty it.
        static QStringList l;
        return l;
    }
    TraceScope()
    {
        // Lines from an earlier scope would spoil the counts, so the list is emptied before the
        // callback goes in.
        lines().clear();
        s3TestausProxy::instance()->setCallback([](const s3String& text, bool) { lines() << text; });
    }
    // Resets the callback to null instead of restoring a previous one, so these scopes cannot be
    // nested.
    ~TraceScope() { s3TestausProxy::instance()->setCallback(nullptr); }
};

// The default format has an alpha channel; tests that need an image without one pass Format_RGB32.
QImage filled(int w, int h, QColor c, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(w, h, format);
    image.fill(c);
    return image;
}

} // namespace

TEST(s3InitImagesTest, StartUpFailsWithoutTheResourceLibrary)
{
    // Starts with old text so that the comparison below proves the failing call replaces it and
    // does not append.
    s3String error = "old";
    EXPECT_FALSE(s3InitImages(error));
    EXPECT_EQ(error, s3String("Loading bitmaps failed."));
    EXPECT_EQ(s3ImageAliasCount(), 4) << "the aliases are built before the check";
    // Clean-up is needed after a failed start too, because the four aliases stay behind until this
    // call.
    s3CleanupImages();
    EXPECT_EQ(s3ImageAliasCount(), 0);
}

TEST(s3ResolveImageNameTest, NamesBecomeResourcePathsOrStayFileNames)
{
    // The alias table must exist before names are resolved: "document" reaches text2.png through
    // it.
    s3InitImageAliases();
    struct Case
    {
        const char* name;
        const char* path;
    };
    // The prefix matches in any case and blanks around the name are dropped, but the alias lookup
    // is case-sensitive: "Folder" stays Folder.png while "folder" becomes folder_opened.png. A
    // name with its own folder, such as v2015/16x16/document, skips the aliases. An empty path
    // means the name is not a resource.
    const Case cases[] = {
        {"ICON:Folder", ":/icons/icons/v2014/16x16/Folder.png"},
        {"icon:  folder  ", ":/icons/icons/v2014/16x16/folder_opened.png"},
        {"icon:document", ":/icons/icons/v2014/16x16/text2.png"},
        {"icon:atttention", ":/icons/icons/v2014/16x16/attention.png"},
        {"icon:attention", ":/icons/icons/v2014/16x16/attention.png"},
        {"icon:v2015/16x16/tooltip", ":/icons/icons/v2015/16x16/tooltip.png"},
        {"icon:v2015/16x16/document", ":/icons/icons/v2015/16x16/document.png"},
        {"toolbar:  v2014/16x16/save ", ":/toolbar/toolbar/v2014/16x16/save.png"},
        {":/corporate/corporate/guiabout.png", ":/corporate/corporate/guiabout.png"},
        {"IDI_ERROR", ""},
        {"0", ""},
        {"-3", ""},
        {"abc", ""},
        {"C:\\bilder\\logo.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s3ResolveImageName(c.name), s3String(c.path));
    }
    // Being an icon name does not promise a resource path: IDI_ERROR counts as one here, yet
    // resolves to an empty string above.
    EXPECT_TRUE(s3IsIconName("IDI_ERROR"));
    EXPECT_TRUE(s3IsIconName("Toolbar:x"));
    EXPECT_FALSE(s3IsIconName("bild.png"));
    {
        // The flag changes the folder from v2014 to v2014_plain, and the alias from document to
        // text2 still applies.
        FlagScope plain(402);
        EXPECT_EQ(s3ResolveImageName("icon:document"), s3String(":/icons/icons/v2014_plain/16x16/text2.png"));
    }
    // The reverse lookup goes from the picture's name to the aliases that lead to it, and gives an
    // empty list when there are none.
    EXPECT_EQ(s3ImageAliasKeys("folder_opened"), QStringList{"folder"});
    EXPECT_EQ(s3ImageAliasKeys("text2"), QStringList{"document"});
    EXPECT_TRUE(s3ImageAliasKeys("ok").isEmpty());
}

TEST(s3PixmapTest, LoadReadsByContentAndHalvesHugeOneBitImages)
{
    QTemporaryDir dir;
    const QString jpegAsPng = dir.filePath("photo.png");
    ASSERT_TRUE(filled(8, 8, Qt::red, QImage::Format_RGB32).save(jpegAsPng, "JPG"));
    s3Pixmap p;
    EXPECT_TRUE(p.load(jpegAsPng)) << "a JPEG with a wrong extension loads by its content";
    EXPECT_EQ(p.size(), QSize(8, 8));

    struct Case
    {
        QSize size;
        QSize loaded;
    };
    // Halving rounds up: 7201 x 5101 becomes 3601 x 2551. The second image has more pixels and is
    // taller but keeps its size, so neither area nor height alone decides.
    for (const Case& c : {Case{{7201, 5101}, {3601, 2551}}, Case{{7200, 6000}, {7200, 6000}}}) {
        QImage mono(c.size, QImage::Format_Mono);
        mono.fill(0);
        const QString file = dir.filePath("mono.png");
        // The second round overwrites the first file, so load has to read the new content under
        // the same path.
        ASSERT_TRUE(mono.save(file));
        s3Pixmap big;
        ASSERT_TRUE(big.load(file));
        EXPECT_EQ(big.size(), c.loaded);
        EXPECT_EQ(big.depth(), 1);
    }

    s3Pixmap kept(QPixmap::fromImage(filled(3, 3, Qt::blue)));
    EXPECT_FALSE(kept.load(dir.filePath("missing.png")));
    EXPECT_EQ(kept.size(), QSize(3, 3)) << "a failed load leaves the pixmap";
}

TEST(s3PixmapTest, TransparentColourTilesCentringAndGamma)
{
    // Green is both the top-left pixel and the colour of fifteen of the sixteen pixels; the single
    // red one provides the second colour.
    QImage twoColours = filled(4, 4, Qt::green, QImage::Format_RGB32);
    twoColours.setPixel(2, 2, qRgb(255, 0, 0));
    EXPECT_EQ(s3Pixmap(QPixmap::fromImage(twoColours)).transparentColor(), QColor(Qt::green));
    EXPECT_FALSE(s3Pixmap(QPixmap::fromImage(filled(4, 4, Qt::green, QImage::Format_RGB32))).transparentColor().isValid())
        << "one colour only";
    EXPECT_FALSE(s3Pixmap(QPixmap::fromImage(filled(4, 4, Qt::green))).transparentColor().isValid()) << "alpha";

    // Three tiles of 16 pixels with red values 0, 100 and 200, so a pixel's colour tells which
    // tile it came from. Tile 3 would start at x = 48, just past the right edge.
    QImage strip(48, 16, QImage::Format_RGB32);
    for (int i = 0; i < 3; ++i)
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                strip.setPixel(i * 16 + x, y, qRgb(i * 100, 0, 0));
    const s3Pixmap tiles(QPixmap::fromImage(strip));
    EXPECT_EQ(tiles.tile(2, QSize(16, 16)).pixelColor(0, 0), QColor(200, 0, 0));
    EXPECT_TRUE(tiles.tile(3, QSize(16, 16)).isNull());
    EXPECT_TRUE(tiles.tile(0, QSize(0, 16)).isNull());
    EXPECT_FALSE(tiles.pixelColor(48, 0).isValid());

    const s3Pixmap sixteen(QPixmap::fromImage(filled(16, 16, Qt::red)));
    // (24 - 16) / 2 = 4, so the picture covers pixels 4 to 19 and pixel 3 is still transparent
    // border.
    const s3Pixmap centred = sixteen.centeredIn(QSize(24, 24));
    EXPECT_EQ(centred.size(), QSize(24, 24));
    EXPECT_EQ(centred.pixelColor(3, 3).alpha(), 0);
    EXPECT_EQ(centred.pixelColor(4, 4), QColor(Qt::red));
    // Nine spare pixels cannot be split evenly: four go left and above, five right and below, so
    // the picture covers 4 to 18.
    const s3Pixmap fifteen = s3Pixmap(QPixmap::fromImage(filled(15, 15, Qt::red))).centeredIn(QSize(24, 24));
    EXPECT_EQ(fifteen.pixelColor(4, 4), QColor(Qt::red));
    EXPECT_EQ(fifteen.pixelColor(18, 18), QColor(Qt::red));
    EXPECT_EQ(fifteen.pixelColor(19, 19).alpha(), 0) << "five pixels right and below";

    QImage grey = filled(2, 1, QColor(128, 128, 128), QImage::Format_RGB32);
    grey.setPixel(1, 0, qRgb(255, 255, 255));
    const s3Pixmap g(QPixmap::fromImage(grey));
    // A gamma of 1, zero or a negative value must return the pixels unchanged.
    for (double same : {1.0, 0.0, -1.0})
        EXPECT_EQ(g.copyWithGamma(same).toImage().pixel(0, 0), grey.pixel(0, 0)) << same;
    const QImage darker = g.copyWithGamma(2.0).toImage();
    EXPECT_LT(qRed(darker.pixel(0, 0)), 128);
    EXPECT_EQ(darker.pixel(1, 0), qRgb(255, 255, 255)) << "opaque white never changes";
    EXPECT_EQ(s3Pixmap(QPixmap::fromImage(filled(1, 1, Qt::red))).copyWithSaturation(0).pixelColor(0, 0).saturation(), 0);
}

TEST(s3PixmapTest, TheWindowsBitmapIsSharedByCopiesAndDeletedWithTheLast)
{
    // The counter covers the whole program, so the test compares with its starting value and not
    // with zero.
    const int before = s3WinBitmapData::ownedBitmaps();
    HBITMAP handle = nullptr;
    {
        s3Pixmap a(QPixmap::fromImage(filled(4, 4, Qt::red)));
        // The copy is made before a Windows bitmap exists. That b sees the handle later shows that
        // the copies share the bitmap data itself, not just a handle copied along.
        s3Pixmap b = a;
        EXPECT_FALSE(b.hasHBITMAP());
        handle = a.hbitmap();
        ASSERT_NE(handle, nullptr);
        EXPECT_TRUE(b.hasHBITMAP());
        EXPECT_EQ(b.hbitmap(), handle);
        EXPECT_EQ(s3WinBitmapData::ownedBitmaps(), before + 1);
        // Mirroring detaches b from the shared data; a still holds the old bitmap, so the handle
        // must stay valid until the block ends.
        EXPECT_TRUE(b.mirror());
        EXPECT_FALSE(b.hasHBITMAP()) << "a changed image gets fresh bitmap data";
        EXPECT_EQ(GetObjectType(handle), OBJ_BITMAP);
    }
    EXPECT_EQ(s3WinBitmapData::ownedBitmaps(), before);
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(GetObjectType(handle), 0u) << "deleted with the last copy";

    TraceScope trace;
    FlagScope flag(172);
    s3WinBitmapDataPtr ptr;
    HBITMAP h = CreateCompatibleBitmap(nullptr, 2, 2);
    // From here ptr owns the handle, which is why the test never calls DeleteObject on it.
    EXPECT_EQ(ptr.setHBITMAP(h, 5), h);
    // Setting the same handle again must not delete it first, or ptr would keep a dead bitmap.
    // Just the colour moves from 5 to 7.
    EXPECT_EQ(ptr.setHBITMAP(h, 7), h);
    EXPECT_EQ(ptr.transparentColor(), 7u);
    ASSERT_EQ(TraceScope::lines().size(), 1) << "the same handle with another colour writes nothing";
    EXPECT_TRUE(TraceScope::lines()[0].contains("[store]"));
    // A null handle releases the stored one. The trace line shows colour 7, the one stored with
    // it, not the value passed in here.
    ptr.setHBITMAP(nullptr, COLORREF(-1));
    ASSERT_EQ(TraceScope::lines().size(), 2);
    EXPECT_TRUE(TraceScope::lines()[1].contains("[delete]"));
    EXPECT_TRUE(TraceScope::lines()[1].contains("transparentColor=0x00000007"));
    EXPECT_EQ(GetObjectType(h), 0u);
}

TEST(s3PixmapTest, ConversionsKeepDepthAndPremultiplyRowsTopDown)
{
    QBitmap mono = QBitmap::fromImage(filled(9, 2, Qt::white, QImage::Format_Mono));
    HBITMAP one = s3PixmapToWinHBITMAP(mono, HBitmapFormat::NoAlpha);
    BITMAP bm{};
    ASSERT_TRUE(GetObjectW(one, sizeof bm, &bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // The conversion hands the bitmap over to the caller, who has to delete it.
    DeleteObject(one);

    QImage image = filled(2, 2, QColor(255, 0, 0, 128));
    image.setPixel(0, 1, qRgba(0, 0, 255, 255));
    HBITMAP bitmap = s3PixmapToWinHBITMAP(QPixmap::fromImage(image), HBitmapFormat::PremultipliedAlpha);
    ASSERT_TRUE(GetObjectW(bitmap, sizeof bm, &bm));
    ASSERT_EQ(bm.bmBitsPixel, 32);
    // bmBits is filled in for a DIB section, so the pixels can be read directly. Each is
    // 0xAARRGGBB, and with two pixels a row bits[2] starts the second row.
    const auto* bits = static_cast<const quint32*>(bm.bmBits);
    // 255 * 128 / 255 = 128; the tolerance of one allows for rounding.
    EXPECT_NEAR(int(bits[0] >> 16 & 0xFF), 128, 1) << "red premultiplied by half";
    EXPECT_EQ(bits[0] >> 24, 128u);
    EXPECT_EQ(bits[2], 0xFF0000FFu) << "the second row is the image's second row";
    EXPECT_FALSE(s3ClearAlphaWhenOpaque(bitmap));
    DeleteObject(bitmap);
    EXPECT_EQ(s3PixmapToWinHBITMAP(QPixmap(), HBitmapFormat::Alpha), nullptr);
}

TEST(s3PixmapTest, DrawsIntoDeviceContextsAndImageLists)
{
    BITMAPINFO info{};
    // The negative height makes the rows run top-down, so y = 0 is the first row in memory.
    info.bmiHeader = BITMAPINFOHEADER{40, 8, -8, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    // The previous bitmap is kept to be selected back later, since a bitmap must not be deleted
    // while a device context holds it.
    HGDIOBJ old = SelectObject(dc, target);
    const RECT all{0, 0, 8, 8};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    // On a white ground, a pixel that the drawing leaves out can be told from one it paints.
    FillRect(dc, &all, white);

    QImage keyed = filled(4, 4, Qt::blue, QImage::Format_RGB32);
    keyed.setPixel(0, 0, qRgb(0, 255, 0));
    s3Pixmap p(QPixmap::fromImage(keyed));
    p.hbitmap();
    // The bitmap exists already, so passing its own handle back merely attaches green as the
    // transparent colour.
    p.winBitmap().setHBITMAP(p.hbitmap(), RGB(0, 255, 0));
    // The target rectangle has no size, yet the picture is drawn, as the blue pixel at (1, 1)
    // shows.
    EXPECT_TRUE(p.draw(dc, QRect(0, 0, 0, 0), SRCCOPY, COLORONCOLOR));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255)) << "the shared transparent colour is left out";
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 255));
    const s3Pixmap half(QPixmap::fromImage(filled(2, 2, QColor(255, 0, 0, 0))));
    EXPECT_TRUE(half.draw(dc, QRect(0, 0, 2, 2), SRCCOPY, COLORONCOLOR));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 255)) << "alpha 0 draws nothing";
    EXPECT_FALSE(p.draw(nullptr, QRect(), SRCCOPY, COLORONCOLOR));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(target);
    DeleteObject(white);

    // Masked without background: weak alpha and dark half-transparent pixels
    // go, and so does opaque black, which is the mask colour.
    QImage icon = filled(4, 1, QColor(200, 0, 0, 255));
    icon.setPixel(0, 0, qRgba(200, 0, 0, 63));
    icon.setPixel(1, 0, qRgba(10, 10, 10, 200));
    icon.setPixel(2, 0, qRgba(0, 0, 0, 255));
    HIMAGELIST list = ImageList_Create(4, 1, ILC_COLOR32 | ILC_MASK, 1, 1);
    EXPECT_EQ(s3Pixmap(QPixmap::fromImage(icon)).addToImageList(list, 1, QColor()), 0);
    // A new section starts filled with zeros, so a pixel that the image list leaves out reads as
    // black. The fourth pixel, opaque red, proves that something was drawn.
    info.bmiHeader = BITMAPINFOHEADER{40, 4, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HBITMAP row = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, row);
    ImageList_Draw(list, 0, dc, 0, 0, ILD_TRANSPARENT);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(GetPixel(dc, x, 0), RGB(0, 0, 0)) << x << " stays the untouched black of the row";
    EXPECT_EQ(GetPixel(dc, 3, 0), RGB(200, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(row);
    EXPECT_EQ(s3Pixmap().addToImageList(nullptr, 0, QColor()), -1);
    ImageList_Destroy(list);
}

TEST(s3ImageLoaderTest, MissingFilesFailAtOnceAndAreNotTriedAgain)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("none.png");
    s3ImageLoader loader(false);
    EXPECT_FALSE(loader.loadImageFromFile(missing, true));
    EXPECT_TRUE(loader.errorText().startsWith(missing + ": ")) << loader.errorText().toStdString();
    EXPECT_FALSE(loader.loadImageFromFile(missing, true)) << "the same call again changes nothing";
    EXPECT_TRUE(loader.pixmap().isNull());

    const QString broken = dir.filePath("broken.png");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no image");
    f.close();
    // True means here that the file exists, not that it can be decoded. Asking for the pixmap
    // triggers the reading, so the error text is checked after that.
    EXPECT_TRUE(loader.loadImage(broken, true)) << "an existing file is read later";
    EXPECT_TRUE(loader.pixmap().isNull());
    EXPECT_TRUE(loader.errorText().startsWith(broken + ": "));

    s3ImageLoaderSet set;
    EXPECT_TRUE(set.pixmap(missing, true).isNull());
    EXPECT_TRUE(set.pixmap(missing, true).isNull());
    // The failed loader stays in the set, and the second request finds it instead of adding
    // another.
    EXPECT_EQ(set.size(), 1) << "a failing name is tried once";
    EXPECT_TRUE(set.pixmap(missing, false).isNull());
    EXPECT_EQ(set.size(), 2) << "transparency is part of the identity";
    set.deleteImageLoader(set.find(missing, false));
    EXPECT_EQ(set.size(), 1);
}

TEST(s3ImageLoaderTest, SizedCopiesScaleOrCentreUnderFlag289AndAreKept)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("red.png");
    QImage keyed = filled(8, 8, Qt::red, QImage::Format_RGB32);
    // The blue corner is the colour to be masked. PNG keeps it exact, so it still matches after
    // saving and loading.
    keyed.setPixel(0, 0, qRgb(0, 0, 255));
    ASSERT_TRUE(keyed.save(file));
    s3ImageLoader loader(true);
    ASSERT_TRUE(loader.loadImage(file, true));
    const s3Pixmap p = loader.pixmap();
    EXPECT_FALSE(p.mask().isNull()) << "a transparent loader masks the top-left colour";
    EXPECT_EQ(loader.pixmap(QSize(16, 16)).size(), QSize(16, 16));
    // Two separately scaled pixmaps would have different cache keys; equal keys show that the copy
    // for this size was kept.
    EXPECT_EQ(loader.pixmap(QSize(16, 16)).cacheKey(), loader.pixmap(QSize(16, 16)).cacheKey()) << "made once";
    {
        FlagScope centre(289);
        // A fresh loader is used because the first one may already hold copies made without the
        // flag.
        s3ImageLoader other(false);
        other.loadImage(file, true);
        // (12 - 8) / 2 = 2, so the picture covers 2 to 9. Its corner at (2, 2) is the blue pixel,
        // hence the check at (2, 3).
        const s3Pixmap centred = other.pixmap(QSize(12, 12));
        EXPECT_EQ(centred.pixelColor(1, 1).alpha(), 0) << "centred, not enlarged";
        EXPECT_EQ(centred.pixelColor(2, 3), QColor(Qt::red));
        // The height leaves no room to spare, so the picture is stretched. Centring would have
        // left columns 10 and 11 transparent, and x = 11 is red.
        const s3Pixmap scaled = other.pixmap(QSize(12, 8));
        EXPECT_EQ(scaled.pixelColor(11, 4), QColor(Qt::red)) << "larger one way only: scaled";
    }
    // Blanks around the name are ignored, but the second argument must match the one the image was
    // loaded with.
    EXPECT_TRUE(loader.isImage(" " + file + " ", true));
    EXPECT_FALSE(loader.isImage(file, false));
    EXPECT_TRUE(s3LoadPixmap("", true).isNull());
    EXPECT_FALSE(s3LoadPixmap(file, true).isNull());
}
