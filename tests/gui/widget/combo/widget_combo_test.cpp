// Combo boxes in both looks: items and their values, the search for a text,
// the keys and the wheel, and exactly one Selection event for a choice in the
// open list, driven by real keys and clicks.
#include "frame_support.h"

#include "widget/combo/s3combobox.h"
#include "widget/combo/s3comboboxlineedit.h"
#include "widget/combo/s3comboboxpopup.h"
#include "widget/combo/s3comboboxwin.h"
#include "widget/combo/s3combotext.h"
#include "widget/edit/s3lineeditwin.h"
#include "widget/s3widgetdataitem.h"

#include "event/s3inputhandlerbase.h"

#include <core/s3color.h>
#include <core/s3dbobjectdescriptor.h>
#include <core/s3themeconfig.h>

#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "../../../support/testsupport.h"

namespace {

// The list is static and shared by the whole program, so it still holds what an earlier test
// recorded. The fixture empties it in SetUp(), and a plain TEST that compares it has to clear it
// first.
std::vector<int>& events()
{
    static std::vector<int> list;
    return list;
}

// The screen's side: the events of the combo box as its window sends them.
class ComboEventModel : public s3EventModel
{
public:
    // Only the two event kinds compared here are recorded. Whatever else the window sends on the
    // way, such as events around focus, would otherwise break the exact comparisons of events()
    // with a list.
    void recvEvent(s3Event& event) override
    {
        if (event.type() == s3EventSelection || event.type() == s3EventReadOnlyEdited)
            events().push_back(event.type());
    }
};

// Each test of this fixture runs once per look. makeCombo(), box() and list() hide the difference,
// so a test body can be written once and asks native() only where the two looks have to behave
// differently.
class ComboTest : public ::testing::TestWithParam<Look>
{
public:
    void SetUp() override
    {
        events().clear();
        frame = makeBoundFrame(GetParam(), new ComboEventModel, QRect(100, 100, 420, 300));
    }
    void TearDown() override { delete frame; }
    bool native() const { return GetParam() == Look::Native; }

    s3ComboBox* makeCombo(const QStringList& items, bool editable = false, bool readOnly = false)
    {
        const QRect rect(10, 10, 200, 24);
        // Both classes take the same arguments in the same order: the fourth is editable and the
        // seventh is readOnly. The plain tests further down call these constructors directly with
        // the same positions.
        s3ComboBox* combo = native() ? new s3ComboBoxWin(frame, rect, 10, editable, false, nullptr, readOnly, false)
                                     : new s3ComboBox(frame, rect, 10, editable, false, nullptr, readOnly, false);
        combo->setItems(items);
        combo->show();
        return combo;
    }
    // The Qt widget that takes a person's keys and wheel for the box, and its open list.
    QComboBox* box(s3ComboBox* combo) const
    {
        // In the Qt look the combo box is itself the QComboBox. In the native look the control
        // that takes input sits behind the window handle and has to be looked up. The cast gives
        // null if that control is of another class.
        return native() ? qobject_cast<QComboBox*>(QControlFromWindow(hwndOf(combo))) : combo;
    }
    // While the list is open its keys go to this view and not to the box, so the steps open with a
    // key on box() and go on with keys on list().
    QAbstractItemView* list(s3ComboBox* combo) const { return box(combo)->view(); }
    static bool waitOpen(s3ComboBox* combo, bool open)
    {
        // The result tells whether the wanted state was reached, so callers put it into
        // ASSERT_TRUE before they send keys to a list that must be open.
        return waitFor([&] { return combo->isPopupVisible() == open; });
    }

    s3DocWindow* frame = nullptr;
};

// "Abc" stands before "Ab" on purpose: a search that took the first item starting with "Ab" would
// stop at row 0 and miss the exact match in row 1. "abc" in row 4 shows whether case counts, and
// "Köln" whether an umlaut survives.
const QStringList kItems = {QStringLiteral("Abc"), QStringLiteral("Ab"), QStringLiteral("Bonn"), QStringLiteral("Köln"),
                            QStringLiteral("abc")};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, ComboTest, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(ComboTest, ItemsAreReplacedAndATextFindsItsItemExactlyFirstThenByItsStart)
{
    s3ComboBox* combo = makeCombo({});
    EXPECT_EQ(combo->itemCount(), 0);
    EXPECT_EQ(combo->currentItem(), -1);
    combo->setItems(kItems);
    EXPECT_EQ(combo->itemCount(), 5);
    EXPECT_EQ(combo->currentItem(), -1) << "a new list has no current item";
    EXPECT_EQ(combo->itemTextAt(3), s3String("Köln"));

    struct Case
    {
        const char* text;
        int expected;
    };
    // "Ab" is exact in row 1 although row 0 also starts with it. "ab" has no exact match and finds
    // row 4 by its start, passing over "Abc" because case counts; "aB" therefore finds nothing.
    // The empty text would be the start of any item, yet it selects none.
    const Case cases[] = {{"Ab", 1}, {"Abc", 0}, {"Bo", 2}, {"ab", 4}, {"aB", -1}, {"", -1}, {"Zz", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from row 2, so an expected -1 proves that a failed search clears the
        // selection and does not just leave the old row.
        combo->setCurrentItem(2);
        combo->selectItemText(s3String(c.text));
        EXPECT_EQ(combo->currentItem(), c.expected);
    }
    // The server's value: new items first, then the value selects.
    s3WidgetDataItem data(QStringLiteral("Ulm"), QStringLiteral("Ort"), QColor(), QColor(), false, -1);
    // The column values become the items, here "Essen" in row 0 and "Ulm" in row 1. The first
    // constructor argument, "Ulm", is then looked up among them, which gives row 1. The old five
    // items are gone.
    data.appendColumnValue(QStringLiteral("Essen"));
    data.appendColumnValue(QStringLiteral("Ulm"));
    combo->setWidgetData(data);
    EXPECT_EQ(combo->itemCount(), 2);
    EXPECT_EQ(combo->currentItem(), 1);
    // The casts ask for the members of s3IWidget by name. The box is also a QWidget, which has a
    // toolTip() of its own.
    EXPECT_EQ(static_cast<s3IWidget*>(combo)->text(), s3String("Ulm"));
    EXPECT_EQ(static_cast<s3IWidget*>(combo)->toolTip(), s3String("Ort"));

    // Operation 2 is copy: performing it below puts the text of the current item on the clipboard.
    // Cut and paste are numbers 1 and 3.
    EXPECT_TRUE(combo->isEditOperationEnabled(2));
    EXPECT_FALSE(combo->isEditOperationEnabled(1)) << "cut is refused";
    EXPECT_FALSE(combo->isEditOperationEnabled(3)) << "paste is refused";
    combo->performEditOperation(2);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Ulm"));
    delete combo;
}

TEST_P(ComboTest, ValuesAndObjectsStayWithTheirItems)
{
    s3ComboBox* combo = makeCombo({});
    combo->insertItemAt(0, s3String("Meier"), s3String("K1"));
    combo->insertItemAt(1, s3String("Albers"), s3String());
    // Inserting at row 0 pushes the others down, so the rows are now Zander, Meier, Albers. The
    // values have to move along: K3, K1 and none. Values kept by row number alone would give K1 to
    // Zander.
    combo->insertItemAt(0, s3String("Zander"), s3String("K3"));
    EXPECT_EQ(combo->itemValueAt(0), s3String("K3"));
    EXPECT_EQ(combo->itemValueAt(1), s3String("K1"));
    EXPECT_EQ(combo->itemValueAt(2), s3String()) << "an empty value stores nothing";
    // Row -1 is what currentItem() gives when nothing is selected, so asking for its value must
    // answer an empty text and not fail.
    EXPECT_EQ(combo->itemValueAt(-1), s3String());
    // Removal is the opposite shift: Meier moves from row 1 to row 0 and has to bring K1 along.
    combo->removeItemAt(0);
    EXPECT_EQ(combo->itemTextAt(0), s3String("Meier"));
    EXPECT_EQ(combo->itemValueAt(0), s3String("K1"));

    // Objects go to the top, below an empty first entry that then loses the
    // same object further down.
    combo->setItems({QString(), QStringLiteral("4711 Meier Bonn"), QStringLiteral("815 Albers Ulm")});
    const s3DbObjectDescriptor albers(s3String("815 Albers Ulm"), s3String());
    // The rows were empty, 4711, 815. The object goes in at row 1, below the empty entry, and its
    // old row further down is dropped, which leaves empty, 815, 4711. The count stays at 3 and the
    // new row 1 is current.
    combo->insertDbObjectDescriptorItem(albers);
    EXPECT_EQ(combo->itemCount(), 3);
    EXPECT_EQ(combo->currentItem(), 1);
    EXPECT_EQ(combo->itemTextAt(1), s3String("815 Albers Ulm"));
    EXPECT_EQ(combo->itemTextAt(2), s3String("4711 Meier Bonn"));
    combo->setItems({QStringLiteral("4711 Meier Bonn")});
    // With no empty entry on top the object goes to row 0 itself and becomes current. The one item
    // that was there moves to row 1, so the count grows from 1 to 2.
    combo->insertDbObjectDescriptorItem(albers);
    EXPECT_EQ(combo->itemCount(), 2) << "without an empty first entry nothing is removed";
    EXPECT_EQ(combo->currentItem(), 0);

    // The object on top named again (each update of its screen names it) is
    // selected where it is, with or without an empty first entry.
    for (const QStringList& items : {QStringList{QString(), QStringLiteral("815 Albers Ulm"), QStringLiteral("4711 Meier Bonn")},
                                     QStringList{QStringLiteral("815 Albers Ulm"), QStringLiteral("4711 Meier Bonn")}}) {
        SCOPED_TRACE(items.join(QLatin1Char('|')).toStdString());
        combo->setItems(items);
        // The last row is made current first, so the object has to be selected by the call. In
        // both lists the object stands just before the last row: row 1 of three, or row 0 of two.
        combo->setCurrentItem(items.size() - 1);
        combo->insertDbObjectDescriptorItem(albers);
        // The second call is the point of the loop: a call that inserted again without looking at
        // the top row would make the list grow with every update.
        combo->insertDbObjectDescriptorItem(albers);
        EXPECT_EQ(combo->itemCount(), items.size());
        EXPECT_EQ(combo->currentItem(), items.size() - 2);
        EXPECT_EQ(combo->itemTextAt(items.size() - 2), s3String("815 Albers Ulm"));
    }
    delete combo;
}

TEST_P(ComboTest, AChoiceInTheOpenListIsOneSelectionEventWhenItCloses)
{
    s3ComboBox* combo = makeCombo(kItems);
    combo->setCurrentItem(1);
    static_cast<s3IWidget*>(combo)->setFocus(Qt::OtherFocusReason);
    // The focus may arrive only while events are processed, so the test waits for it and does not
    // check once.
    ASSERT_TRUE(waitFor([&] { return box(combo)->hasFocus(); }));

    // A step starts with row 1 selected and no events recorded. act() plays the user, expected
    // lists the events in order, and current is the row that must be selected once the list has
    // closed.
    struct Step
    {
        const char* name;
        std::function<void()> act;
        std::vector<int> expected;
        int current;
    };
    const std::vector<Step> steps = {
        {"F4 opens, two Downs and Return choose once",
         [&] {
             QTest::keyClick(box(combo), Qt::Key_F4);
             // A failing ASSERT inside the lambda leaves only the lambda. The loop still runs its
             // checks for this step and goes on with the next one.
             ASSERT_TRUE(waitOpen(combo, true));
             // From row 1 the two Downs pass row 2 and stop at row 3. Only Return decides, so
             // there must be one event, and none for the row passed on the way.
             QTest::keyClick(list(combo), Qt::Key_Down);
             QTest::keyClick(list(combo), Qt::Key_Down);
             QTest::keyClick(list(combo), Qt::Key_Return);
         },
         {s3EventSelection},
         3},
        {"Escape in the open list puts the item back and tells nothing",
         [&] {
             QTest::keyClick(box(combo), Qt::Key_F4);
             ASSERT_TRUE(waitOpen(combo, true));
             // Down has already moved the mark to row 2 when Escape comes, so row 1 at the end
             // shows that the choice was taken back.
             QTest::keyClick(list(combo), Qt::Key_Down);
             QTest::keyClick(list(combo), Qt::Key_Escape);
         },
         {},
         1},
        {"a click on a row chooses it",
         [&] {
             // In the native look the step ends without acting. That is why its expectations below
             // depend on native(): no event, and still row 1.
             if (native())
                 return; // the native control's own test clicks its rows
             combo->showPopup();
             ASSERT_TRUE(waitOpen(combo, true));
             QAbstractItemView* view = list(combo);
             // visualRect() is measured in the viewport, so the click has to go to the viewport
             // and not to the view around it. Row 4 is the last item, "abc".
             QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(view->model()->index(4, 0)).center());
         },
         native() ? std::vector<int>() : std::vector<int>{s3EventSelection},
         native() ? 1 : 4},
        {"Alt+Down opens, Pause closes the list without a choice",
         [&] {
             QTest::keyClick(box(combo), Qt::Key_Down, Qt::AltModifier);
             ASSERT_TRUE(waitOpen(combo, true));
             QTest::keyClick(list(combo), Qt::Key_Pause);
         },
         {},
         1},
        {"Up on the closed box steps at once", [&] { QTest::keyClick(box(combo), Qt::Key_Up); }, {s3EventSelection}, 0},
        {"while the window takes no events a choice snaps back",
         [&] {
             // While events are stopped the list may or may not open on F4, hence the check before
             // the keys. Either way the box has to end on row 1 without an event.
             frame->stopEvents();
             QTest::keyClick(box(combo), Qt::Key_F4);
             if (combo->isPopupVisible()) {
                 QTest::keyClick(list(combo), Qt::Key_Down);
                 QTest::keyClick(list(combo), Qt::Key_Return);
             }
             // Events are let through again before the loop makes its checks, so a Selection event
             // held back or sent late would be recorded and fail the step.
             frame->startEvents(true);
         },
         {},
         1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        combo->setCurrentItem(1);
        // The list is emptied after the row was reset, so nothing the reset itself might send is
        // counted as the user's choice.
        events().clear();
        step.act();
        EXPECT_TRUE(waitOpen(combo, false));
        // One more pass over the pending events. A second Selection event that was only queued
        // would otherwise arrive after the comparison and go unnoticed.
        QTest::qWait(0);
        EXPECT_EQ(events(), step.expected);
        EXPECT_EQ(combo->currentItem(), step.current);
    }
    delete combo;
}

TEST_P(ComboTest, TheWheelChangesNothingUnlessTheBoxHasTheFocus)
{
    s3ComboBox* combo = makeCombo(kItems);
    combo->setCurrentItem(2);
    // Another widget must hold the focus. Having the parent from shownWidget(frame), the line edit
    // is deleted along with it.
    QWidget* other = new QLineEdit(shownWidget(frame));
    other->setGeometry(10, 100, 100, 24);
    other->show();
    other->setFocus();
    ASSERT_TRUE(waitFor([&] { return other->hasFocus(); }));
    // A delta of 120 is one notch of a common wheel; negative turns towards the user. The event
    // goes straight to the widget, so the place of the real mouse pointer has no influence.
    const auto wheel = [&](int delta) {
        QWidget* target = box(combo);
        const QPoint pos = target->rect().center();
        QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    wheel(-120);
    wheel(120);
    EXPECT_EQ(combo->currentItem(), 2);
    EXPECT_FALSE(combo->isPopupVisible());
    // A notch down and a notch up would also end on row 2, so the row alone proves little. The
    // empty event list shows that no step was taken in between. Setting row 2 by the program
    // counts here too, and it must not send a Selection event either.
    EXPECT_TRUE(events().empty());
    if (!native()) {
        // Focused, the wheel towards the user opens the list.
        combo->QWidget::setFocus();
        ASSERT_TRUE(waitFor([&] { return combo->hasFocus(); }));
        wheel(-120);
        EXPECT_TRUE(waitOpen(combo, true));
        combo->hidePopup();
    }
    delete combo;
}

TEST(ComboBoxQt, AReadOnlyBoxTakesNoKeysButTellsTypedOnes)
{
    // There is no fixture here to empty the shared list, so the test does it before it makes its
    // frame.
    events().clear();
    s3DocWindow* frame = makeBoundFrame(Look::Qt, new ComboEventModel);
    auto* combo = new s3ComboBox(frame, QRect(10, 10, 200, 24), 10, false, false, nullptr, true, false);
    combo->setItems(kItems);
    combo->setCurrentItem(1);
    combo->show();
    QTest::keyClick(combo, Qt::Key_Shift);
    EXPECT_TRUE(events().empty()) << "Shift alone is no edit";
    // In an ordinary closed QComboBox, typing B would jump to "Bonn" in row 2. Here the key only
    // reports the attempt, and row 1 has to stay.
    QTest::keyClick(combo, Qt::Key_B);
    QTest::keyClick(combo, Qt::Key_Delete);
    EXPECT_TRUE(waitFor([] { return events().size() == 2; }));
    // Three keys were pressed but two events are expected: one for B, one for Delete, none for
    // Shift.
    EXPECT_EQ(events(), std::vector<int>(2, s3EventReadOnlyEdited));
    EXPECT_EQ(combo->currentItem(), 1);
    // The read-only state also has to hold when the program asks for the list, not only for keys.
    combo->showPopup();
    EXPECT_FALSE(combo->isPopupVisible());
    delete frame;
}

TEST(ComboBoxQt, AnEditableBoxKnowsWhetherItsTextWasTypedOrChosen)
{
    s3DocWindow* frame = makeBoundFrame(Look::Qt, new ComboEventModel);
    auto* combo = new s3ComboBox(frame, QRect(10, 10, 200, 24), 10, true, false, nullptr, false, false);
    combo->setItems(kItems);
    combo->show();
    s3ComboBoxLineEdit* edit = combo->comboLineEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(combo->acceptsTabFocus()) << "the line edit takes the Tab focus";
    QTest::keyClicks(edit, QStringLiteral("Ul"));
    EXPECT_FALSE(edit->isTextSetByComboBox());
    // The first argument, the value, is a null text, and only the item list is new. Compare the
    // earlier test with "Ulm" as value, where the reload also selects. Here "Ulm" is in the list
    // and starts with the typed "Ul", and still nothing may be completed.
    s3WidgetDataItem reload(QString(), QString(), QColor(), QColor(), false, -1);
    reload.appendColumnValue(QStringLiteral("Bonn"));
    reload.appendColumnValue(QStringLiteral("Ulm"));
    combo->setWidgetData(reload);
    EXPECT_EQ(edit->text(), QStringLiteral("Ul")) << "a new list keeps what the user typed";
    EXPECT_EQ(combo->itemCount(), 2);
    combo->setItems(kItems);
    // "Bo" finds "Bonn" by its start. The box then writes the text into its line edit, which is
    // what isTextSetByComboBox() reports.
    combo->selectItemText(s3String("Bo"));
    EXPECT_EQ(combo->currentItem(), 2);
    EXPECT_TRUE(edit->isTextSetByComboBox());
    // The text changes from "Bonn" to "Ulm" without the box doing it, so the mark has to fall.
    edit->setTextIfChanged(s3String("Ulm"));
    EXPECT_FALSE(edit->isTextSetByComboBox());
    // No item fits, so the current row becomes -1, but the text is shown all the same. The native
    // box behaves differently: there an unknown text leaves the line edit as it was.
    combo->selectItemText(s3String("Xanten"));
    EXPECT_EQ(combo->currentItem(), -1);
    EXPECT_EQ(edit->text(), QStringLiteral("Xanten")) << "an unknown text shows as typed";
    delete frame;
}

TEST(ComboBoxQt, ThePopupIsAsWideAsItsColumnsAndHasFourForObjects)
{
    s3DocWindow* frame = makeBoundFrame(Look::Qt, new ComboEventModel);
    auto* combo = new s3ComboBox(frame, QRect(10, 10, 120, 24), 30, false, false, nullptr, false, false);
    s3ComboBoxPopup* popup = combo->popup();
    // A popup made without a combo box has no columns to work on; it answers -1 and must not
    // crash.
    EXPECT_EQ(s3ComboBoxPopup(nullptr).ensureColumnCount(4), -1);
    combo->setDescriptorColumns();
    EXPECT_EQ(combo->model()->columnCount(), 4);
    // The four columns are there already through setDescriptorColumns(), and asking for them again
    // answers 0.
    EXPECT_EQ(popup->ensureColumnCount(4), 0);
    QStringList items;
    for (int i = 0; i < 40; ++i)
        items << QStringLiteral("%1 Kunde Ort%2").arg(1000 + i).arg(i);
    // The loop fills rows 0 to 39, so this text lands in row 40. It is not split into columns but
    // spans the row from the first one.
    items << QStringLiteral("kein Objekt");
    combo->setItems(items);
    // An object's text is split for display, for example into "1003" in column 0 and "Ort3" in
    // column 2, yet itemTextAt() has to give back the whole text.
    EXPECT_EQ(combo->itemTextAt(3), s3String("1003 Kunde Ort3"));
    EXPECT_EQ(combo->model()->index(3, 0).data().toString(), QStringLiteral("1003"));
    EXPECT_EQ(combo->model()->index(3, 2).data().toString(), QStringLiteral("Ort3"));
    EXPECT_TRUE(popup->isFirstColumnSpanned(40, QModelIndex()));
    // The search by the start works on split rows too: "1005" is the beginning of "1005 Kunde
    // Ort5" in row 5.
    combo->selectItemText(s3String("1005"));
    EXPECT_EQ(combo->currentItem(), 5);
    combo->show();
    combo->showPopup();
    ASSERT_TRUE(waitFor([&] { return combo->isPopupVisible(); }));
    EXPECT_GT(popup->minimumWidth(), popup->columnWidth(0) + popup->columnWidth(1)) << "with the scroll bar";
    combo->hidePopup();
    delete frame;
}

TEST(ComboBoxNative, TheDroppedListWidensForLongTextsAndTextAsValueComparesTheData)
{
    s3DocWindow* frame = makeBoundFrame(Look::Native, new ComboEventModel);
    auto* combo = new s3ComboBoxWin(frame, QRect(10, 10, 80, 24), 10, false, false, nullptr, false, false);
    combo->show();
    const HWND hwnd = hwndOf(combo);
    combo->setItems({QStringLiteral("A"), QStringLiteral("B")});
    // The list is opened and closed before its width is read, so a width that is worked out while
    // opening is already in force. The same is done for the long text below.
    combo->showPopup();
    combo->hidePopup();
    EXPECT_LE(SendMessageW(hwnd, CB_GETDROPPEDWIDTH, 0, 0), 80) << "narrow texts leave the list as wide as the box";
    combo->setItems({QStringLiteral("A very long name of a customer in a far away town")});
    combo->showPopup();
    combo->hidePopup();
    const LRESULT wide = SendMessageW(hwnd, CB_GETDROPPEDWIDTH, 0, 0);
    EXPECT_GT(wide, 80);
    RECT r;
    GetWindowRect(hwnd, &r);
    // QRect::right() is the last pixel inside the area, while the edge of a RECT is the first one
    // outside it. The added 1 makes the two comparable.
    EXPECT_LE(r.left + wide, QApplication::primaryScreen()->availableGeometry().right() + 1);

    EXPECT_FALSE(combo->setTextAsValue(true));
    combo->clearItems();
    // With the text serving as value, the value passed in is dropped: the item answers "Bonn" and
    // not "ignored". The search by the start has to work in this mode as well.
    combo->insertItemAt(0, s3String("Bonn"), s3String("ignored"));
    EXPECT_EQ(combo->itemValueAt(0), s3String("Bonn"));
    combo->selectItemText(s3String("Bo"));
    EXPECT_EQ(combo->currentItem(), 0);
    EXPECT_EQ(static_cast<s3IWidget*>(combo)->text(), s3String("Bonn"));
    EXPECT_EQ(SendMessageW(hwnd, WM_COPY, 0, 0), 1);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Bonn"));
    delete frame;
}

TEST(ComboBoxNative, AnEditableBoxTypesIntoItsLineEditAndAChoiceFillsIt)
{
    events().clear();
    s3DocWindow* frame = makeBoundFrame(Look::Native, new ComboEventModel);
    auto* combo = new s3ComboBoxWin(frame, QRect(10, 10, 200, 24), 10, true, false, nullptr, false, false);
    combo->setItems(kItems);
    combo->show();
    s3LineEditWin* edit = combo->overlayLineEdit();
    ASSERT_NE(edit, nullptr);
    // An editable box lays a line edit over itself and has no text field. A read-only box does the
    // reverse, as the next test shows.
    EXPECT_EQ(combo->overlayText(), nullptr);
    const HWND boxWindow = hwndOf(combo);
    const HWND line = hwndOf(edit);
    // The line edit is a child window of the box, whereas the text field of a read-only box is its
    // sibling.
    EXPECT_EQ(GetParent(line), boxWindow);
    EXPECT_FALSE(GetWindowLongPtrW(line, GWL_STYLE) & WS_BORDER) << "the line edit lies borderless in the box";
    RECT boxRect;
    RECT lineRect;
    GetWindowRect(boxWindow, &boxRect);
    GetWindowRect(line, &lineRect);
    EXPECT_GT(lineRect.left, boxRect.left);
    EXPECT_LE(lineRect.right, boxRect.right - GetSystemMetrics(SM_CXVSCROLL)) << "the arrow stays free";
    EXPECT_LE(lineRect.bottom, boxRect.bottom);

    static_cast<s3IWidget*>(combo)->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return GetFocus() == line; })) << "the box hands its focus to the line edit";
    // Typed keys go to the control behind the line edit's window, mouse clicks on the arrow to the
    // control behind the box, and keys in the open list to that control's view.
    QWidget* typing = QControlFromWindow(line);
    auto* control = qobject_cast<QComboBox*>(QControlFromWindow(boxWindow));
    QAbstractItemView* list = control->view();
    const auto waitOpen = [&](bool open) { return waitFor([&] { return combo->isPopupVisible() == open; }); };
    const auto shown = [&] { return static_cast<s3IWidget*>(edit)->text(); };

    // The loop enters typed into an emptied line edit and then runs act(). text and current are
    // checked separately, because typed text and selected row can differ here.
    struct Step
    {
        const char* name;
        const char* typed;
        std::function<void()> act;
        std::vector<int> expected;
        const char* text;
        int current;
    };
    const std::vector<Step> steps = {
        {"typing stays in the line edit", "Ul", [] {}, {}, "Ul", -1},
        {"F4 in the line edit opens the list; a choice fills the line edit once",
         "Ul",
         [&] {
             QTest::keyClick(typing, Qt::Key_F4);
             ASSERT_TRUE(waitOpen(true));
             // No row is current when the list opens, so the first Down reaches row 0 and the
             // second row 1. Return then replaces the typed "Ul" with "Ab".
             QTest::keyClick(list, Qt::Key_Down);
             QTest::keyClick(list, Qt::Key_Down);
             QTest::keyClick(list, Qt::Key_Return);
         },
         {s3EventSelection},
         "Ab",
         1},
        {"a cancelled list leaves the typed text",
         "Xy",
         [&] {
             QTest::keyClick(typing, Qt::Key_Down, Qt::AltModifier);
             ASSERT_TRUE(waitOpen(true));
             QTest::keyClick(list, Qt::Key_Down);
             QTest::keyClick(list, Qt::Key_Escape);
         },
         {},
         "Xy",
         -1},
        {"a click on the arrow opens the list and keeps the line edit's focus",
         "Ko",
         [&] {
             // The point lies 6 pixels from the right edge, on the strip for the arrow that the
             // line edit leaves free.
             QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(control->width() - 6, 8));
             ASSERT_TRUE(waitOpen(true));
             QTest::keyClick(list, Qt::Key_Escape);
         },
         {},
         "Ko",
         -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        combo->setCurrentItem(-1);
        // Typing adds to the text that is there, so the line edit is emptied first. Clearing the
        // events comes after both resets, so only the user's part of the step is recorded.
        static_cast<s3IWidget*>(edit)->setText(s3String());
        events().clear();
        QTest::keyClicks(typing, QString::fromLatin1(step.typed));
        step.act();
        EXPECT_TRUE(waitOpen(false));
        // Opening the list may move the focus away, so each step waits until it is back. The next
        // step's typing depends on it.
        EXPECT_TRUE(waitFor([&] { return GetFocus() == line; })) << "the focus comes back to the line edit";
        EXPECT_EQ(events(), step.expected);
        EXPECT_EQ(shown(), s3String(step.text));
        EXPECT_EQ(combo->currentItem(), step.current);
    }

    // The server's value shows in the line edit when it names an item; an
    // unknown one leaves the line edit as it is.
    combo->selectItemText(s3String("Bo"));
    // The full text of the item found appears, not the "Bo" that was searched for.
    EXPECT_EQ(shown(), s3String("Bonn"));
    EXPECT_FALSE(edit->inputHandler()->changed()) << "a value the program chose is no change of the user's";
    combo->selectItemText(s3String("Zz"));
    EXPECT_EQ(combo->currentItem(), -1);
    EXPECT_EQ(shown(), s3String("Bonn"));
    delete frame;
}

TEST(ComboBoxNative, AReadOnlyBoxShowsItsTextFieldThatTakesTheFocusCopiesAndRefusesKeys)
{
    events().clear();
    s3DocWindow* frame = makeBoundFrame(Look::Native, new ComboEventModel);
    auto* combo = new s3ComboBoxWin(frame, QRect(10, 10, 200, 24), 10, false, false, nullptr, false, false);
    combo->setItems(kItems);
    combo->setCurrentItem(3);
    combo->show();
    // The box was made changeable and switches to read-only while it is on the screen, so the text
    // field has to come up at that moment.
    static_cast<s3IWidget*>(combo)->setReadOnly(true);
    s3ComboText* field = combo->overlayText();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(combo->overlayLineEdit(), nullptr);
    const HWND text = hwndOf(field);
    EXPECT_EQ(GetParent(text), GetParent(hwndOf(combo))) << "the field is the box's sibling";
    ASSERT_TRUE(waitFor([&] { return IsWindowVisible(text) != FALSE; }));
    RECT boxRect;
    RECT textRect;
    GetWindowRect(hwndOf(combo), &boxRect);
    GetWindowRect(text, &textRect);
    EXPECT_GT(textRect.left, boxRect.left);
    EXPECT_GT(textRect.top, boxRect.top);
    EXPECT_LE(textRect.right, boxRect.right - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(static_cast<s3IWidget*>(field)->backgroundColor(), s3ThemeColor(colorFieldReadOnly));

    QTest::mouseClick(QWidgetFromWindow(text), Qt::LeftButton, Qt::NoModifier, QPoint(20, 6));
    ASSERT_TRUE(waitFor([&] { return GetFocus() == text; }));
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(static_cast<s3IWidget*>(field)->backgroundColor(), s3SysColor(COLOR_HIGHLIGHT)) << "the text shows highlighted";

    QWidget* keys = QWidgetFromWindow(text);
    QTest::keyClick(keys, Qt::Key_Shift);
    // Home would take an ordinary combo box to its first row. Here it neither reports an edit nor
    // moves away from row 3, which is checked after the last key.
    QTest::keyClick(keys, Qt::Key_Home);
    EXPECT_TRUE(events().empty()) << "Shift and Home alone are no edit";
    QTest::keyClick(keys, Qt::Key_B);
    QTest::keyClick(keys, Qt::Key_Delete);
    EXPECT_TRUE(waitFor([] { return events().size() == 2; }));
    EXPECT_EQ(events(), std::vector<int>(2, s3EventReadOnlyEdited));
    EXPECT_EQ(combo->currentItem(), 3);

    // The clipboard outlives a test. Emptying it makes sure that "Köln" comes from the copy below.
    QApplication::clipboard()->clear();
    EXPECT_EQ(SendMessageW(text, WM_COPY, 0, 0), 1);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Köln"));
    EXPECT_TRUE(field->isEditOperationEnabled(2));
    EXPECT_FALSE(field->isEditOperationEnabled(3));

    static_cast<s3IWidget*>(combo)->setReadOnly(false);
    EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(text); })) << "an editable box has no text field over it";
    // After the box is deleted the plain pointer may dangle. A QPointer turns null when its object
    // is destroyed, so it can be asked.
    QPointer<s3ComboText> alive(field);
    delete combo;
    EXPECT_TRUE(waitFor([&] {
        // An object handed to deleteLater() is not destroyed until its deferred delete is
        // delivered, and outside a running event loop that may not happen by itself. Sending these
        // events on each try lets the wait end.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return alive.isNull();
    })) << "the field goes with its box";
    delete frame;
}

TEST(ComboBoxNative, AReadOnlyBoxTakesTheFocusOnAClickAndReportsTheNextOneWithoutOpening)
{
    events().clear();
    s3DocWindow* frame = makeBoundFrame(Look::Native, new ComboEventModel);
    auto* combo = new s3ComboBoxWin(frame, QRect(10, 10, 200, 24), 10, false, false, nullptr, false, false);
    combo->setItems(kItems);
    combo->setCurrentItem(3);
    combo->show();
    static_cast<s3IWidget*>(combo)->setReadOnly(true);
    const HWND text = hwndOf(combo->overlayText());
    ASSERT_TRUE(waitFor([&] { return IsWindowVisible(text) != FALSE; }));
    QWidget* arrow = QControlFromWindow(hwndOf(combo));
    ASSERT_NE(arrow, nullptr);

    // The box is 200 by 24, so the point is 10 pixels from the right edge at half height, on the
    // arrow. The first click only hands the focus to the text field and reports nothing.
    QTest::mouseClick(arrow, Qt::LeftButton, Qt::NoModifier, QPoint(190, 12));
    ASSERT_TRUE(waitFor([&] { return GetFocus() == text; }));
    EXPECT_TRUE(events().empty());
    // The field now has the focus, so the same click counts as an attempt to edit: exactly one
    // event, with the list still closed and row 3 kept.
    QTest::mouseClick(arrow, Qt::LeftButton, Qt::NoModifier, QPoint(190, 12));
    EXPECT_TRUE(waitFor([] { return events().size() == 1; }));
    EXPECT_EQ(events(), std::vector<int>(1, s3EventReadOnlyEdited));
    EXPECT_FALSE(combo->isPopupVisible()) << "a read-only box never opens its list";
    EXPECT_EQ(combo->currentItem(), 3);
    delete frame;
}
