// Tool-bar pictures: the named image cache that loads a name once, the icon
// request's image names, strips of tiles from a file, the placeholder, the
// active picture made from the normal one, the extension arrow and the logo.
#include "buildpaths.h"
#include "menu_support.h"

#include "widget/toolbar/s3imagelist.h"
#include "widget/toolbar/s3toolbaricon.h"

#include <core/s3testflagset.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ImageCache, ANameLoadsOnceAndAFailedOneIsNotTriedAgain)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("bild.png");
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(file));
    // Both tests that look for load traces set this flag first. The flags are global, so it is
    // removed again afterwards.
    glob::testFlags()->insert(243);
    TraceLines trace;

    s3ImageList cache(s3String("t"));
    s3String error;
    EXPECT_FALSE(cache.load(s3String(file), error).isNull());
    EXPECT_TRUE(error.isEmpty());
    QFile::remove(file);
    EXPECT_FALSE(cache.load(s3String(file), error).isNull()) << "the second load comes from the cache";
    EXPECT_TRUE(trace.saw(QString("t_s3ImageList::load('%1', '') found").arg(file)));

    // The first try fails, sets the error and stores an empty picture under the name. The second
    // finds that entry and clears the error, so a caller is told of a missing picture just once.
    const s3String missing(dir.filePath("fehlt.png"));
    EXPECT_TRUE(cache.load(missing, error).isNull());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(cache.load(missing, error).isNull());
    EXPECT_TRUE(error.isEmpty()) << "a failed name is found as empty later";
    // One entry is the picture, the other the name that failed.
    EXPECT_EQ(cache.size(), 2);
    EXPECT_TRUE(cache.load(s3String(), error).isNull());
    EXPECT_EQ(cache.size(), 2) << "an empty name stores nothing";
    glob::testFlags()->remove(243);

    // Keys sort by state, then by name. With equal states "x", A comes before B; in the next check
    // "w" comes before "x", so B goes first despite its later name.
    EXPECT_TRUE(s3ImageKey(s3String("A"), s3String("x")) < s3ImageKey(s3String("B"), s3String("x")));
    EXPECT_TRUE(s3ImageKey(s3String("B"), s3String("w")) < s3ImageKey(s3String("A"), s3String("x")))
        << "the state decides first";
}

s3ToolBarTheme themeOfKind(int kind)
{
    s3ToolBarTheme theme;
    theme.load(kind);
    return theme;
}

TEST(ToolBarIcon, RequestsNameTheirIconSetPictures)
{
    const s3ToolBarTheme theme = themeOfKind(1);
    const s3String set = theme.iconSetName();
    s3ToolBarIcon plain(s3String(), s3String(), QSize(24, 24), theme);
    // Without an icon name the request falls back to "button". The size stands in both the folder
    // and the file name: a set called "blue" would give toolbar:blue/24x24/button_24x24.
    EXPECT_EQ(plain.imageName(), s3String("toolbar:%1/24x24/button_24x24").arg(set));
    // The theme's suffix key is part of the state, so the same picture under themes with different
    // suffixes gets separate keys.
    EXPECT_EQ(plain.imageKey().state(), plain.imageName() + theme.suffixKey());

    s3ToolBarIcon plainBar(s3String(), s3String("toolbar:filesave"), QSize(16, 16), themeOfKind(4));
    EXPECT_EQ(plainBar.imageName(), s3String("toolbar:%1/16x16/filesave_16x16").arg(themeOfKind(0).iconSetName()))
        << "a bar without icon set of its own shows the default bar's pictures";
    EXPECT_TRUE(plainBar.build(false).isEmpty());
    EXPECT_FALSE(plainBar.icon().isNull());

    s3ToolBarIcon placeholder(s3String(), s3String("toolbar:transparent"), QSize(16, 16), theme);
    EXPECT_TRUE(placeholder.build(false).isEmpty());
    const QImage image = placeholder.icon().pixmap(QSize(16, 16)).toImage();
    ASSERT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(image.pixelColor(8, 8).alpha(), 1) << "nearly invisible";

    s3ToolBarIcon market(s3String(), s3String("toolbar:marketplace_nosuchicon"), QSize(16, 16), theme);
    EXPECT_FALSE(market.build(false).isEmpty()) << "an unknown icon name reports the loader's text";
    EXPECT_TRUE(market.icon().isNull());

    EXPECT_EQ(s3ToolBarExtensionName(Qt::RightToLeft), s3String("toolbar:extensionLeft"));
    EXPECT_EQ(s3ToolBarExtensionName(Qt::LeftToRight), s3String("toolbar:extensionRight"));
    EXPECT_FALSE(s3ToolBarExtensionPixmap(Qt::LeftToRight, Qt::black).isNull());
    EXPECT_FALSE(s3HasToolBarWebFontIcon(s3String("toolbar:button"), theme)) << "no theme, no icon colours";
}

// Every tool-bar picture a shipped layout names is drawn, at both bar sizes:
// a missing one is a blank button or a bare word in the bar.
TEST(ToolBarIcon, EveryPictureAShippedLayoutNamesIsThere)
{
    // The capture keeps the prefix and drops the quotes: RESOURCE "toolbar:next" yields
    // toolbar:next, the form the icon request takes.
    const QRegularExpression resource(QStringLiteral("RESOURCE\\s+\"(toolbar:[A-Za-z0-9_]+)\""));
    QSet<QString> names;
    for (const char* folder : {"/data", "/libraries/gui/src/layout/layouts"}) {
        QDirIterator files(buildpaths::sourceDir() + QLatin1String(folder), {QStringLiteral("*.lay")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
            const QString text = QString::fromLatin1(file.readAll());
            for (auto match = resource.globalMatch(text); match.hasNext();)
                names.insert(match.next().captured(1));
        }
    }
    // Guards against a wrong folder: QDirIterator finds nothing there without complaint, and the
    // loop over an empty set would pass with nothing checked.
    ASSERT_TRUE(names.contains(QStringLiteral("toolbar:next"))) << "the search window's continue button";
    for (const QString& name : names)
        for (const int size : {16, 24}) {
            SCOPED_TRACE(testing::Message() << qPrintable(name) << " " << size);
            s3ToolBarIcon icon(s3String(), s3String(name), QSize(size, size), themeOfKind(0));
            EXPECT_EQ(icon.build(false), s3String());
            EXPECT_FALSE(icon.icon().isNull());
        }
}

TEST(ToolBarIcon, AStripGivesItsTilesForEachSizeAndAMissingActiveOneIsMade)
{
    QTemporaryDir dir;
    // Six tiles of distinct colours: three of 24 pixels, a gap, three of 16.
    auto strip = [&](int width) {
        // Large tiles start at x = 0, 24 and 48, the gap covers 72 to 79, and small tiles start at
        // 80, 96 and 112. A width of 128 holds them all; at 120 the third small tile has 8 of its
        // 16 columns and counts as missing.
        QImage image(width, 24, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < 3; ++i) {
            // Row 0 stays white: the top-left colour is the strip's transparent one.
            painter.fillRect(i * 24, 1, 24, 23, colours[i]);
            // Darker than the large tiles, so a 16-pixel icon scaled down from a large tile would
            // fail the colour check.
            painter.fillRect(80 + i * 16, 1, 16, 15, colours[i].darker());
        }
        painter.end();
        // The first two rows write the same name with the same pixels, so it makes no difference
        // whether the second comes from the file or from a cache.
        const QString name = dir.filePath(QString("strip%1.png").arg(width));
        image.save(name);
        return s3String(name);
    };
    const s3ToolBarTheme theme = themeOfKind(0);
    // The tiles stand in the order normal, disabled, active. An invalid active colour marks the
    // row whose active picture has to be made.
    struct Case
    {
        int width, size;
        QColor normal, disabled, active;
    } cases[] = {{128, 24, Qt::red, Qt::green, Qt::blue},
                 {128, 16, QColor(Qt::red).darker(), QColor(Qt::green).darker(), QColor(Qt::blue).darker()},
                 {120, 16, QColor(Qt::red).darker(), QColor(Qt::green).darker(), QColor()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 wide at %2").arg(c.width).arg(c.size).toStdString());
        s3ToolBarIcon request(strip(c.width), s3String(), QSize(c.size, c.size), theme);
        EXPECT_TRUE(request.build(false).isEmpty());
        const QSize size(c.size, c.size);
        // Point (2, 2) lies inside the tile, below the white row 0.
        EXPECT_EQ(request.icon().pixmap(size, QIcon::Normal).toImage().pixel(2, 2), c.normal.rgba());
        EXPECT_EQ(request.icon().pixmap(size, QIcon::Disabled).toImage().pixel(2, 2), c.disabled.rgba());
        const QColor active = request.icon().pixmap(size, QIcon::Active).toImage().pixelColor(2, 2);
        if (c.active.isValid()) {
            EXPECT_EQ(active.rgba(), c.active.rgba());
        } else {
            // Made from the normal picture with three quarters of its saturation.
            EXPECT_EQ(active.hue(), c.normal.hue());
            // Dark red has full HSL saturation, 255, so 255 * 3 / 4 = 191 is expected and 189 to
            // 193 pass. The margin allows for rounding to whole colour channels.
            EXPECT_NEAR(active.hslSaturation(), c.normal.hslSaturation() * 3 / 4, 2);
        }
    }
}

TEST(ToolBarIcon, TheSmallLogoIsTheCorporateOneWithoutThemeOrIdentity)
{
    glob::testFlags()->insert(243);
    TraceLines trace;
    s3Pixmap logo;
    s3String error;
    s3ToolBarLogoPixmap(logo, false, error);
    // The trace shows which resource was asked for; the picture alone would not tell the corporate
    // logo from another one.
    EXPECT_TRUE(trace.saw("glob_s3ImageList::load(':/corporate/corporate/vozulogo_small.png', '')"));
    EXPECT_FALSE(logo.isNull()) << error.toStdString();
    glob::testFlags()->remove(243);
}

} // namespace
