// Qt-look tool bars: buttons that stand for window-menu items (the click and
// the item reach the model with one id, enabling, checking and removing
// follow the item), tool tips, icon sizes and widths, the held-down state,
// the logo at the right end, and bars whose layout names what the window
// menu lacks.
#include "menu_support.h"

#include "widget/toolbar/s3toolbar.h"

#include "s3globaloptions.h"

#include <QMainWindow>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Gives each test a window with two File items and a bar. The items are member initialisers, so
// they exist before the constructor body makes the bar, and button() can look them up by name.
struct ToolBarWindow : MenuWindow
{
    s3Action* save = item(file, "FileSave", "&Speichern", {"CTRL+S"}, "Speichert die Maske");
    s3Action* print = item(file, "FilePrint", "&Drucken...", {"CTRL+P"});
    s3ToolBar* bar = nullptr;

    explicit ToolBarWindow(Qt::ToolButtonStyle style = Qt::ToolButtonTextUnderIcon, int kind = 1)
    {
        bar = s3AddFrameToolBar(frame, kind, style, false, false);
    }
    s3ToolButton* button(const char* name, const char* text = "", const char* tip = "", QMenu* menu = nullptr)
    {
        s3String error;
        return s3AddToolBarButton(bar, record(name), s3String(QString::fromUtf8(text)), false, s3String(),
                                  s3String("toolbar:button"), s3String(QString::fromUtf8(tip)), menu, error);
    }
};

TEST(ToolBar, AButtonAndItsMenuItemReachTheModelWithOneIdAndTheButtonFollowsTheItem)
{
    ToolBarWindow w;
    s3ToolButton* save = w.button("FileSave");
    // A QPointer turns null when its object is destroyed, which lets the end of the test see that
    // the button went with its item.
    QPointer<s3ToolButton> print = w.button("FilePrint");
    ASSERT_TRUE(save && print);
    EXPECT_EQ(save->id(), w.save->id());
    EXPECT_EQ(save->text(), QString("Speichern")) << "the item's text without mnemonic";
    EXPECT_EQ(save->objectName(), QString("FileSave"));

    s3ChildInfo seen;
    w.model->onEvent = [&](s3Event& event) { seen = event.actionChildInfo(); };
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(w.model->events, QStringList({"Menu:FileSave"}));
    EXPECT_EQ(seen.m_itemId, w.save->id());
    EXPECT_EQ(seen.m_s3Item.m_flags & 4, 0u) << "a click is no shortcut";
    seen = s3ChildInfo();
    w.save->trigger(); // the item chosen in the menu
    EXPECT_EQ(seen.m_itemId, save->id());

    // The model's enabling and checking reach the button; a disabled button sends nothing.
    w.top->setItemDisabled(w.save->id(), true);
    EXPECT_FALSE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    // The click on the enabled button and the triggered item made two events; a third would have
    // come from the disabled button.
    EXPECT_EQ(w.model->events.size(), 2);
    w.top->setItemDisabled(w.save->id(), false);
    EXPECT_TRUE(save->isEnabled());
    w.top->setItemChecked(w.save->id(), true);
    EXPECT_TRUE(save->isDown());
    // Qt lifts a button when the mouse is released, so the button has to restore its down state
    // from the item's check mark.
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(save->isDown()) << "a checked button is held down again after the click";
    w.top->setItemChecked(w.save->id(), false);
    EXPECT_FALSE(save->isDown());

    // A deleted item takes its button along.
    w.file->deleteItem(w.print->id());
    // The test runs no event loop after the deletion, so a button merely queued with deleteLater
    // would still be there.
    EXPECT_TRUE(print.isNull());
    EXPECT_EQ(w.bar->findButton(w.save->id()), save);
}

TEST(ToolBar, RecordsTheMenuLacksMakeNoButtonAndABarWithoutMenuStaysEmpty)
{
    TraceLines trace;
    {
        ToolBarWindow w;
        EXPECT_EQ(w.button("NoSuchItem"), nullptr);
        EXPECT_TRUE(trace.saw("() Menuepunkt nicht gefunden NoSuchItem"));
        EXPECT_EQ(w.bar->findChildren<s3ToolButton*>().size(), 0);
    }
    {
        // A customer's layout with a tool bar but no menu.
        MenuModel* model = new MenuModel;
        s3DocWindow* frame = makeBoundFrame(Look::Qt, model);
        s3ToolBar* bar = s3AddFrameToolBar(frame, 1, Qt::ToolButtonIconOnly, false, false);
        s3ChildInfo info;
        info.m_name = s3String("FileSave");
        info.m_eventModel = model;
        s3String error;
        EXPECT_EQ(s3AddToolBarButton(bar, info, s3String(), true, s3String(), s3String(), s3String(), nullptr, error),
                  nullptr);
        EXPECT_TRUE(trace.saw("s3ToolBar hat kein entsprechendes Menue."));
        delete frame;
    }
}

TEST(ToolBar, ToolTipsTakeTheLayoutTextOrTheItemsHelpWithTheShortcut)
{
    ToolBarWindow w;
    const s3String ctrlS = w.save->shortcutText(false);
    // The layout's own text beats the item's help, and the shortcut follows in brackets. A
    // drop-down button leaves the shortcut out, so FilePrint, which has no help, shows just its
    // text without mnemonic and dots: "&Drucken..." becomes "Drucken". A name without an item
    // keeps the layout text alone.
    struct Case
    {
        const char* name;
        const char* layoutTip;
        bool dropDown;
        s3String expected;
    } cases[] = {
        {"FileSave", "", false, s3String("Speichert die Maske (%1)").arg(ctrlS)},
        {"FileSave", "Eigener Text", false, s3String("Eigener Text (%1)").arg(ctrlS)},
        {"FileSave", "", true, s3String("Speichert die Maske")},
        {"FilePrint", "", true, s3String("Drucken")},
        {"Unknown", "Nur Layout", false, s3String("Nur Layout")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const s3ChildInfo info = w.record(c.name);
        EXPECT_EQ(s3ToolBarButtonToolTip(w.bar, &info, s3String(c.layoutTip), !c.dropDown), c.expected);
    }
    s3ToolButton* withMenu = w.button("FileSave", "", "", new QMenu);
    EXPECT_EQ(withMenu->toolTip(), QString("Speichert die Maske"));
    EXPECT_EQ(withMenu->popupMode(), QToolButton::MenuButtonPopup);
}

TEST(ToolBar, IconSizesFollowTheOptionsAndButtonsShareTheWidestWidth)
{
    s3GlobalOptions* options = glob::globalOptions();
    // The options are shared by the whole process. This copy is put back after the loop, so the
    // bars below and later tests don't inherit the last row's values.
    const s3GlobalOptions saved = *options;
    // Either small flag alone gives 16 pixels. The large option beats both, as the last row shows
    // with all three set: 24, the same as with none set.
    struct Case
    {
        bool layoutSmall, optionSmall, optionLarge;
        int size;
    } cases[] = {{false, false, false, 24}, {true, false, false, 16}, {false, true, false, 16}, {true, true, true, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        options->useToolBarSmallIcons = c.optionSmall;
        options->useToolBarLargeIcons = c.optionLarge;
        MenuWindow w;
        s3ToolBar* bar = s3AddFrameToolBar(w.frame, 0, Qt::ToolButtonIconOnly, c.layoutSmall, false);
        EXPECT_EQ(bar->iconSize(), QSize(c.size, c.size));
    }
    *options = saved;

    ToolBarWindow under(Qt::ToolButtonTextUnderIcon);
    // Made before the wide button, so the equal widths below show that a button already in the bar
    // follows a wider newcomer.
    s3ToolButton* narrow = under.button("FileSave", "A");
    s3ToolButton* wide = under.button("FilePrint", "Ein recht langer Text");
    EXPECT_GT(wide->sizeHint().width(), 0);
    EXPECT_EQ(narrow->sizeHint().width(), wide->sizeHint().width()) << "text under icons: equally wide";

    ToolBarWindow beside(Qt::ToolButtonTextBesideIcon, 2);
    // An empty text lets the item's own appear, as in the first test, so this button reads
    // "Speichern" and is merely shorter than the long one. The button without text is therefore
    // built by its constructor, not by button().
    s3ToolButton* iconOnly = beside.button("FileSave", "");
    s3String error;
    s3ToolButton* textless = new s3ToolButton(beside.bar, beside.save, s3String(), s3String(), s3String(), nullptr, error);
    EXPECT_EQ(textless->toolButtonStyle(), Qt::ToolButtonIconOnly) << "no text: the icon alone";
    s3ToolButton* long1 = beside.button("FilePrint", "Ein recht langer Text");
    EXPECT_LT(iconOnly->sizeHint().width(), long1->sizeHint().width()) << "text beside icons: each its own width";
    // Under the Maximum policy the size hint is the upper limit and the button may shrink, so a
    // minimum width above the hint would contradict it.
    EXPECT_LE(long1->minimumWidth(), long1->sizeHint().width());
    EXPECT_EQ(long1->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
}

TEST(ToolBar, TheLogoStaysAtTheRightEndAndOpensItsAddressOnALeftClickOnly)
{
    static QStringList opened;
    opened.clear();
    s3ToolBarLogo::setOpener([](const s3String& url) { opened << url; });
    ToolBarWindow w(Qt::ToolButtonIconOnly);
    s3String error;
    // The logo goes in first: a bar that merely appended would then put the button and the
    // separator behind it.
    w.bar->addLogo(error);
    ASSERT_NE(w.bar->logoPane(), nullptr) << error.toStdString();
    s3ToolBarLogo* logo = w.bar->logoPane()->logo();
    s3ToolButton* after = w.button("FileSave");
    w.bar->appendSeparator();
    ASSERT_TRUE(waitFor([&] { return logo->isVisible() && after->isVisible(); }));
    EXPECT_LT(after->geometry().right(), w.bar->logoPane()->geometry().left());
    EXPECT_EQ(w.bar->actions().last(), w.bar->logoPane()->action()) << "later items go before the logo";
    // mapTo gives the logo's right edge in bar coordinates. In a bar 600 wide with that edge at
    // 595, the gap is 5, within the 8 allowed.
    EXPECT_LE(w.bar->width() - logo->mapTo(w.bar, QPoint(logo->width(), 0)).x(), 8);

    QTest::mouseClick(logo, Qt::RightButton);
    QTest::mouseClick(logo, Qt::MiddleButton);
    // With events stopped even a left click must open nothing. The one check after startEvents
    // covers three clicks: right, middle and this blocked left one.
    w.frame->stopEvents();
    QTest::mouseClick(logo, Qt::LeftButton);
    w.frame->startEvents(true);
    EXPECT_TRUE(opened.isEmpty());
    QTest::mouseClick(logo, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList({logo->url()}));
    // The opener is set for the class, not for one logo, so it is reset to keep later tests from
    // writing to this list.
    s3ToolBarLogo::setOpener(nullptr);
}

} // namespace
