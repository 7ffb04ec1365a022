// Push, colour, document and link buttons and check boxes in both looks: made
// on a frame, given values, clicked and keyed with real input (the native look
// through the stand-in's messages), their clicks reaching the input handler,
// and their pictures sampled.
#include "widget_support.h"

#include "gdi/s3clientimages.h"

#include "widget/s3servicefunctions.h"
#include "widget/button/s3checkboxwin.h"
#include "widget/button/s3pushbuttoncolor.h"
#include "widget/button/s3pushbuttondocumentwin.h"
#include "widget/button/s3pushbuttonlinkwin.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3color.h>
#include <core/s3systemqueries.h>

#include <platform/commctrl.h>
#include <platform/commdlg.h>
#include <platform/uxtheme.h>

#include <QColorDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Only text and tip vary between the tests; both colours are transparent, so a button's look in a
// picture never comes from its value's colours.
s3WidgetDataItem value(const s3String& text, const s3String& tip = s3String())
{
    return s3WidgetDataItem(text, tip, s3TransparentColor(), s3TransparentColor(), false, -1);
}

// Visual styles on again, whatever a test switched.
struct Themes
{
    // The switch is process-wide, so later tests would inherit the classic look. Restoring it in a
    // destructor also covers a test that an ASSERT ends early.
    ~Themes() { SetThemeAppProperties(STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS | STAP_ALLOW_WEBCONTENT); }
};

// Each TEST_P below runs once per look. A test puts its buttons on frame and deletes none of them
// itself; TearDown deletes the frame.
class Buttons : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        // Real mouse and key input and the focus checks need an active window that is on screen,
        // so the frame is activated and waited for here. If the wait fails, the test body is
        // skipped but TearDown still deletes the frame.
        frame = makeFrame(GetParam());
        QApplication::setActiveWindow(shownWidget(frame)->window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
    }
    // TearDown runs before the fixture's members are destroyed, so the frame goes while style and
    // themes are still in place.
    void TearDown() override { delete frame; }
    bool native() const { return GetParam() == Look::Native; }

    // Base is whichever of the two classes the other derives from: Qt if Native derives from it,
    // otherwise Native. A test can then hold either look's widget in one pointer type and call the
    // shared methods on it.
    template <class Qt, class Native, class... Args>
    auto* make(Args&&... args)
    {
        using Base = typename std::conditional<std::is_base_of<Qt, Native>::value, Qt, Native>::type;
        // Both arms are cast because the conditional operator needs one common type. Only one arm
        // runs, so forwarding the arguments in both moves them at most once.
        Base* w = native() ? static_cast<Base*>(new Native(frame, std::forward<Args>(args)...))
                           : static_cast<Base*>(new Qt(frame, std::forward<Args>(args)...));
        w->show();
        return w;
    }

    ProgramStyle style;
    Themes themes;
    s3DocWindow* frame = nullptr;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, Buttons, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(Buttons, APushButtonReportsClicksKeepsItsTextAndHandsItsMnemonicToTheWindow)
{
    auto* button = make<s3PushButton, s3PushButtonWin>(QRect(20, 20, 130, 30), s3String("&Speichern"), false, false, false);
    auto* handler = new RecordingHandler(button);
    // Qt makes an Alt shortcut of its own from an ampersand in a button's text. It must be empty
    // here, with the letter offered through mnemonic() instead, because the document window
    // handles the key and both together would compete for it.
    EXPECT_TRUE(button->shortcut().isEmpty()) << "no Qt shortcut";
    EXPECT_EQ(button->mnemonic(), QChar('S'));

    // The value carries a different text on purpose: the tip must be taken over while the caption
    // stays.
    button->setWidgetData(value("anderer Text", "Speichert den Kunden"));
    EXPECT_EQ(button->text(), "&Speichern") << "the text comes from the layout only";
    EXPECT_EQ(button->tipText(), "Speichert den Kunden");

    QTest::mouseClick(clickTarget(button), Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));
    EXPECT_EQ(handler->clicks, 1);
    // The Space key further down relies on this focus.
    EXPECT_TRUE(button->hasFocus()) << "a click takes the focus";
    // A native click arrives as window messages and a Qt click as events, so each look is checked
    // in its own record.
    if (native())
        EXPECT_NE(std::find(handler->messages.begin(), handler->messages.end(), UINT(WM_LBUTTONDOWN)),
                  handler->messages.end());
    else
        EXPECT_NE(std::find(handler->events.begin(), handler->events.end(), QEvent::MouseButtonRelease),
                  handler->events.end());

    // A key press: Space presses the focused button as a click does.
    QTest::keyClick(clickTarget(button), Qt::Key_Space);
    // The count runs on through the test: one mouse click and one key press make two.
    EXPECT_EQ(handler->clicks, 2);

    // Read-only: disabled, and a click reaches nobody.
    handler->setReadOnly(true);
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(clickTarget(button), Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));
    EXPECT_EQ(handler->clicks, 2);
    // Enabled again, so that the picture below shows the normal face and not the disabled one.
    handler->setReadOnly(false);

    // The face and the text are drawn.
    const QImage image = shot(button);
    // The sample at x = 5 lies left of the caption. The loop then walks the same row from 30 to 99
    // and stops at the first pixel that differs, so the check does not depend on the font or on
    // exact glyph positions.
    const QColor face = image.pixelColor(5, 15);
    bool inked = false;
    for (int x = 30; x < 100 && !inked; ++x)
        inked = image.pixelColor(x, 15) != face;
    EXPECT_TRUE(inked) << "the caption shows";

    // A tip is kept while the child record's flag bit 1 says so.
    s3ChildInfo info;
    info.m_s3Item.m_flags = 0x01;
    info.m_name = "Speichern";
    button->setChildInfo(info);
    EXPECT_EQ(button->name(), "Speichern");
    // The expected tip is the one set near the start of the test; with the flag set, "neu" must
    // not replace it.
    button->setWidgetData(value("", "neu"));
    EXPECT_EQ(button->tipText(), "Speichert den Kunden");
}

TEST_P(Buttons, DocumentAndLinkButtonsFollowTheirValues)
{
    // The two classes meet in s3IWidget so that the conditional has one type; toPushButton then
    // leads back to the button.
    s3IWidget* docWidget = native() ? static_cast<s3IWidget*>(new s3PushButtonDocumentWin(frame, QRect(20, 20, 30, 26),
                                                                                          s3String(), true, false, false))
                                    : static_cast<s3IWidget*>(new s3PushButtonDocument(frame, QRect(20, 20, 30, 26),
                                                                                       s3String(), true, false, false));
    auto* doc = static_cast<s3PushButton*>(s3IWidget::toPushButton(docWidget));
    doc->show();
    EXPECT_EQ(doc->buttonType(), s3PushButton::DocumentNew);
    EXPECT_TRUE(doc->isEnabled()) << "a document opens from a read-only field too";
    struct Step
    {
        const char* value;
        int type;
    };
    // The value is filled first and emptied after, so the button has to change its type in both
    // directions. The tip follows the value each time.
    for (const Step& s : {Step{"DOC-4711", s3PushButton::DocumentOpen}, Step{"", s3PushButton::DocumentNew}}) {
        doc->setWidgetData(value(s.value, "Dokument"));
        EXPECT_EQ(doc->buttonType(), s.type) << s.value;
        EXPECT_EQ(doc->tipText(), "Dokument");
    }

    s3PushButton* link;
    // link() is called through the concrete class of each look, so the call is wrapped here and
    // the checks below stay the same for both. The lambdas copy the pointer w, which goes out of
    // scope before they are called.
    std::function<s3String()> linkOf;
    if (native()) {
        auto* w = new s3PushButtonLinkWin(frame, QRect(60, 20, 90, 26), s3String("Web"), true, false);
        link = w;
        linkOf = [w] { return w->link(); };
    } else {
        auto* w = new s3PushButtonLink(frame, QRect(60, 20, 90, 26), s3String("Web"), true, false);
        link = w;
        linkOf = [w] { return w->link(); };
    }
    link->show();
    EXPECT_EQ(link->buttonType(), s3PushButton::Link);
    EXPECT_TRUE(link->isEnabled()) << "the read-only state is not applied at construction";
    EXPECT_TRUE(linkOf().isEmpty());
    // The value becomes the link's target, while the caption keeps the text given at construction.
    link->setWidgetData(value("https://vozu.example/kunde/7", "Link"));
    EXPECT_EQ(linkOf(), "https://vozu.example/kunde/7");
    EXPECT_EQ(link->text(), "Web");
    EXPECT_EQ(link->buttonType(), s3PushButton::Link);
}

TEST_P(Buttons, ACheckBoxTakesTheTrueTextReportsClicksAndStaysPutWhenReadOnly)
{
    s3CheckBox* box = make<s3CheckBox, s3CheckBoxWin>(QRect(20, 60, 160, 24), s3String("&Aktiv"), false, false, false);
    auto* handler = new RecordingHandler(box);
    // The handler's part: a native box takes the opposite of its state, the
    // Qt box keeps what Qt toggled (the real handler also reports the change).
    handler->onClicked = [&] {
        // Without the native condition a Qt box would be toggled twice, once by Qt and once here,
        // and end where it began. The read-only condition is what keeps a native box's state in
        // the last click below.
        if (box->isNativeWindows() && !box->isReadOnly())
            box->setChecked(!box->isChecked());
    };
    EXPECT_TRUE(box->shortcut().isEmpty());
    EXPECT_EQ(box->mnemonic(), QChar('A'));

    const QImage before = shot(box);
    box->setWidgetData(value(s3BoolText(true)));
    EXPECT_TRUE(box->isChecked());
    const QImage checked = shot(box);
    // Only the columns of the indicator and two more are compared, so a change elsewhere in the
    // box cannot make the check pass.
    const int indicator = s3CheckBox::indicatorWidth(false);
    EXPECT_NE(before.copy(0, 0, indicator + 2, 24), checked.copy(0, 0, indicator + 2, 24)) << "the indicator shows the state";
    // The box enters the loop checked, so "Nein" has to clear it. The others must not set it
    // again: "ja" and "1" are not the true text, and nothing else is read as yes.
    for (const char* v : {"Nein", "", "ja", "1"}) {
        box->setWidgetData(value(v));
        EXPECT_FALSE(box->isChecked()) << v;
    }

    // The loop left the box unchecked, so one click must check it, whichever side does the
    // toggling.
    QTest::mouseClick(clickTarget(box), Qt::LeftButton, Qt::NoModifier, QPoint(8, 12));
    EXPECT_EQ(handler->userClicks, 1);
    EXPECT_TRUE(box->isChecked());

    handler->setReadOnly(true);
    QTest::mouseClick(clickTarget(box), Qt::LeftButton, Qt::NoModifier, QPoint(8, 12));
    // This differs from a push button, which is disabled when read-only and reports nothing.
    EXPECT_EQ(handler->userClicks, 2) << "the handler still hears of the click";
    EXPECT_TRUE(box->isChecked()) << "a read-only box keeps its state";

    // Alt and the letter are the document window's: it calls click.
    EXPECT_TRUE(box->click());
    // The two mouse clicks were counted in userClicks, so this one comes from click() alone.
    EXPECT_EQ(handler->clicks, 1);
}

TEST_P(Buttons, ANarrowCheckBoxShowsItsCaptionShortenedAndOffersItInFullAsTip)
{
    s3CheckBox* box = make<s3CheckBox, s3CheckBoxWin>(QRect(20, 60, 110, 24),
                                                      s3String("Lieferung an abweichende Adresse"), false, false, false);
    new RecordingHandler(box);
    s3String tip;
    // The return value says whether the caption is cut; only then is the full caption wanted as a
    // tip.
    EXPECT_TRUE(box->tipTextFromContent(tip));
    EXPECT_EQ(tip, "Lieferung an abweichende Adresse");
    if (!native()) {
        // 0x2026 is the ellipsis character that ends a shortened caption.
        EXPECT_TRUE(box->displayText().endsWith(QChar(0x2026))) << box->displayText().toStdString();
    }
    // The same box is widened, so the shortening has to follow the current width and not the one
    // at construction.
    box->resize(400, 24);
    EXPECT_FALSE(box->tipTextFromContent(tip));
    EXPECT_EQ(box->displayText(), "Lieferung an abweichende Adresse");
}

TEST(ButtonIcons, TypeIconsComeFromTheThemesSetOnceForAllButtons)
{
    s3String error;
    ASSERT_TRUE(s3InitClientImages(error)) << error.toStdString();
    {
        ScopedTheme missing("nameButtonIconSet=nirgends\n");
        // Icons are kept across theme changes, so the cache is cleared after each switch;
        // otherwise icons of the previous set would be returned.
        s3PushButton::clearButtonTypeIconCache();
        EXPECT_TRUE(s3PushButton::buttonTypeIcon(s3PushButton::Date, QSize(16, 16)).isNull())
            << "a set whose images do not load gives text-only buttons";
    }
    ScopedTheme theme("nameButtonIconSet=v2014\n");
    s3PushButton::clearButtonTypeIconCache();
    const QIcon date = s3PushButton::buttonTypeIcon(s3PushButton::Date, QSize(16, 16));
    ASSERT_FALSE(date.isNull());
    // Copies of one QIcon share their cache key, so equal keys show that the second call returned
    // the kept icon and built no new one.
    EXPECT_EQ(s3PushButton::buttonTypeIcon(s3PushButton::Date, QSize(16, 16)).cacheKey(), date.cacheKey())
        << "built once per size";
    EXPECT_FALSE(date.pixmap(16, QIcon::Disabled).isNull());
    // These numbers have no icon and must give an empty one.
    for (int type : {0, 11, -1})
        EXPECT_TRUE(s3PushButton::buttonTypeIcon(type, QSize(16, 16)).isNull()) << type;
    {
        ScopedTheme colored("nameButtonIconSet=v2014\ncolorButtonIconNormal=255,0,0\n");
        s3PushButton::clearButtonTypeIconCache();
        const QImage image = s3PushButton::buttonTypeIcon(s3PushButton::Link, QSize(16, 16)).pixmap(16).toImage();
        bool red = false;
        // One clearly red pixel is enough, since the smoothed edges of the drawing blend with the
        // background. The limit on green keeps white from counting as red.
        for (int y = 0; y < image.height() && !red; ++y)
            for (int x = 0; x < image.width() && !red; ++x)
                red = image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 60;
        EXPECT_TRUE(red) << "a theme colour draws the web-font icon in it";
    }
    // Drops the red icons, which would otherwise outlive the theme they were drawn for.
    s3PushButton::clearButtonTypeIconCache();

    struct Size
    {
        QSize in;
        bool iconOnly;
        QSize out;
    };
    // An icon-only button of 10 x 10 grows to 22 x 20, and one of 10 x 30 becomes as wide as it is
    // high. A button with text grows from 50 to 75 in width and keeps its height.
    for (const Size& s : {Size{{10, 10}, true, {22, 20}}, Size{{10, 30}, true, {30, 30}}, Size{{50, 25}, false, {75, 25}}}) {
        QSize size = s.in;
        s3PushButton::adjustButtonSize(size, s.iconOnly);
        EXPECT_EQ(size, s.out);
    }
}

TEST(NativeButtons, ATypeButtonUsesTheImageListThemedAndDrawsItselfClassic)
{
    ProgramStyle style;
    Themes themes;
    s3String error;
    ASSERT_TRUE(s3InitClientImages(error)) << error.toStdString();
    ScopedTheme theme("nameButtonIconSet=v2014\n");
    s3PushButton::clearButtonTypeIconCache();
    // Declared after the style and both theme guards, so the frame and its button are destroyed
    // before those are undone.
    std::unique_ptr<s3DocWindow> frame(makeFrame(Look::Native));
    auto* button = new s3PushButtonWin(frame.get(), QRect(20, 20, 120, 30), s3String("Datum"), false, false, false);
    auto* handler = new RecordingHandler(button);
    button->show();
    button->setButtonType(s3PushButton::Date);
    BUTTON_IMAGELIST images{};
    ASSERT_TRUE(button->sendMessageEx(BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images)));
    // The list is looked up by type alone, so the control must hold that very handle and not a
    // copy.
    EXPECT_EQ(images.himl, s3PushButtonWin::imageListData(s3PushButton::Date)->imageList());
    EXPECT_EQ(ImageList_GetImageCount(images.himl), 5);
    EXPECT_EQ(images.uAlign, BUTTON_IMAGELIST_ALIGN_LEFT);
    // The icon sits as far from the left as from the top: (30 - 16) / 2 = 7, less the edge, which
    // gives 5 for an edge of 2.
    EXPECT_EQ(images.margin.left, (30 - 16) / 2 - GetSystemMetrics(SM_CYEDGE));
    EXPECT_FALSE(button->ownerDraw());

    // Classic look: the button draws itself, icon left of the centred text.
    SetThemeAppProperties(STAP_ALLOW_NONCLIENT);
    EXPECT_TRUE(button->ownerDraw());
    EXPECT_EQ(GetWindowLongW(hwndOf(button), GWL_STYLE) & BS_TYPEMASK, LONG(BS_OWNERDRAW));
    // Owner draw and default button are values of the same type bits in the window style, so the
    // style cannot hold both. The button has to remember its default state itself, which the check
    // after the themes return relies on.
    button->setDefaultButton(true);
    const QImage image = shot(button);
    EXPECT_EQ(image.pixelColor(0, 0), s3ColorFromColorRef(GetSysColor(COLOR_WINDOWFRAME))) << "a default button's frame";
    // The content lies inside the edge and two pixels; the icon a gap from its left.
    const int left = GetSystemMetrics(SM_CXEDGE) + 2;
    const int top = GetSystemMetrics(SM_CYEDGE) + 2;
    const int bottom = 30 - top;
    // With edges of 2, left and top are 4 and bottom is 26, so x = 4 + max(2, (22 - 16) / 2) = 7
    // and y = (4 + 26 - 16) / 2 = 7.
    const int x = left + std::max(2, (bottom - top - 16) / 2);
    const int y = (top + bottom - 16) / 2;
    const QColor face = image.pixelColor(left, 15);
    int inked = 0;
    for (int dy = 0; dy < 16; ++dy)
        for (int dx = 0; dx < 16; ++dx)
            inked += image.pixelColor(x + dx, y + dy) != face;
    EXPECT_GT(inked, 20) << "the icon shows at (" << x << ", " << y << ")";
    EXPECT_FALSE(hasColour(image, QRect(x - 2, y, 1, 16), Qt::black)) << "nothing left of the icon";

    // A click made by a message is no click; owner draw off keeps the default button.
    EXPECT_EQ(SendMessageW(hwndOf(button), BM_CLICK, 0, 0), 1);
    // The real mouse click further down, by contrast, raises this count to one.
    EXPECT_EQ(handler->clicks, 0);
    SetThemeAppProperties(STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS);
    EXPECT_FALSE(button->ownerDraw());
    EXPECT_EQ(GetWindowLongW(hwndOf(button), GWL_STYLE) & BS_TYPEMASK, LONG(BS_DEFPUSHBUTTON));
    QTest::mouseClick(clickTarget(button), Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));
    EXPECT_EQ(handler->clicks, 1);
    s3PushButton::clearButtonTypeIconCache();
}

TEST(NativeButtons, AColourButtonShowsItsNumberOrTableEntryAndChoosesAColour)
{
    Themes themes;
    std::unique_ptr<s3DocWindow> frame(makeFrame(Look::Native));
    auto* button = new s3PushButtonColor(frame.get(), QRect(20, 20, 80, 26), s3String("Farbe"), false, false);
    struct Case
    {
        const char* value;
        QColor shown;
        const char* text;
    };
    // The number is a COLORREF, whose lowest byte is red, so 255 is pure red. Hexadecimal input is
    // shown again in decimal, -1 stands for no colour and keeps its text, and a word that is no
    // number counts as 0, which is black.
    const Case plain[] = {
        {"255", QColor(255, 0, 0), "255"},
        {"0x0000FF", QColor(255, 0, 0), "255"},
        {"-1", QColor(), "-1"},
        {"Rot", QColor(0, 0, 0), "0"},
    };
    for (const Case& c : plain) {
        SCOPED_TRACE(c.value);
        button->setWidgetData(value(c.value));
        EXPECT_EQ(button->color(), c.shown);
        EXPECT_EQ(button->text(), c.text);
    }
    button->setWidgetData(value("255"));
    button->setOptions(true, false, true, true);
    EXPECT_EQ(button->secondColor(), QColor(223, 0, 0)) << "without a table the second colour is 32 darker";
    const QImage image = shot(button);
    // The button is 80 wide: x = 20 samples the left half with the main colour and x = 60 the
    // right half with the second one.
    EXPECT_EQ(image.pixelColor(20, 13), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(60, 13), QColor(223, 0, 0));

    // A table of three entries: a small number is an entry.
    const QColor table[3][2] = {{Qt::yellow, Qt::darkYellow}, {Qt::cyan, Qt::darkCyan}, {Qt::magenta, Qt::darkMagenta}};
    // Entries count from 1 while the array counts from 0. Returning false for other numbers tells
    // the button that the number is no entry.
    button->setColorLookup([&](int i, QColor& c, bool main) {
        if (i < 1 || i > 3)
            return false;
        c = table[i - 1][main ? 0 : 1];
        return true;
    });
    button->setWidgetData(value("2"));
    // As a plain colour number 2 would be nearly black; the second colour checked next comes from
    // the table's second row.
    EXPECT_EQ(button->text(), "2");
    EXPECT_EQ(button->secondColor(), QColor(Qt::darkCyan));

    // The chooser: the owner is disabled while it runs, and the table's colours are offered.
    HWND owner = nullptr;
    // Starts as true, so the later check for false passes only if the runner was really called.
    bool ownerEnabled = true;
    QColor choice = QColor(Qt::magenta);
    QColor firstCustom;
    // The runner takes the place of the dialog's own loop: it notes the state while the chooser
    // would be open, picks the colour and accepts, so the test never waits for a user.
    SetDialogRunner([&](QDialog* d) {
        owner = hwndOf(frame.get());
        ownerEnabled = IsWindowEnabled(owner);
        firstCustom = QColorDialog::customColor(0);
        qobject_cast<QColorDialog*>(d)->setCurrentColor(choice);
        return int(QDialog::Accepted);
    });
    s3ChildInfo info;
    info.m_name = "colorField";
    button->setChildInfo(info);
    QTest::mouseClick(clickTarget(button), Qt::LeftButton, Qt::NoModifier, QPoint(40, 13));
    EXPECT_FALSE(ownerEnabled);
    EXPECT_EQ(firstCustom, QColor(Qt::yellow));
    EXPECT_EQ(button->text(), "3") << "a chosen table colour is its entry";
    // The runner holds choice by reference, so the next click picks this colour without a new
    // runner.
    choice = QColor(1, 2, 3);
    QTest::mouseClick(clickTarget(button), Qt::LeftButton, Qt::NoModifier, QPoint(40, 13));
    // This colour is not in the table, so its number is shown: 1 + 2 * 256 + 3 * 65536 = 197121.
    EXPECT_EQ(button->text(), QString::number(RGB(1, 2, 3)));
    // The runner refers to locals of this test and must not stay set after they are gone.
    SetDialogRunner({});
}

TEST(NativeButtons, ANativeCheckBoxDrawsByCustomDrawOrAsOwnerAndIgnoresMessageClicks)
{
    ProgramStyle style;
    Themes themes;
    std::unique_ptr<s3DocWindow> frame(makeFrame(Look::Native));
    auto* box = new s3CheckBoxWin(frame.get(), QRect(20, 20, 150, 24), s3String("Gesperrt"), false, false, false);
    auto* handler = new RecordingHandler(box);
    box->show();
    struct Case
    {
        const char* what;
        DWORD themes;
        LONG type;
    };
    const Case cases[] = {
        {"themed", STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS, LONG(BS_AUTOCHECKBOX)},
        {"classic", STAP_ALLOW_NONCLIENT, LONG(BS_OWNERDRAW)},
    };
    // One box goes through both looks, so the second round also shows that a living control
    // changes its drawing. It starts the round checked, hence the reset before the first picture.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetThemeAppProperties(c.themes);
        EXPECT_EQ(GetWindowLongW(hwndOf(box), GWL_STYLE) & 0x0F, c.type);
        box->setChecked(false);
        const QImage off = shot(box);
        box->setChecked(true);
        const QImage on = shot(box);
        const QRect indicator(0, 0, s3CheckBox::indicatorWidth(false), 24);
        EXPECT_NE(off.copy(indicator), on.copy(indicator));
        // The area from x = 60 to the right end holds only caption, so checking the box must not
        // change a pixel there.
        EXPECT_EQ(off.copy(60, 0, 90, 24), on.copy(60, 0, 90, 24)) << "the caption stays as it is";
        // Read-only shows a disabled indicator with the caption unchanged.
        handler->setReadOnly(true);
        const QImage readOnly = shot(box);
        // The box is still checked here, so the difference comes from the read-only state alone.
        EXPECT_NE(readOnly.copy(indicator), on.copy(indicator));
        handler->setReadOnly(false);
        EXPECT_EQ(SendMessageW(hwndOf(box), BM_CLICK, 0, 0), 1);
        // The system's automatic check box would toggle on this message; the box must stay checked
        // and the handler must hear nothing.
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(handler->userClicks, 0);
    }
}
