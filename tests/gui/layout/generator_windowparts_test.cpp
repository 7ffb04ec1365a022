// A window's menu, tool bars and status line built from layout text in both
// looks: the menu's items with their ids, tool buttons bound to them (a click
// and the item reach the model as one menu event, the item's state shows on
// the button), records the menu lacks, an embedded field, the logo at the
// right end, a second bar, and the status line's items.
#include "generator_support.h"
#include "frame_support.h"
#include "menu_support.h"

#include "menu/s3menu.h"
#include "s3globaloptions.h"
#include "widget/statusline/s3statusline.h"
#include "widget/statusline/s3statuslinewin.h"
#include "widget/toolbar/s3toolbar.h"
#include "widget/toolbar/s3toolbarwin.h"

#include <platform/commctrl.h>
#include <platform/qtwindow.h>

#include <QApplication>
#include <QMainWindow>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Both looks are built from this one text. The expected ids 101 to 104 follow the order of the
// ITEM statements, and the native test counts places in the first bar, so moving a statement
// shifts those numbers. FilePrint is a tool button without a menu item on purpose, and EditFind
// sits in both bars so that one state change must reach two buttons.
const char* const kWindow =
    "FRAME NAME \"auftrag\" TEXT \"Auftrag\" GRID_LAYOUT 1;\n"
    "MENU NAME \"TOP\";\n"
    "  MENU TEXT \"&Datei\" NAME \"Datei\";\n"
    "    ITEM TEXT \"&Speichern\" SHORTCUT \"CTRL+S\" NAME \"FileSave\" HELP \"Speichert den Auftrag\";\n"
    "    HBREAK;\n"
    "    ITEM TEXT \"&Beenden\" SHORTCUT \"CTRL+W\" NAME \"FileCancelClose\";\n"
    "  END\n"
    "  MENU TEXT \"&Bearbeiten\" NAME \"Bearbeiten\";\n"
    "    ITEM TEXT \"&Suchen\" SHORTCUT \"CTRL+F\" NAME \"EditFind\";\n"
    "  END\n"
    "  ITEM NAME \"EditFindPrev\" SHORTCUT \"SHIFT+F3\";\n"
    "END\n"
    "TOOLBAR FILL_HORIZONTAL HINDENT NONE TEXTBESIDE;\n"
    "  TOOLBUTTON RESOURCE \"toolbar:filesave\" NAME \"FileSave\";\n"
    "  TOOLBUTTON RESOURCE \"toolbar:print\" NAME \"FilePrint\";\n"
    "  TOOLBUTTONSEP;\n"
    "  TOOLBUTTON RESOURCE \"toolbar:search\" NAME \"EditFind\" TEXT \"Suchen\" TOOLTIP \"Sucht im Auftrag\";\n"
    "  EDIT NAME \"suchtext\" DIM 12 1 MARGIN 4;\n"
    "  TOOLLOGO;\n"
    "END\n"
    "TOOLBAR NAME \"positionen\" FILL_HORIZONTAL HINDENT NONE SMALLICONS;\n"
    "  TOOLBUTTON RESOURCE \"toolbar:search\" NAME \"EditFind\" ICONONLY;\n"
    "END\n"
    "PANE NAME \"inhalt\" GRID_LAYOUT 1 FILL_BOTH NOAUTOSCROLL;\n"
    "  EDIT NAME \"kunde\" DIM 30 1 FILL_HORIZONTAL TEXT \"Meier\";\n"
    "END\n"
    "STATUSLINE FILL_HORIZONTAL HINDENT NONE;\n"
    "END\n";

// Member order matters: classes is built before the frame and destroyed after it, since TearDown
// deletes the frame before the fixture's members go. The model is created here but handed to the
// window, so no test may delete it.
class GeneratorWindowParts : public ::testing::TestWithParam<Look>
{
protected:
    Look look() const { return GetParam(); }
    void SetUp() override
    {
        QString error;
        frame = buildLayout(QString::fromLatin1(kWindow), look(), &error, {}, model);
        // A failed assertion in SetUp skips the test body but still runs TearDown, where deleting
        // the null frame does nothing.
        ASSERT_NE(frame, nullptr) << error.toStdString();
        frame->setFrameGeometry(QRect(60, 60, 720, 420));
        frame->show();
        // Activation needs a top-level widget, so the widget that is shown is traced up to its
        // window first.
        QApplication::setActiveWindow(shownWidget(frame)->window());
    }
    void TearDown() override { delete frame; } // the window takes its model along
    bool native() const { return look() == Look::Native; }

    ControlClasses classes;
    RecordingModel* model = new RecordingModel;
    s3DocWindow* frame = nullptr;
};

// The bars of the window in the order they were made.
template <class Bar>
QList<Bar*> barsOf(s3DocWindow* frame)
{
    // The list only borrows the bars; they die with the frame. Index 0 is the first TOOLBAR of the
    // text, and a window without bars of this class gives an empty list.
    QList<Bar*> bars;
    Bar::forEachBarOf(frame, [&](Bar* bar) { bars.append(bar); });
    return bars;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, GeneratorWindowParts, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(GeneratorWindowParts, MenuToolBarsAndStatusLineComeFromTheText)
{
    s3Menu* menu = frame->windowMenu();
    ASSERT_NE(menu, nullptr);
    // Ids run on in text order: the HBREAK between FileSave (101) and FileCancelClose (102) and
    // the second MENU before EditFind (103) use up none. EditFindPrev has only a shortcut and no
    // TEXT, so its action exists with an empty text.
    struct Item
    {
        const char* name;
        int id;
        bool shown;
    } items[] = {{"FileSave", 101, true}, {"FileCancelClose", 102, true}, {"EditFind", 103, true}, {"EditFindPrev", 104, false}};
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        s3Action* action = menu->findAction(s3String(item.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->id(), item.id);
        EXPECT_EQ(!action->text().isEmpty(), item.shown);
    }
    EXPECT_EQ(menu->findAction(s3String("FileSave"))->statusTip(), QString("Speichert den Auftrag"));

    // The bars find their buttons by the menu item's id, so the ids are taken from the menu rather
    // than written out again.
    const int save = menu->findAction(s3String("FileSave"))->id();
    const int find = menu->findAction(s3String("EditFind"))->id();
    s3IWidget* field = widgetNamed(frame, "suchtext");
    ASSERT_NE(field, nullptr) << "the embedded field";
    // Each look has its own bar class. Both branches click FileSave exactly once and then disable
    // EditFind, because the event list compared after them is the same for both.
    if (!native()) {
        const QList<s3ToolBar*> bars = barsOf<s3ToolBar>(frame);
        ASSERT_EQ(bars.size(), 2);
        s3ToolBar* top = bars[0];
        EXPECT_EQ(top->kind(), 2) << "a window's bar with text beside its icons";
        EXPECT_EQ(bars[1]->kind(), 1) << "a second bar of the window, icons only";
        EXPECT_EQ(qobject_cast<QMainWindow*>(frame->qWidget())->toolBarArea(top), Qt::TopToolBarArea);
        // The bar's text has three TOOLBUTTON statements; FilePrint finds no menu item and drops
        // out, which leaves FileSave and EditFind.
        EXPECT_EQ(top->findChildren<s3ToolButton*>().size(), 2) << "the item the menu lacks makes no button";
        EXPECT_EQ(top->findButton(find)->toolTip(),
                  QString("Sucht im Auftrag (%1)").arg(menu->findAction(find)->shortcutText(false)));
        // The click needs a button that is already on screen, and showing may take a few turns of
        // the event loop.
        ASSERT_TRUE(waitFor([&] { return top->findButton(save)->isVisible(); }));
        QTest::mouseClick(top->findButton(save), Qt::LeftButton);
        // One change on the menu item is enough; nothing is called on the bars. The click on
        // FileSave comes first and uses another item, so the disabling can't touch the recorded
        // event.
        menu->setItemDisabled(find, true);
        EXPECT_FALSE(top->findButton(find)->isEnabled());
        EXPECT_FALSE(bars[1]->findButton(find)->isEnabled());
        ASSERT_NE(top->logoPane(), nullptr);
        // mapTo needs the bar to be an ancestor of the field and gives the field's place in the
        // bar's coordinates, which is what the logo's left edge is compared with.
        EXPECT_GT(top->logoPane()->geometry().left(), field->qWidget()->mapTo(top, QPoint()).x());
        EXPECT_EQ(field->qWidget()->window(), shownWidget(frame)->window());
    } else {
        const QList<s3ToolBarWin*> bars = barsOf<s3ToolBarWin>(frame);
        ASSERT_EQ(bars.size(), 2);
        s3ToolBarWin* top = bars[0];
        EXPECT_EQ(top->kind(), 2);
        EXPECT_EQ(bars[1]->kind(), 1);
        // The places are FileSave 0, separator 1, EditFind 2 and field 3. The logo takes no place
        // in the control.
        EXPECT_EQ(top->buttonCount(), 4) << "two buttons, a separator and the field's place";
        // Command 100 lies just below the first menu id, 101, so a field's place can't be mistaken
        // for an item.
        EXPECT_EQ(top->commandAt(3), 100) << "the first embedded control's place";
        HWND control = reinterpret_cast<HWND>(top->controlWidget()->winId());
        // The button's rectangle is in the control's own coordinates, so the click goes to the
        // widget behind the control's handle and not to the bar around it.
        QTest::mouseClick(QWidgetFromWindow(control), Qt::LeftButton, {}, top->buttonRect(save).center());
        menu->setItemDisabled(find, true);
        // The message looks the button up by command id, not by its index in the bar.
        EXPECT_FALSE(SendMessageW(control, TB_ISBUTTONENABLED, WPARAM(find), 0));
        EXPECT_FALSE(SendMessageW(reinterpret_cast<HWND>(bars[1]->controlWidget()->winId()), TB_ISBUTTONENABLED,
                                  WPARAM(find), 0));
        // The control takes the bar's row; the field stands over its place, the
        // logo at the right end, after the buttons.
        auto windowRect = [control](s3IWidget* w) {
            // GetWindowRect answers in screen coordinates. A RECT is two points, hence the count
            // of 2, and mapping from the null window moves both into the control's client area,
            // where itemRect also counts.
            RECT r{};
            GetWindowRect(reinterpret_cast<HWND>(w->winId()), &r);
            MapWindowPoints(nullptr, control, reinterpret_cast<POINT*>(&r), 2);
            // RECT excludes its right and bottom edge while QRect includes them: left 10 and right
            // 110 become a QRect from 10 to 109, still 100 wide.
            return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
        };
        // The rectangles below are only meaningful once the control has grown to the bar's width;
        // read earlier, they would belong to an unfinished layout.
        ASSERT_TRUE(waitFor([&] { return top->controlWidget()->width() == top->width(); }));
        const QRect place = top->itemRect(3);
        const QRect fieldRect = windowRect(field);
        EXPECT_GE(fieldRect.left(), place.left());
        EXPECT_LE(fieldRect.right(), place.right());
        ASSERT_NE(top->logo(), nullptr);
        EXPECT_TRUE(IsWindowVisible(reinterpret_cast<HWND>(top->logo()->winId())));
        const QRect logoRect = windowRect(top->logo());
        EXPECT_GE(logoRect.left(), place.right() + 20);
        // With an inclusive right edge, a control 700 wide has its last column at 699, so a logo
        // ending at 698 leaves one pixel free.
        EXPECT_EQ(logoRect.right(), top->controlWidget()->width() - 2) << "one pixel from the right edge";
        EXPECT_GT(top->width(), frame->qWidget()->width() / 2) << "the window's bar spans its row";
    }
    // The whole list is compared, so a second event from the same click, or one from disabling
    // EditFind, would fail here too.
    EXPECT_EQ(model->events, QStringList({"Menu:FileSave"})) << "the button runs its item";

    frame->setStatusInfo(s3String("Auftrag 4711 geladen"));
    s3String shown;
    // The two looks use unrelated status line classes, so the cast decides how item 1 is read. If
    // neither fits, shown keeps its initial value and the comparison fails.
    if (auto* line = dynamic_cast<s3StatusLine*>(frame->statusLine()))
        shown = line->findItem(1)->text();
    else if (auto* lineWin = dynamic_cast<s3StatusLineWin*>(frame->statusLine()))
        shown = lineWin->findItem(1)->m_text;
    EXPECT_EQ(QString(shown), QString("Auftrag 4711 geladen"));
}

// The native bar's tip: the mouse resting on a button shows it, and the bar
// answers with the button's tip, the logo's address, or nothing while the
// user option hides tool-bar tips.
TEST(GeneratorWindowPartsNative, AButtonsTipShowsWhereTheMouseRests)
{
    // Declared first so that it outlives the frame, which is deleted by hand at the end.
    ControlClasses classes;
    RecordingModel* model = new RecordingModel;
    QString error;
    s3DocWindow* frame = buildLayout(QString::fromLatin1(kWindow), Look::Native, &error, {}, model);
    ASSERT_NE(frame, nullptr) << error.toStdString();
    frame->setFrameGeometry(QRect(60, 60, 720, 420));
    frame->show();
    // value(0) gives a null pointer for an empty list, so a missing bar fails the assertion below
    // instead of reading past the end.
    s3ToolBarWin* bar = barsOf<s3ToolBarWin>(frame).value(0);
    ASSERT_NE(bar, nullptr);
    const int find = frame->windowMenu()->findAction(s3String("EditFind"))->id();
    HWND control = reinterpret_cast<HWND>(bar->controlWidget()->winId());
    HWND tip = reinterpret_cast<HWND>(SendMessageW(control, TB_GETTOOLTIPS, 0, 0));
    ASSERT_TRUE(tip);
    QTest::mouseMove(QWidgetFromWindow(control), bar->buttonRect(find).center());
    ASSERT_TRUE(waitFor([&] { return IsWindowVisible(tip) != FALSE; }, 3000)) << "the tip shows after a rest";
    TOOLINFOW current{};
    // The tooltip control checks the structure's size, so cbSize must be set before the message is
    // sent.
    current.cbSize = sizeof current;
    ASSERT_TRUE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&current)));
    EXPECT_EQ(current.uId, UINT_PTR(find));

    // Plays the tooltip's own request: the notification names the tip as sender and goes to the
    // bar's window, not to the control inside it. An unanswered request and a null text both come
    // back as an empty string, and the text is copied out before info goes away.
    auto ask = [&](UINT_PTR id, UINT flags) {
        NMTTDISPINFOW info{};
        info.hdr = NMHDR{tip, id, TTN_GETDISPINFOW};
        info.uFlags = flags;
        const LRESULT answered = SendMessageW(reinterpret_cast<HWND>(bar->winId()), WM_NOTIFY, WPARAM(id),
                                              reinterpret_cast<LPARAM>(&info));
        return answered && info.lpszText ? QString::fromWCharArray(info.lpszText) : QString();
    };
    EXPECT_EQ(ask(UINT_PTR(find), 0),
              QString("Sucht im Auftrag (%1)").arg(frame->windowMenu()->findAction(find)->shortcutText(false)));
    ASSERT_NE(bar->logo(), nullptr);
    // With TTF_IDISHWND the id is a window handle and not a command id; the logo is a window of
    // its own, so it is asked for this way.
    EXPECT_EQ(ask(UINT_PTR(bar->logo()->winId()), TTF_IDISHWND), QString(bar->logo()->url()));
    // The same button answered with text just before, so the option must be read at each request.
    // It is global and is switched on again so that later tests still get tips.
    glob::globalOptions()->useToolBarToolTips = false;
    EXPECT_EQ(ask(UINT_PTR(find), 0), QString());
    glob::globalOptions()->useToolBarToolTips = true;
    delete frame;
}
