// The Qt-look status line: its nine items in their places, the passing
// message with its default (ids 0, 8, 9), item texts, pictures and colours,
// checked on the grabbed pixels where a person would see them.
#include "menu_support.h"

#include "widget/statusline/s3statusline.h"

#include <core/s3exception.h>
#include <core/s3themeconfig.h>

#include <QImage>

#include <gtest/gtest.h>

namespace {

struct StatusWindow
{
    MenuModel* model = new MenuModel;
    s3DocWindow* frame = makeBoundFrame(Look::Qt, model, QRect(100, 100, 640, 200));
    s3StatusLine* line = s3AddStatusLine(frame);
    ~StatusWindow() { delete frame; }

    QImage grab() const
    {
        waitFor([this] { return line->isVisible(); });
        QCoreApplication::processEvents();
        return line->grab().toImage();
    }
    QColor colourIn(int id) const
    {
        const QImage image = grab();
        const QWidget* item = line->findItem(id);
        return image.pixelColor(item->mapTo(line, QPoint(1, item->height() / 2)));
    }
};

TEST(StatusLine, TheWindowHasNineItemsAndOnlyTheStretchingOneShowsAtFirst)
{
    StatusWindow w;
    EXPECT_EQ(w.frame->statusBar(), w.line);
    EXPECT_EQ(w.line->backgroundColor(), s3ThemeColor(47)) << "colorStatusLine";
    const int ids[] = {1, 10, 5, 6, 11, 7, 2, 3, 4};
    for (int id : ids) {
        SCOPED_TRACE(id);
        s3StatusItemWidget* item = w.line->findItem(id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->objectName(), QString("s3StatusItem_%1").arg(id));
        EXPECT_EQ(item->isVisibleTo(w.line), id == 1);
        w.frame->setStatusText(id, s3String("x"));
        EXPECT_TRUE(item->isVisibleTo(w.line)) << "the first text shows the item";
    }
    w.grab(); // laid out
    int left = -1;
    for (int id : ids) {
        SCOPED_TRACE(id);
        EXPECT_GT(w.line->findItem(id)->x(), left) << "the items keep their order";
        left = w.line->findItem(id)->x();
    }
    EXPECT_GT(w.line->findItem(1)->width(), w.line->findItem(6)->width()) << "item 1 takes the free space";
    EXPECT_GE(w.line->findItem(6)->width(), w.line->findItem(2)->width() * 4);
    EXPECT_EQ(w.line->findItem(2)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_THROW(w.line->addItem(s3StatusItem(3, 2)), s3Exception) << "one item per id";
}

TEST(StatusLine, MessagesShowOverTheItemsAndFallBackToTheDefault)
{
    StatusWindow w;
    w.frame->setStatusText(1, s3String("Kunde 4711"));
    w.frame->setStatusText(8, s3String("Bereit"));
    EXPECT_EQ(w.line->currentMessage(), QString("Bereit"));
    EXPECT_FALSE(w.line->findItem(1)->isVisible()) << "a message hides the items";
    w.frame->setStatusText(0, s3String("Speichert ..."));
    EXPECT_EQ(w.line->currentMessage(), QString("Speichert ..."));
    w.frame->setStatusText(9, s3String());
    EXPECT_EQ(w.line->currentMessage(), QString("Bereit")) << "an empty text with 9 shows the default again";
    w.frame->setStatusText(9, s3String("Gefunden"));
    EXPECT_EQ(w.line->currentMessage(), QString("Gefunden"));

    w.frame->setStatusPixmap(5, s3Pixmap(QSize(8, 8)));
    EXPECT_EQ(w.line->currentMessage(), QString("Gefunden")) << "a picture leaves the message";
    w.frame->setStatusText(99, s3String("x"));
    EXPECT_TRUE(w.line->currentMessage().isEmpty()) << "an unknown id still ends the message";
    ASSERT_TRUE(waitFor([&] { return w.line->findItem(1)->isVisible(); }));

    w.frame->setStatusText(1, s3String("Zeile eins\r\nZeile zwei\ndrei"));
    EXPECT_EQ(w.line->findItem(1)->text(), QString("Zeile eins;Zeile zwei;drei"));
    w.frame->setStatusText(2, s3String("ADM"));
    w.frame->setStatusText(2, s3String("  "));
    EXPECT_TRUE(w.line->findItem(2)->text().isEmpty());
    EXPECT_TRUE(w.line->findItem(2)->isVisible()) << "a blank text clears but does not hide";
    EXPECT_EQ(w.line->findItem(5)->alignment(), Qt::AlignCenter);
}

TEST(StatusLine, TextsAndColoursShowOnTheScreen)
{
    StatusWindow w;
    const QColor lineText(10, 20, 30), lineBack(200, 220, 240), itemBack(250, 200, 0);
    w.frame->setStatusLineColors(lineText, lineBack);
    w.frame->setStatusText(2, s3String("ADM"));
    w.frame->setStatusText(3, s3String("Mandant"));
    w.frame->setStatusItemColors(2, QColor(), itemBack);
    w.frame->setStatusItemColors(3, QColor(), QColor());
    w.frame->setStatusItemColors(98, Qt::red, Qt::red); // unknown: nothing

    EXPECT_EQ(w.colourIn(2), itemBack);
    EXPECT_EQ(w.colourIn(3), lineBack) << "no colour of its own: the line's";
    EXPECT_EQ(w.line->findItem(3)->palette().color(w.line->findItem(3)->foregroundRole()), lineText);

    // The item's text is drawn: dark pixels inside item 2.
    const QImage image = w.grab();
    const QRect item = w.line->findItem(2)->geometry();
    int dark = 0;
    for (int x = item.left(); x <= item.right(); ++x)
        for (int y = item.top(); y <= item.bottom(); ++y)
            dark += image.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(dark, 5);

    // A message shows its text where the items were.
    w.frame->setStatusText(0, s3String("MMMMMMMMMMMMMMMMMMMM"));
    const QImage withMessage = w.grab();
    int messageDark = 0;
    for (int x = 0; x < withMessage.width() / 3; ++x)
        for (int y = 0; y < withMessage.height(); ++y)
            messageDark += withMessage.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(messageDark, 20);
}

} // namespace
