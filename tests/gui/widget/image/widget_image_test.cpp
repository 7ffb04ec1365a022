// Image panes in both looks and the animated pane: standard icons, images from
// files that load or do not, placement and zoom, the marks of empty panes, and
// double clicks that reach the input handler only on a real image.
#include "widget_support.h"

#include "../../../support/testsupport.h"

#include "gdi/s3clientimages.h"
#include "gdi/s3styledrawing.h"
#include "gdi/s3webfontreader.h"
#include "widget/image/s3animatedimagepane.h"
#include "widget/image/s3bitmappanewin.h"

#include <core/s3color.h>
#include <core/s3standardicons.h>
#include <core/s3testflagset.h>

#include <QMovie>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A red image without alpha, written into the folder.
QString redImage(const QTemporaryDir& dir, const QSize& size)
{
    // The file name is fixed, so a second call with the same folder overwrites the first image.
    // PNG loses nothing, which lets the tests compare the red exactly.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(220, 0, 0));
    const QString path = dir.filePath(QStringLiteral("rot.png"));
    image.save(path);
    return path;
}

// Counts exact matches only: each comparison adds 0 or 1, so a blended or smoothed pixel does not
// count.
int countColour(const QImage& image, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

class Images : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        s3String error;
        ASSERT_TRUE(s3InitClientImages(error)) << error.toStdString();
        frame = makeFrame(GetParam(), QRect(100, 100, 500, 360));
        QApplication::setActiveWindow(shownWidget(frame)->window());
        // The tests judge grabbed pictures and send mouse events, so they start only when the
        // window is really on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
    }
    void TearDown() override
    {
        delete frame;
        // Removed here rather than in the test that sets it, so the flag does not stay in the
        // shared set when that test ends early.
        glob::testFlags()->remove(231);
    }
    bool native() const { return GetParam() == Look::Native; }

    // Builds the pane class that belongs to the look, with the frame as its parent. The grey 240
    // set here is the reference colour by which the tests tell background from drawn pixels, so
    // changing it changes what they compare.
    s3BitmapPane* pane(const QRect& r, bool transparent = false)
    {
        s3BitmapPane* p = native() ? new s3BitmapPaneWin(frame, r, transparent, false, false)
                                   : new s3BitmapPane(frame, r, transparent, false, false);
        p->setBackgroundColor(QColor(240, 240, 240));
        p->show();
        return p;
    }

    // A member of the fixture, so it is built before SetUp makes the frame and is still there when
    // TearDown deletes it.
    ProgramStyle style;
    s3DocWindow* frame = nullptr;
    QTemporaryDir dir;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, Images, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(Images, StandardIconsComeFromTheThemeOrTheStyle)
{
    const ScopedTheme theme("colorMessageBoxIconWarning=255,0,0\n");
    const int size = s3MessageBoxIconSize();
    const s3Pixmap warning = s3BitmapPane::iconForImageName("IDI_WARNING");
    ASSERT_FALSE(warning.isNull());
    EXPECT_EQ(warning.width(), size);
    // The expected picture is made directly from the web font with the same name, colour and size,
    // so the two images can be compared pixel by pixel.
    const QImage webFont =
        s3WebFontIconPixmap(s3WebFontReader::instance(), "warning", QColor(255, 0, 0), QSize(size, size)).toImage();
    EXPECT_EQ(warning.toImage(), webFont) << "the web-font icon in the theme's colour";
    {
        // The inner theme without the colour holds to the end of this block only.
        const ScopedTheme plain("");
        const QImage style = s3BitmapPane::iconForImageName("IDI_WARNING").toImage();
        EXPECT_NE(style, webFont) << "without the colour the style's icon";
        EXPECT_EQ(style, s3StandardIcons::icon("IDI_WARNING").pixmap(size, size).toImage());
    }
    // A name written in lower case is the same icon.
    EXPECT_EQ(s3BitmapPane::iconForImageName("idi_error").toImage(), s3BitmapPane::iconForImageName("IDI_ERROR").toImage());
    // Without this check, a lookup that gave one and the same picture for every name would pass
    // the comparison above.
    EXPECT_NE(s3BitmapPane::iconForImageName("idi_error").toImage(),
              s3BitmapPane::iconForImageName("IDI_INFORMATION").toImage());
    // A file name is not an icon name and gives a null pixmap.
    EXPECT_TRUE(s3BitmapPane::iconForImageName("kunde.png").isNull());
    QPixmap logo(64, 64);
    logo.fill(QColor(0, 0, 180));
    QApplication::setWindowIcon(QIcon(logo));
    EXPECT_EQ(s3BitmapPane::iconForImageName("IDI_VOZU").toImage().pixelColor(10, 10), QColor(0, 0, 180));
    // The window icon belongs to the whole application, so it is emptied again for the tests that
    // follow.
    QApplication::setWindowIcon(QIcon());

    s3BitmapPane* p = pane(QRect(10, 10, 60, 60));
    EXPECT_TRUE(p->setImage("IDI_WARNING"));
    EXPECT_EQ(p->imageName(), "IDI_WARNING");
    const QImage shown = shot(p);
    // A pane of 60 x 60 with nothing drawn would have all 3600 pixels in the background colour.
    EXPECT_NE(countColour(shown, QColor(240, 240, 240)), 60 * 60) << "the pane shows it";
}

TEST_P(Images, AnImageThatDoesNotLoadShowsWhyAndALoadedOneSitsWhereTheAlignmentSays)
{
    s3BitmapPane* p = pane(QRect(10, 10, 200, 80));
    EXPECT_FALSE(p->setImage(dir.filePath("fehlt.png")));
    EXPECT_FALSE(p->text().isEmpty()) << "the loader's error text";
    const QImage failed = shot(p);
    // All pixels less those in the background colour are the ones drawn; more than 20 of them are
    // taken as text.
    EXPECT_GT(failed.width() * failed.height() - countColour(failed, QColor(240, 240, 240)), 20)
        << "the error text is drawn";

    // Centred: margins on every side; otherwise at the top-left corner.
    const QString path = redImage(dir, QSize(40, 20));
    p->setAlignment(Qt::AlignCenter);
    EXPECT_TRUE(p->setImage(path));
    EXPECT_TRUE(p->text().isEmpty());
    QImage image = shot(p);
    // The 40 x 20 image centred in 200 x 80 starts at (200-40)/2 = 80 and (80-20)/2 = 30. It
    // covers x 80 to 119 and y 30 to 49, so (100, 40) is inside and (2, 2) is margin.
    EXPECT_EQ(image.pixelColor(100, 40), QColor(220, 0, 0));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(240, 240, 240));
    // Exactly 800 red pixels: the image is neither scaled nor cut nor blended at its edges.
    EXPECT_EQ(countColour(image, QColor(220, 0, 0)), 40 * 20);
    p->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    p->update();
    image = shot(p);
    // Now the image covers x 0 to 39 and y 0 to 19, so the two probe points swap their colours.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(220, 0, 0));
    EXPECT_EQ(image.pixelColor(100, 40), QColor(240, 240, 240));

    // Zoomed to fit, keeping its proportions.
    p->setAlignment(Qt::AlignCenter);
    p->setScaledContents(true);
    p->update();
    // The factors are 200/40 = 5 and 80/20 = 4, and the smaller one decides. The image then covers
    // x 20 to 179 over the full height: 25 lies inside, 3 and 196 in the margins.
    image = shot(p);
    // 160 x 80 fits 200 x 80, with margins left and right.
    EXPECT_EQ(image.pixelColor(25, 40), QColor(220, 0, 0));
    EXPECT_EQ(image.pixelColor(100, 1), QColor(220, 0, 0));
    EXPECT_EQ(image.pixelColor(3, 40), QColor(240, 240, 240));
    EXPECT_EQ(image.pixelColor(196, 40), QColor(240, 240, 240));
}

TEST_P(Images, EmptyPanesAreMarkedOnlyUnderTheTestFlags)
{
    s3BitmapPane* p = pane(QRect(10, 10, 60, 40));
    const QImage plain = shot(p);
    // The same pixel is read before the flag is set, so the mark below is known to come from the
    // flag.
    EXPECT_NE(plain.pixelColor(1, 1), s3ShiftColor(QColor(240, 240, 240), 48));
    glob::testFlags()->insert(231);
    p->update();
    const QImage marked = shot(p);
    // The pixel near the edge is shifted by 48 and the one inside by only 8, so an empty pane
    // shows a strong border around a faint fill.
    EXPECT_EQ(marked.pixelColor(1, 1), s3ShiftColor(QColor(240, 240, 240), 48));
    EXPECT_EQ(marked.pixelColor(20, 20), s3ShiftColor(QColor(240, 240, 240), 8));
}

TEST_P(Images, ADoubleClickOnARealImageReachesTheHandlerWhileEventsAreOn)
{
    s3BitmapPane* p = pane(QRect(10, 10, 120, 60));
    auto* handler = new RecordingHandler(p);
    const auto doubleClick = [&] { QTest::mouseDClick(shownWidget(p), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20)); };
    struct Step
    {
        const char* what;
        QString image;
        bool eventsOn;
        // A running total, not a count for the step: the handler is never reset, so the last step
        // still expects the 1 of the step before.
        int reported;
    };
    // The order matters, because all steps share one pane and one handler. An empty name leaves
    // the pane as it is, which only the first step uses, while nothing has been shown yet.
    const Step steps[] = {
        {"nothing shown", QString(), true, 0},
        {"an icon", QStringLiteral("IDI_QUESTION"), true, 0},
        {"a real image", redImage(dir, QSize(30, 30)), true, 1},
        {"events off", redImage(dir, QSize(30, 30)), false, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (!s.image.isEmpty())
            p->setImage(s.image);
        if (!s.eventsOn)
            frame->stopEvents();
        doubleClick();
        // Events are switched on again before the check, so the frame does not stay stopped beyond
        // the double click.
        if (!s.eventsOn)
            frame->startEvents(true);
        EXPECT_EQ(handler->doubleClicks, s.reported);
    }
}

TEST_P(Images, TheAnimatedPanePlaysAMovieOrShowsWhyNot)
{
    // Unlike the bitmap pane, the animated pane is the same class in both looks.
    auto* movie = new s3AnimatedImagePane(frame, QRect(10, 10, 80, 60));
    movie->show();
    EXPECT_FALSE(movie->loadImage(dir.filePath("fehlt.gif")));
    EXPECT_FALSE(movie->text().isEmpty());
    // A still PNG is accepted as a movie too, and its size is that of the image.
    EXPECT_TRUE(movie->loadImage(redImage(dir, QSize(24, 16))));
    EXPECT_EQ(movie->movieSize(), QSize(24, 16));
    movie->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    movie->update();
    // The picture may appear only after events have been handled, so it is grabbed again and again
    // for up to two seconds instead of once.
    EXPECT_TRUE(waitFor([&] { return hasColour(shot(movie), QRect(0, 0, 24, 16), QColor(220, 0, 0)); }, 2000))
        << "the frame shows in both looks";
}

TEST(ImagePane, ResizingToTheImageChangesTheWindowByThePanesChange)
{
    QTemporaryDir dir;
    std::unique_ptr<s3DocWindow> frame(makeFrame(Look::Qt, QRect(50, 50, 300, 200)));
    auto* p = new s3BitmapPane(frame.get(), QRect(10, 10, 50, 50), false, false, false);
    p->show();
    // Nothing has been loaded yet, so there is no size to take and the call reports false.
    EXPECT_FALSE(p->resizeToImage(QSize())) << "no image";
    p->setImage(redImage(dir, QSize(120, 150)));
    const QSize before = frame->size();
    EXPECT_TRUE(p->resizeToImage(QSize(0, 100)));
    // The width 0 leaves the image's own 120, while 100 takes the place of the image's height of
    // 150. The pane goes from 50 x 50 to 120 x 100, so the window grows by 70 and 50.
    EXPECT_EQ(frame->size(), before + QSize(120 - 50, 100 - 50));
}

// The progress window's waiting animation comes from the resource library,
// which writes its GIF itself: every frame must decode, loop and move.
TEST(ImagePane, TheLibrarysWaitingAnimationLoopsThroughFramesWhoseDarkestDotMoves)
{
    QMovie movie(QStringLiteral(":/images/vozu-loader.gif"));
    ASSERT_TRUE(movie.isValid());
    EXPECT_EQ(movie.loopCount(), -1) << "it loops until the window closes";
    ASSERT_EQ(movie.frameCount(), 12);
    // Finds the opaque or partly opaque pixel with the least green. Starting at -1 lets even a
    // white pixel win, as its value is 0, and on a tie the first one in reading order stays. An
    // image that is wholly transparent gives (0, 0).
    auto darkest = [](const QImage& image) {
        QPoint at;
        int best = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0 && 255 - qGreen(image.pixel(x, y)) > best) {
                    best = 255 - qGreen(image.pixel(x, y));
                    at = QPoint(x, y);
                }
        return at;
    };
    QList<QPoint> dots;
    for (int i = 0; i < movie.frameCount(); ++i) {
        // A frame that does not decode ends the test here, before its picture is measured.
        ASSERT_TRUE(movie.jumpToFrame(i)) << i;
        const QImage image = movie.currentImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(32, 32));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corners show the window behind";
        EXPECT_EQ(qAlpha(image.pixel(16, 16)), 0) << "so does the ring's middle";
        EXPECT_GT(movie.nextFrameDelay(), 0);
        dots << darkest(image);
    }
    // Each frame is compared with the one before it; the step from the last frame back to the
    // first is not compared.
    for (int i = 1; i < dots.size(); ++i)
        EXPECT_NE(dots[i], dots[i - 1]) << "frame " << i;
}
