// The resource library as the client finds it, and the icons painted from its
// web font: every entry, the size variants, the cache and broken input.
#include "gdi/s3clientimages.h"
#include "gdi/s3webfontreader.h"

#include <core/s3imageloader.h>
#include <core/s3imageloaderset.h>
#include <core/s3imagenames.h>
#include <core/s3testausproxy.h>

#include <platform/wingdi.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sorted by name, so two folders can be compared as lists. A folder that doesn't exist gives an
// empty list, which the check after the clean-up relies on.
QStringList files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Pixels that are not transparent, and how many of them have the colour.
struct Ink
{
    int painted = 0;
    int inColour = 0;
};
// Counts a pixel as painted from half opacity upwards, so faint smoothed edges don't matter. Its
// colour may be off by less than 40 in each channel: a wanted red of 200 accepts 161 to 239.
Ink inkOf(const QPixmap& pixmap, const QColor& colour)
{
    Ink ink;
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 128)
                continue;
            ++ink.painted;
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 && std::abs(c.blue() - colour.blue()) < 40)
                ++ink.inColour;
        }
    return ink;
}

// The file is closed by its destructor on return, so the bytes are on disk before the caller uses
// the path.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray description(const QJsonArray& icons)
{
    return QJsonDocument(QJsonObject{{"webfonticons", icons}}).toJson();
}

// The code is passed as text because the reader accepts several notations, which the tests mix on
// purpose.
QJsonObject glyph(const char* code, int fontSize, int x, int y)
{
    return QJsonObject{{"code", code}, {"fontSize", fontSize}, {"pos", QJsonArray{x, y}}};
}

QJsonObject variant(int w, int h, const QJsonArray& glyphs)
{
    return QJsonObject{{"size", QJsonArray{w, h}}, {"glyphs", glyphs}};
}

} // namespace

// Walks through one whole life of the resource library: start, look-ups by path, name and number,
// drawing through GDI, clean-up and a second start. The file counts and image sizes pin the
// content of the tree, so adding or removing an image means changing them here.
TEST(ResourceLibraryTest, StartUpFindsTheIconFolderAndTheTreeHasItsFolders)
{
    // Starts with a text in it to show that a successful start empties the error rather than
    // leaving it alone.
    s3String error = "old";
    ASSERT_TRUE(s3InitClientImages(error));
    EXPECT_TRUE(error.isEmpty());
    const QStringList v2014 = files(":/icons/icons/v2014/16x16");
    EXPECT_EQ(v2014.size(), 131);
    EXPECT_TRUE(v2014.contains("folder_closed.png"));
    EXPECT_TRUE(v2014.contains("about_disabled.png"));
    // The parentheses around the expected list keep the preprocessor from splitting it at its
    // commas into further macro arguments.
    EXPECT_EQ(QDir(":/icons/icons/v2014/16x16").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"button", "commandoverview", "objectsearch"}));
    // The three icon sets must offer the same file names, so that a name found in one exists in
    // the others.
    EXPECT_EQ(files(":/icons/icons/v2014_plain/16x16"), v2014);
    EXPECT_EQ(files(":/icons/icons/v2015/16x16"), v2014);
    EXPECT_EQ(files(":/icons/icons/v2014/16x16/button").size(), 20);
    EXPECT_EQ(files(":/icons/icons/v2014/16x16/commandoverview").size(), 18);
    EXPECT_EQ(files(":/icons/icons/v2014/16x16/objectsearch").size(), 5);
    EXPECT_EQ(files(":/toolbar/toolbar/v2014/16x16").size(), 106);
    EXPECT_EQ(files(":/toolbar/toolbar/v2014/24x24").size(), 106);
    EXPECT_TRUE(QFile::exists(":/toolbar/toolbar/v2014/24x24/filesave_24x24_active.png"));
    EXPECT_EQ(files(":/toolbar/toolbar/v2015/24x24"), QStringList{"qtlogo_24x24_normal.png"});
    EXPECT_EQ(QImage(":/toolbar/toolbar/template/filesave.png").size(), QSize(128, 24));
    EXPECT_EQ(QImage(":/table/table/v2015/sort_up_0.png").size(), QSize(20, 20));
    EXPECT_EQ(QImage(":/table/table/v2015/sort_down_2.png").size(), QSize(12, 12));
    EXPECT_EQ(QImage(":/corporate/corporate/guilogin_rtl.png").size(), QSize(760, 405));
    EXPECT_EQ(QImage(":/corporate/corporate/vozulogo.png").size(), QSize(125, 33));
    EXPECT_EQ(QImage(":/corporate/corporate/icon256/vozu-256x256-8.png").format(), QImage::Format_Indexed8);
    EXPECT_EQ(files(":/corporate/corporate/icon").size(), 6);
    EXPECT_TRUE(QFile::exists(":/icons/icons/v2015/16x16/tooltip/information_16x16.png"));

    QFile json(":/webfont/webfont/vozu-UI-icon-font.json");
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonArray icons = QJsonDocument::fromJson(json.readAll()).object().value("webfonticons").toArray();
    EXPECT_EQ(icons.size(), 80);
    // Each comparison result is added as 0 or 1, which counts the names with the toolbar prefix in
    // either case.
    int toolbar = 0;
    for (const QJsonValue& icon : icons)
        toolbar += icon.toObject().value("name").toString().startsWith("toolbar:", Qt::CaseInsensitive);
    EXPECT_EQ(toolbar, 38);

    // Names resolve into the tree; numbers count the icon folder's files.
    EXPECT_EQ(s3ResolveImageName("1"), QDir(":/icons/icons/v2014/16x16").entryInfoList(QDir::Files, QDir::NoSort).first().absoluteFilePath());
    // Numbers start at 1 and follow the unsorted order of the folder. With 131 files, 132 is one
    // past the end and gives an empty name instead of an error.
    EXPECT_EQ(s3ResolveImageName("132"), s3String());
    s3ImageLoader loader(false);
    EXPECT_TRUE(loader.loadImage("icon:folder", true));
    EXPECT_EQ(loader.pixmap().size(), QSize(16, 16));
    // A failed load must name the image as it was asked for, in quotes at the start of the
    // message.
    EXPECT_FALSE(loader.loadImage("icon:nothere", true));
    EXPECT_TRUE(loader.errorText().startsWith("'icon:nothere': ")) << loader.errorText().toStdString();
    EXPECT_FALSE(loader.loadImage("icon:/", true)) << "a resource path without a file name";
    EXPECT_TRUE(loader.errorText().startsWith("'icon:/': "));
    // A named image drawn into a native context, stretched to the rectangle.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(nullptr, 32, 32);
    // The previous object is kept because a bitmap can't be deleted properly while it is selected
    // in a context. It is put back before the context and the bitmap are deleted.
    HGDIOBJ old = SelectObject(dc, target);
    const RECT all{0, 0, 32, 32};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    s3DrawImage(dc, all, "icon:ball_red");
    EXPECT_GT(GetRValue(GetPixel(dc, 16, 16)), 150);
    EXPECT_LT(GetGValue(GetPixel(dc, 16, 16)), 100) << "the red ball fills the middle";
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255)) << "its transparent corner leaves the white";
    // An empty name only has to return without drawing trouble; nothing is read back after it.
    s3DrawImage(dc, all, QString());
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(target);
    DeleteObject(white);

    // Clean-up comes last because everything above reads the registered tree. Starting again
    // afterwards also leaves the tree in place for tests that run later in the same process.
    s3CleanupClientImages();
    EXPECT_TRUE(files(":/icons/icons/v2014/16x16").isEmpty()) << "the clean-up unregisters the tree";
    EXPECT_EQ(s3ImageAliasCount(), 0);
    ASSERT_TRUE(s3InitClientImages(error)) << "and the next start registers it again";
}

TEST(WebFontTest, EveryEntryPaintsItsGlyphsInItsColourInEveryVariant)
{
    // A reader of its own: the shared one gains an entry for every code the
    // font image viewer shows by number.
    s3WebFontReader own;
    s3WebFontReader* reader = &own;
    reader->ensureLoaded();
    EXPECT_EQ(reader->font().family(), QString("vozu-webfont-v17-Patch"));
    ASSERT_EQ(reader->icons().size(), 80);
    // The three channels lie far apart, so neither black nor a gray could pass for this colour
    // within inkOf's tolerance.
    const QColor colour(200, 30, 120);
    // The outer loop runs over the icons by name, the inner one over each icon's variants, which
    // are pairs of a size and the glyphs drawn for it.
    for (auto it = reader->icons().cbegin(); it != reader->icons().cend(); ++it) {
        for (const auto& v : it.value()) {
            SCOPED_TRACE(QString("%1 %2x%3").arg(it.key()).arg(v.first.width()).arg(v.first.height()).toStdString());
            const s3Pixmap p = s3WebFontIconPixmap(reader, it.key(), colour, v.first);
            // Fatal because the ink counts below only make sense for a pixmap of the variant's own
            // size; a null pixmap stops here as well.
            ASSERT_EQ(p.size(), v.first);
            const Ink ink = inkOf(p, colour);
            // The threshold grows with the variant: 16 wide needs at least 17 painted pixels.
            EXPECT_GT(ink.painted, v.first.width()) << "a glyph, not a dot";
            // Stays true only if all glyphs bring a colour. As soon as one doesn't, that glyph
            // takes the requested colour and more than half of the painted pixels must show it: of
            // 100, at least 51.
            bool ownColour = true;
            for (const s3WebFontGlyph& g : v.second)
                ownColour = ownColour && g.color.isValid();
            if (!ownColour) {
                EXPECT_GT(ink.inColour * 2, ink.painted) << "mostly the requested colour";
            }
        }
    }
    const s3Pixmap back = s3WebFontIconPixmap(reader, "toolbar:back", Qt::red, QSize(16, 16));
    EXPECT_GT(inkOf(back, Qt::red).inColour, 20);
}

TEST(WebFontTest, CacheKeysOnNameSizeAndColourAndVariantsFollowTheAspect)
{
    s3WebFontReader* reader = s3WebFontReader::instance();
    reader->ensureLoaded();
    // Copies of a QPixmap share their cacheKey until one is changed, and a newly painted one gets
    // another. Equal keys therefore prove that the cache answered, even where two pictures would
    // look alike.
    const s3Pixmap red = s3WebFontIconPixmap(reader, "toolbar:undo", Qt::red, QSize(16, 16));
    EXPECT_EQ(s3WebFontIconPixmap(reader, "toolbar:undo", Qt::red, QSize(16, 16)).cacheKey(), red.cacheKey());
    // Each of the next three calls changes one part of the request, colour, size or name, and must
    // get a pixmap of its own.
    EXPECT_NE(s3WebFontIconPixmap(reader, "toolbar:undo", Qt::blue, QSize(16, 16)).cacheKey(), red.cacheKey());
    EXPECT_NE(s3WebFontIconPixmap(reader, "toolbar:undo", Qt::red, QSize(24, 24)).cacheKey(), red.cacheKey());
    EXPECT_NE(s3WebFontIconPixmap(reader, "toolbar:redo", Qt::red, QSize(16, 16)).cacheKey(), red.cacheKey());
    EXPECT_EQ(s3WebFontIconPixmap(reader, "toolbar:undo", QColor(), QSize()).cacheKey(),
              s3WebFontIconPixmap(reader, "toolbar:undo", Qt::black, QSize(16, 16)).cacheKey())
        << "no colour is black, no size is 16 x 16";
    // The message symbols bring their colours: cached once for every colour.
    EXPECT_EQ(s3WebFontIconPixmap(reader, "error", Qt::red, QSize(64, 64)).cacheKey(),
              s3WebFontIconPixmap(reader, "error", Qt::green, QSize(64, 64)).cacheKey());

    EXPECT_EQ(s3WebFontIconPixmap(reader, "toolbar:undo", Qt::red, QSize(32, 32)).size(), QSize(32, 32));
    // 16 x 24 isn't square, and no variant of this icon has that shape, so the result is null
    // rather than a distorted picture.
    EXPECT_TRUE(s3WebFontIconPixmap(reader, "toolbar:undo", Qt::red, QSize(16, 24)).isNull());
    EXPECT_TRUE(s3WebFontIconPixmap(reader, "no such icon", Qt::red, QSize(16, 16)).isNull());
    // Choosing a size looks at the sizes alone, so the glyph lists can stay empty.
    const s3WebFontIconDescription d{qMakePair(QSize(16, 16), s3WebFontGlyphs{}),
                                     qMakePair(QSize(24, 24), s3WebFontGlyphs{})};
    // Larger than both variants, so the nearer one, 24, is taken. The size of 20 in the next check
    // is 4 away from each.
    EXPECT_EQ(s3WebFontBestSize(d, QSize(32, 32)), QSize(24, 24));
    EXPECT_EQ(s3WebFontBestSize(d, QSize(20, 20)), QSize(16, 16)) << "the first met of two equally near";
    EXPECT_EQ(s3WebFontBestSize(d, QSize(16, 24)), QSize());
    // A code shown by number becomes an entry of its reader: a reader of its
    // own leaves the shared one's entries as the font describes them.
    s3WebFontReader byCode;
    ASSERT_TRUE(byCode.setFont(QString()));
    EXPECT_FALSE(byCode.codePixmap(0xc011, Qt::red, QSize()).isNull());
}

TEST(WebFontTest, DescriptionsAreReadLeniently)
{
    // One usable icon among faulty ones. "mixed" has a variant without a size, one whose glyphs
    // aren't an array, and two of size 32 x 32. The others lack a name, have no variants, or ask
    // for an absurd size.
    const QJsonArray icons{
        QJsonObject{{"name", "mixed"},
                    {"description",
                     QJsonArray{variant(0, 0, {glyph("0xc011", 0, 0, 0), glyph("0", 10, 0, 0), glyph("017", 5, 1, 1)}),
                                QJsonObject{{"size", QJsonArray{24, 24}}, {"glyphs", "not an array"}},
                                variant(32, 32,
                                        {QJsonObject{{"code", "49169"}, {"mode", "SmoothScale"}, {"color", "#ff0000"}, {"rect", QJsonArray{1, 2, 3, 4}}}}),
                                variant(32, 32, {glyph("0xc012", 30, 1, 1)})}}},
        QJsonObject{{"name", ""}, {"description", QJsonArray{variant(16, 16, {glyph("0xc011", 14, 1, 1)})}}},
        QJsonObject{{"name", "novariants"}, {"description", QJsonArray{}}},
        QJsonObject{{"name", "huge"}, {"description", QJsonArray{variant(100000, 100000, {glyph("0xc011", 14, 1, 1)})}}},
    };
    const s3WebFontIconTable table = s3WebFontIconsDescriptionReader::readDocument(icons);
    ASSERT_EQ(table.size(), 1) << "unnamed icons and icons without usable variants are skipped";
    const s3WebFontIconDescription& mixed = table.value("mixed");
    // Four variants are written and two remain: the 24 x 24 one has no readable glyphs, and the
    // two of 32 x 32 become one.
    ASSERT_EQ(mixed.size(), 2);
    EXPECT_EQ(mixed[0].first, QSize(16, 16)) << "a size of 0, 0 is 16 x 16";
    ASSERT_EQ(mixed[0].second.size(), 2) << "code 0 is dropped";
    EXPECT_EQ(mixed[0].second[0].fontSize, 16) << "a missing font size is the variant's side";
    // Codes are read with C's prefixes: a leading 0 makes "017" octal, which is 15, and 0x makes
    // it hexadecimal.
    EXPECT_EQ(mixed[0].second[1].code, 017);
    EXPECT_EQ(mixed[1].first, QSize(32, 32));
    ASSERT_EQ(mixed[1].second.size(), 1) << "a later variant of the same size replaces the first";
    EXPECT_EQ(mixed[1].second[0].code, 0xc012);

    // The second argument is the font size for glyphs that name none, so this entry ends up with
    // 9.
    const s3WebFontGlyphs smooth = s3WebFontIconsDescriptionReader::readGlyphs(
        QJsonArray{QJsonObject{{"code", "0xc011"}, {"mode", "SmoothScale"}, {"color", "#ff0000"}, {"rect", QJsonArray{1, 2, 3, 4}}}},
        9);
    ASSERT_EQ(smooth.size(), 1);
    EXPECT_EQ(smooth[0].mode, int(s3WebFontGlyph::SmoothScale));
    EXPECT_EQ(smooth[0].color, QColor(Qt::red));
    EXPECT_EQ(smooth[0].rect, QRect(1, 2, 3, 4));
    EXPECT_EQ(smooth[0].fontSize, 9);

    s3WebFontGlyph g;
    g.fontSize = 14;
    g.pos = QPoint(1, 3);
    g.rect = QRect(1, 1, 5, 5);
    // Each value is scaled and rounded by itself: 14 gives 21, the position 1 and 3 gives 1.5 and
    // 4.5, so 2 and 5, and a side of 5 gives 7.5, so 8.
    g.scale(1.5);
    EXPECT_EQ(g.fontSize, 21);
    EXPECT_EQ(g.pos, QPoint(2, 5)) << "halves away from zero";
    EXPECT_EQ(g.rect, QRect(2, 2, 8, 8));
}

TEST(WebFontTest, BrokenFilesAreTracedAndLeaveIconsEmptyOrAsTheyWere)
{
    // Static so that the callback can use it without a capture, which lets the lambda convert to a
    // plain function pointer. Static content outlives the test, so it is emptied first in case the
    // test is repeated.
    static QStringList lines;
    lines.clear();
    s3TestausProxy::instance()->setCallback([](const s3String& t, bool) { lines << t; });
    QTemporaryDir dir;
    const QString broken = writeFile(dir, "broken.json", "{\"webfonticons\": [ {\"name\": ");
    const QString notFont = writeFile(dir, "font.ttf", "not a font");
    const QString good = writeFile(
        dir, "good.json",
        description({QJsonObject{{"name", "one"},
                                 {"description", QJsonArray{variant(16, 16, {glyph("0xc011", 14, 1, 1), glyph("0x41", 14, 1, 1)})}}}}));

    // A reader that has never had a valid font or description. Both failures must leave a trace,
    // and the icon request then comes back null.
    s3WebFontReader fresh;
    fresh.setDescription(broken);
    EXPECT_TRUE(fresh.icons().isEmpty());
    EXPECT_TRUE(lines.join("\n").contains("Fehler beim Lesen der Beschreibungsdatei")) << lines.join("\n").toStdString();
    EXPECT_FALSE(fresh.setFont(notFont));
    EXPECT_TRUE(lines.join("\n").contains("fontFileName"));
    EXPECT_TRUE(s3WebFontIconPixmap(&fresh, "toolbar:back", Qt::red, QSize()).isNull()) << "no font: no icons";
    EXPECT_TRUE(fresh.icons().size() == 80) << "the built-in description was read on demand";

    s3WebFontReader other;
    // An empty file name succeeds where the broken file failed: it selects the font the program
    // brings along.
    ASSERT_TRUE(other.setFont(QString()));
    other.setDescription(good);
    EXPECT_EQ(other.descriptionFileName(), s3String(good));
    ASSERT_EQ(other.icons().size(), 1);
    const s3Pixmap one = s3WebFontIconPixmap(&other, "one", Qt::blue, QSize());
    EXPECT_GT(inkOf(one, Qt::blue).painted, 16) << "the glyph the font lacks is left out, the other drawn";
    // Two different failures in a row: a file that opens but can't be parsed, and one that can't
    // be opened. After both, the icons, the file name and the cached pixmap of the good
    // description must still be there.
    other.setDescription(broken);
    other.setDescription(dir.filePath("missing.json"));
    EXPECT_TRUE(lines.join("\n").contains("Fehler beim Oeffnen der Beschreibungsdatei"));
    EXPECT_EQ(other.icons().size(), 1) << "a broken description leaves the previous icons";
    EXPECT_EQ(other.descriptionFileName(), s3String(good));
    EXPECT_EQ(other.cacheSize(), 1);
    // The proxy is shared by the process; without this, traces of later tests would still be
    // collected in the list.
    s3TestausProxy::instance()->setCallback(nullptr);
}

// A new font empties the cache, and an icon none of whose glyphs the font has
// is kept for the colour asked only.
TEST(WebFontTest, TheCacheGoesWithTheFontAndABlankIconIsKeptForItsColourOnly)
{
    QTemporaryDir dir;
    // Two icons of the same size and layout that differ in one point: the font has the glyph of
    // "one" but not that of "none".
    const QString icons = writeFile(
        dir, "icons.json",
        description({QJsonObject{{"name", "one"}, {"description", QJsonArray{variant(16, 16, {glyph("0xc011", 14, 1, 1)})}}},
                     QJsonObject{{"name", "none"}, {"description", QJsonArray{variant(16, 16, {glyph("0x4e2d", 14, 1, 1)})}}}}));
    s3WebFontReader reader;
    ASSERT_TRUE(reader.setFont(QString()));
    reader.setDescription(icons);
    // With no glyph drawn there is nothing that carries a colour of its own, so the blank must not
    // be stored as valid for every colour. Red and blue get separate entries, which makes the
    // cache size 2.
    const s3Pixmap red = s3WebFontIconPixmap(&reader, "none", Qt::red, QSize());
    const s3Pixmap blue = s3WebFontIconPixmap(&reader, "none", Qt::blue, QSize());
    EXPECT_EQ(inkOf(red, Qt::red).painted, 0) << "the font lacks the glyph";
    EXPECT_NE(red.cacheKey(), blue.cacheKey()) << "not one blank for every colour";
    EXPECT_EQ(reader.cacheSize(), 2);
    EXPECT_GT(inkOf(s3WebFontIconPixmap(&reader, "one", Qt::red, QSize()), Qt::red).painted, 16);
    // Setting the same built-in font again counts as a new font too, so the cache is emptied
    // without comparing names.
    ASSERT_TRUE(reader.setFont(QString()));
    EXPECT_EQ(reader.cacheSize(), 0) << "icons of the previous font are gone";
}
