// Notebooks in both looks: pages in declared order through stash passes, tab
// clicks, Ctrl+Tab, Alt+digit, Alt with a tab's character and page keys moving
// the focus into the page, the " *" mark, mandatory counting, the tips of the
// tabs and a single page.
#include "frame_support.h"
#include "generator_support.h"

#include "event/s3screencontext.h"
#include "s3startvalues.h"
#include "gdi/s3visualstyles.h"
#include "event/s3shortcut.h"
#include "widget/notebook/s3notebookwin.h"
#include "widget/s3pane.h"
#include "zapp/s3zapp.h"
#include "zapp/zcontrol.h"

#include <platform/tabcontrol.h>
#include <platform/uxtheme.h>

#include "../../../support/testsupport.h"

#include <core/s3testausproxy.h>

#include <QSet>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Both edges of the rectangle belong to the search, as QRect's right() and bottom() are inclusive.
// Points outside the image are skipped, so a rectangle that overhangs it does no harm.
bool hasDarkPixel(const QImage& image, const QRect& rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 100)
                return true;
    return false;
}

// Adds nothing to NoteBookTest; the subclass gives the tests here a suite name of their own.
class NoteBook : public NoteBookTest
{
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, NoteBook, ::testing::Values(Look::Qt, Look::Native), lookParamName);

// First a click, then a chain of keys in which each step starts in the field the step before
// reached. After every key the current page, the focus and the hidden state of all three pages
// must agree.
TEST_P(NoteBook, ClicksAndKeysSelectPagesAndMoveTheFocusIntoThem)
{
    s3NoteBook* book = makeNoteBook(QRect(10, 10, 480, 280));
    s3NoteBookPage* a = addPage(book, "Adresse");
    s3NoteBookPage* b = addPage(book, "Bank");
    s3NoteBookPage* c = addPage(book, "Konto");
    s3IWidget* fa = addField(a, "name");
    s3IWidget* fb = addField(b, "iban");
    s3IWidget* fc = addField(c, "saldo");
    book->updateTabBarVisibility();
    book->show();
    ASSERT_EQ(book->pageCount(), 3);
    EXPECT_EQ(book->currentPage(), a) << "the first page shows first";
    EXPECT_FALSE(a->isHidden());

    // Index 2 is the third tab, so the chain of keys below begins on the last page.
    QTest::mouseClick(tabWidgetInput(book), Qt::LeftButton, Qt::NoModifier, tabPoint(book, 2));
    EXPECT_EQ(book->currentPage(), c);
    EXPECT_FALSE(c->isHidden());
    EXPECT_TRUE(focusIn(fc)) << "the click moves the focus to the page's first field";

    // The expected page and field after each key, starting from Konto: Ctrl+Tab wraps to the first
    // page, Ctrl+Shift+Tab wraps back to the last, Alt+2 takes the second, Page Down and Page Up
    // go one on and one back, Alt+End takes the last and Ctrl+Home the first.
    struct Step
    {
        const char* keys;
        s3NoteBookPage* page;
        s3IWidget* field;
    } steps[] = {{"Ctrl+Tab", a, fa}, {"Ctrl+Shift+Tab", c, fc}, {"Alt+2", b, fb}, {"Page Down", c, fc}, {"Page Up", b, fb}, {"Alt+End", c, fc}, {"Ctrl+Home", a, fa}};
    // Entry i is the key of steps[i]. The loop runs over the size of steps, so both arrays must
    // keep the same length and order.
    const struct
    {
        int key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{Qt::Key_Tab, Qt::ControlModifier}, {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier}, {Qt::Key_2, Qt::AltModifier}, {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_PageUp, Qt::NoModifier}, {Qt::Key_End, Qt::AltModifier}, {Qt::Key_Home, Qt::ControlModifier}};
    s3IWidget* from = fc;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].keys);
        // The key goes to the field that has the focus, not to the tabs, so it has to find its way
        // from there to the notebook.
        QTest::keyClick(inputWidget(from), Qt::Key(keys[i].key), keys[i].mods);
        EXPECT_EQ(book->currentPage(), steps[i].page);
        EXPECT_TRUE(focusIn(steps[i].field));
        // Exactly one page may be showing: the expected one is not hidden, the two others are.
        for (s3NoteBookPage* p : {a, b, c})
            EXPECT_EQ(p->isHidden(), p != steps[i].page) << p->text().toStdString();
        from = steps[i].field;
    }
    // The tabs are drawn: the current tab's text shows dark on the tab row.
    QWidget* window = shownWidget(frame);
    const QImage image = window->grab().toImage();
    QWidget* tabs = tabWidgetInput(book);
    // The image is of the whole window, so the tab's centre is converted to window coordinates.
    // The box around it is 40 by 12 pixels, 20 to the left and 6 up from the centre. Tab 0 is the
    // current one because the chain ended with Ctrl+Home.
    const QPoint centre = tabs->mapTo(window, tabPoint(book, 0));
    EXPECT_TRUE(hasDarkPixel(image, QRect(centre - QPoint(20, 6), QSize(40, 12))));
}

// Takes pages away through a screen context and brings them back one by one, checking that the tab
// indexes follow the declared order and not the order of the calls.
TEST_P(NoteBook, StashedPagesComeBackInDeclaredOrderAndTheMarkShows)
{
    s3NoteBook* book = makeNoteBook(QRect(10, 10, 480, 280));
    s3NoteBookPage* a = addPage(book, "Adresse");
    // Bank and Konto are tied to the context EDIT while Adresse is tied to none, so a change to
    // VIEW leaves Adresse as the only page.
    s3NoteBookPage* b = addPage(book, "Bank", "EDIT");
    s3NoteBookPage* c = addPage(book, "Konto", "EDIT");
    addField(a, "name");
    // The frame must know the notebook before the context changes, or the pass would not reach its
    // pages.
    frame->addToStash(book);
    book->show();
    s3NoteBookBase* base = book->noteBookBase();
    // The flag holds as long as this object lives, here to the end of the test.
    TestFlagsScope flags({377});

    // Setting the context runs the stash pass by itself: the page count is already 1 on the next
    // line, and a pass asked for by hand finds nothing left to do.
    model->setScreenContextUser(s3ScreenContext(s3Literal("VIEW")));
    EXPECT_EQ(book->pageCount(), 1);
    EXPECT_TRUE(b->isStashed());
    EXPECT_FALSE(frame->executeStashAndUnstash()) << "nothing changes a second time";
    EXPECT_FALSE(book->selectPage(b, true, false)) << "a stashed page is never selected";
    // C first, then B: B goes back in front of C.
    EXPECT_TRUE(base->showPage(c));
    // Only Adresse is in front at this point, so Konto gets index 1. Bank then goes in at 1 and
    // pushes Konto to 2.
    EXPECT_EQ(c->tabIndex(), 1);
    EXPECT_TRUE(base->showPage(b));
    EXPECT_EQ(b->tabIndex(), 1);
    EXPECT_EQ(c->tabIndex(), 2);

    // The mark is added to the text shown on the tab and goes away again with it, leaving the
    // plain text.
    b->setMarked(true);
    EXPECT_EQ(base->tabText(1), s3String("Bank *"));
    b->setMarked(false);
    EXPECT_EQ(base->tabText(1), s3String("Bank"));
    b->setText(s3String("Bankverbindung"));
    EXPECT_EQ(base->tabText(1), s3String("Bankverbindung"));

    // The current page stashed: the next one takes its place first.
    book->selectPage(c, false, false);
    // Konto is the last of three tabs, so there is no next one, and the choice wraps to index 0.
    EXPECT_TRUE(base->hidePage(c));
    EXPECT_EQ(book->currentPage(), a) << "hiding the last page wraps to the first";

    // Tips: ALT+1, ALT+2 ... and ALT+END for the last tab.
    base->showPage(c);
    // The native tabs ask for a tip with a notification, so one is built by hand and given to the
    // handler. The Qt tabs hold their tips in the tab bar and can be read directly.
    if (native()) {
        NMTTDISPINFOW info{};
        info.hdr.hwndFrom = hwndOf(base);
        info.hdr.code = TTN_GETDISPINFOW;
        // idFrom carries the tab's index. With three tabs, 2 is the last one and gets ALT+END
        // instead of ALT+3.
        info.hdr.idFrom = 2;
        EXPECT_EQ(static_cast<s3NoteBookWin*>(book)->notifyHandler(&info.hdr), 1);
        // The expected text also goes through s3KeyCombination, so the check does not depend on
        // how it spells the key.
        EXPECT_EQ(QString::fromWCharArray(info.lpszText), s3KeyCombination::fromText(s3String("ALT+END")).toText(false));
        // No tab has index 3, so the handler answers 0, meaning not handled.
        info.hdr.idFrom = 3;
        EXPECT_EQ(static_cast<s3NoteBookWin*>(book)->notifyHandler(&info.hdr), 0);
    } else {
        EXPECT_EQ(base->tabBar()->tabToolTip(0), QString("ALT+1"));
        EXPECT_EQ(base->tabBar()->tabToolTip(1), QString("ALT+2"));
        EXPECT_EQ(base->tabBar()->tabToolTip(2), QString("ALT+END"));
    }
}

// The page counts its flagged fields instead of keeping a yes or no, so clearing one of two must
// leave the indicator on and only the second clears it.
TEST_P(NoteBook, FlaggedFieldsMarkTheirPageUntilTheLastIsCleared)
{
    s3NoteBook* book = makeNoteBook(QRect(10, 10, 480, 280));
    s3NoteBookPage* a = addPage(book, "Adresse");
    s3NoteBookPage* b = addPage(book, "Bank");
    s3IWidget* one = addField(b, "iban");
    s3IWidget* two = addField(b, "bic");
    book->show();
    one->setMandatoryIndicatorOnNoteBookPage(true);
    two->setMandatoryIndicatorOnNoteBookPage(true);
    EXPECT_TRUE(b->mandatoryIndicatorOnNoteBookPage());
    EXPECT_FALSE(a->mandatoryIndicatorOnNoteBookPage());
    one->setMandatoryIndicatorOnNoteBookPage(false);
    EXPECT_TRUE(b->mandatoryIndicatorOnNoteBookPage()) << "one flagged field is left";
    two->setMandatoryIndicatorOnNoteBookPage(false);
    EXPECT_FALSE(b->mandatoryIndicatorOnNoteBookPage());
    EXPECT_EQ(b->mandatoryWidgetCount(), 0);

    // The set is shared by the whole process, so the entry has to be taken out again at the end,
    // or later tests would run with the feature off.
    glob::disabledFeatures()->insert(s3String("mandatoryIndicatorOnNoteBookPage"));
    one->setMandatoryIndicatorOnNoteBookPage(true);
    EXPECT_FALSE(b->mandatoryIndicatorOnNoteBookPage()) << "the feature is off";
    glob::disabledFeatures()->remove(s3String("mandatoryIndicatorOnNoteBookPage"));
}

// With one page there is nothing to choose, so the tabs go, but the page must still be current,
// visible and reachable by key.
TEST_P(NoteBook, ASinglePageShowsWithoutTabsAndTakesTheFocus)
{
    s3NoteBook* book = makeNoteBook(QRect(10, 10, 480, 280));
    s3NoteBookPage* a = addPage(book, "Adresse");
    s3IWidget* field = addField(a, "name");
    // Must follow the adding of the pages, since the number of pages decides whether tabs are
    // shown.
    book->updateTabBarVisibility();
    book->show();
    // The looks do it differently: the native tab control ends up with no tab at all, while the Qt
    // tab bar is only hidden. The notebook's own current page is the same in both.
    if (native())
        EXPECT_EQ(book->noteBookBase()->count(), 0) << "the native look takes the tab away";
    else
        EXPECT_FALSE(book->noteBookBase()->tabBar()->isVisible());
    EXPECT_EQ(book->currentPage(), a);
    EXPECT_FALSE(a->isHidden());
    // With several pages this key goes to the first one; with a single page the notebook reports
    // it as not used. Ctrl+Tab is still taken and puts the focus into the page's field.
    EXPECT_FALSE(book->processKey(s3KeyCombination::fromText(s3String("CTRL+HOME")))) << "left to the window";
    EXPECT_TRUE(book->processKey(s3KeyCombination::fromText(s3String("CTRL+TAB"))));
    EXPECT_TRUE(focusIn(field));
    // The page fills the display area.
    EXPECT_GT(a->width(), 400);
    EXPECT_GT(a->height(), 200);
}

// The mnemonic check looks at one page at a time: a character twice on one
// page is a finding, the same character on two pages is not. Every page is
// visited, the notebook ends on the page it showed, and a hidden window is
// shown for its check and hidden again.
TEST_P(NoteBook, TheMnemonicCheckVisitsEveryPageAndEndsWhereItBegan)
{
    // The headings compared further down come from the message dictionary, so without it the test
    // cannot go on.
    s3String error;
    ASSERT_TRUE(loadBuiltDictionary(&error)) << error.toStdString();
    // Unloading in a destructor also happens when an ASSERT below leaves the test early.
    struct Unload
    {
        ~Unload() { s3UnloadMessageDictionary(); }
    } unload;
    s3NoteBook* book = makeNoteBook(QRect(10, 10, 480, 280));
    // Puts a label with a mnemonic on a page. A native label needs its window created first and is
    // handed to the native page as a pending child; in the Qt look the cast gives null and the
    // label is simply shown.
    const auto caption = [&](s3NoteBookPage* page, const char* text, int y) {
        auto* label = new MnemonicWidget<s3StaticTextKind>(page);
        if (native())
            label->create();
        label->setText(s3String(text));
        label->setGeometry(QRect(10, y, 120, 24));
        if (auto* nativePage = dynamic_cast<s3NoteBookPageWin*>(page))
            nativePage->addPendingChild(label);
        else
            label->show();
    };
    s3NoteBookPage* eins = addPage(book, "Eins");
    caption(eins, "&Name", 10);
    caption(eins, "&Nummer", 40);
    s3NoteBookPage* zwei = addPage(book, "Zwei");
    caption(zwei, "&Name", 10);
    s3NoteBookPage* drei = addPage(book, "Drei");
    caption(drei, "&Ort", 10);
    // Differs from the label above only in case, so the check has to treat O and o as the same
    // key.
    caption(drei, "&ort", 40);
    book->show();
    // Starting on the middle page means the check has to go to a page on each side and then come
    // back.
    book->selectPage(zwei, false, false);
    frame->invalidateDialogControl();
    ASSERT_EQ(book->currentPage(), zwei);

    // Static, so the callback can use it without a capture. It keeps its content between the runs
    // for the two looks and is therefore cleared first.
    static s3String all;
    all.clear();
    s3TestausProxy::instance()->setCallback([](const s3String& chunk, bool) { all += chunk; });
    EXPECT_EQ(frame->checkMnemonics(), 2) << "N twice on the first page, O twice on the third";
    // Taken out before the second check below, so the collected text holds the findings of the
    // first check only.
    s3TestausProxy::instance()->setCallback(nullptr);
    EXPECT_EQ(book->currentPage(), zwei) << "the notebook shows its page again";
    // A page's heading leads its findings: the walk from "Zwei" reached the pages on both sides.
    for (const char* page : {"Eins", "Drei"})
        EXPECT_TRUE(all.contains(s3GetMessageText(4718).arg(QString::fromLatin1(page)))) << page << ": " << all.toStdString();

    frame->hide();
    // This time the check is started through the model. The count must be the same as for the
    // visible window.
    EXPECT_EQ(model->checkMnemonics(), 2) << "a hidden window is checked as shown";
    EXPECT_FALSE(frame->isVisible()) << "and hidden again";
    EXPECT_EQ(book->currentPage(), zwei);
}

// A server screen's notebook: the fields of a page that waits behind the first
// get their windows and show when a person first picks the page.
TEST_P(NoteBook, AScreensLaterPageShowsItsFieldsWhenFirstPicked)
{
    // The page adresse is the selected one and bank waits behind it. One field on each page is
    // enough to see which page has its windows.
    const char* const layout =
        "FRAME NAME \"kunde\" TEXT \"Kunde\" GRID_LAYOUT 1;\n"
        "  NOTEBOOK NAME \"seiten\" FILL_BOTH;\n"
        "    PAGE NAME \"adresse\" TEXT \"Adresse\" GRID_LAYOUT 2 SELECTED;\n"
        "      STATIC TEXT \"Strasse:\"; EDIT NAME \"strasse\" DIM 20 1 TEXT \"Bahnhofstrasse 12\";\n"
        "    END\n"
        "    PAGE NAME \"bank\" TEXT \"Bank\" GRID_LAYOUT 2;\n"
        "      STATIC TEXT \"IBAN:\"; EDIT NAME \"iban\" DIM 20 1 TEXT \"CH93 0076 2011 6238 5295 7\";\n"
        "    END\n"
        "  END\n"
        "END\n";
    QString error;
    // The pointer owns the screen, so it is deleted on every way out of the test, early ones
    // included.
    std::unique_ptr<s3DocWindow> screen(buildLayout(QString::fromLatin1(layout), GetParam(), &error));
    ASSERT_NE(screen, nullptr) << error.toStdString();
    screen->show();
    QApplication::processEvents();
    s3NoteBook* book = s3IWidget::toNoteBook(widgetNamed(screen.get(), "seiten"));
    s3IWidget* street = widgetNamed(screen.get(), "strasse");
    s3IWidget* iban = widgetNamed(screen.get(), "iban");
    ASSERT_TRUE(book && street && iban);
    ASSERT_NE(shownWidget(street), nullptr) << "a field of the first page has its window";
    EXPECT_TRUE(street->isVisible());
    // The field on the second page already exists as an object and can be found by name, but it is
    // not visible yet.
    EXPECT_FALSE(iban->isVisible());

    QTest::mouseClick(tabWidgetInput(book), Qt::LeftButton, Qt::NoModifier, tabPoint(book, 1));
    EXPECT_EQ(book->currentPage(), book->page(1));
    ASSERT_NE(shownWidget(iban), nullptr) << "the page's field got its window";
    EXPECT_TRUE(iban->isVisible());
    EXPECT_FALSE(street->isVisible());
    // Whether the field takes the focus is its own decision, so the focus is only checked when it
    // says so.
    if (iban->acceptsTabFocus()) {
        EXPECT_TRUE(focusIn(iban)) << "a field that takes the focus gets it";
    }
    // Lets pending paint and layout events run before the picture is taken.
    QApplication::processEvents();
    // The field's text is drawn (plain, or selected once it has the focus).
    QWidget* window = shownWidget(screen.get());
    const QImage image = window->grab().toImage();
    const QWidget* field = shownWidget(iban);
    // The field's area in window coordinates, made four pixels smaller on each side so that its
    // border does not count as content.
    const QRect inner = QRect(field->mapTo(window, QPoint(0, 0)), field->size()).adjusted(4, 4, -4, -4);
    // An empty field would show little more than its background. Smoothed text brings many shades,
    // so more than four different colours show that something is drawn, whatever the colours of a
    // selection are.
    QSet<QRgb> colours;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 4) << "the IBAN shows";
}

// Alt with a digit stands for every tab whose number ends in it: with 15 tabs, Alt+1 means indexes
// 0 and 10. The tab bar and the notebook's processKey differ in whether the tab they start from
// counts.
TEST(NoteBookTabBar, AltDigitJumpsForwardToTheNextMatchingTab)
{
    auto* frame = makeFrame(Look::Qt);
    auto* book = new s3NoteBook(frame, QRect(5, 5, 400, 200), s3String("many"));
    for (int i = 0; i < 15; ++i) {
        const s3String n = s3String::number(i);
        book->addPage(new s3NoteBookPage(book, n, n, s3String()), false);
    }
    book->show();
    QTabBar* bar = book->noteBookBase()->tabBar();
    // From 5, Alt+1 goes on to 10. From 0 and from 10 it stays, because the current tab matches
    // already. Alt+0 means the tenth tab, index 9, and Alt+End the last of the 15, index 14.
    struct Case
    {
        int current;
        int key;
        int expected;
    } cases[] = {{0, Qt::Key_1, 0}, {5, Qt::Key_1, 10}, {10, Qt::Key_1, 10}, {3, Qt::Key_0, 9}, {12, Qt::Key_End, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        bar->setCurrentIndex(c.current);
        QTest::keyClick(bar, Qt::Key(c.key), Qt::AltModifier);
        EXPECT_EQ(bar->currentIndex(), c.expected);
    }
    // If the modifier were ignored, 3 would select index 2; the bar stays on 14, where the last
    // case left it.
    QTest::keyClick(bar, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(bar->currentIndex(), 14) << "other modifiers are dropped";
    // The notebook's own Alt+digit never picks the start page: 25 tabs cycle.
    for (int i = 15; i < 25; ++i) {
        const s3String n = s3String::number(i);
        book->addPage(new s3NoteBookPage(book, n, n, s3String()), false);
    }
    book->selectPage(book->page(0), false, false);
    const s3KeyCombination alt1 = s3KeyCombination::fromText(s3String("ALT+1"));
    // Now indexes 0, 10 and 20 match. Each call starts from the page the one before selected and
    // moves to the next match, and from 20 it wraps to 0.
    for (int expected : {10, 20, 0}) {
        EXPECT_TRUE(book->processKey(alt1));
        EXPECT_EQ(book->currentPage(), book->page(expected));
    }
    delete frame;
}

// Without visual styles the notebook draws the tabs' faces itself (the
// selected tab's text centred, the others' at the bottom); with them a pane
// of the notebook's colour covers the tab row right of the last tab.
TEST(NativeNoteBookTheme, ClassicTabsAreOwnerDrawnAndStyledOnesGetAFillPane)
{
    auto* model = new RecordingModel;
    s3DocWindow* frame = makeBoundFrame(Look::Native, model, QRect(100, 100, 520, 360));
    auto* book = new s3NoteBookWin(frame, QRect(10, 10, 480, 280), s3String("book"));
    for (const char* name : {"Adresse", "Bank"})
        book->addPage(new s3NoteBookPageWin(book, QString::fromLatin1(name), QString::fromLatin1(name), s3String()), false);
    book->updateTabBarVisibility();
    book->show();
    auto* tabs = static_cast<s3NoteBookBaseWin*>(book->noteBookBase());
    const HWND tabWindow = hwndOf(tabs);
    // A RECT's right and bottom lie one past the tab while a QRect built from two points includes
    // both, hence the minus one: a right of 100 becomes a last column of 99.
    auto tabRect = [&](int index) {
        RECT r{};
        SendMessageW(tabWindow, TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
        return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    };
    // The rows of a tab that hold dark text pixels.
    auto textRows = [&](const QImage& image, const QRect& tab) {
        // Stays a few pixels inside the tab so that its edges are not taken for text. One dark
        // pixel is enough for a row; top keeps the first such row, bottom the last. Both stay -1
        // when there is no text.
        int top = -1, bottom = -1;
        for (int y = tab.top() + 2; y < tab.bottom() - 1; ++y)
            for (int x = tab.left() + 3; x < tab.right() - 3; ++x)
                if (qGray(image.pixel(x, y)) < 80) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
        return std::make_pair(top, bottom);
    };
    // The theme setting belongs to the whole process, so the old value is kept for putting it
    // back.
    const DWORD themed = GetThemeAppProperties();
    ASSERT_TRUE(s3IsThemeActive());
    ASSERT_NE(tabs->fillPane(), nullptr);
    const QRect last = tabRect(1);
    EXPECT_GE(tabs->fillPane()->geometry().left(), last.right()) << "the pane starts at the last tab's end";
    // right() is the last column inside the pane, so reaching the end of the tabs means width
    // minus one.
    EXPECT_EQ(tabs->fillPane()->geometry().right(), tabs->size().width() - 1);

    // No update is called afterwards: the change itself must switch the tab style and remove the
    // pane.
    SetThemeAppProperties(0);
    EXPECT_TRUE(GetWindowLongPtrW(tabWindow, GWL_STYLE) & TCS_OWNERDRAWFIXED);
    EXPECT_EQ(tabs->fillPane(), nullptr) << "no pane without visual styles";
    // The picture and the tab rectangles are both taken while the styles are off, since the tabs
    // may have other sizes with them on.
    const QImage classic = inputWidget(tabs)->grab().toImage();
    const auto selected = textRows(classic, tabRect(0));
    const auto other = textRows(classic, tabRect(1));
    // Put back before the ASSERTs, which leave the test at once when they fail and would keep the
    // styles off for all later tests.
    SetThemeAppProperties(themed);
    ASSERT_GE(selected.first, 0) << "the selected tab's text is drawn";
    ASSERT_GE(other.first, 0) << "the other tab's text is drawn";
    // Rows count downwards, so a larger last row means text that sits lower.
    EXPECT_GT(other.second, selected.second) << "the other tab's text sits lower";
    EXPECT_FALSE(GetWindowLongPtrW(tabWindow, GWL_STYLE) & TCS_OWNERDRAWFIXED);
    EXPECT_NE(tabs->fillPane(), nullptr);
    delete frame;
}

// A stash that takes the last tab away moves the fill pane to the new last
// tab's end; under test flag 329 the pane goes and the notebook's frame shows
// the tabs' 3D face instead of its own colour.
TEST(NativeNoteBookTheme, TheFillPaneFollowsAStashAndTheTestFlagShowsTheFace)
{
    auto* model = new RecordingModel;
    s3DocWindow* frame = makeBoundFrame(Look::Native, model, QRect(100, 100, 520, 360));
    auto* book = new s3NoteBookWin(frame, QRect(10, 10, 480, 280), s3String("book"));
    // Only Konto, found by its first letter, is tied to the context EDIT. It is the last page, so
    // the change to VIEW takes away the very tab whose end the pane starts at.
    for (const char* name : {"Adresse", "Bank", "Konto"})
        book->addPage(new s3NoteBookPageWin(book, QString::fromLatin1(name), QString::fromLatin1(name),
                                            s3String(name[0] == 'K' ? "EDIT" : "")),
                      false);
    book->updateTabBarVisibility();
    const QColor own(200, 220, 255);
    book->setBackgroundColor(own);
    frame->addToStash(book);
    book->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
    auto* tabs = static_cast<s3NoteBookBaseWin*>(book->noteBookBase());
    // Asks the tab control anew on each call, because a tab's place can change with the stash. The
    // value is the first pixel column past the tab.
    auto tabEnd = [&](int index) {
        RECT r{};
        SendMessageW(hwndOf(tabs), TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
        return int(r.right);
    };
    ASSERT_TRUE(s3IsThemeActive());
    ASSERT_NE(tabs->fillPane(), nullptr);
    EXPECT_GE(tabs->fillPane()->geometry().left(), tabEnd(2) - 1);

    {
        // The block ends the flag right after the context change, so the checks that follow run
        // without it.
        TestFlagsScope flags({377});
        model->setScreenContextUser(s3ScreenContext(s3Literal("VIEW")));
    }
    ASSERT_EQ(book->pageCount(), 2);
    ASSERT_NE(tabs->fillPane(), nullptr);
    // Checked from both sides: the lower limit keeps the pane off the Bank tab, the upper one
    // fails if it stayed where Konto ended.
    EXPECT_GE(tabs->fillPane()->geometry().left(), tabEnd(1) - 1);
    EXPECT_LE(tabs->fillPane()->geometry().left(), tabEnd(1) + 3) << "the pane starts right after the new last tab";
    // The qualified call goes past any override in the notebook and asks the pane's own version,
    // so the two answers can be compared.
    EXPECT_EQ(book->s3Pane::sizeHint(), book->sizeHint()) << "the notebook asks for its new size";

    // The notebook's frame: two pixels in from its left edge, halfway down.
    auto frameColour = [&] {
        // Takes a new picture on each call, so the same lambda shows the colour before, during and
        // after the test flag.
        return inputWidget(book)->grab().toImage().pixelColor(2, book->size().height() / 2);
    };
    EXPECT_EQ(frameColour(), own);
    {
        TestFlagsScope flags({329});
        // The flag alone changes nothing on the tabs; the pane is only reconsidered in this call,
        // which is why it is repeated once the flag is gone.
        tabs->updateFillPane();
        EXPECT_EQ(tabs->fillPane(), nullptr);
        QColor face;
        // A COLORREF holds red in its lowest byte, the reverse of QRgb, so the three parts are
        // taken out one by one.
        face.setRgb(GetRValue(GetSysColor(COLOR_BTNFACE)), GetGValue(GetSysColor(COLOR_BTNFACE)),
                    GetBValue(GetSysColor(COLOR_BTNFACE)));
        EXPECT_EQ(frameColour(), face);
    }
    tabs->updateFillPane();
    EXPECT_NE(tabs->fillPane(), nullptr);
    EXPECT_EQ(frameColour(), own) << "the notebook's own colour comes back";
    delete frame;
}

// Alt with a tab's character, pressed in a field, selects that tab's page
// and moves the focus into it, in both looks; again and again.
TEST_P(NoteBook, AltWithATabsCharacterSelectsItsPageFromAField)
{
    s3NoteBook* book = makeNoteBook(QRect(10, 10, 480, 280));
    s3NoteBookPage* a = addPage(book, "&Adresse");
    s3NoteBookPage* b = addPage(book, "&Bank");
    s3NoteBookPage* c = addPage(book, "&Konto");
    s3IWidget* fa = addField(a, "name");
    s3IWidget* fb = addField(b, "iban");
    s3IWidget* fc = addField(c, "saldo");
    book->updateTabBarVisibility();
    book->show();
    frame->invalidateDialogControl();
    focus(fa);
    // Each step starts in the field of the step before. Q belongs to no tab, so its entry repeats
    // the page and field of Alt+B, which must simply stay.
    struct Step
    {
        const char* what;
        Qt::Key key;
        s3NoteBookPage* page;
        s3IWidget* field;
    } steps[] = {
        {"Alt+B", Qt::Key_B, b, fb},
        {"Alt+K", Qt::Key_K, c, fc},
        {"Alt+A", Qt::Key_A, a, fa},
        {"Alt+B once more", Qt::Key_B, b, fb},
        {"no tab carries Q", Qt::Key_Q, b, fb},
        {"Alt+A once more", Qt::Key_A, a, fa},
    };
    s3IWidget* from = fa;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Emptied before each key, so the events counted below belong to that key alone.
        model->events.clear();
        QTest::keyClick(inputWidget(from), s.key, Qt::AltModifier);
        EXPECT_EQ(book->currentPage(), s.page);
        EXPECT_TRUE(focusOn(s.field)) << s3WidgetTraceName(frame->newFocus()).toStdString();
        for (s3NoteBookPage* p : {a, b, c})
            EXPECT_EQ(p->isHidden(), p != s.page) << p->text().toStdString();
        // The field being left must be the first to report. value(0) gives an empty string when
        // nothing was recorded, so that case fails the comparison instead of reading past the end.
        if (s.field != from) {
            EXPECT_EQ(model->events.value(0), QStringLiteral("KillFocus:") + from->name());
        }
        // Only the field left reports; the page passed on the way does not.
        EXPECT_EQ(model->events.filter(QStringLiteral("KillFocus:")).size(), s.field != from ? 1 : 0)
            << model->events.join(QLatin1Char(' ')).toStdString();
        from = s.field;
    }
    // One file name per look, so the second run does not overwrite the picture of the first.
    screenshot(frame, native() ? "notebook_tab_mnemonics_native.png" : "notebook_tab_mnemonics_qt.png");
}
