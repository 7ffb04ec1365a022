// OLE drag and drop on Qt's: global memory, registered formats, dropped-file
// blocks, Qt drags reaching a registered native window, and DoDragDrop.
#include "../support/scripteddrag.h"
#include "../support/testsupport.h"

#include <platform/ole.h>
#include <platform/qtdrag.h>
#include <platform/qtwindow.h>
#include <platform/shellapi.h>
#include <platform/winuser.h>

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the OLE layer from both ends of a drag. Two helpers copy bytes into and out of global
// memory blocks, and the memory, format and file-list tests use them to feed the calls raw data.
// For drags into a native window, a scripted Qt drag runs through RunDragLoop, and RecordingTarget
// stores what each call brought so the test can compare it afterwards. For drags out, DoDragDrop
// takes TextSource and Source, and a Qt widget receives the drop. The COM objects live on the
// stack and their Release deletes nothing, so a count back at 1 shows that every reference taken
// was given back.
QByteArray bytesOf(HGLOBAL block)
{
    const auto* p = static_cast<const char*>(GlobalLock(block));
    const QByteArray bytes(p, int(GlobalSize(block)));
    GlobalUnlock(block);
    return bytes;
}

// Returns an unlocked block that the caller owns: it must be freed with GlobalFree or handed on in
// a storage medium. The handle of a movable block is not its address, so the copy goes through
// GlobalLock.
HGLOBAL blockOf(const QByteArray& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(bytes.size()));
    std::memcpy(GlobalLock(block), bytes.constData(), size_t(bytes.size()));
    GlobalUnlock(block);
    return block;
}

// The count is in UTF-16 units and includes any NULs wanted in the result, since nothing is added
// here. For example, u"a\r\nb" with 5 units gives four characters and the terminator, 10 bytes.
QByteArray wide(const char16_t* text, int units)
{
    return QByteArray(reinterpret_cast<const char*>(text), units * 2);
}

} // namespace

TEST(OleMemory, BlocksAreZeroedBoundedAndGoneForGoodWhenFreed)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, 8);
    ASSERT_TRUE(block);
    EXPECT_EQ(GlobalSize(block), 8u);
    EXPECT_EQ(bytesOf(block), QByteArray(8, '\0'));
    // Locks are counted. This one makes 1, the next line locks to 2 and unlocks to 1, which
    // returns true, and the last unlock reaches 0 and returns false. The lock and unlock inside
    // bytesOf cancel out before this.
    ASSERT_TRUE(GlobalLock(block));
    EXPECT_TRUE(GlobalUnlock(GlobalLock(block) ? block : nullptr)) << "still locked once";
    EXPECT_FALSE(GlobalUnlock(block));
    // GlobalFree returns null on success and the handle itself on failure, so the second call
    // below expects the block back.
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalFree(block), block) << "a freed handle is unknown";
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_T(1) << 40), nullptr) << "a lying size is refused, not allocated";
}

TEST(OleFormats, RegisteredFormatsKeepTheirFirstSpellingAndShareTheMessageRange)
{
    const UINT format = RegisterClipboardFormatW(L"CF_TEST_FORMAT");
    EXPECT_GE(format, 0xC000u);
    EXPECT_LE(format, 0xFFFFu);
    EXPECT_EQ(RegisterClipboardFormatW(L"cf_test_format"), format);
    EXPECT_EQ(RegisterWindowMessageW(L"CF_TEST_FORMAT"), format) << "one atom table, as in Windows";
    wchar_t name[64];
    // The length leaves out the NUL: CF_TEST_FORMAT has 14 characters. With room for 4, three
    // characters and the NUL fit, so the result is cut to "CF_" and 3 is returned.
    EXPECT_EQ(GetClipboardFormatNameW(format, name, 64), 14);
    EXPECT_EQ(QString::fromWCharArray(name), QStringLiteral("CF_TEST_FORMAT"));
    EXPECT_EQ(GetClipboardFormatNameW(format, name, 4), 3);
    EXPECT_EQ(QString::fromWCharArray(name), QStringLiteral("CF_"));
    // Predefined formats have no registered name, so the length is 0.
    EXPECT_EQ(GetClipboardFormatNameW(CF_TEXT, name, 64), 0);
}

TEST(OleDropFiles, FileListsAreReadWithinTheirBlock)
{
    QByteArray head(20, '\0');
    // The offset counts from the start of the block, so 20 puts the list right behind the 20-byte
    // header. Setting the first byte alone is enough because the field is little-endian.
    head[0] = 20; // pFiles
    head[16] = 1; // fWide
    // The first path takes 8 units and a NUL, the second 4 and a NUL, and the literal's own NUL
    // closes the list: 15 units. Taking 14 drops just the closing NUL, while 12 ends inside the
    // second path, which then has no terminator and is not counted.
    const char16_t two[] = u"/a/x.txt\0/b y\0";
    struct Case
    {
        const char* what;
        QByteArray bytes;
        UINT count;
        QString first;
    };
    QByteArray farOffset = head;
    // The whole block is 20 + 30 = 50 bytes, so an offset of 200 points beyond it and no file may
    // be reported.
    farOffset[0] = char(200);
    QByteArray narrow = head;
    narrow[16] = 0;
    const Case cases[] = {
        {"two wide paths", head + wide(two, 15), 2, QStringLiteral("/a/x.txt")},
        {"no second NUL at the end", head + wide(two, 14), 2, QStringLiteral("/a/x.txt")},
        {"last path cut off", head + wide(two, 12), 1, QStringLiteral("/a/x.txt")},
        {"8-bit paths", narrow + QByteArray("/c/d\0\0", 6), 1, QStringLiteral("/c/d")},
        {"offset past the block", farOffset + wide(two, 15), 0, QString()},
        {"short header", head.left(12), 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HGLOBAL block = blockOf(c.bytes);
        // The index 0xFFFFFFFF asks for the number of files instead of a path.
        EXPECT_EQ(DragQueryFileW(block, 0xFFFFFFFF, nullptr, 0), c.count);
        wchar_t buffer[3000];
        // The returned length bounds the conversion below. In the cases without files it is 0 and
        // the uninitialised buffer is not read.
        const UINT n = DragQueryFileW(block, 0, buffer, 3000);
        EXPECT_EQ(QString::fromWCharArray(buffer, int(n)), c.first);
        // Without a buffer the call returns the length the path needs, not counting the NUL.
        EXPECT_EQ(DragQueryFileW(block, 0, nullptr, 0), UINT(c.first.size()));
        EXPECT_EQ(DragQueryFileW(block, c.count, buffer, 3000), 0u) << "an index past the end";
        GlobalFree(block);
    }
    HGLOBAL block = blockOf(head + wide(two, 15));
    wchar_t small[4];
    EXPECT_EQ(DragQueryFileW(block, 0, small, 4), 3u);
    EXPECT_EQ(QString::fromWCharArray(small), QStringLiteral("/a/"));
    GlobalFree(block);
}

namespace {

LRESULT plainProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProcW(h, m, w, l);
}

// Registers the class on the first call, as a second registration of the same name would fail.
// Without a parent the rectangle is in screen coordinates and the window is a popup; with one it
// is a child placed relative to the parent's client area.
HWND makeWindow(HWND parent, const QRect& r)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = plainProc;
        wc.lpszClassName = L"OleTestWindow";
        RegisterClassW(&wc);
        registered = true;
    }
    return CreateWindowExW(0, L"OleTestWindow", L"", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, r.x(), r.y(), r.width(),
                           r.height(), parent, nullptr, nullptr, nullptr);
}

// A drop target that keeps what each call brought and answers with a set effect.
struct RecordingTarget : IDropTarget
{
    struct Call
    {
        QString what;
        POINTL pt;
        // The effect as the caller passed it in, kept before record overwrites it with the answer.
        DWORD effectIn;
        QByteArray unicode, ansi, hdrop, custom;
    };
    std::vector<Call> calls;
    DWORD answer = DROPEFFECT_COPY;
    UINT customFormat = 0;
    // Starts at 1 for the test's own hold on the object.
    ULONG refs = 1;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    // Returns an empty array when the format is not offered or cannot be delivered. The bytes are
    // copied before ReleaseStgMedium, which may free the block they came from.
    QByteArray fetch(IDataObject* data, UINT format)
    {
        FORMATETC f{CLIPFORMAT(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM m{};
        if (data->QueryGetData(&f) != S_OK || data->GetData(&f, &m) != S_OK)
            return QByteArray();
        const QByteArray bytes = bytesOf(m.hGlobal);
        ReleaseStgMedium(&m);
        return bytes;
    }
    // DragOver gets no data object and passes null, so its call keeps the point and effect but
    // leaves the four byte arrays empty.
    void record(const char* what, IDataObject* data, POINTL pt, DWORD* effect)
    {
        Call c{QString::fromLatin1(what), pt, *effect, {}, {}, {}, {}};
        if (data) {
            c.unicode = fetch(data, CF_UNICODETEXT);
            c.ansi = fetch(data, CF_TEXT);
            c.hdrop = fetch(data, CF_HDROP);
            c.custom = fetch(data, customFormat);
        }
        calls.push_back(c);
        *effect = answer;
    }
    HRESULT DragEnter(IDataObject* d, DWORD, POINTL pt, DWORD* e) override
    {
        record("enter", d, pt, e);
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL pt, DWORD* e) override
    {
        record("over", nullptr, pt, e);
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        calls.push_back({QStringLiteral("leave"), {0, 0}, 0, {}, {}, {}, {}});
        return S_OK;
    }
    HRESULT Drop(IDataObject* d, DWORD, POINTL pt, DWORD* e) override
    {
        record("drop", d, pt, e);
        return S_OK;
    }
};

} // namespace

TEST(OleDropTarget, QtDragsReachARegisteredWindowThroughItsChildrenAsDataObjects)
{
    HWND frame = makeWindow(nullptr, QRect(100, 100, 300, 200));
    HWND child = makeWindow(frame, QRect(20, 30, 100, 50));
    RecordingTarget target;
    target.customFormat = RegisterClipboardFormatW(L"CF_TEST_RECORD");
    EXPECT_EQ(RegisterDragDrop(frame, &target), S_OK);
    EXPECT_EQ(RegisterDragDrop(frame, &target), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(RegisterDragDrop(nullptr, &target), DRAGDROP_E_INVALIDHWND);
    // One registration succeeded and two were refused; the count of 2 shows that the refused ones
    // kept no reference.
    EXPECT_EQ(target.refs, 2u) << "the registration holds the target";

    // Set inside the script, so that a script that did not run, or a drop that ended otherwise,
    // shows up after the loop.
    bool dropped = false;
    ScriptedDrag drag([&](ScriptedDrag& d) {
        EXPECT_TRUE(d.moveTo(QWidgetFromWindow(child), QPoint(5, 6))) << "a child without a target passes the drag up";
        const Qt::DropAction action = d.drop();
        dropped = action == Qt::CopyAction;
        return action;
    });
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x y.txt"))});
    mime->setText(QStringLiteral("a\nb"));
    // The MIME type is the registered format's name, which is how the bytes come to be found under
    // customFormat.
    mime->setData(QStringLiteral("CF_TEST_RECORD"), QByteArray("\x01\x02", 2));
    auto* qdrag = new QDrag(qApp);
    qdrag->setMimeData(mime);
    EXPECT_EQ(RunDragLoop(qdrag, Qt::CopyAction | Qt::MoveAction), Qt::CopyAction);
    EXPECT_TRUE(dropped);

    // One move brings both an enter and an over, and the drop follows without a leave.
    ASSERT_EQ(target.calls.size(), 3u);
    EXPECT_EQ(target.calls[0].what, QStringLiteral("enter"));
    EXPECT_EQ(target.calls[1].what, QStringLiteral("over"));
    EXPECT_EQ(target.calls[2].what, QStringLiteral("drop"));
    // The expected point is worked out from the child, though the target sits on the frame. With
    // the frame where it was asked for, it is 100 + 20 + 5 = 125 across and 100 + 30 + 6 = 136
    // down.
    const QPoint screen = QWidgetFromWindow(child)->mapToGlobal(QPoint(5, 6));
    for (const auto& c : target.calls) {
        SCOPED_TRACE(c.what.toStdString());
        EXPECT_EQ(c.pt.x, screen.x()) << "points come in screen coordinates";
        EXPECT_EQ(c.pt.y, screen.y());
        EXPECT_EQ(c.effectIn, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    }
    const RecordingTarget::Call& enter = target.calls[0];
    EXPECT_EQ(enter.unicode, wide(u"a\r\nb", 5)) << "Windows text: CR LF and a NUL";
    EXPECT_EQ(enter.ansi, QByteArray("a\r\nb", 5));
    EXPECT_EQ(enter.custom, QByteArray("\x01\x02", 2));
    // The recorded bytes go back into a block so that DragQueryFileW can read the list. The path
    // must come out with a plain space, not URL-encoded.
    HGLOBAL files = blockOf(enter.hdrop);
    wchar_t path[3000];
    const UINT n = DragQueryFileW(files, 0, path, 3000);
    EXPECT_EQ(QString::fromWCharArray(path, int(n)), QDir::toNativeSeparators(QStringLiteral("/tmp/x y.txt")));
    GlobalFree(files);

    // A target that refuses: the Qt drag is not accepted and ends without a drop.
    target.calls.clear();
    target.answer = DROPEFFECT_NONE;
    ScriptedDrag refused([&](ScriptedDrag& d) {
        // The point (200, 150) lies outside the child, which covers 20 to 120 across and 30 to 80
        // down, so the frame itself is hit.
        EXPECT_FALSE(d.moveTo(QWidgetFromWindow(frame), QPoint(200, 150)));
        return d.drop();
    });
    qdrag = new QDrag(qApp);
    qdrag->setMimeData(new QMimeData);
    EXPECT_EQ(RunDragLoop(qdrag, Qt::CopyAction), Qt::IgnoreAction);
    ASSERT_EQ(target.calls.size(), 1u) << "Qt sends no more to a widget that refused the drag";

    // A target that would copy where the source allows only a move: the move.
    target.calls.clear();
    target.answer = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ScriptedDrag moved([&](ScriptedDrag& d) {
        d.moveTo(QWidgetFromWindow(frame), QPoint(200, 150));
        return d.drop();
    });
    qdrag = new QDrag(qApp);
    qdrag->setMimeData(new QMimeData);
    EXPECT_EQ(RunDragLoop(qdrag, Qt::MoveAction), Qt::MoveAction);

    // The registration must end before the target goes out of scope. Revoking also gives back its
    // reference and turns off drops on the widget.
    EXPECT_EQ(RevokeDragDrop(frame), S_OK);
    EXPECT_EQ(RevokeDragDrop(frame), DRAGDROP_E_NOTREGISTERED);
    EXPECT_EQ(target.refs, 1u);
    EXPECT_FALSE(QWidgetFromWindow(frame)->acceptDrops());
    DestroyWindow(frame);
}

namespace {

// A data object with one text and one registered format, as a native source has.
struct TextSource : IDataObject
{
    UINT custom = 0;
    ULONG refs = 1;
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    // The receiver owns the block: with pUnkForRelease null, ReleaseStgMedium frees it. Each call
    // therefore makes a new one.
    HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override
    {
        QByteArray bytes;
        if (f->cfFormat == CF_UNICODETEXT)
            bytes = wide(u"x\r\ny", 5);
        else if (f->cfFormat == custom)
            bytes = QByteArray("rec");
        else
            return DV_E_FORMATETC;
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = blockOf(bytes);
        m->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* f) override { return f->cfFormat == CF_UNICODETEXT || f->cfFormat == custom ? S_OK : S_FALSE; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    // Formats cannot be listed from this source, so they have to be found by asking for them one
    // at a time.
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

struct Source : IDropSource
{
    std::vector<std::pair<BOOL, DWORD>> asked;
    ULONG refs = 1;
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    // Cancelling is tested first, so Escape or the right button wins even while the left button is
    // held. Otherwise a held left button continues the drag and a released one drops.
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        asked.emplace_back(escape, keys);
        if (escape || (keys & MK_RBUTTON))
            return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

struct QtTarget : QWidget
{
    QString text;
    QByteArray record;
    QtTarget()
    {
        setAcceptDrops(true);
        resize(100, 100);
    }
    // Without accepting here, Qt would send the widget no drop.
    void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent* e) override
    {
        text = e->mimeData()->text();
        record = e->mimeData()->data(QStringLiteral("CF_TEST_NATIVE"));
        // Chooses the move itself, whatever action was proposed, and accept keeps that choice
        // where acceptProposedAction would replace it. DoDragDrop must then report
        // DROPEFFECT_MOVE.
        e->setDropAction(Qt::MoveAction);
        e->accept();
    }
};

} // namespace

TEST(OleDragSource, DoDragDropCarriesTheFormatsAndTheSourceDecidesOnEscapeAndTheRightButton)
{
    TextSource data;
    data.custom = RegisterClipboardFormatW(L"CF_TEST_NATIVE");
    QtTarget target;
    target.show();
    struct Case
    {
        const char* what;
        std::function<Qt::DropAction(ScriptedDrag&)> script;
        HRESULT result;
        DWORD effect;
        // Whether QueryContinueDrag was told of Escape, or of the right button, at least once
        // during the drag.
        bool askedEscape;
        bool askedRight;
    };
    const Case cases[] = {
        {"dropped with a move", [&](ScriptedDrag& d) { d.moveTo(&target, QPoint(10, 10)); return d.drop(); }, DRAGDROP_S_DROP,
         DROPEFFECT_MOVE, false, false},
        {"Escape", [&](ScriptedDrag& d) {
             d.moveTo(&target, QPoint(10, 10));
             EXPECT_TRUE(d.pressEscape(&target));
             return Qt::IgnoreAction;
         },
         DRAGDROP_S_CANCEL, DROPEFFECT_NONE, true, false},
        {"right button", [&](ScriptedDrag& d) {
             d.moveTo(&target, QPoint(10, 10));
             EXPECT_TRUE(d.clickRight(&target));
             return d.drop(); // a drop after the cancel does not count
         },
         DRAGDROP_S_CANCEL, DROPEFFECT_NONE, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new source for each case, so the recorded questions and the count start afresh.
        Source source;
        target.text.clear();
        ScriptedDrag drag(c.script);
        // A value no case expects, so a cancelled drag passes only if DoDragDrop writes
        // DROPEFFECT_NONE itself.
        DWORD effect = 99;
        EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), c.result);
        EXPECT_EQ(effect, c.effect);
        EXPECT_EQ(source.refs, 1u);
        bool escape = false, right = false;
        for (const auto& a : source.asked) {
            escape = escape || a.first;
            right = right || (a.second & MK_RBUTTON);
        }
        EXPECT_EQ(escape, c.askedEscape);
        EXPECT_EQ(right, c.askedRight);
        if (c.result == DRAGDROP_S_DROP) {
            // The source's CR LF arrives as a single line feed and its closing NUL is gone, the
            // reverse of the conversion checked for native targets.
            EXPECT_EQ(target.text, QStringLiteral("x\ny"));
            EXPECT_EQ(target.record, QByteArray("rec"));
        }
    }
    EXPECT_EQ(DoDragDrop(nullptr, nullptr, DROPEFFECT_COPY, nullptr), E_INVALIDARG);
}
