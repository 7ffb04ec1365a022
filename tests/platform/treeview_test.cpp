// The tree-view control: what it tells its parent, in which order, for the
// program's and the user's changes; vetoes; label editing and drags.
#include <platform/commctrl.h>
#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One notification as the parent heard it, cut down to what the tests compare. Items are named by
// their lParam, not by handle, so an expected list can be written out in advance:
// {TVN_SELCHANGEDW, TVC_BYMOUSE, 0, 2} says that the selection went from no item to Kunden.
struct Told
{
    UINT code;
    UINT action;
    LPARAM oldParam;
    LPARAM newParam;
    bool operator==(const Told& o) const
    {
        return code == o.code && action == o.action && oldParam == o.oldParam && newParam == o.newParam;
    }
};

// Lets gtest print a failed comparison of two lists. The code is shown as int because notification
// codes are negative numbers kept in an unsigned field: NM_CLICK prints as -2 instead of
// 4294967294.
std::ostream& operator<<(std::ostream& os, const Told& t)
{
    return os << "{" << int(t.code) << ", action " << t.action << ", old " << t.oldParam << ", new " << t.newParam << "}";
}

// In the order of arrival. The tests clear it before a step and compare the list afterwards, so an
// extra or missing notification fails as well as a wrong one.
std::vector<Told> g_told;
// 0 means no veto. The display question and the end of a label edit return before this is looked
// at, so it has no effect on them.
UINT g_veto = 0;           // the code to answer with 1
std::wstring g_editedText; // the text of the last TVN_ENDLABELEDITW
// SetUp does not reset this or the text above; both are written at each TVN_ENDLABELEDITW and so
// speak of the last edit that ended.
bool g_editCancelled = false;
// What an item leaves to its parent: the answers, and the masks asked.
std::wstring g_shownText = L"Gefragt";
int g_shownChildren = 1;
// One mask for each TVN_GETDISPINFOW, in order, so its size tells how many questions were put and
// each entry which fields one question covered.
std::vector<UINT> g_asked;

// The parent's side of the control. Display questions are answered from the globals and noted in
// g_asked; other notifications go to g_told, and the return value carries the veto. Messages other
// than WM_NOTIFY get the default handling.
LRESULT hostProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m != WM_NOTIFY)
        return DefWindowProcW(h, m, w, l);
    // The structures of these notifications begin with an NMHDR, so the code can be read first and
    // then decides which larger structure lParam may be cast to.
    const auto* hdr = reinterpret_cast<const NMHDR*>(l);
    const UINT code = hdr->code;
    if (code == TVN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMTVDISPINFOW*>(l);
        // Just the fields named in the mask are filled in. The text is handed over as a pointer
        // into g_shownText, which stays valid until a test assigns that string anew.
        g_asked.push_back(info->item.mask);
        if (info->item.mask & TVIF_TEXT)
            info->item.pszText = g_shownText.data();
        if (info->item.mask & TVIF_IMAGE)
            info->item.iImage = 5;
        if (info->item.mask & TVIF_SELECTEDIMAGE)
            info->item.iSelectedImage = 6;
        if (info->item.mask & TVIF_CHILDREN)
            info->item.cChildren = g_shownChildren;
        // Returning here keeps questions out of g_told: how often the control asks must not
        // disturb the lists of what it told.
        return 0;
    }
    // These codes come with an NMTREEVIEWW, which holds an old and a new item. A side that does
    // not apply is expected as 0: a deletion names its item as old, an expansion as new.
    if (code == TVN_SELCHANGINGW || code == TVN_SELCHANGEDW || code == TVN_ITEMEXPANDINGW || code == TVN_ITEMEXPANDEDW || code == TVN_DELETEITEMW || code == TVN_BEGINDRAGW) {
        const auto* tv = reinterpret_cast<const NMTREEVIEWW*>(l);
        g_told.push_back({code, tv->action, tv->itemOld.lParam, tv->itemNew.lParam});
    } else if (code == TVN_ENDLABELEDITW) {
        const auto* info = reinterpret_cast<const NMTVDISPINFOW*>(l);
        // A null text marks an edit given up. It has to be tested before the string is built,
        // since a std::wstring must not be made from a null pointer.
        g_editCancelled = info->item.pszText == nullptr;
        g_editedText = info->item.pszText ? info->item.pszText : L"";
        g_told.push_back({code, 0, info->item.lParam, 0});
        // TRUE accepts the new label. The edit test depends on it when it reads the renamed item
        // back from the control.
        return TRUE;
    } else if (code != TVN_GETINFOTIPW && code != NM_SETFOCUS && code != NM_KILLFOCUS) {
        // Info tips and focus changes are left out, so the exact lists hold whether or not a step
        // happens to move the focus.
        g_told.push_back({code, 0, 0, 0});
    }
    // For the changing and expanding questions 1 means refuse, 0 means go on.
    return code == g_veto ? 1 : 0;
}

// The class is registered once for the whole process, as a second registration under the same name
// would fail. If registering fails the flag stays false and the next call tries again.
HWND makeHost()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = hostProc;
        wc.lpszClassName = L"TreeHost";
        registered = RegisterClassW(&wc) != 0;
    }
    return CreateWindowExW(0, L"TreeHost", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
}

// Adds an item with just a text and a lParam; the mask leaves out images, state and child count.
// With TVI_LAST siblings stand in the order of the calls. The const_cast is there because the
// structure serves reading and writing alike.
HTREEITEM insert(HWND tree, HTREEITEM parent, const wchar_t* text, LPARAM param, HTREEITEM after = TVI_LAST)
{
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = const_cast<LPWSTR>(text);
    ins.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
}

// The item's label if textOnly is set, otherwise its whole row, in the tree's client coordinates.
// An empty QRect comes back when the control gives no rectangle.
QRect itemRect(HWND tree, HTREEITEM item, bool textOnly)
{
    RECT r{};
    // TVM_GETITEMRECT expects the item's handle in the first bytes of the very RECT it then fills.
    // Copying the bytes avoids writing a pointer through a RECT; on 64 bits it covers left and
    // top.
    std::memcpy(&r, &item, sizeof item);
    if (!SendMessageW(tree, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&r)))
        return QRect();
    // Right and bottom of a RECT lie just outside, so the differences are the size: left 10 and
    // right 110 give a width of 100.
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A Qt scroll area gets its mouse events on the viewport, not on itself, so clicks have to be
// aimed there; keys go to the control. Null if the control is no scroll area.
QWidget* viewportOf(HWND tree)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(QControlFromWindow(tree));
    return area ? area->viewport() : nullptr;
}

// Each test gets its own host and tree, while the recording globals are shared by the process and
// therefore set back in SetUp. The items' lParams 1 to 4 serve as their names in the expected
// lists.
class TreeViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_told.clear();
        g_veto = 0;
        g_asked.clear();
        g_shownText = L"Gefragt";
        g_shownChildren = 1;
        host = makeHost();
        // The button and root-line styles give the root folder a button to click left of its
        // label; TVS_EDITLABELS is what permits editing in place.
        tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS, 0, 0,
                               280, 280, host, reinterpret_cast<HMENU>(7), nullptr, nullptr);
        ASSERT_TRUE(tree);
        // Focus and key input need an active window; the click test checks GetFocus and then sends
        // a key.
        QApplication::setActiveWindow(QWidgetFromWindow(host));
        // Folder (1) with Kunden (2) and Lieferanten (3), then Einzeln (4).
        folder = insert(tree, TVI_ROOT, L"Ordner", 1);
        first = insert(tree, folder, L"Kunden", 2);
        second = insert(tree, folder, L"Lieferanten", 3);
        single = insert(tree, TVI_ROOT, L"Einzeln", 4);
        // Drops whatever building the tree told, so a test's first list starts with its own first
        // step.
        g_told.clear();
    }
    // The tree goes with its host. What it tells while dying still lands in g_told, which the next
    // SetUp empties.
    void TearDown() override { DestroyWindow(host); }

    HWND host = nullptr;
    HWND tree = nullptr;
    HTREEITEM folder = nullptr;
    HTREEITEM first = nullptr;
    HTREEITEM second = nullptr;
    HTREEITEM single = nullptr;
};

} // namespace

TEST_F(TreeViewTest, TheProgramsChangesAreAskedAndToldOnlyAsWindowsDoes)
{
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 4);
    // Selecting: asked, then told; a veto keeps the selection.
    EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(single)));
    // The old side is 0 because nothing was selected before; TVC_UNKNOWN marks a change made by
    // the program and not by mouse or key.
    EXPECT_EQ(g_told, (std::vector<Told>{{TVN_SELCHANGINGW, TVC_UNKNOWN, 0, 4}, {TVN_SELCHANGEDW, TVC_UNKNOWN, 0, 4}}));
    g_told.clear();
    g_veto = TVN_SELCHANGINGW;
    EXPECT_FALSE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(folder)));
    // The refused change leaves the caret on Einzeln, and the message itself reports FALSE.
    EXPECT_EQ(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0), reinterpret_cast<LRESULT>(single));
    g_veto = 0;

    // The first expansion by the program is told, later ones are not.
    g_told.clear();
    EXPECT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder)));
    EXPECT_EQ(g_told, (std::vector<Told>{{TVN_ITEMEXPANDINGW, TVE_EXPAND, 0, 1}, {TVN_ITEMEXPANDEDW, TVE_EXPAND, 0, 1}}));
    g_told.clear();
    SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(folder));
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder));
    EXPECT_TRUE(g_told.empty());
    TVITEMW state{};
    state.mask = TVIF_STATE | TVIF_CHILDREN;
    state.hItem = folder;
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&state)));
    EXPECT_TRUE(state.state & TVIS_EXPANDED);
    // The insert helper gives no child count, so this 1 is the control's own answer for a folder
    // holding two items.
    EXPECT_EQ(state.cChildren, 1);

    // Deleting the folder with the selection inside moves the selection to a
    // neighbour first, then tells every item gone, children first.
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(second));
    g_told.clear();
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(folder)));
    // The selection moves from Lieferanten (3) to Einzeln (4), the neighbour that survives, while
    // the old item still exists. Then the deletions follow: 2, 3 and last their folder 1. One of
    // the four items remains.
    EXPECT_EQ(g_told, (std::vector<Told>{{TVN_SELCHANGINGW, TVC_UNKNOWN, 3, 4},
                                         {TVN_SELCHANGEDW, TVC_UNKNOWN, 3, 4},
                                         {TVN_DELETEITEMW, 0, 2, 0},
                                         {TVN_DELETEITEMW, 0, 3, 0},
                                         {TVN_DELETEITEMW, 0, 1, 0}}));
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 1);
    // A handle of a deleted item finds nothing, ever.
    TVITEMW gone{};
    gone.mask = TVIF_PARAM;
    gone.hItem = first;
    EXPECT_FALSE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&gone)));
    EXPECT_EQ(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(folder)), 0);
    HTREEITEM fresh = insert(tree, TVI_ROOT, L"Neu", 5);
    // A new item must not get the handle of a deleted one; a program still holding the old handle
    // would otherwise reach a stranger.
    EXPECT_NE(fresh, folder);
    EXPECT_NE(fresh, first);
}

TEST_F(TreeViewTest, TheUsersClicksAndKeysAreAskedAndTold)
{
    // The children must be visible before they have a rectangle to click on.
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder));
    QWidget* view = viewportOf(tree);
    ASSERT_TRUE(view);
    g_told.clear();
    // A click on a label selects by mouse; the click itself is told on release.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, itemRect(tree, first, true).center());
    EXPECT_EQ(g_told, (std::vector<Told>{{TVN_SELCHANGINGW, TVC_BYMOUSE, 0, 2}, {TVN_SELCHANGEDW, TVC_BYMOUSE, 0, 2}, {NM_CLICK, 0, 0, 0}}));
    EXPECT_EQ(GetFocus(), tree);

    // Keys: told first, then the selection by keyboard.
    g_told.clear();
    QTest::keyClick(QControlFromWindow(tree), Qt::Key_Down);
    // Down goes from Kunden (2) to Lieferanten (3). The key entry has zeros because hostProc keeps
    // nothing but its code.
    EXPECT_EQ(g_told, (std::vector<Told>{{TVN_KEYDOWN, 0, 0, 0}, {TVN_SELCHANGINGW, TVC_BYKEYBOARD, 2, 3}, {TVN_SELCHANGEDW, TVC_BYKEYBOARD, 2, 3}}));

    // The user's collapse is always told, and a veto keeps the node open.
    g_told.clear();
    g_veto = TVN_ITEMEXPANDINGW;
    const QRect folderRow = itemRect(tree, folder, false);
    const QRect folderText = itemRect(tree, folder, true);
    // Ten pixels left of the label, at mid-height of the row, lies the expand button.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(folderText.left() - 10, folderRow.center().y()));
    // Asked but not told: after the veto no TVN_ITEMEXPANDEDW may follow. The collapse by double
    // click below also shows that the node stayed open.
    EXPECT_EQ(g_told, (std::vector<Told>{{TVN_ITEMEXPANDINGW, TVE_COLLAPSE, 0, 1}}));
    g_veto = 0;
    g_told.clear();
    // A double click on a node: told, then toggled.
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, folderText.center());
    // The double click includes a plain click that tells things of its own, so just the last three
    // entries are compared. The assertion keeps size() - 3 from wrapping around below zero.
    ASSERT_GE(g_told.size(), 3u);
    EXPECT_EQ(g_told[g_told.size() - 3].code, UINT(NM_DBLCLK));
    EXPECT_EQ(g_told[g_told.size() - 2], (Told{TVN_ITEMEXPANDINGW, TVE_COLLAPSE, 0, 1}));
    EXPECT_EQ(g_told.back(), (Told{TVN_ITEMEXPANDEDW, TVE_COLLAPSE, 0, 1}));
    // Collapsing moved the selection from the hidden child to the folder.
    EXPECT_EQ(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0), reinterpret_cast<LRESULT>(folder));
}

TEST_F(TreeViewTest, LabelsAreEditedInPlaceAndDragsStartWithTheirPicture)
{
    HWND edit = reinterpret_cast<HWND>(SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(single)));
    ASSERT_TRUE(edit);
    EXPECT_EQ(g_told.front().code, UINT(TVN_BEGINLABELEDITW));
    EXPECT_EQ(SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0), reinterpret_cast<LRESULT>(edit));
    SetWindowTextW(edit, L"Umbenannt");
    // Return sent straight to the edit control ends the edit and commits it; hostProc accepts the
    // text.
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(g_editCancelled);
    EXPECT_EQ(g_editedText, L"Umbenannt");
    wchar_t buffer[32] = {0};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = single;
    item.pszText = buffer;
    // Counted in characters, with room for the closing zero.
    item.cchTextMax = 32;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::wstring(buffer), L"Umbenannt");
    // Escape gives up the edit: the text stays.
    edit = reinterpret_cast<HWND>(SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(single)));
    SetWindowTextW(edit, L"Verworfen");
    SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(g_editCancelled);
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::wstring(buffer), L"Umbenannt");
    EXPECT_FALSE(IsWindow(edit));

    // A press on an item and a move beyond the drag distance begin a drag.
    QWidget* view = viewportOf(tree);
    const QPoint at = itemRect(tree, single, true).center();
    g_told.clear();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
    // Built by hand so that it carries the left button as held, which a drag needs. Twenty pixels
    // are beyond Qt's default drag distance of ten.
    QMouseEvent move(QEvent::MouseMove, at + QPoint(20, 0), view->mapToGlobal(at + QPoint(20, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at + QPoint(20, 0));
    ASSERT_FALSE(g_told.empty());
    // Searched for instead of compared as a list, because the press on the item may tell other
    // things before the drag begins.
    const auto drag = std::find_if(g_told.begin(), g_told.end(), [](const Told& t) { return t.code == TVN_BEGINDRAGW; });
    ASSERT_NE(drag, g_told.end());
    EXPECT_EQ(drag->newParam, 4);
    // The image list belongs to the caller, hence the ImageList_Destroy at the end. It holds a
    // single picture, and its width of more than 30 pixels shows that the label is drawn in it.
    HIMAGELIST picture = reinterpret_cast<HIMAGELIST>(SendMessageW(tree, TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(single)));
    ASSERT_TRUE(picture);
    int cx = 0;
    int cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(picture, &cx, &cy));
    EXPECT_GT(cx, 30);
    EXPECT_EQ(ImageList_GetImageCount(picture), 1);
    ImageList_Destroy(picture);
}

TEST_F(TreeViewTest, AnItemKeepsWhatGoesInWithItAndAsksItsParentForWhatItLeavesToIt)
{
    // The four fields an item can leave to its parent; also the exact mask expected when the
    // control asks for them in one go.
    constexpr UINT kShown = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    // Everything at insertion: kept, nothing asked.
    TVINSERTSTRUCTW ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = kShown | TVIF_STATE | TVIF_PARAM;
    ins.item.pszText = const_cast<LPWSTR>(L"Alles");
    ins.item.iImage = 3;
    ins.item.iSelectedImage = 4;
    ins.item.cChildren = 1;
    ins.item.state = TVIS_BOLD;
    ins.item.stateMask = TVIS_BOLD;
    ins.item.lParam = 9;
    const auto whole = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    // Left to the parent: text, both images and the child indicator.
    ins.item.pszText = LPSTR_TEXTCALLBACKW;
    // The structure is used again and just the fields changed here differ, so the second item is
    // bold too.
    ins.item.iImage = I_IMAGECALLBACK;
    ins.item.iSelectedImage = I_IMAGECALLBACK;
    ins.item.cChildren = I_CHILDRENCALLBACK;
    ins.item.lParam = 10;
    const auto asking = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    ASSERT_TRUE(whole && asking);
    EXPECT_TRUE(g_asked.empty()) << "insertion asks nothing";

    struct Case
    {
        HTREEITEM item;
        const wchar_t* text;
        int image, selectedImage, children;
        LPARAM param;
        std::vector<UINT> asked;
    };
    // The first item gives back its own 3, 4 and 1 without a question. The second shows hostProc's
    // 5 and 6 and g_shownChildren, after one question with the full mask; a question per field
    // would leave four entries.
    for (const Case& c : {Case{whole, L"Alles", 3, 4, 1, 9, {}}, Case{asking, L"Gefragt", 5, 6, 1, 10, {kShown}}}) {
        g_asked.clear();
        wchar_t buffer[32] = {0};
        TVITEMW item{};
        item.mask = kShown | TVIF_STATE | TVIF_PARAM;
        item.hItem = c.item;
        item.pszText = buffer;
        item.cchTextMax = 32;
        ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(std::wstring(buffer), c.text);
        EXPECT_EQ(item.iImage, c.image);
        EXPECT_EQ(item.iSelectedImage, c.selectedImage);
        EXPECT_EQ(item.cChildren, c.children);
        EXPECT_EQ(item.state & TVIS_BOLD, TVIS_BOLD);
        EXPECT_EQ(item.lParam, c.param);
        EXPECT_EQ(g_asked, c.asked) << "one question for all the fields left to the parent";
        // Handle and state alone ask nothing.
        g_asked.clear();
        item.mask = TVIF_STATE | TVIF_PARAM;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_TRUE(g_asked.empty());
    }

    // The parent's answer decides what is shown: the label's measured width
    // stays until the parent asks for a new painting, and painting asks again.
    const int shortWidth = itemRect(tree, asking, true).width();
    g_shownText = L"Ein viel laengerer gefragter Text";
    // The label was measured with the short text and keeps that width although the answer has
    // changed. After InvalidateRect it is measured anew, and 33 letters instead of 7 are more than
    // 50 pixels wider.
    EXPECT_EQ(itemRect(tree, asking, true).width(), shortWidth);
    InvalidateRect(tree, nullptr, FALSE);
    EXPECT_GT(itemRect(tree, asking, true).width(), shortWidth + 50);
    g_asked.clear();
    // Grabbing paints at once, so the questions are in g_asked without running the event loop.
    viewportOf(tree)->grab();
    EXPECT_NE(std::find(g_asked.begin(), g_asked.end(), kShown), g_asked.end());
    // Without children and with the parent saying none, there is nothing to
    // expand, and nothing is told.
    g_shownChildren = 0;
    g_told.clear();
    EXPECT_FALSE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(asking)));
    EXPECT_TRUE(g_told.empty());
    // With a real child and the parent saying yes again the same expansion succeeds.
    g_shownChildren = 1;
    insert(tree, asking, L"Kind", 11);
    EXPECT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(asking)));
}
