// Drag and drop of the widget layer: the drag-and-drop record byte for byte,
// what a drag carries in Qt's MIME data and in the OLE data object, and drags
// between windows of both looks with the drop target's questions.
#include "../../../support/scripteddrag.h"
#include "../../../support/testsupport.h"
#include "widget_support.h"
#include "table_support.h"

#include "widget/dragdrop/s3dragcontent.h"
#include "widget/dragdrop/s3dragsource.h"
#include "widget/dragdrop/s3dragsourcebasewin.h"
#include "widget/dragdrop/s3droptarget.h"
#include "widget/dragdrop/s3droptargetwin.h"
#include "widget/s3pane.h"
#include "widget/table/s3table.h"
#include "zapp/zdataobj.h"
#include "zapp/zdroptarget.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/ole.h>
#include <platform/qtdrag.h>
#include <platform/shellapi.h>

#include <QCoreApplication>
#include <QDrag>
#include <QMimeData>
#include <QUrl>

#include "menu/s3popupmenu.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Gives the eight bytes of a number with the highest first, as QDataStream writes them by default.
// For 0x0102 the loop puts 02 into b[7] and 01 into b[6]. The cast to unsigned keeps the shifts
// well defined for negative numbers.
QByteArray be64(qint64 v)
{
    QByteArray b(8, '\0');
    for (int i = 0; i < 8; ++i)
        b[7 - i] = char((quint64(v) >> (8 * i)) & 0xff);
    return b;
}

// The record of a "DRAG_LINES" drag from row 3 of the source with unique id
// "{u}", no column and no data, written by the process `pid`.
QByteArray linesRecord(qint64 pid)
{
    // The order is marker, version 6, action, process id, source id, row, column, data, marker. A
    // text is its length in bytes followed by its UTF-16 units: "DRAG_LINES" has 10 units, hence
    // 0x14. FFFFFFFF stands for column -1 and then for the null data.
    return fromHex("E5A75E7A 00000006"
                   "00000014 0044 0052 0041 0047 005F 004C 0049 004E 0045 0053") +
           be64(pid) + fromHex("00000006 007B 0075 007D"
                               "00000003 FFFFFFFF"
                               "FFFFFFFF"
                               "E5A75E7A");
}

// The process id in a record decides whether it counts as foreign, so the tests write this id for
// a record of their own and add 1 for another client's.
qint64 ownPid()
{
    return QCoreApplication::applicationPid();
}

using TestTable = GridLook;

} // namespace

TEST(DragRecord, IsWrittenByteForByteAsOtherClientsReadIt)
{
    const s3DragContent content(s3String("DRAG_LINES"), Qt::CopyAction, s3String("text"), s3String("status"));
    // A new content has no source, row or column: null strings and -1.
    const QByteArray expected = fromHex("E5A75E7A 00000006"
                                        "00000014 0044 0052 0041 0047 005F 004C 0049 004E 0045 0053") +
                                be64(ownPid()) + fromHex("FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF E5A75E7A");
    // The content was given a text and a status, but neither is in the expected bytes. The record
    // carries only the action, the process, the source and the data; the text travels in formats
    // of its own.
    EXPECT_EQ(content.toByteArray(), expected);

    s3DragContent read;
    read.fromByteArray(linesRecord(ownPid()));
    EXPECT_TRUE(read.isValid());
    EXPECT_FALSE(read.isForeign()) << "written by this process";
    EXPECT_EQ(read.dragAction(), s3String("DRAG_LINES"));
    EXPECT_EQ(read.dragSourceUniqueId(), s3String("{u}"));
    EXPECT_EQ(read.rowIndex(), 3);
    EXPECT_EQ(read.logicalColumnIndex(), -1);
    EXPECT_TRUE(read.data().isNull()) << "a null text travels as 0xFFFFFFFF";
    EXPECT_EQ(read.toByteArray(), linesRecord(ownPid())) << "what is read is written back unchanged";

    s3DragContent foreign;
    // Only the process id differs. The record must still be readable as a whole, since foreign
    // means from elsewhere and not damaged.
    foreign.fromByteArray(linesRecord(ownPid() + 1));
    EXPECT_TRUE(foreign.isValid());
    EXPECT_TRUE(foreign.isForeign()) << "another client's record";
    EXPECT_EQ(foreign.dragAction(), s3String("DRAG_LINES"));
}

TEST(DragRecord, ADamagedRecordIsRefusedWithoutReadingPastItsEnd)
{
    const QByteArray good = linesRecord(ownPid());
    QByteArray v5 = good;
    // Bytes 4 to 7 hold the version with the highest byte first, so byte 7 turns the 6 into a 5,
    // and below into a 7. An older version is refused as well as a newer one.
    v5[7] = 5;
    QByteArray v7 = good;
    v7[7] = 7;
    QByteArray head = good;
    head[0] = char(0xE6);
    QByteArray tail = good;
    tail[tail.size() - 1] = 0x7B;
    QByteArray lying = good;
    // Offset 8, after marker and version, is where the byte count of the action stands. The false
    // count is even, so a check for odd counts does not catch it; it has to be compared with the
    // bytes that are left.
    lying.replace(8, 4, fromHex("7FFFFFFE")); // the action claims 2 GiB
    QByteArray odd = good;
    // 19 bytes in place of 20: enough data follows, but UTF-16 text cannot have an odd number of
    // bytes.
    odd.replace(8, 4, fromHex("00000013")); // half a code unit
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    std::vector<Case> cases = {
        {"version 5", v5},
        {"version 7", v7},
        {"first marker", head},
        {"closing marker", tail},
        {"a count past the end", lying},
        {"an odd byte count", odd},
        {"nothing", QByteArray()},
    };
    // The good record is 66 bytes long, and the cuts at 1, 4, 7 and so on up to 64 fall into
    // markers, counts, texts and numbers alike. The full length is left out, because that record
    // is valid.
    for (int n = 1; n < good.size(); n += 3)
        cases.push_back({"cut short", good.left(n)});
    TestTable table(nullptr);
    new RecordingHandler(&table);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " (" + std::to_string(c.bytes.size()) + " bytes)");
        s3DragContent content;
        content.fromByteArray(c.bytes);
        EXPECT_FALSE(content.isValid());
        EXPECT_FALSE(content.isForeign());
        EXPECT_TRUE(content.dragAction().isEmpty());
        EXPECT_TRUE(content.data().isEmpty());
        EXPECT_EQ(content.rowIndex(), -1) << "nothing of a refused record remains";
        // Row 3 without a column is what the undamaged record names. A row left over from a
        // half-read record is therefore looked for in two ways, here and through rowIndex().
        EXPECT_FALSE(content.isFromCell(s3TableCell(&table, 3, -1), true));
    }
}

TEST(DragRecord, SourcesAreCellsOfThisProcessOnly)
{
    TestTable table(nullptr);
    new RecordingHandler(&table);
    TestTable other(nullptr);
    new RecordingHandler(&other);
    s3DragContent drag(s3String("DRAG_CELL"), Qt::CopyAction, s3String("x"), s3String());
    drag.setSource(s3TableCell(&table, 4, 2));
    s3DragContent dropped;
    // The content goes through its bytes as in a real drag, because only a content that was read
    // from a record can name its source. The content that was set up answers no, as checked after
    // the loop.
    dropped.fromByteArray(drag.toByteArray());
    ASSERT_TRUE(dropped.isValid());
    struct Case
    {
        s3TableCell cell;
        bool ignoreColumn;
        bool from;
    };
    // The source is row 4, column 2 of the first table. Column 7 fits only while the column is
    // ignored, row 5 not even then. The same row and column in another table, or with no table,
    // must not match either.
    const Case cases[] = {
        {s3TableCell(&table, 4, 2), false, true},
        {s3TableCell(&table, 4, 7), false, false},
        {s3TableCell(&table, 4, 7), true, true},
        {s3TableCell(&table, 5, 2), true, false},
        {s3TableCell(&other, 4, 2), false, false},
        {s3TableCell(nullptr, 4, 2), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell.m_rowIndex << "," << c.cell.m_logicalColumnIndex << " ignore=" << c.ignoreColumn);
        EXPECT_EQ(dropped.isFromCell(c.cell, c.ignoreColumn), c.from);
    }
    EXPECT_FALSE(drag.isFromWidget(&table)) << "only a record that travelled names its source";

    // The same record from another process never names a cell here, even with the right id.
    QByteArray bytes = drag.toByteArray();
    // The process id follows marker, version and the byte count of the action, 4 bytes each, and
    // the 9 UTF-16 units of "DRAG_CELL". That makes offset 30, and the next 8 bytes are replaced.
    const int pidAt = 4 + 4 + 4 + 2 * 9;
    bytes.replace(pidAt, 8, be64(ownPid() + 1));
    s3DragContent foreign;
    foreign.fromByteArray(bytes);
    ASSERT_TRUE(foreign.isForeign());
    // The table's id, the row and the column all still fit, so only the process id can be the
    // reason for the refusal.
    EXPECT_FALSE(foreign.isFromCell(s3TableCell(&table, 4, 2), false));
}

TEST(DragContent, MimeDataGivesTextFilesAndTheRecord)
{
    const s3DragContent lines(s3String("DRAG_LINES"), Qt::CopyAction, s3String("a\nb"), s3String());
    QMimeData withRecord;
    lines.toMimeData(&withRecord);
    // The length is given because the constructor would otherwise stop at the first zero byte.
    // Read as UTF-16 the bytes are x, y, NUL and then leftovers, which must not appear in the
    // text.
    QByteArray fileNameW("x\0y\0\0\0garbage", 12);
    struct Case
    {
        const char* what;
        std::function<void(QMimeData&)> fill;
        QString text;
        QString fileName;
        QString action;
    };
    // A given text wins over the file name, while a file alone serves as both. A web address fills
    // neither. The Windows file name entry gives only a text, and the record adds its action to
    // the text beside it.
    const Case cases[] = {
        {"text and a file", [](QMimeData& m) {
             m.setText(QStringLiteral("Kunde"));
             m.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt"))});
         },
         QStringLiteral("Kunde"), QStringLiteral("/tmp/a b.txt"), QString()},
        {"a file only: its name is the text", [](QMimeData& m) { m.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/u/x.pdf"))}); }, QStringLiteral("/home/u/x.pdf"), QStringLiteral("/home/u/x.pdf"), QString()},
        {"a web address is no file", [](QMimeData& m) { m.setUrls({QUrl(QStringLiteral("https://example.org/"))}); }, QString(), QString(), QString()},
        {"Windows file names end at their NUL", [&](QMimeData& m) {
             m.setData(QStringLiteral("application/x-qt-windows-mime;value=\"FileNameW\""), fileNameW);
         },
         QStringLiteral("xy"), QString(), QString()},
        {"a record beside the text", [&](QMimeData& m) {
             // The formats are copied one by one out of the data object that toMimeData() filled,
             // as if they had arrived from another place.
             for (const QString& f : withRecord.formats())
                 m.setData(f, withRecord.data(f));
         },
         QStringLiteral("a\nb"), QString(), QStringLiteral("DRAG_LINES")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData mime;
        c.fill(mime);
        const s3DragContent content(&mime);
        EXPECT_EQ(QString(content.text()), c.text);
        EXPECT_EQ(QString(content.fileName()), c.fileName);
        EXPECT_EQ(QString(content.dragAction()), c.action);
    }
    // The cast picks the constructor for MIME data, since s3DragContent can also be made from a
    // pointer to a zDataObject. A null pointer gives an empty content.
    EXPECT_TRUE(s3DragContent(static_cast<const QMimeData*>(nullptr)).isEmpty());

    QMimeData onlyText;
    s3DragContent(s3String(), Qt::CopyAction, s3String("t"), s3String()).toMimeData(&onlyText);
    EXPECT_EQ(onlyText.formats(), QStringList{QStringLiteral("text/plain")}) << "no action, no record";
    QMimeData onlyRecord;
    // The reverse case: an action without text writes its record alone and no empty text/plain
    // beside it.
    s3DragContent(s3String("DRAG_OBJECT"), Qt::CopyAction, s3String(), s3String()).toMimeData(&onlyRecord);
    EXPECT_EQ(onlyRecord.formats(), QStringList{QStringLiteral("CF_VOZU_GUI_DRAGDROP")});
}

TEST(DataObject, HoldsFormatsInBlocksAndAnswersAsOleExpects)
{
    zDataObject data;
    EXPECT_TRUE(data.setText(QStringLiteral("abc")));
    // Three characters and the closing NUL at two bytes each make 8. The 8-bit text below needs 4.
    EXPECT_EQ(data.getData(CF_UNICODETEXT).size(), 8);
    EXPECT_TRUE(data.setLocal8Bit("abc"));
    EXPECT_EQ(data.getData(CF_TEXT).size(), 4);
    // Setting a format again removes its entry and adds the new one at the end. The order is now
    // CF_TEXT "abc", then Unicode "de", and text() takes the first text it meets.
    EXPECT_TRUE(data.setText(QStringLiteral("de")));
    EXPECT_EQ(data.imp()->held().size(), 2) << "the same format twice keeps one entry";
    EXPECT_EQ(data.text(), QStringLiteral("abc")) << "the first text held: the new Unicode text went to the end";
    zDataObject unicodeOnly;
    unicodeOnly.setText(QStringLiteral("de"));
    EXPECT_EQ(unicodeOnly.text(), QStringLiteral("de"));
    // Neither a null pointer nor a length of 0 makes an entry.
    EXPECT_FALSE(data.setData(nullptr, 4, CF_HDROP));
    EXPECT_FALSE(data.setData("x", 0, CF_HDROP));

    FORMATETC stream{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    STGMEDIUM medium{};
    // GetData() must refuse a stream, because it hands the data out as a global memory block.
    // QueryGetData() looks at the format and the aspect but not at the kind of storage, so the
    // same request is answered with yes there.
    EXPECT_EQ(data.GetData(&stream, &medium), DV_E_FORMATETC);
    EXPECT_EQ(data.QueryGetData(&stream), S_OK) << "the storage kind is not compared";
    FORMATETC text = zFormatEtc(CF_UNICODETEXT);
    ASSERT_EQ(data.GetData(&text, &medium), S_OK);
    // "de" and its NUL are three units of two bytes. The copy belongs to the caller, who has to
    // free it with ReleaseStgMedium().
    EXPECT_EQ(GlobalSize(medium.hGlobal), 6u) << "the caller gets its own copy";
    ReleaseStgMedium(&medium);
    FORMATETC other = text;
    // The tested value 4 differs from DVASPECT_CONTENT, which is enough for a refusal even though
    // the clipboard format is held.
    other.dwAspect = 4;
    EXPECT_EQ(data.QueryGetData(&other), DV_E_FORMATETC);
    EXPECT_EQ(data.QueryGetData(nullptr), DV_E_FORMATETC);
    FORMATETC canonical{};
    EXPECT_EQ(data.imp()->GetCanonicalFormatEtc(&text, &canonical), DATA_S_SAMEFORMATETC);

    // A text block without its NUL (from another program) is read within it.
    const char16_t unterminated[] = u"xyz";
    zDataObject foreign;
    // Only 6 bytes are passed, so the NUL that the array has at its end stays outside the block.
    // The reader has to stop at the block's size and not search on for a NUL.
    foreign.setData(unterminated, 6, CF_UNICODETEXT);
    EXPECT_EQ(foreign.text(), QStringLiteral("xyz"));
}

TEST(DataObject, EnumeratorsWalkSkipAndResetAsOleDefines)
{
    zDataObject data;
    data.setText(QStringLiteral("a"));
    data.setLocal8Bit("a");
    // The three formats are enumerated in the order in which they were set: Unicode text, text,
    // and this one last.
    data.setData("r", 1, 0xC123);
    IEnumFORMATETC* list = nullptr;
    ASSERT_EQ(data.EnumFormatEtc(DATADIR_GET, &list), S_OK);
    FORMATETC f[3];
    // The wrong start value shows that Next() writes the count itself, including the 0 at the end
    // of the list.
    ULONG fetched = 9;
    EXPECT_EQ(list->Next(2, f, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    // One format is left of three. The call delivers it and reports 1, but answers S_FALSE because
    // fewer came than were asked for.
    EXPECT_EQ(list->Next(2, f, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(f[0].cfFormat, 0xC123);
    EXPECT_EQ(list->Next(2, f, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    // The count may be left out only when a single format is asked for; otherwise the caller could
    // not know how many arrived.
    EXPECT_EQ(list->Next(2, f, nullptr), E_POINTER);
    list->Reset();
    // Skipping exactly as many as there are succeeds and leaves the enumerator at its end.
    // Skipping 4 of 3 below fails as a whole.
    EXPECT_EQ(list->Skip(3), S_OK);
    EXPECT_EQ(list->Next(1, f, nullptr), S_FALSE);
    list->Reset();
    EXPECT_EQ(list->Skip(4), S_FALSE);
    EXPECT_EQ(list->Next(1, f, nullptr), S_OK) << "a failed skip keeps the position";
    IEnumFORMATETC* clone = nullptr;
    // One format has been read when the clone is made, so the clone's first answer is the second
    // format.
    ASSERT_EQ(list->Clone(&clone), S_OK);
    EXPECT_EQ(clone->Next(1, f, nullptr), S_OK);
    EXPECT_EQ(f[0].cfFormat, CF_TEXT) << "the clone goes on from the same place";
    clone->Release();
    list->Release();
    // 3 is neither DATADIR_GET nor DATADIR_SET, so there is no enumerator to hand out.
    EXPECT_EQ(data.EnumFormatEtc(3, &list), E_FAIL);

    zDataObject target;
    // The accepted formats are entries for the direction SET: they say what the target can take,
    // before any data is there. Their order is compared too.
    s3DragContent::addAcceptedFormats(&target);
    ASSERT_EQ(target.EnumFormatEtc(DATADIR_SET, &list), S_OK);
    std::vector<CLIPFORMAT> accepted;
    while (list->Next(1, f, nullptr) == S_OK)
        accepted.push_back(f[0].cfFormat);
    list->Release();
    EXPECT_EQ(accepted, (std::vector<CLIPFORMAT>{CF_UNICODETEXT, CF_TEXT, CF_HDROP, s3VozuGUIDragDropData::clipboardFormat()}));

    // A drag from the desktop with only dropped files is taken, and only that.
    zDataObject files;
    // The layout is the DROPFILES header of 20 bytes. The first field gives the offset of the
    // names, 20, and the last one, at byte 16, marks them as UTF-16.
    QByteArray drop(20, '\0');
    drop[0] = 20;
    drop[16] = 1;
    const QString path = QStringLiteral("/tmp/k.txt");
    drop.append(reinterpret_cast<const char*>(path.utf16()), path.size() * 2);
    // Four zero bytes are two UTF-16 units: one ends the file name, the other ends the list of
    // names.
    drop.append(4, '\0');
    files.setData(drop.constData(), SIZE_T(drop.size()), CF_HDROP);
    IDataObject* offered = nullptr;
    files.QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&offered));
    EXPECT_TRUE(target.canAccept(offered));
    EXPECT_TRUE(target.copyFrom(offered));
    offered->Release();
    // The target accepts four formats but takes over only the one that was offered, without empty
    // entries for the rest.
    EXPECT_EQ(target.imp()->held().size(), 1);
    const s3DragContent content(&target);
    EXPECT_EQ(QString(content.fileName()), path);
    EXPECT_EQ(QString(content.text()), path);
    EXPECT_FALSE(target.canAccept(nullptr));
}

TEST(DragSource, StartsOnlyBeyondTheDragDistanceAndOnlyWithAContent)
{
    const int d = QApplication::startDragDistance();
    struct Case
    {
        QPoint current;
        bool beyond;
    };
    // The distance is the sum of both directions and must exceed d. With d = 10 the point (5,5)
    // gives 10 and is not enough, while (6,5) gives 11 and is. The negative value shows that the
    // direction does not matter.
    const Case cases[] = {{QPoint(d, 0), false}, {QPoint(d + 1, 0), true}, {QPoint(0, -d), false}, {QPoint(d / 2, d - d / 2), false}, {QPoint(d / 2 + 1, d - d / 2), true}};
    for (const Case& c : cases)
        EXPECT_EQ(s3DragSource::isDragDistance(QPoint(0, 0), c.current), c.beyond) << c.current.x() << "," << c.current.y();

    s3Pane pane(nullptr);
    auto* handler = new RecordingHandler(&pane);
    // The script plays the user's part once a drag has begun, and its answer is the action of the
    // drop. drags() counts how many drags were really started.
    ScriptedDrag drag([](ScriptedDrag&) { return Qt::CopyAction; });
    s3DragContent empty;
    // The results used in these tests: 0 means that no drag was started, 1 that it ended without a
    // drop, 2 that the target copied, 3 that it moved.
    EXPECT_EQ(handler->startDrag(&empty), 0);
    EXPECT_EQ(handler->startDrag(nullptr), 0);
    EXPECT_EQ(s3DragSource(nullptr).doDragDrop(&empty), 0);
    EXPECT_EQ(drag.drags(), 0) << "nothing was dragged";
    s3DragContent recordOnly(s3String("DRAG_HEADINGS"), Qt::CopyAction, s3String(), s3String());
    EXPECT_EQ(handler->startDrag(&recordOnly), 2) << "an action without text is dragged";
}

namespace {

// Two frames, one of each look, with a source table and a drop target pane in each.
struct TwoLooks : ::testing::Test
{
    s3DocWindow* native = nullptr;
    s3DocWindow* qt = nullptr;
    TestTable* nativeTable = nullptr;
    TestTable* qtTable = nullptr;
    s3Pane* nativeTarget = nullptr;
    s3Pane* qtTarget = nullptr;
    RecordingHandler* nativeSourceHandler = nullptr;
    RecordingHandler* qtSourceHandler = nullptr;
    RecordingHandler* nativeTargetHandler = nullptr;
    RecordingHandler* qtTargetHandler = nullptr;

    template <class W>
    W* place(W* w, const QRect& r)
    {
        // The window is made by create(). It has to exist before drops are enabled, because a
        // native target without a window stays unregistered, as the test DropTargetWin shows.
        w->setGeometry(r);
        w->create();
        w->show();
        return w;
    }

    void SetUp() override
    {
        // The frames lie side by side with a gap: the first ends at x = 420 and the second begins
        // at 500. A point in one is never a point over the other.
        native = makeFrame(Look::Native, QRect(20, 20, 400, 300));
        qt = makeFrame(Look::Qt, QRect(500, 20, 400, 300));
        nativeTable = place(new TestTable(native), QRect(10, 10, 150, 100));
        nativeTarget = place(new s3Pane(native), QRect(200, 10, 150, 100));
        qtTable = place(new TestTable(qt), QRect(10, 10, 150, 100));
        qtTarget = place(new s3Pane(qt), QRect(200, 10, 150, 100));
        nativeSourceHandler = new RecordingHandler(nativeTable);
        qtSourceHandler = new RecordingHandler(qtTable);

        nativeTargetHandler = new RecordingHandler(nativeTarget);
        qtTargetHandler = new RecordingHandler(qtTarget);
        nativeTargetHandler->enableDrops();
        qtTargetHandler->enableDrops();
        // Both handlers are told to expect the native table as source. A test that drags from the
        // Qt table has to set this anew before it starts.
        nativeTargetHandler->source = nativeTable;
        qtTargetHandler->source = nativeTable;
    }
    void TearDown() override
    {
        delete native;
        delete qt;
    }

    // Reduces the recorded questions to their phases in the order asked: 2 on entering, 3 while
    // moving, 4 on dropping.
    static std::vector<int> phases(const RecordingHandler* h)
    {
        std::vector<int> out;
        for (const auto& c : h->checks)
            out.push_back(c.phase);
        return out;
    }
};

} // namespace

TEST_F(TwoLooks, ADragFromANativeTableDropsOnAQtPaneWithItsRecordAndEveryPhase)
{
    ASSERT_TRUE(native->isNativeWindows());
    ASSERT_TRUE(nativeTable->isNativeWindows());
    ASSERT_FALSE(qtTarget->isNativeWindows());
    s3DragContent content(s3String("DRAG_LINES"), Qt::CopyAction, s3String("Zeile 3"), s3String("Zeilen ziehen"));
    content.setSource(s3TableCell(nativeTable, 3, 1));
    s3String hintDuringDrag;
    ScriptedDrag drag([&](ScriptedDrag& d) {
        // The hint is read inside the script, because it is there only during the drag. After
        // startDrag() has returned it must be gone.
        hintDuringDrag = native->statusHint();
        EXPECT_TRUE(d.moveTo(shownWidget(qtTarget), QPoint(20, 15)));
        EXPECT_TRUE(d.moveTo(shownWidget(qtTarget), QPoint(25, 16)));
        return d.drop();
    });
    EXPECT_EQ(nativeSourceHandler->startDrag(&content), 2) << "the target copied";
    EXPECT_EQ(hintDuringDrag, s3String("Zeilen ziehen")) << "the status line shows the drag's hint";
    EXPECT_TRUE(native->statusHint().isEmpty());

    // The first move enters and asks 2, then 3; the second move asks 3 again; the drop asks 4. The
    // last two questions share the position (25,16), because the drop happens where the pointer
    // last was.
    EXPECT_EQ(phases(qtTargetHandler), (std::vector<int>{2, 3, 3, 4}));
    const std::vector<QPoint> at = {QPoint(20, 15), QPoint(20, 15), QPoint(25, 16), QPoint(25, 16)};
    // The second bound keeps the loop inside the recorded questions if there are fewer than four;
    // the comparison of the phases has then failed already.
    for (size_t i = 0; i < at.size() && i < qtTargetHandler->checks.size(); ++i)
        EXPECT_EQ(qtTargetHandler->checks[i].pos, at[i]) << "question " << i;
    ASSERT_EQ(qtTargetHandler->drops.size(), 1u);
    const auto& dropped = qtTargetHandler->drops[0];
    EXPECT_EQ(dropped.action, QStringLiteral("DRAG_LINES"));
    EXPECT_EQ(dropped.text, QStringLiteral("Zeile 3"));
    EXPECT_TRUE(dropped.fromWidgetOfThisProcess) << "the record names the native table";
    // Leaving is reported once even though the drag ended with a drop.
    EXPECT_EQ(qtTargetHandler->leaves, 1);
}

TEST_F(TwoLooks, ADragFromAQtTableDropsOnANativePane)
{
    nativeTargetHandler->source = qtTable;
    s3DragContent content(s3String("DRAG_CELL"), Qt::CopyAction, s3String("zwei\nZeilen"), s3String());
    content.setSource(s3TableCell(qtTable, 1, 2));
    ScriptedDrag drag([&](ScriptedDrag& d) {
        EXPECT_TRUE(d.moveTo(shownWidget(nativeTarget), QPoint(30, 40)));
        return d.drop();
    });
    EXPECT_EQ(qtSourceHandler->startDrag(&content), 2);
    const std::vector<int> seen = phases(nativeTargetHandler);
    // The native target may be asked more than once while the pointer stays, so only the least
    // number, the first and the last phase are fixed here, unlike in the Qt target.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), 2);
    EXPECT_EQ(seen.back(), 4);
    for (const auto& c : nativeTargetHandler->checks)
        EXPECT_EQ(c.pos, QPoint(30, 40)) << "in the target window's coordinates";
    ASSERT_EQ(nativeTargetHandler->drops.size(), 1u);
    EXPECT_EQ(nativeTargetHandler->drops[0].text, QStringLiteral("zwei\r\nZeilen")) << "native text ends its lines with CR LF";
    EXPECT_EQ(nativeTargetHandler->drops[0].action, QStringLiteral("DRAG_CELL"));
    EXPECT_TRUE(nativeTargetHandler->drops[0].fromWidgetOfThisProcess);
}

TEST_F(TwoLooks, EscapeOrTheRightButtonCancelsAndARefusedDropDoesNothing)
{
    struct Case
    {
        const char* what;
        RecordingHandler* source;
        s3Pane* target;
        int how; // 0 Escape, 1 right button, 2 refused by the target
        int result;
    };
    const Case cases[] = {
        {"native drag, Escape", nativeSourceHandler, qtTarget, 0, 1},
        {"native drag, right button", nativeSourceHandler, qtTarget, 1, 1},
        {"Qt drag, Escape", qtSourceHandler, nativeTarget, 0, 1},
        {"Qt drag, right button", qtSourceHandler, nativeTarget, 1, 1},
        {"native drag refused", nativeSourceHandler, qtTarget, 2, 1},
        {"Qt drag refused", qtSourceHandler, nativeTarget, 2, 1},
    };
    // The right button that cancels a drag is released over the window
    // afterwards, which opens its context menu: the user closes it.
    int menus = 0;
    // The hook closes the menu as soon as it appears, so the test does not wait for a user.
    s3PopupMenu::setShowHook([&menus](QMenu* menu) {
        ++menus;
        menu->close();
    });
    struct Unhook
    {
        // The hook refers to the local counter, so it must be gone before the counter is. A
        // destructor does this on every way out of the test.
        ~Unhook() { s3PopupMenu::setShowHook({}); }
    } unhook;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The frames and handlers are used again for all six cases, so what the last case left
        // behind is cleared, and the answer to the questions is set for this one.
        auto* targetHandler = static_cast<RecordingHandler*>(c.target->inputHandler());
        targetHandler->checks.clear();
        targetHandler->drops.clear();
        targetHandler->accept = c.how != 2;
        bool cancelled = false;
        ScriptedDrag drag([&](ScriptedDrag& d) {
            d.moveTo(shownWidget(c.target), QPoint(5, 5));
            QWidget* sourceWidget = shownWidget(c.source->widget());
            // Escape and the right button go to the widget that started the drag and report
            // whether they ended it. The refused case presses neither, reaches d.drop() and has to
            // be turned down by the target.
            if (c.how == 0)
                cancelled = d.pressEscape(sourceWidget);
            else if (c.how == 1)
                cancelled = d.clickRight(sourceWidget);
            return cancelled ? Qt::IgnoreAction : d.drop();
        });
        s3DragContent content(s3String("DRAG_LINES"), Qt::CopyAction, s3String("x"), s3String());
        EXPECT_EQ(c.source->startDrag(&content), c.result);
        EXPECT_EQ(cancelled, c.how != 2);
        EXPECT_TRUE(targetHandler->drops.empty()) << "nothing was dropped";
        // This holds for the refusing target too: it says no when asked, and does not stay
        // unasked.
        EXPECT_FALSE(targetHandler->checks.empty()) << "the target was asked on entering";
    }
}

TEST_F(TwoLooks, AMoveIsReportedAsAMove)
{
    s3DragContent content(s3String("DRAG_OBJECT"), Qt::MoveAction, s3String("Objekt"), s3String());
    for (RecordingHandler* source : {nativeSourceHandler, qtSourceHandler}) {
        // The target is the pane of the other look, so each source drags across the two looks.
        s3Pane* target = source == nativeSourceHandler ? qtTarget : nativeTarget;
        ScriptedDrag drag([&](ScriptedDrag& d) {
            d.moveTo(shownWidget(target), QPoint(5, 5));
            return d.drop();
        });
        // 3 stands for a move, where the copies above give 2. A source that wants to delete what
        // was moved depends on this difference.
        EXPECT_EQ(source->startDrag(&content), 3) << (source == nativeSourceHandler ? "native" : "Qt");
    }
}

TEST_F(TwoLooks, FilesFromTheDesktopArriveAsFileNamesInBothLooks)
{
    for (s3Pane* target : {nativeTarget, qtTarget}) {
        SCOPED_TRACE(target->isNativeWindows() ? "native" : "Qt");
        auto* handler = static_cast<RecordingHandler*>(target->inputHandler());
        handler->drops.clear();
        // Another program's drag: no widget of ours started it.
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/Rechnung 7.pdf"))});
        auto* qdrag = new QDrag(qApp);
        qdrag->setMimeData(mime);
        ScriptedDrag drag([&](ScriptedDrag& d) {
            d.moveTo(shownWidget(target), QPoint(8, 9));
            return d.drop();
        });
        // The drag is run directly and not through startDrag(), so it carries no record. That is
        // why the handler sees the file name, also as text, but no action.
        EXPECT_EQ(RunDragLoop(qdrag, Qt::CopyAction), Qt::CopyAction);
        ASSERT_EQ(handler->drops.size(), 1u);
        EXPECT_EQ(handler->drops[0].fileName, QStringLiteral("/tmp/Rechnung 7.pdf"));
        EXPECT_EQ(handler->drops[0].text, QStringLiteral("/tmp/Rechnung 7.pdf"));
        EXPECT_TRUE(handler->drops[0].action.isEmpty());
    }
}

TEST_F(TwoLooks, DropTracesNameTheWidgetThePositionAndTheAnswer)
{
    QStringList lines;
    // The callback captures nothing, so it reaches the local list through a static pointer.
    static QStringList* sink = nullptr;
    sink = &lines;
    s3TestausProxy::instance()->setCallback([](const s3String& text, bool) { *sink << text; });
    for (int flag : {173, 174, 175, 176, 177})
        glob::testFlags()->insert(flag);
    qtTarget->setName(s3String("ziel"));
    s3DragContent content(s3String("DRAG_LINES"), Qt::CopyAction, s3String("t"), s3String());
    ScriptedDrag drag([&](ScriptedDrag& d) {
        d.moveTo(shownWidget(qtTarget), QPoint(3, 4));
        return d.drop();
    });
    nativeSourceHandler->startDrag(&content);
    // The flags and the callback are global. Both are taken back before the test ends, since the
    // callback writes to a list that ends with it.
    for (int flag : {173, 174, 175, 176, 177})
        glob::testFlags()->remove(flag);
    s3TestausProxy::instance()->setCallback(nullptr);
    EXPECT_TRUE(lines.contains(QStringLiteral("s3DropTarget::onDragEnter() m_IWidget=ziel (s3Pane) pos=(3,4) dragContent=( m_text=\"t\" m_data=\"\") result=true")))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("s3DropTarget::onDrop(1) m_IWidget=ziel (s3Pane) pos=(3,4) result=true")));
    EXPECT_TRUE(lines.contains(QStringLiteral("s3DropTarget::onDragLeave() m_IWidget=ziel (s3Pane)")));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
        // The address of the widget differs from run to run, so only the beginning and the end of
        // this line are compared.
        return l.startsWith(QLatin1String("s3DragSource::doDragDrop() go(END): IWidget=0x")) && l.endsWith(QLatin1String("dragResult=2"));
    }));
}

TEST(DropTargetWin, AWindowMadeLaterTakesDropsOnceTheTargetIsRenewed)
{
    s3DocWindow* frame = makeFrame(Look::Native);
    auto* late = new s3Pane(frame);
    auto* handler = new RecordingHandler(late);
    handler->enableDrops();
    auto* target = dynamic_cast<s3DropTargetWin*>(handler->dropTarget());
    ASSERT_TRUE(target);
    // Drops were enabled while the pane had no window yet. The target object exists, but it can
    // only be registered for a window.
    EXPECT_FALSE(target->isRegistered()) << "no window, no registration";
    late->setGeometry(QRect(0, 0, 50, 50));
    late->create();
    late->show();
    handler->renewDropTarget();
    // The target is fetched again and the old pointer is not used any more, because renewing may
    // have put another object in its place.
    target = dynamic_cast<s3DropTargetWin*>(handler->dropTarget());
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->isRegistered());
    EXPECT_EQ(RegisterDragDrop(hwndOf(late), nullptr), E_INVALIDARG);
    delete frame;
}

namespace {

// A data object that offers what it is given, as another program's would.
struct Offer : IDataObject
{
    std::vector<CLIPFORMAT> formats;
    // The count starts at 1 for the object on the stack, and Release() deletes nothing. So the
    // test can read how many references others hold.
    ULONG refs = 1;
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override
    {
        if (std::find(formats.begin(), formats.end(), f->cfFormat) == formats.end())
            return DV_E_FORMATETC;
        const char16_t text[] = u"k";
        // The block goes to the caller: with pUnkForRelease null, ReleaseStgMedium() frees it. It
        // holds the letter and its NUL, whichever of the offered formats was asked for.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
        std::memcpy(GlobalLock(block), text, sizeof text);
        GlobalUnlock(block);
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = block;
        m->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* f) override
    {
        // S_FALSE is a success code in COM, so a caller that only tests for failure would take a
        // format not offered as present. The answer has to be compared with S_OK.
        return std::find(formats.begin(), formats.end(), f->cfFormat) != formats.end() ? S_OK : S_FALSE;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

} // namespace

TEST(OleDropTarget, OffersOnlyWhatTheSourceAllowsWhateverKeysAreHeld)
{
    s3Pane pane(nullptr);
    auto* handler = new RecordingHandler(&pane);
    s3DropTarget target(&pane);
    zDataObject data;
    s3DragContent::addAcceptedFormats(&data);
    auto* imp = new zDropTargetImp(&target, &data);

    Offer foreign;
    foreign.formats = {0xC0FE};
    // The effect works both ways: it goes in as what the source allows and comes out as what the
    // target would do. It has to be set again before every call.
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(imp->DragEnter(&foreign, 0, POINTL{0, 0}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_TRUE(handler->checks.empty()) << "a drag of nothing accepted never reaches the widget";

    Offer text;
    text.formats = {CF_UNICODETEXT};
    struct Case
    {
        DWORD keys;
        DWORD allowed;
        DWORD effect;
    };
    // Copy is preferred wherever the source allows it, even with Ctrl and Shift held. A source
    // that allows only a move gets a move. Link alone leaves nothing to offer.
    const Case cases[] = {
        {0, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},
        {MK_CONTROL | MK_SHIFT, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},
        {MK_SHIFT, DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {0, DROPEFFECT_LINK, DROPEFFECT_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "keys " << c.keys << " allowed " << c.allowed);
        effect = c.allowed;
        EXPECT_EQ(imp->DragEnter(&text, c.keys, POINTL{0, 0}, &effect), S_OK);
        EXPECT_EQ(effect, c.effect);
        // One reference is the test's own, the second is taken on entering and kept until the
        // drop, so that the source cannot vanish in between. After the drop the count is back at
        // 1.
        EXPECT_EQ(text.refs, 2u) << "the entered source is held";
        effect = c.allowed;
        imp->DragOver(c.keys, POINTL{1, 1}, &effect);
        EXPECT_EQ(effect, c.effect);
        effect = c.allowed;
        EXPECT_EQ(imp->Drop(&text, c.keys, POINTL{1, 1}, &effect), S_OK);
        EXPECT_EQ(effect, c.effect);
        EXPECT_EQ(text.refs, 1u) << "and let go after the drop";
    }
    // The fourth case allows only a link. Its Drop() answers S_OK too, but with no effect, and the
    // widget is not given the data.
    EXPECT_EQ(handler->drops.size(), 3u) << "the drops with an effect were done";
    ASSERT_FALSE(handler->drops.empty());
    EXPECT_EQ(handler->drops[0].text, QStringLiteral("k"));

    // OLE counts references, so this object can outlive the drop target it serves. After detach()
    // it must still answer calls, and it refuses every drag without touching the old target.
    imp->detach();
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(imp->DragEnter(&text, 0, POINTL{0, 0}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE) << "a target that is gone takes nothing";
    imp->Release();

    zDragSourceImp source;
    // While the left button is held the drag goes on, and letting it go drops. A right button
    // pressed in addition cancels.
    const std::pair<DWORD, HRESULT> answers[] = {
        {MK_LBUTTON, S_OK}, {0, DRAGDROP_S_DROP}, {MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL}};
    for (const auto& a : answers)
        EXPECT_EQ(source.QueryContinueDrag(FALSE, a.first), a.second) << a.first;
    // Escape, the first argument, cancels even though the left button is still down.
    EXPECT_EQ(source.QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source.GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
}

TEST(DragSourceWin, RunsOneDragPerObject)
{
    ScriptedDrag drag([](ScriptedDrag&) { return Qt::CopyAction; });
    s3DragSourceBaseWin source;
    s3DragContent content(s3String("DRAG_LINES"), Qt::CopyAction, s3String("x"), s3String());
    EXPECT_EQ(source.doDragDrop(&content), 2);
    // A second drag needs a new object. This one answers 1, as for a drag without a drop, and does
    // not start the script's copy again.
    EXPECT_EQ(source.doDragDrop(&content), 1) << "its drop source went with the first drag";
    // A missing content gives 1 here, while s3DragSource answers 0 for a content that has nothing
    // to drag.
    EXPECT_EQ(s3DragSourceBaseWin().doDragDrop(nullptr), 1);
}
