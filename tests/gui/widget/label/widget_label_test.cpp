// Static texts, message texts, progress bars and group lines in both looks:
// mnemonics, shortened captions and their tips, edit operations, colours from
// values, transparency, overflow into a scroll area, lines that follow their
// pane, and the pictures both looks draw.
#include "widget_support.h"

#include "../../../support/testsupport.h"

#include "gdi/s3fontmetrics.h"
#include "widget/label/s3grouplinewin.h"
#include "widget/label/s3messagetext.h"
#include "widget/label/s3progressbar.h"
#include "widget/label/s3statictextwin.h"
#include "widget/pane/s3scrollpanewin.h"
#include "widget/s3pane.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3color.h>
#include <core/s3testflagset.h>

#include <QClipboard>
#include <QDir>
#include <QFontMetricsF>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Colours left out are transparent, which a label takes as no change, so a test can send a text
// alone. The tip is the same for every value.
s3WidgetDataItem value(const s3String& text, const QColor& fg = s3TransparentColor(), const QColor& bg = s3TransparentColor())
{
    return s3WidgetDataItem(text, s3String("Tipp"), fg, bg, false, -1);
}

// A test flag for one scope.
struct Flag
{
    explicit Flag(int n) : number(n) { glob::testFlags()->insert(n); }
    // The number is taken out, not set back to an earlier state, so keep two scopes of the same
    // number from overlapping.
    ~Flag() { glob::testFlags()->remove(number); }
    int number;
};

class Labels : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        frame = makeFrame(GetParam(), QRect(100, 100, 600, 400));
        QApplication::setActiveWindow(shownWidget(frame)->window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
    }
    void TearDown() override { delete frame; }
    bool native() const { return GetParam() == Look::Native; }

    // Builds the label class that belongs to the look and shows it at once. A caption given here
    // goes through the same mnemonic handling the tests look at, so a flag that changes it must be
    // set before the call.
    s3StaticText* text(const QRect& r, const s3String& caption)
    {
        s3StaticText* t = native() ? new s3StaticTextWin(frame, r, caption, nullptr) : new s3StaticText(frame, r, caption, nullptr);
        t->show();
        return t;
    }
    // The parent is a parameter because some lines sit in a pane that is resized under them. A
    // margin of 0 or more lets the line follow its parent's width, and -1 keeps the width given in
    // the rectangle.
    s3GroupLine* line(s3IWidget* parent, const QRect& r, bool bar, int margin)
    {
        s3GroupLine* l = native() ? new s3GroupLineWin(parent, r, bar, margin) : new s3GroupLine(parent, r, bar, margin);
        l->show();
        return l;
    }

    ProgramStyle style;
    s3DocWindow* frame = nullptr;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, Labels, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(Labels, AStaticTextKeepsOrDropsMnemonicsByLookAndOffersOnlyItsOwnMnemonic)
{
    struct Case
    {
        const char* caption;
        bool flag490;
        const char* qtText;     // what the Qt look keeps
        const char* nativeText; // what the native window holds
    };
    const Case cases[] = {
        {"&Kunde", false, "Kunde", "&Kunde"},
        {"&Kunde", true, "&Kunde", "&Kunde"},
        {"Meier && Co", false, "Meier & Co", "Meier && Co"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The flag is set before the label is made, since the caption is handled while it is
        // built, and it ends with the round of the loop. Without the flag the pointer is null and
        // nothing is touched.
        std::unique_ptr<Flag> flag(c.flag490 ? new Flag(490) : nullptr);
        s3StaticText* t = text(QRect(10, 10, 200, 20), c.caption);
        EXPECT_EQ(t->text(), native() ? c.nativeText : c.qtText);
        delete t;
    }
    // Set for the rest of the test, so both looks hold the caption with its ampersand and the
    // mnemonic can be asked for without telling them apart.
    const Flag styleMnemonics(490);
    s3StaticText* t = text(QRect(10, 10, 200, 20), "&Kunde");
    EXPECT_EQ(t->mnemonic(), QChar('K'));
    EXPECT_FALSE(t->click()) << "a static text does nothing itself";
    t->setEnabled(false);
    EXPECT_TRUE(t->mnemonic().isNull()) << "a disabled text offers no mnemonic";
}

TEST_P(Labels, AStaticTextTakesValueTipAndColoursAndShowsWhatDoesNotFitAsTip)
{
    // The theme is in force before the label is made, so the label starts with the theme's colour.
    const ScopedTheme theme("colorLabelText=0,0,160\n");
    s3StaticText* t = text(QRect(10, 10, 80, 30), "Kurz");
    EXPECT_EQ(t->textColor(), QColor(0, 0, 160)) << "the theme's label colour";
    s3String tip;
    // The short text fits into 80 pixels, so there is nothing hidden that a tip would have to
    // show.
    EXPECT_FALSE(t->tipTextFromContent(tip));

    t->setWidgetData(value("Rechnungsanschrift des Kunden"));
    EXPECT_EQ(t->text(), "Rechnungsanschrift des Kunden");
    EXPECT_EQ(t->tipText(), "Tipp");
    EXPECT_EQ(t->textColor(), QColor(0, 0, 160)) << "a transparent colour changes nothing";
    EXPECT_TRUE(t->tipTextFromContent(tip));
    EXPECT_EQ(tip, "Rechnungsanschrift des Kunden");
    // Only the Qt look shortens the text itself, so only there can the shown text be asked for.
    // The character 0x2026 is the ellipsis.
    if (!native()) {
        EXPECT_TRUE(t->displayText().endsWith(QChar(0x2026))) << t->displayText().toStdString();
        t->resize(400, 30);
        EXPECT_EQ(t->displayText(), "Rechnungsanschrift des Kunden");
        // Back to the width that cut the single line, so the two lines stay whole because of the
        // line break and not because there is room.
        t->resize(80, 30);
        t->setText("Rechnungsanschrift\ndes Kunden");
        EXPECT_EQ(t->displayText(), "Rechnungsanschrift\ndes Kunden") << "two lines are never shortened";
    }

    t->setWidgetData(value("Gesperrt", QColor(200, 0, 0), QColor(255, 255, 200)));
    EXPECT_EQ(t->textColor(), QColor(200, 0, 0));
    EXPECT_EQ(t->backgroundColor(), QColor(255, 255, 200));
    const QImage image = shot(t);
    // The pixel lies near the top right corner, away from the letters, so it shows the plain
    // background.
    EXPECT_EQ(image.pixelColor(78, 2), QColor(255, 255, 200)) << "the background";
    EXPECT_TRUE(hasColour(image, QRect(0, 0, 40, 30), QColor(200, 0, 0))) << "the text in its colour";
}

TEST_P(Labels, AShortenedCaptionFollowsItsWidthItsTextAndItsFont)
{
    s3StaticText* whole = text(QRect(10, 40, 300, 20), "Rechnungsanschrift des Kunden");
    s3StaticText* t = text(QRect(10, 10, 200, 20), "Kunde");
    if (native()) {
        // The native control ends the text itself.
        t->setText("Rechnungsanschrift des Kunden");
        t->resize(120, 20);
        screenshot(frame, "label_caption_cut_native.png");
        return;
    }
    // The same caption in a label of 300 pixels stays whole, so the cuts further down come from
    // the width alone.
    EXPECT_EQ(whole->displayText(), "Rechnungsanschrift des Kunden");
    const s3String caption("&Rechnungsanschrift");
    t->setText(caption);
    // The ampersand is not drawn, so the width is measured without it.
    const QString shown = "Rechnungsanschrift";
    // What the label needs around its text: the difference between the label and its contents, and
    // the margin on both sides. A label resized to a number plus this width leaves exactly that
    // number of pixels for the text.
    const int frameWidth = t->width() - t->contentsRect().width() + 2 * t->margin();
    // Qt compares the unrounded advance: one pixel less than it needs cuts the text.
    const qreal advance = QFontMetricsF(t->font()).horizontalAdvance(shown);
    // The smallest whole width that holds the text. With an advance of 117.3 it is 118: the loop
    // then tries 116 and 117, which must cut, and 118 and 119, which must not.
    const int least = int(std::ceil(advance));
    for (int room : {least - 2, least - 1, least, least + 1}) {
        t->resize(room + frameWidth, 20);
        if (advance <= room)
            EXPECT_EQ(t->displayText(), shown) << room;
        else
            EXPECT_TRUE(t->displayText().endsWith(QChar(0x2026))) << room << " " << t->displayText().toStdString();
    }

    // The caption measured in one font is measured anew in another.
    t->resize(least + frameWidth, 20);
    EXPECT_EQ(t->displayText(), shown);
    QFont large = t->font();
    large.setPointSizeF(large.pointSizeF() * 1.5);
    // Label width and text stay the same and only the font grows, so a width kept from the smaller
    // font would wrongly leave the caption whole.
    t->setFont(large);
    EXPECT_TRUE(t->displayText().endsWith(QChar(0x2026))) << t->displayText().toStdString();
    // The frame's font is smaller again, and the whole caption must come back at the unchanged
    // width.
    t->setFont(frame->qWidget()->font());
    EXPECT_EQ(t->displayText(), shown);
    // And a longer text at the same width is cut.
    t->setText("Rechnungsanschrift des Kunden");
    EXPECT_TRUE(t->displayText().startsWith("Rechnungsan")) << t->displayText().toStdString();
    EXPECT_TRUE(t->displayText().endsWith(QChar(0x2026))) << t->displayText().toStdString();
    screenshot(frame, "label_caption_cut_qt.png");
}

TEST(CaptionMeasures, AreKeptPerFontResolutionFlagsAndTextAndStartOverWhenFull)
{
    // The store is shared by all labels of the program, so it is emptied first; otherwise the
    // counts below would include what earlier tests measured.
    s3TextMeasures::clear();
    QFont small = QApplication::font();
    QFont large = small;
    large.setPointSizeF(small.pointSizeF() * 2);
    QFont bold = small;
    bold.setBold(true);
    struct Case
    {
        const QFont* font;
        QString text;
    };
    // Each case differs from the first in one thing: the size, the weight, a longer text or an
    // ampersand. If one of these were left out of the key, a case would get another one's width or
    // the count would be too small.
    const Case cases[] = {{&small, "Kunde"}, {&large, "Kunde"}, {&bold, "Kunde"}, {&small, "Kunden"}, {&small, "&Kunde"}};
    // Twice: the second round answers from what the first kept.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            EXPECT_EQ(s3TextMeasures::advance(*c.font, c.text), QFontMetricsF(*c.font).horizontalAdvance(c.text))
                << c.text.toStdString() << " " << c.font->toString().toStdString();
            for (int flags : {0, int(Qt::TextShowMnemonic)})
                EXPECT_EQ(s3TextMeasures::size(*c.font, flags, c.text), QFontMetrics(*c.font).size(flags, c.text))
                    << c.text.toStdString() << " " << flags;
        }
    }
    // Five cases with one advance and two sizes each make 15. The second round asked the same
    // again and added nothing.
    EXPECT_EQ(s3TextMeasures::count(), 15);

    // The number is only there to give a new text each time; the loop ends by the count, when the
    // store is exactly full.
    for (int i = 0; s3TextMeasures::count() < s3TextMeasures::kLimit; ++i)
        s3TextMeasures::advance(small, QString::number(i));
    s3TextMeasures::advance(small, "one more");
    // The entry that finds the store full empties it first and is then kept, so it is the only one
    // left.
    EXPECT_EQ(s3TextMeasures::count(), 1) << "a full store starts over";
    EXPECT_EQ(s3TextMeasures::advance(small, "one more"), QFontMetricsF(small).horizontalAdvance("one more"));
    // Leaves an empty store for the tests that follow.
    s3TextMeasures::clear();
}

TEST_P(Labels, OnlyASelectableStaticTextCopiesAndSelectsAll)
{
    s3StaticText* t = text(QRect(10, 10, 300, 20), "Auftrag 4711 erfasst");
    // Steps through the operations by number from cut to redo, so each one in that range is asked
    // for.
    for (int op = s3EditCut; op <= s3EditRedo; ++op)
        EXPECT_FALSE(t->isEditOperationEnabled(op)) << op;
    if (native())
        return; // the native look never offers one
    t->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (int op = s3EditCut; op <= s3EditRedo; ++op)
        EXPECT_EQ(t->isEditOperationEnabled(op), op == s3EditCopy || op == s3EditSelectAll) << op;
    QApplication::clipboard()->clear();
    t->performEditOperation(s3EditCopy);
    // The clipboard was emptied just before, so any text in it now would have come from this copy.
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty()) << "an empty selection copies nothing";
    // Select all has to come before the copy, which takes only what is selected.
    t->performEditOperation(s3EditSelectAll);
    t->performEditOperation(s3EditCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), "Auftrag 4711 erfasst");
}

TEST(NativeLabels, ATransparentStaticTextShowsItsParentsBackgroundBehindItsText)
{
    std::unique_ptr<s3DocWindow> frame(makeFrame(Look::Native));
    auto* pane = new s3Pane(frame.get());
    pane->create();
    pane->setGeometry(QRect(0, 0, 300, 100));
    pane->setBackgroundColor(QColor(250, 240, 160));
    pane->show();
    auto* t = new s3StaticTextWin(pane, QRect(10, 10, 150, 20), "Suche", nullptr);
    t->show();
    // This green stays set when the label turns transparent below. Seeing the pane's yellow there
    // shows that the label's own colour is passed over, not that it was missing.
    t->setBackgroundColor(QColor(0, 90, 0));
    // The pixel lies near the right end of the 150 pixels, beyond the short word, so no letter
    // covers it.
    EXPECT_EQ(shot(t).pixelColor(140, 2), QColor(0, 90, 0)) << "opaque: its own background";
    t->setTransparent(true);
    t->setTextColor(QColor(0, 0, 200));
    t->update();
    const QImage image = shot(t);
    EXPECT_EQ(image.pixelColor(140, 2), QColor(250, 240, 160)) << "transparent: the pane shows through";
    EXPECT_TRUE(hasColour(image, QRect(0, 0, 60, 20), QColor(0, 0, 200)));
    // With this style Windows itself ends a text that is too long with an ellipsis, the native
    // counterpart of the shortening in the Qt look.
    EXPECT_TRUE(GetWindowLongW(hwndOf(t), GWL_STYLE) & SS_ENDELLIPSIS);
}

TEST_P(Labels, AMessageTextScrollsWhenItOverflowsAndTheProgressBarFillsItsPane)
{
    auto* message = new s3MessageText(frame);
    message->setGeometry(QRect(10, 10, 200, 40));
    message->setAlignment(Qt::AlignLeft);
    // AlignAbsolute is masked out, so only the edges themselves are compared.
    const auto shown = [&] { return message->staticText()->alignment() & ~Qt::AlignAbsolute; };
    // Only the horizontal side was given and the vertical centre was added. Once a vertical side
    // is given, as below, it is kept.
    EXPECT_EQ(shown(), Qt::AlignLeft | Qt::AlignVCenter);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(shown(), Qt::AlignLeft | Qt::AlignTop);
    message->setWidgetData(value("Kurz."));
    // The height changes by one pixel, so the message gets a real resize with the short text and
    // still must not make a scroll area.
    message->resize(200, 41);
    EXPECT_FALSE(message->scrollArea());
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("Zeile %1 einer langen Meldung").arg(i);
    message->resize(200, 40);
    // As the generator does it: the text comes after the geometry.
    message->setWidgetData(value(lines.join(QLatin1Char(' '))));
    // The result is not checked here: in the native look the condition holds at once, and in the
    // Qt look the assertion below decides whether the area came.
    waitFor([&] { return native() || message->scrollArea(); }, 1000);
    if (native()) {
        EXPECT_TRUE(dynamic_cast<s3ScrollPaneWin*>(message->scrollArea())) << "a native scroll pane";
    } else {
        auto* area = dynamic_cast<QScrollArea*>(message->scrollArea());
        ASSERT_TRUE(area);
        EXPECT_EQ(area->frameShape(), QFrame::Box);
        EXPECT_EQ(message->staticText()->focusPolicy(), Qt::StrongFocus);
        EXPECT_TRUE(message->staticText()->textInteractionFlags() & Qt::TextSelectableByMouse);
        // Large enough for the whole text. The scroll area made earlier is kept and only loses its
        // box.
        message->resize(600, 380);
        EXPECT_EQ(area->frameShape(), QFrame::NoFrame) << "the area stays, its frame goes";
    }

    auto* progress = new s3ProgressBar(frame);
    progress->setGeometry(QRect(10, 300, 300, 20));
    progress->show();
    // The bar may get its size only after events have been handled. In the native look there is no
    // Qt bar, so the wait ends at once.
    waitFor([&] { return !progress->progressBar() || progress->progressBar()->width() == 300; }, 1000);
    if (native()) {
        // The native look holds no QProgressBar, neither through the accessor nor as a child.
        EXPECT_FALSE(progress->progressBar());
        EXPECT_FALSE(progress->findChild<QProgressBar*>());
    } else {
        ASSERT_TRUE(progress->progressBar());
        EXPECT_EQ(progress->findChild<QProgressBar*>(), progress->progressBar());
        EXPECT_EQ(progress->progressBar()->size(), QSize(300, 20));
    }
}

// The whole of a long message can be read in either look: its vertical bar,
// clicked down to its end, brings the last line into the pane (text wrapped
// left of the bar); a message that fits shows no bar.
TEST_P(Labels, AMessageTextIsReadToItsLastLineWithItsScrollBarWhenItOverflows)
{
    struct Case
    {
        const char* name;
        // One line fits into the height of 70 pixels and nine do not; whether the text overflows
        // is derived from this number below.
        int lines;
    };
    const Case cases[] = {{"short", 1}, {"long", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool overflows = c.lines > 1;
        auto* message = new s3MessageText(frame);
        message->setGeometry(QRect(20, 20, 300, 70));
        message->setAlignment(Qt::AlignLeft);
        QStringList lines;
        for (int i = 1; i <= c.lines; ++i)
            lines << QStringLiteral("Zeile %1: Beleg 4711 wurde gebucht, bitte die Freigabe einholen.").arg(i);
        message->setWidgetData(value(lines.join(QLatin1Char('\n'))));
        QWidget* view = shownWidget(message);
        // Looks the bar up anew on each call, because the scroll area may come only after the text
        // has been set. Without an area there is no bar; a Qt area hands out its own, and the
        // native pane's bar is found among the children of its shown widget.
        const auto verticalBar = [&]() -> QScrollBar* {
            if (!message->scrollArea())
                return nullptr;
            if (auto* area = dynamic_cast<QScrollArea*>(message->scrollArea()))
                return area->verticalScrollBar();
            return shownWidget(message->scrollArea())->findChild<QScrollBar*>();
        };
        // A bar may exist and still be hidden, so both are asked.
        const auto barShown = [&] { return verticalBar() && verticalBar()->isVisible(); };
        // Where the text lies in the pane, as a person sees it.
        const auto textRect = [&] {
            QWidget* text = shownWidget(message->staticText());
            return QRect(text->mapTo(view, QPoint(0, 0)), text->size());
        };
        // The text settles where it ends: beside the bar while it overflows, in the pane otherwise.
        const auto settled = [&] {
            if (barShown() != overflows)
                return false;
            if (!overflows)
                return view->rect().contains(textRect());
            QScrollBar* bar = verticalBar();
            return textRect().right() <= bar->mapTo(view, QPoint(0, 0)).x();
        };
        waitFor(settled, 2000);
        // Asserted after the wait, whose result is not used: if the layout never settled, the test
        // ends here before it uses a bar that may be null.
        ASSERT_EQ(barShown(), overflows);
        if (!overflows) {
            EXPECT_TRUE(view->rect().contains(textRect()));
            // Each case removes its message, so the next one has the same place in the frame to
            // itself.
            delete message;
            continue;
        }
        if (native()) {
            EXPECT_TRUE(GetWindowLongPtrW(hwndOf(message->scrollArea()), GWL_STYLE) & WS_VSCROLL);
            EXPECT_TRUE(GetWindowLongPtrW(hwndOf(message), GWL_STYLE) & WS_BORDER) << "framed while it overflows";
        }
        QScrollBar* bar = verticalBar();
        const QRect barRect(bar->mapTo(view, QPoint(0, 0)), bar->size());
        EXPECT_LE(textRect().right(), barRect.left()) << "the text wraps left of the bar";
        const int lineHeight = QFontMetrics(shownWidget(message->staticText())->font()).lineSpacing();
        // The text reaches below the pane, so the scrolling that follows has something to do.
        EXPECT_GT(textRect().bottom(), view->height()) << "the last line starts hidden";

        // Clicks into the bar below its slider, a page each, then on its lower
        // arrow once the slider covers that place, as a person reads on.
        const QPoint belowSlider(bar->width() / 2, bar->height() - bar->width() - 2);
        const QPoint downArrow(bar->width() / 2, bar->height() - 3);
        // The limit of 100 rounds ends the loop when the bar does not react; the check after it
        // then reports the value that was reached.
        for (int i = 0; i < 100 && bar->value() < bar->maximum(); ++i) {
            const int before = bar->value();
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, belowSlider);
            // The page click changed nothing, so the slider already lies under that point and the
            // rest goes line by line with the arrow.
            if (bar->value() == before)
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, downArrow);
        }
        EXPECT_EQ(bar->value(), bar->maximum());
        const auto lastLineRect = [&] {
            // The strip of one line's height at the lower end of the text. With a bottom of 179
            // and a line height of 15 it begins at 164.
            return QRect(textRect().left(), textRect().bottom() - lineHeight, textRect().width(), lineHeight);
        };
        waitFor([&] { return view->rect().contains(lastLineRect()); }, 2000);
        const QRect lastLine = lastLineRect();
        EXPECT_TRUE(view->rect().contains(lastLine)) << "the last line lies inside the pane";
        const QImage image = view->grab().toImage();
        // Cut to the picture, so no pixel outside it is read when the strip does not lie wholly
        // inside.
        const QRect band = lastLine.intersected(image.rect());
        // Counts the dark pixels in the strip, those with a grey value below 110. This shows that
        // the line is painted, which its position alone would not.
        int ink = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                ink += qGray(image.pixel(x, y)) < 110;
        EXPECT_GT(ink, 30) << "and is drawn there";
        const QString out = qEnvironmentVariable("WINVYX_SCREENSHOTS");
        // The picture is kept only when the variable names a folder, and the look in its name
        // keeps the two from overwriting each other.
        if (!out.isEmpty())
            image.save(QDir(out).filePath(QStringLiteral("messagetext.%1.png").arg(lookName(GetParam()))));

        // The wheel turned back over the text, as the window system brings it.
        QWidget* top = view->window();
        // The point lies 20 pixels left of the middle, over the text and away from the bar. It is
        // given in the coordinates of the top window, because the event goes to that window and is
        // passed on from there.
        const QPoint at = view->mapTo(top, view->rect().center() - QPoint(20, 0));
        // An angle of 120 is one notch of a usual wheel, turned away from the user, which scrolls
        // up. The bar stood at its maximum, so any smaller value shows that the wheel arrived.
        QWindowSystemInterface::handleWheelEvent(top->windowHandle(), at, top->mapToGlobal(at), QPoint(),
                                                 QPoint(0, 120));
        EXPECT_TRUE(waitFor([&] { return bar->value() < bar->maximum(); }, 2000)) << "the wheel scrolls the text";

        // Room for the whole text: the bar goes and the text is back at the top.
        message->resize(300, 700);
        EXPECT_TRUE(waitFor([&] { return !barShown(); }, 2000));
        // The text was scrolled to its end before, so a top of 0 shows that the old offset was
        // given up together with the bar.
        EXPECT_EQ(textRect().top(), 0);
        if (native()) {
            EXPECT_FALSE(GetWindowLongPtrW(hwndOf(message), GWL_STYLE) & WS_BORDER);
        }
        delete message;
    }
}

TEST_P(Labels, AGroupLinePadsItsTitleAndFollowsItsPaneAboveItsMinimumWidth)
{
    auto* pane = new s3Pane(frame);
    if (native())
        pane->create();
    pane->setGeometry(QRect(0, 0, 500, 300));
    pane->show();
    s3GroupLine* titled = line(pane, QRect(20, 10, 300, 20), false, 10);
    titled->setText("  Adresse  ");
    // The spaces around the title shrink to one on each side, which keeps the line away from the
    // letters. A bar has no line beside its title and drops them all.
    EXPECT_EQ(titled->text(), " Adresse ");
    s3GroupLine* bar = line(pane, QRect(20, 40, 300, 20), true, -1);
    bar->setText("  Adresse  ");
    EXPECT_EQ(bar->text(), "Adresse");
    // A title of spaces only: nothing is read back, the call just has to get through.
    line(pane, QRect(20, 70, 300, 20), false, 0)->setText("   ");

    pane->resize(800, 300);
    waitFor([&] { return titled->width() == 770; }, 1000);
    // The line begins at 20 and ends 10 before the pane's edge: 800 - 20 - 10 = 770.
    EXPECT_EQ(titled->width(), 770);
    EXPECT_EQ(bar->width(), 300) << "-1 keeps the layout's width";
    pane->resize(200, 300);
    waitFor([&] { return titled->width() == 300; }, 1000);
    // The pane would leave only 200 - 20 - 10 = 170, so the 300 from the rectangle hold.
    EXPECT_EQ(titled->width(), 300) << "never below the layout's width";

    // Added while the pane is 200 wide, so the resize to 900 is what makes it follow its new
    // direction.
    s3GroupLine* rtl = line(pane, QRect(100, 100, 300, 20), false, 10);
    rtl->setLayoutDirection(Qt::RightToLeft);
    pane->resize(900, 300);
    waitFor([&] { return rtl->geometry().left() == 10; }, 1000);
    // The right edge is 100 + 300 - 1 = 399 and does not move. The line grows to the left until it
    // is 10 from the pane's edge.
    EXPECT_EQ(rtl->geometry().right(), 399) << "right to left the right edge stays";
    EXPECT_EQ(rtl->geometry().left(), 10);
}

TEST_P(Labels, GroupLinesAndBarsAreDrawnInTheThemesColours)
{
    // Four clearly different colours, so each pixel tells which part was drawn there. The theme
    // comes before the lines are made.
    const ScopedTheme theme("colorGroupLine=255,0,0\ncolorGroupText=0,0,255\ncolorGroupBar=0,128,0\n"
                            "colorGroupBarText=255,255,255\n");
    s3GroupLine* titled = line(frame, QRect(20, 10, 300, 20), false, -1);
    titled->setText("Adresse");
    s3GroupLine* plain = line(frame, QRect(20, 40, 300, 20), false, -1);
    s3GroupLine* bar = line(frame, QRect(20, 70, 300, 20), true, -1);
    bar->setText("Adresse");
    const QColor red(255, 0, 0);

    // The line without a title is checked near both ends in the middle row, and in row 3, which
    // must stay free, so it is a thin line and not a filled area.
    const QImage lineImage = shot(plain);
    EXPECT_EQ(lineImage.pixelColor(5, 10), red) << "a line through the middle";
    EXPECT_NE(lineImage.pixelColor(5, 3), red);
    EXPECT_EQ(lineImage.pixelColor(295, 10), red);

    const QImage titledImage = shot(titled);
    EXPECT_EQ(titledImage.pixelColor(2, 10), red);
    EXPECT_EQ(titledImage.pixelColor(290, 10), red);
    EXPECT_TRUE(hasColour(titledImage, QRect(5, 0, 80, 20), QColor(0, 0, 255))) << "the title";
    // Counts the pixels in the line's own row that are not red. They belong to the title and the
    // space around it, so a line drawn straight through behind the letters would leave far fewer.
    int gap = 0;
    for (int x = 0; x < 120; ++x)
        gap += titledImage.pixelColor(x, 10) != red;
    EXPECT_GT(gap, 20) << "the line breaks for the title";

    const QImage barImage = shot(bar);
    // Two opposite corners show that the bar fills its whole rectangle, unlike the line, which
    // covers only the middle.
    EXPECT_EQ(barImage.pixelColor(2, 2), QColor(0, 128, 0));
    EXPECT_EQ(barImage.pixelColor(295, 17), QColor(0, 128, 0));
    EXPECT_TRUE(hasColour(barImage, QRect(2, 0, 80, 20), QColor(255, 255, 255)));
}
