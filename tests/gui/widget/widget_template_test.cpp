// The widget template over both looks: every kind shown, placed, measured,
// focused, titled and coloured; the native coordinate rules; the look rule and
// the input handler's hook-up; user events, read-only and edit operations.
#include "widget_support.h"

#include "layout/gridlayout.h"
#include "layout/s3griddata.h"
#include "model/s3eventmodel.h"
#include "widget/s3pane.h"
#include "zapp/s3zapp.h"

#include <core/s3exception.h>
#include <core/s3point.h>
#include <core/s3testflagset.h>

#include <platform/winuser.h>

#include <QCloseEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs a test once per look and owns the frame the test stores in it. Tests must not delete that
// frame themselves.
class WidgetTemplate : public ::testing::TestWithParam<Look>
{
protected:
    // Set before a test makes its first window, and cleared only after the frame is gone, so the
    // route holds for the whole life of the windows.
    void SetUp() override { s3AddControlClassRoute(QStringLiteral("Static"), zGenericWndProc, nullptr); }
    // The frame goes first because its windows may still need the route while they are destroyed.
    // A test that never made a frame deletes null, which does nothing.
    void TearDown() override
    {
        delete frame;
        s3ClearControlClassRoutes();
    }
    Look look() const { return GetParam(); }
    bool native() const { return GetParam() == Look::Native; }
    // Hides the free function of the same name, hence the leading colons in the call. Call it once
    // per test: teardown knows only the last frame stored.
    s3DocWindow* makeFrame() { return frame = ::makeFrame(look()); }

    s3DocWindow* frame = nullptr;
};

} // namespace

// Only the TEST_P cases run once per look with this fixture. The plain TEST cases that share its
// name have no fixture, so they choose the look and delete their frames themselves.
INSTANTIATE_TEST_SUITE_P(BothLooks, WidgetTemplate, ::testing::Values(Look::Qt, Look::Native), lookParamName);

// Takes each kind from the shared table through one life, from making to deletion, using the
// common interface. Where the native look applies, the state of the real window is compared too,
// so a flag kept only in the widget would not pass.
TEST_P(WidgetTemplate, EveryKindShowsHidesEnablesPlacesMeasuresFocusesAndTakesTextFontAndColours)
{
    makeFrame();
    // Qt gives keyboard focus only inside the active window, so without this the focus check
    // further down could fail.
    QApplication::setActiveWindow(shownWidget(frame)->window());
    const s3Font font(QFont(QStringLiteral("Sans"), 15));
    for (const KindMaker& kind : widgetKinds()) {
        // Qt-only kinds never stand under a native parent: the native look has
        // kinds of its own for them.
        if (native() && !kind.joint)
            continue;
        SCOPED_TRACE(kind.name);
        s3IWidget* w = kind.make(frame);
        const bool nativeNow = native() && kind.joint;
        ASSERT_EQ(w->isNativeWindows(), nativeNow) << "a native parent makes a joint kind native, and only that";
        // The calls on the window handle below need a real window, so the round stops here if
        // there is none.
        if (nativeNow) {
            ASSERT_NE(w->winId(), WId(0));
        }

        // A native combo box keeps the height of its field, as in Windows.
        const bool ownHeight = nativeNow && QString::fromLatin1(kind.name) == QLatin1String("combo box");
        // Swaps the asked height for the current one where a kind sets its own, so position and
        // width are still checked. The height is read at the moment of the call, after the change
        // under test.
        auto placed = [&](const QRect& r) { return ownHeight ? QRect(r.topLeft(), QSize(r.width(), w->height())) : r; };
        w->setGeometry(10, 20, 120, 30);
        // Compared without the height exception: while hidden, even a native combo box reports the
        // rectangle it was given.
        EXPECT_EQ(w->geometry(), QRect(10, 20, 120, 30)) << "kept while hidden";
        w->show();
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->isHidden());
        EXPECT_EQ(w->geometry(), placed(QRect(10, 20, 120, 30)));
        EXPECT_EQ(w->width(), 120);
        EXPECT_EQ(w->rect(), QRect(QPoint(0, 0), placed(QRect(10, 20, 120, 30)).size()));
        EXPECT_EQ(shownWidget(w)->isVisible(), true) << "the widget on the screen is the one shown";
        // A native widget has two halves and only one may show. If the Qt half became visible too,
        // the control would stand on the screen twice.
        if (nativeNow) {
            EXPECT_TRUE(w->qWidget()->isHidden()) << "the Qt half of a native widget stays hidden";
        }

        w->move(15, 25);
        w->resize(100, 28);
        EXPECT_EQ(w->geometry(), placed(QRect(15, 25, 100, 28)));
        EXPECT_EQ(w->size(), placed(QRect(15, 25, 100, 28)).size());

        w->setEnabled(false);
        EXPECT_FALSE(w->isEnabled());
        if (nativeNow) {
            EXPECT_FALSE(IsWindowEnabled(hwndOf(w)));
        }
        w->setEnabled(true);
        EXPECT_TRUE(w->isEnabled());
        if (nativeNow) {
            EXPECT_TRUE(IsWindowEnabled(hwndOf(w)));
        }

        w->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(w->hasFocus());

        // The ampersand must come back untouched, as text() gives the raw caption. Kinds that hold
        // no text answer with an empty string, and the table says so separately for each look.
        w->setText(s3String("Ka&sse"));
        const bool kept = nativeNow ? kind.textNative : kind.textQt;
        EXPECT_EQ(w->text(), kept ? s3String("Ka&sse") : s3String());

        w->setFont(font);
        if (!nativeNow) {
            EXPECT_EQ(w->qWidget()->font().pointSize(), 15);
        } else if (kind.nativeFont) {
            // Compares handles, not font properties: the control must hold the very HFONT that the
            // font object gives out.
            EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(hwndOf(w), WM_GETFONT, 0, 0)), font.hfont());
        }

        w->setTextColor(QColor(10, 20, 30));
        w->setBackgroundColor(QColor(200, 210, 220));
        EXPECT_EQ(w->textColor(), QColor(10, 20, 30));
        EXPECT_EQ(w->backgroundColor(), QColor(200, 210, 220));

        w->hide();
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(w->isHidden());
        // Deleted before the next kind is made, so each one starts alone in the frame and cannot
        // meet the focus or area of the one before.
        delete w;
    }
}

// The expected rectangles are built from Win32 calls and fixed numbers, so the widget's own
// conversions between client, parent and screen coordinates are checked against the window system.
TEST(WidgetTemplate, NativeGeometryFollowsTheWindowRules)
{
    s3DocWindow* frame = makeFrame(Look::Native, QRect(100, 100, 420, 320));
    // The window system tells a top level's frame only once it is shown: place it again.
    frame->setFrameGeometry(QRect(100, 100, 420, 320));
    // GetClientRect has its left and top at zero, so right and bottom are the size. Only the
    // origin has to be turned into screen coordinates.
    POINT origin{0, 0};
    ClientToScreen(hwndOf(frame), &origin);
    RECT clientRect;
    GetClientRect(hwndOf(frame), &clientRect);
    const QRect client(origin.x, origin.y, clientRect.right, clientRect.bottom);
    auto* pane = new s3Pane(frame);
    auto* child = new s3Pane(pane);
    // The actual side is a function, so each geometry is asked for in its own round of the loop
    // and under its own trace text.
    struct Case
    {
        const char* what;
        std::function<QRect()> actual;
        QRect expected;
    };
    // Before the windows exist: what setGeometry keeps; move and resize of a
    // window not yet made only join the kept rectangle.
    pane->setGeometry(QRect(10, 20, 300, 200));
    // Together with the move that follows this leaves (7, 8, 40, 30): the move replaces the corner
    // and keeps the size. The grandchild case below expects that rectangle once the window exists.
    child->setGeometry(QRect(5, 6, 40, 30));
    child->move(QPoint(7, 8));
    // The parent's window is made first, since the child's window is to stand inside it.
    pane->create();
    child->create();
    EXPECT_TRUE(child->isHidden()) << "show before the window exists changes nothing";
    child->show();
    pane->show();
    // Base for the child's screen positions. Adding the child's 7 and 8 to the corner of the
    // window works because the pane has no border, so its window and client corners are the same.
    RECT paneOnScreen;
    GetWindowRect(hwndOf(pane), &paneOnScreen);
    const Case cases[] = {
        {"top level: client rectangle in screen coordinates", [&] { return frame->geometry(); }, client},
        {"top level: frame rectangle in screen coordinates", [&] { return frame->screenFrameGeometry(); },
         QRect(100, 100, 420, 320)},
        {"child: window rectangle in the parent's client coordinates", [&] { return pane->geometry(); }, QRect(10, 20, 300, 200)},
        {"grandchild: created where it was placed before", [&] { return child->geometry(); }, QRect(7, 8, 40, 30)},
        {"child: frame geometry in screen coordinates", [&] { return child->frameGeometry(); },
         QRect(paneOnScreen.left + 7, paneOnScreen.top + 8, 40, 30)},
        {"child: screen frame geometry is the frame geometry", [&] { return child->screenFrameGeometry(); },
         QRect(paneOnScreen.left + 7, paneOnScreen.top + 8, 40, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.actual(), c.expected);
    }

    // A hidden window waits with setGeometry until it is shown again.
    child->hide();
    child->setGeometry(QRect(50, 60, 70, 20));
    RECT r;
    GetWindowRect(hwndOf(child), &r);
    EXPECT_EQ(r.left - paneOnScreen.left, 7) << "not moved while hidden";
    child->show();
    // A RECT holds edges and not a size, so the edges are subtracted, and the pane's corner is
    // taken off to get back to parent coordinates.
    GetWindowRect(hwndOf(child), &r);
    EXPECT_EQ(QRect(r.left - paneOnScreen.left, r.top - paneOnScreen.top, r.right - r.left, r.bottom - r.top), QRect(50, 60, 70, 20));

    // A native top level is placed by its frame: resize and setGeometry are
    // programming errors, move acts.
    EXPECT_THROW(frame->resize(QSize(10, 10)), s3Exception);
    EXPECT_THROW(frame->setGeometry(QRect(0, 0, 10, 10)), s3Exception);
    // No window is made for this label; the size hint has to refuse even so.
    auto* label = new s3Widget<s3StaticTextKind>(pane);
    EXPECT_THROW(label->sizeHint(), s3Exception) << "a native joint has no size hint to give";
    EXPECT_EQ(pane->sizeHint(), QSize(0, 0)) << "a pane answers its own";
    // The point is the corner of the frame, caption included, and not that of the client area.
    frame->move(QPoint(150, 160));
    EXPECT_EQ(frame->screenFrameGeometry().topLeft(), QPoint(150, 160));
    delete frame;
}

// A widget's look follows from its parent's look and from its kind, and it is fixed once an input
// handler exists. The test goes through each of these in turn.
TEST(WidgetTemplate, TheLookRuleAndItsOneWayStreet)
{
    s3DocWindow* native = makeFrame(Look::Native);
    // Set before the children are made, because they take the colour over from their parent.
    native->setBackgroundColor(QColor(1, 2, 3));
    auto* pane = new s3Pane(native);
    EXPECT_TRUE(pane->isNativeWindows());
    EXPECT_EQ(pane->backgroundColor(), QColor(1, 2, 3)) << "a native child takes its parent's background";
    auto* line = new s3Widget<s3LineEditKind>(pane);
    EXPECT_FALSE(line->isNativeWindows()) << "a Qt-only kind stays a Qt widget under a native parent";
    EXPECT_EQ(line->backgroundColor(), QColor(1, 2, 3)) << "but takes the background";

    s3DocWindow* qt = makeFrame(Look::Qt);
    // A pane without a parent shows the kind's own default. The pane under the Qt frame must have
    // the same, which proves that the Qt look does not copy the parent's colour.
    const QColor own = s3Pane(nullptr).backgroundColor();
    auto* qtPane = new s3Pane(qt);
    EXPECT_FALSE(qtPane->isNativeWindows());
    EXPECT_EQ(qtPane->backgroundColor(), own);

    // The mode is settled before the input handler exists.
    auto* late = new s3Pane(qt);
    // The handler attaches itself to the widget it is given, so the pointer need not be kept. It
    // is destroyed together with the widget.
    new RecordingHandler(late);
    // EXPECT_THROW would only check the type. The message must also name the broken condition and
    // carry the German hint, so the exception is caught here.
    try {
        late->setNativeWindows();
        ADD_FAILURE() << "no assertion";
    } catch (const s3Exception& e) {
        EXPECT_TRUE(QString(e.what()).contains(QStringLiteral("m_inputHandler == nullptr")));
        EXPECT_TRUE(QString(e.what()).contains(QStringLiteral("setNativeWindows() darf nur aufgerufen werden,\nsolange es keinen InputHandler gibt")));
    }
    // The refused call must leave the look as it was.
    EXPECT_FALSE(late->isNativeWindows());
    auto* qtOnly = new s3Widget<s3SplitterKind>(qt);
    // For a kind that exists only in Qt the request is ignored without an exception, unlike the
    // call above that came too late.
    qtOnly->setNativeWindows();
    EXPECT_FALSE(qtOnly->isNativeWindows());
    delete native;
    delete qt;
}

// Two trees lie over each other here: Qt's tree of objects and the tree of s3IWidget parents. The
// test covers where they agree, where a Qt child is left out, and what happens when the second
// chain is cut.
TEST(WidgetTemplate, ChildrenAncestryAndDeletionFollowTheWidgetTree)
{
    s3DocWindow* frame = makeFrame(Look::Qt);
    auto* pane = new s3Pane(frame);
    auto* plain = new QLabel(pane); // a Qt child that is no widget of the system
    auto* a = new s3Pane(pane);
    auto* b = new s3Widget<s3LineEditKind>(pane);
    auto* deep = new s3Pane(a);
    // Lists direct children in the order they were made. The label is left out because it is no
    // s3IWidget, and the deeper pane because it belongs to another parent.
    EXPECT_EQ(pane->children(), (QVector<s3IWidget*>{a, b}));
    EXPECT_EQ(pane->firstChild(), a);
    EXPECT_EQ(b->firstChild(), nullptr);
    EXPECT_EQ(deep->topLevelIWidget(), frame);
    EXPECT_EQ(frame->topLevelIWidget(), frame);
    EXPECT_TRUE(frame->isAncestorOf(deep));
    EXPECT_TRUE(pane->isAncestorOf(deep));
    EXPECT_FALSE(deep->isAncestorOf(deep)) << "no widget is its own ancestor";
    EXPECT_FALSE(a->isAncestorOf(b));
    EXPECT_FALSE(a->isAncestorOf(nullptr));
    EXPECT_EQ(s3DocWindowOfWidget(deep), frame);
    EXPECT_EQ(s3IWidgetTraceText(nullptr), s3String("nullptr"));
    EXPECT_EQ(s3IWidgetTraceName(nullptr), s3String("nullptr"));
    EXPECT_EQ(s3IWidgetClassName(a), s3String("s3Pane"));
    EXPECT_EQ(s3IWidgetOf(plain), nullptr);
    // The cast hides the static type, so the widget has to be recognised from the object at run
    // time.
    EXPECT_EQ(s3IWidgetOf(static_cast<QObject*>(b)), b);

    // A chain that ends below a window: the window is found through Qt.
    auto* stray = new s3Pane(pane);
    stray->setParentIWidget(nullptr);
    EXPECT_EQ(s3DocWindowOfWidget(stray), frame);
    s3Pane outside(nullptr);
    EXPECT_EQ(s3DocWindowOfWidget(&outside), nullptr);

    // Asking for a handle never makes a plain Qt child a native Qt window.
    EXPECT_EQ(b->winId(), WId(0));
    // Qt's own winId() would create a window and set this attribute. A clear attribute shows that
    // asking for the handle had no such effect.
    EXPECT_FALSE(b->testAttribute(Qt::WA_NativeWindow));
    EXPECT_EQ(b->sysId(), s3String("0x00000000"));

    // A QPointer turns null when its object is destroyed, so the label can be checked after
    // deleteChildren without touching freed memory.
    QPointer<QLabel> keptLabel(plain);
    pane->deleteChildren();
    EXPECT_TRUE(pane->children().isEmpty());
    EXPECT_TRUE(keptLabel) << "Qt children that are no widgets of the system stay";
    delete frame;
}

// Sends the same click in both looks and checks where it arrives: as a window message at the
// handler in the native look, and not as a message at all in the Qt look.
TEST_P(WidgetTemplate, TheInputHandlerHooksIntoTheLookItWasMadeFor)
{
    makeFrame();
    auto* pane = new s3Pane(frame);
    pane->setGeometry(QRect(0, 0, 200, 100));
    pane->create();
    pane->show();
    // Made only after the pane has its look and its window, since the handler hooks into whichever
    // half is in use.
    auto* handler = new RecordingHandler(pane);
    EXPECT_EQ(pane->inputHandler(), handler);
    EXPECT_EQ(s3GetInputHandler(pane), handler);
    QTest::mouseClick(shownWidget(pane), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    if (native()) {
        EXPECT_NE(std::find(handler->messages.begin(), handler->messages.end(), WM_LBUTTONDOWN), handler->messages.end())
            << "the click reaches the handler as a message";
        EXPECT_EQ(static_cast<zWindow*>(pane)->handlerList().size(), 1);
    } else {
        EXPECT_TRUE(handler->messages.empty());
        // In the Qt look the handler asks for context menus as a signal, which is what this policy
        // stands for.
        EXPECT_EQ(pane->contextMenuPolicy(), Qt::CustomContextMenu);
        EXPECT_FALSE(pane->acceptDrops());
    }
    // The handler goes with the widget, its node before the native half.
    glob::testFlags()->insert(201);
    // Becomes null when the handler is destroyed, which shows that deleting the pane took the
    // handler along.
    QPointer<s3InputHandlerBase> watch(handler);
    EXPECT_NO_THROW(delete pane);
    // The flags are global, so this one is taken back for the tests that follow. EXPECT_NO_THROW
    // lets the test go on after a failure, so this line is still reached.
    glob::testFlags()->remove(201);
    EXPECT_FALSE(watch);
}

// The field keeps no switch of its own that the test would have to set: stopping and starting
// events on the frame changes the field's answer at once.
TEST(WidgetTemplate, UserEventsFollowTheDocumentWindow)
{
    s3DocWindow* frame = makeFrame(Look::Qt);
    auto* field = new s3Widget<s3LineEditKind>(frame);
    s3Pane outside(nullptr);
    EXPECT_TRUE(outside.eventsOn()) << "a widget outside any window takes events";
    EXPECT_TRUE(field->eventsOn());
    frame->stopEvents();
    EXPECT_FALSE(field->eventsOn());
    frame->startEvents(false);
    EXPECT_TRUE(field->eventsOn());
    delete frame;
}

namespace {

// Counts the calls of the read-only hook, so the test can tell a repeated call from a changed
// value.
class ReadOnlyPane : public s3Pane
{
public:
    using s3Pane::s3Pane;
    void readOnlyChanged() override { ++changes; }
    int changes = 0;
};

class ScreenModel : public s3EventModel
{
};

} // namespace

// A widget's answer depends on its input handler, on setReadOnly and on the screen mode of the
// model. Each pane below isolates one of these.
TEST(WidgetTemplate, ReadOnlyComesFromTheLayoutTheScreenModeAndTheServer)
{
    ReadOnlyPane bare(nullptr);
    EXPECT_TRUE(bare.isReadOnly()) << "a widget without handler takes no input";
    bare.setReadOnly(false);
    EXPECT_TRUE(bare.isReadOnly());
    // Without a handler, setReadOnly neither changes the answer nor calls the hook.
    EXPECT_EQ(bare.changes, 0);

    auto* model = new ScreenModel;
    auto* frame = new s3DocWindow(model);
    auto* field = new ReadOnlyPane(frame);
    new RecordingHandler(field);
    auto* fixed = new ReadOnlyPane(frame);
    // This argument makes the pane read-only from the start, without any setReadOnly. The next
    // handler leaves it off and sets the third one, which ties the pane to the screen mode.
    new RecordingHandler(fixed, true);
    auto* byMode = new ReadOnlyPane(frame);
    new RecordingHandler(byMode, false, true);

    EXPECT_FALSE(field->isReadOnly());
    field->setReadOnly(true);
    // The same value again, on purpose: the hook runs for each call and not only for a change, so
    // the count below is 2.
    field->setReadOnly(true);
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_EQ(field->changes, 2) << "told after every call";
    field->setReadOnly(false);
    EXPECT_FALSE(field->isReadOnly());
    EXPECT_TRUE(fixed->isReadOnly());
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        model->setScreenMode(mode);
        // Input is possible in modes 1 and 2 only. The widget is not told about the new mode; it
        // has to ask the model each time.
        EXPECT_EQ(byMode->isReadOnly(), mode != 1 && mode != 2);
    }
    delete frame;
}

namespace {

// Accepts paste and select all and nothing else, and writes down what it is told to perform. A
// refused operation therefore leaves the list empty.
class EditPane : public s3Pane
{
public:
    using s3Pane::s3Pane;
    bool isEditOperationEnabled(int op) override { return op == s3EditPaste || op == s3EditSelectAll; }
    void performEditOperation(int op) override { done.push_back(op); }
    bool mnemonicEnabled() const override { return true; }
    s3String text() const override { return caption; }
    std::vector<int> done;
    s3String caption;
};

// Stands for a widget whose edit actions belong to another one, such as a table with an open
// editor.
class Forwarding : public s3Pane
{
public:
    Forwarding(s3IWidget* parent, s3IWidget* target) : s3Pane(parent), m_target(target) {}
    s3IWidget* editTarget() override { return m_target; }

private:
    // Not owned. The target has to live at least as long as this pane, which the test ensures by
    // declaring the editor first.
    s3IWidget* m_target;
};

} // namespace

// An action name is turned into an operation number, the edit target is asked whether it takes
// that operation, and only then is it performed. The result tells the caller whether anything was
// done.
TEST(WidgetTemplate, EditActionsReachTheEditTargetWhenItTakesThem)
{
    EditPane editor(nullptr);
    Forwarding table(nullptr, &editor);
    s3Pane plain(nullptr);
    struct Case
    {
        s3IWidget* widget;
        const char* action;
        bool performed;
        int op;
    };
    // The first two names reach the editor as operations 3 and 5. The editor refuses the next two,
    // the last name for the table is no known action, and a plain pane or a null widget takes
    // nothing.
    const Case cases[] = {
        {&table, "EditPaste", true, 3},
        {&table, "EditSelectAll", true, 5},
        {&table, "EditCut", false, 0},
        {&table, "EditRedo", false, 0},
        {&table, "EditNothing", false, 0},
        {&plain, "EditPaste", false, 0},
        {nullptr, "EditPaste", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Cleared for each case, so an operation recorded earlier cannot make a later one pass.
        editor.done.clear();
        EXPECT_EQ(s3PerformEditAction(c.widget, s3String(c.action)), c.performed);
        EXPECT_EQ(editor.done, c.performed ? std::vector<int>{c.op} : std::vector<int>{});
    }
    for (int op = 0; op <= 8; ++op)
        EXPECT_FALSE(plain.isEditOperationEnabled(op)) << op;

    // Mnemonics only where the kind takes them; the last single ampersand wins.
    plain.setText(s3String("&Ok"));
    // The text has an ampersand, but a plain pane does not take mnemonics, so the answer is the
    // null character.
    EXPECT_EQ(plain.mnemonic(), QChar());
    // The doubled ampersand is an escaped one and marks no letter. That leaves S and C as
    // candidates, and the later one is taken.
    editor.caption = s3String("&Save && &Close");
    EXPECT_EQ(editor.mnemonic(), QChar('C'));
    EXPECT_FALSE(plain.click());
}

// Covers a pane's life with its model, from registration under a name to removal on deletion, and
// in between how size changes reach the grid, the signal and the virtual method. The method comes
// later in the native look than in the Qt look.
TEST_P(WidgetTemplate, PanesRegisterWithTheirModelAndReportSizeChanges)
{
    auto* model = new ScreenModel;
    // Built directly because this frame needs a model. Stored in the fixture, so teardown deletes
    // it.
    frame = new s3DocWindow(model, s3DocWindow::NormalWindow, 0, native());
    frame->setFrameGeometry(QRect(100, 100, 420, 320));
    frame->show();
    struct Pane : s3Pane
    {
        using s3Pane::s3Pane;
        void sizeChanged(int w, int h) override { sizes.push_back(QSize(w, h)); }
        std::vector<QSize> sizes;
    };
    auto* pane = new Pane(frame);
    EXPECT_EQ(pane->sizeHint(), QSize(0, 0)) << "a size hint never set is empty, not invalid";
    s3ChildInfo info;
    info.m_name = s3String("Kunden");
    // The model given here is where the pane registers itself. Without one the pane only takes the
    // name, as the end of the test shows.
    info.m_eventModel = model;
    pane->setChildInfo(info);
    EXPECT_EQ(pane->name(), s3String("Kunden"));
    s3ChildInfo* found = nullptr;
    // The pointer is used right after, so the test must stop if the pane was not found.
    ASSERT_TRUE(model->findChildByWidget(pane, found));
    EXPECT_EQ(found->m_win, pane);
    EXPECT_EQ(pane->childInfo()->m_itemId, -1);

    pane->setGridLayout(std::make_unique<GridLayout>());
    pane->create();
    pane->show();
    // Connected after show, and the pass counter is read at the same point, so both count only the
    // two changes below and can be compared.
    QSignalSpy spy(pane, &s3Pane::signalSizeChanged);
    const int passesBefore = pane->gridLayout()->passes();
    pane->setGeometry(QRect(0, 0, 50, 40));
    pane->setGeometry(QRect(0, 0, 60, 45));
    // A lower bound, as a look may report a size more than once. The last report has to carry the
    // final width.
    ASSERT_GE(spy.size(), 2);
    EXPECT_EQ(spy.last().at(0).toInt(), 60);
    EXPECT_EQ(pane->gridLayout()->passes() - passesBefore, spy.size()) << "the grid runs with every size change";
    if (native()) {
        EXPECT_TRUE(pane->sizes.empty()) << "queued in the native look";
        // Delivers the queued calls. By now the pane is 60 by 45, so the earlier size of 50 by 40
        // is never reported.
        QCoreApplication::processEvents();
        ASSERT_GE(pane->sizes.size(), 2u);
        for (const QSize& s : pane->sizes)
            EXPECT_EQ(s, QSize(60, 45)) << "each queued call reports the size when it runs";
    } else {
        ASSERT_GE(pane->sizes.size(), 2u);
        EXPECT_EQ(pane->sizes.back(), QSize(60, 45));
    }

    delete pane;
    EXPECT_FALSE(model->findChildByWidget(pane, found)) << "the pane leaves its model";
    s3Pane unnamed(nullptr);
    s3ChildInfo none;
    none.m_name = s3String("Ohne");
    unnamed.setChildInfo(none);
    EXPECT_EQ(unnamed.name(), s3String("Ohne")) << "named even without a model";
}

// Creation may be put off only for a widget that allows it, is not yet shown and is not stopped by
// a test flag. Each condition is broken once.
TEST(WidgetTemplate, DeferredCreationAndScrollBarsFollowTheirTestFlags)
{
    struct Field : s3Pane
    {
        using s3Pane::s3Pane;
        bool canDelayNativeCreation() const override { return true; }
    };
    Field field(nullptr);
    s3Pane pane(nullptr);
    EXPECT_TRUE(s3DeferWidgetCreation(&field));
    EXPECT_FALSE(s3DeferWidgetCreation(&pane)) << "only kinds that allow it";
    EXPECT_FALSE(s3DeferWidgetCreation(nullptr));
    glob::testFlags()->insert(253);
    EXPECT_FALSE(s3DeferWidgetCreation(&field));
    // Removed at once, so the next check fails to defer because the field is shown and not because
    // of the flag.
    glob::testFlags()->remove(253);
    field.show();
    EXPECT_FALSE(s3DeferWidgetCreation(&field)) << "a shown widget is made at once";

    EXPECT_TRUE(s3PaneUsesScrollBars());
    glob::testFlags()->insert(391);
    EXPECT_FALSE(s3PaneUsesScrollBars());
    glob::testFlags()->remove(391);
}

// A fresh pane has no layout record, so the first calls must cope with its absence. Later steps
// build on the record and on each other, and their order matters.
TEST(WidgetTemplate, LayoutDataStashAndTips)
{
    s3Pane w(nullptr);
    EXPECT_EQ(w.layoutData(), nullptr);
    EXPECT_FALSE(w.isStashed());
    EXPECT_FALSE(w.stash(s3String("Einkauf")));
    EXPECT_FALSE(w.doLayout(false));
    // Makes the record on the first call and marks it as excluded. The second call below must find
    // that one, or the scope set in between would be lost.
    w.excludeFromGridLayout();
    ASSERT_NE(w.layoutData(), nullptr);
    EXPECT_TRUE(w.layoutData()->exclude);
    s3GridData* record = w.layoutData();
    record->scope = s3String("Verkauf");
    w.excludeFromGridLayout();
    EXPECT_EQ(w.layoutData(), record) << "an existing record is kept";

    w.show();
    // The pane belongs to "Verkauf". A list without that word hides it, a list with it shows it
    // again, and the result tells whether anything changed. "Lager" therefore gives false, as the
    // pane is already hidden.
    EXPECT_TRUE(w.stash(s3String("Einkauf")));
    EXPECT_TRUE(w.isStashed());
    EXPECT_TRUE(w.isHidden());
    EXPECT_FALSE(w.stash(s3String("Lager")));
    EXPECT_TRUE(w.stash(s3String("Verkauf Lager")));
    EXPECT_FALSE(w.isHidden());

    // Filled beforehand, like the tip text below, so the test sees that the output is reset and
    // not just left alone when the answer is false.
    QRect r(1, 2, 3, 4);
    EXPECT_FALSE(w.tipRect(r));
    EXPECT_TRUE(r.isNull());
    s3String tip("x");
    EXPECT_FALSE(w.tipTextFromContent(tip));
    EXPECT_TRUE(tip.isEmpty());

    // Static, so the lambda can count without capturing anything.
    static int updates = 0;
    s3SetMandatoryIndicatorUpdate([](s3IWidget*) { ++updates; });
    EXPECT_TRUE(w.setMandatoryIndicatorOnNoteBookPage(true));
    EXPECT_FALSE(w.setMandatoryIndicatorOnNoteBookPage(true));
    // The second call set the value already held, so it returned false and caused no further
    // update.
    EXPECT_EQ(updates, 1);
    // The callback is global and must not stay set for later tests.
    s3SetMandatoryIndicatorUpdate(nullptr);
}

namespace {

// A native top level that records which events its Qt half receives.
class Closing : public s3Widget<s3FrameKind>
{
public:
    // There is no parent to take the look from, so it is asked for explicitly, and before
    // create(), which makes the window.
    Closing() : s3Widget<s3FrameKind>(nullptr)
    {
        setNativeWindows();
        create();
    }
    int closes = 0;
    std::vector<std::pair<QSize, QSize>> resizes;

protected:
    // Ignoring the event refuses the close, so the window stays visible and the test can go on
    // using it.
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        event->ignore();
    }
    void resizeEvent(QResizeEvent* event) override { resizes.emplace_back(event->oldSize(), event->size()); }
};

} // namespace

// Messages go straight to the native window, and the test looks at what the Qt half makes of them.
TEST(WidgetTemplate, TheNativeWindowTalksToTheQtHalf)
{
    Closing window;
    window.setFrameGeometry(QRect(50, 50, 200, 100));
    window.show();
    // SendMessageW returns only after the window has handled the message, so the counter can be
    // read on the next line.
    SendMessageW(hwndOf(&window), WM_CLOSE, 0, 0);
    EXPECT_EQ(window.closes, 1) << "closing the native frame asks the Qt half's close event";
    EXPECT_TRUE(window.isVisible());

    // Drops the events caused by placing and showing the window, so that the one message below
    // stands alone.
    window.resizes.clear();
    SendMessageW(hwndOf(&window), WM_SIZE, 0, 0);
    ASSERT_EQ(window.resizes.size(), 1u) << "a size message with the same size still reaches Qt";
    EXPECT_EQ(window.resizes[0].first, window.resizes[0].second);

    // Enabling follows the widget's own state, not a parent's.
    auto* pane = new s3Pane(&window);
    pane->create();
    window.setEnabled(false);
    // Disabled while its parent is disabled too. The pane must remember this for itself, or
    // enabling the window again would bring it back to life.
    pane->setEnabled(false);
    window.setEnabled(true);
    EXPECT_FALSE(pane->isEnabled()) << "a field disabled inside a disabled window stays disabled";
    EXPECT_FALSE(IsWindowEnabled(hwndOf(pane)));
}

namespace {

// A small entry form built through the interface; the look decides the kinds.
s3DocWindow* entryForm(Look look)
{
    const bool native = look == Look::Native;
    s3DocWindow* frame = makeFrame(look, QRect(60, 60, 360, 200));
    frame->setFrameGeometry(QRect(60, 60, 360, 200));
    frame->setWindowTitle(s3String("Kunde"));
    // Gives a control its rectangle, its caption and its visibility in that order. A null text
    // means that none is set, as for the combo box and the band, and the widget is returned for
    // callers that need it later.
    auto place = [](s3IWidget* w, const QRect& r, const char* text) {
        w->setGeometry(r);
        if (text)
            w->setText(s3String(text));
        w->show();
        return w;
    };
    place(makeJoint<s3StaticTextKind>(frame), QRect(12, 14, 80, 22), "Kunde:");
    s3IWidget* entry = nullptr;
    if (native) {
        // A native entry field draws its own border, as its widget class asks for one.
        auto* edit = new s3Widget<s3EditControlKind>(frame);
        // The style is settled before create() so that the window is made with the border. The
        // qualification is needed because QWidget has a style() and a setStyle() of its own.
        edit->zWindow::setStyle(edit->zWindow::style() | WS_BORDER);
        edit->create();
        entry = edit;
    } else {
        entry = makeQtOnly<s3LineEditKind>(frame);
    }
    place(entry, QRect(100, 12, 240, 24), "Meier & Co. KG");
    place(makeJoint<s3StaticTextKind>(frame), QRect(12, 46, 80, 22), "Ort:");
    auto* city = new s3Widget<s3ComboBoxKind>(frame);
    city->create();
    if (native) {
        city->addString(s3String("Bern"));
        city->addString(s3String("Zürich"));
        // Both halves have a method of this name, so the call says which is meant. Index 1 selects
        // the second town in either look.
        city->zComboBoxBase::setCurrentIndex(1);
    } else {
        city->addItems({QStringLiteral("Bern"), QStringLiteral("Zürich")});
        city->QComboBox::setCurrentIndex(1);
    }
    place(city, QRect(100, 44, 240, 24), nullptr);
    place(makeJoint<s3CheckBoxKind>(frame), QRect(100, 78, 200, 22), "Aktiv");
    // Covers the rows 112 to 115 over the whole width. The form's test samples a point in row 113,
    // so the two belong together.
    s3IWidget* band = place(makeJoint<s3PaneKind>(frame), QRect(0, 112, 360, 4), nullptr);
    band->setBackgroundColor(QColor(70, 110, 170));
    place(makeJoint<s3PushButtonKind>(frame), QRect(150, 130, 90, 28), "OK");
    place(makeJoint<s3PushButtonKind>(frame), QRect(250, 130, 90, 28), "Abbrechen");
    return frame;
}

} // namespace

// Builds the same form in both looks, lets the paint events run and checks one pixel and one text.
// The picture is saved only if a directory is given.
TEST_P(WidgetTemplate, AnEntryFormShowsItsFieldsWhereTheyWerePlaced)
{
    frame = entryForm(look());
    QWidget* screen = shownWidget(frame);
    QApplication::processEvents();
    const QImage image = screen->grab().toImage();
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    if (!dir.isEmpty())
        image.save(dir + QStringLiteral("/widgets_form.%1.png").arg(QLatin1String(lookName(look()))));
    // The coloured band is where it was put, in the client area of either look.
    POINT origin{0, 0};
    // Where the client area starts in the grabbed picture. It stays at zero in the Qt look; in the
    // native look it is the distance from the corner of the grabbed widget to the client origin,
    // both taken in screen coordinates.
    QPoint client(0, 0);
    if (native()) {
        ClientToScreen(hwndOf(frame), &origin);
        client = QPoint(origin.x, origin.y) - screen->mapToGlobal(QPoint(0, 0));
    }
    EXPECT_EQ(image.pixelColor(client + QPoint(180, 113)), QColor(70, 110, 170));
    // The first child is the first control the form made, its "Kunde:" label, so this also checks
    // the order of children.
    const s3IWidget* first = frame->firstChild();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), s3String("Kunde:"));
}

TEST_P(WidgetTemplate, TabLeavesTheFocusToTheWindowAndAPointFindsItsWidget)
{
    makeFrame();
    QApplication::setActiveWindow(shownWidget(frame)->window());
    // The numbers are positions in the shared table of kinds, so a kind inserted before them there
    // would change what this test uses.
    s3IWidget* first = widgetKinds()[native() ? 11 : 5].make(frame); // an entry field of the look
    s3IWidget* second = widgetKinds()[native() ? 11 : 5].make(frame);
    first->setGeometry(10, 10, 100, 24);
    second->setGeometry(10, 40, 100, 24);
    first->show();
    second->show();
    first->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(first->hasFocus());
    if (!native()) {
        // Qt's own Tab handling moves nothing: the document window decides.
        QTest::keyClick(first->qWidget(), Qt::Key_Tab);
        EXPECT_TRUE(first->hasFocus());
        // The answer true tells Qt that the key has been dealt with, while the focus stays where
        // it was.
        EXPECT_TRUE(first->focusNextPrevChild(true));
        EXPECT_TRUE(first->hasFocus());
    }
    // The second field starts at y 40 and the first ends before y 34, so a point five pixels
    // inside the second can belong to only one of them.
    const QPoint inside = shownWidget(second)->mapToGlobal(QPoint(5, 5));
    EXPECT_TRUE(second->isAtScreenPoint(s3Point(inside)));
    EXPECT_FALSE(first->isAtScreenPoint(s3Point(inside)));
}
