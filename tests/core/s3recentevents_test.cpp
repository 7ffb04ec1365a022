/*
 * Exercises the process-wide record of recent window messages, services and events, and the table
 * that names message numbers. Tests feed the record through its recording functions and compare
 * the text it gives back, oldest line first. One hook supplies a window's class and title, another
 * decides whether typed characters may be shown. Once a report is in progress, recording stops
 * while the texts can still be read. Since record, hooks and report switch are shared, the fixture
 * resets them around each test.
 */
#include <core/s3recentevents.h>
#include <core/s3testflagset.h>
#include <core/s3windowmessagename.h>

#include "../support/testsupport.h"

#include <gtest/gtest.h>

namespace {

class s3RecentEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s3ClearRecentEvents();
        glob::testFlags()->insert(199);
    }
    // The report switch must go off here: left on, it would keep the following tests from
    // recording anything.
    void TearDown() override
    {
        glob::testFlags()->remove(199);
        s3SetWindowInfoHook(nullptr);
        s3SetShowsTypedCharsHook(nullptr);
        s3SetReportInProgress(false);
        s3ClearRecentEvents();
    }
    static void message(quint32 hWnd, quint32 number, quint32 wParam = 0)
    {
        s3NativeMessageHead m;
        m.hWnd = hWnd;
        m.message = number;
        m.wParam = wParam;
        s3RecordWindowMessage(m, nullptr, false);
    }
    // Drops the heading, so index 0 is the oldest recorded line. The text must hold at least that
    // heading, as removeFirst needs a non-empty list.
    static QStringList messageLines()
    {
        QStringList lines = s3RecentMessagesText().split('\n', Qt::SkipEmptyParts);
        lines.removeFirst();
        return lines;
    }
};

} // namespace

TEST_F(s3RecentEventsTest, RepeatsCollapseAndTheRingKeepsTheLastForty)
{
    // Ten identical messages in a row take one line.
    for (int i = 0; i < 10; ++i)
        message(0x10, 0x0113);
    EXPECT_EQ(messageLines().size(), 1);
    EXPECT_TRUE(messageLines()[0].startsWith("WM_TIMER               00000000 00000010"));

    s3ClearRecentEvents();
    // Each message has another window number, so none collapse. Of 45, the first five fall out of
    // the 40 places: the oldest line left is window 6 and the newest is 45, hex 2d.
    for (quint32 i = 1; i <= 45; ++i)
        message(i, 0x0111);
    const QStringList lines = messageLines();
    ASSERT_EQ(lines.size(), 40);
    EXPECT_TRUE(lines.first().contains(" 00000006 ")) << lines.first().toStdString();
    EXPECT_TRUE(lines.last().contains(" 0000002d "));
    // Paint and mouse moves never enter the ring.
    message(1, 0x000F);
    message(1, 0x0200);
    EXPECT_EQ(messageLines().last(), lines.last());
}

TEST_F(s3RecentEventsTest, ServiceLinesAreCutAndMarkedInTheMessageRing)
{
    // Names are cut to 25 characters and details to 90, so 30 and 100 show both limits.
    s3RecordService("  ", QString(30, 'N'), QString(100, 'd'));
    // This service leaves no line: four calls are made here, but only three lines are expected
    // below.
    s3RecordService("  ", "S_maskeUpdateZeilen", "x");
    // The true argument puts a plus sign before the event name; false leaves a blank there.
    s3RecordEvent("", "obj", "klick", true, "line1");
    // A window's event names its controller by address; the line keeps the
    // texts as they were when recorded, whatever their owners do later.
    int controller = 0;
    s3String detail = "vorher";
    s3RecordEventOf(&controller, "feld", "Changed", false, detail);
    // Changes the string after recording; the line must still end in "vorher".
    detail += " nachher";
    const QString services = s3RecentServicesText();
    const QStringList lines = services.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "  " + QString(25, ' ') + " " + QString(25, 'N') + "          0 " + QString(90, 'd'));
    EXPECT_TRUE(lines[1].startsWith("obj" + QString(22, ' ') + "+klick"));
    // Object and event name are each padded to 25 columns: "feld" takes 21 blanks and "Changed"
    // 18. The address stands in front and is not counted in that width.
    EXPECT_EQ(lines[2], s3String::hex(&controller) + "feld" + QString(21, ' ') + " Changed" + QString(18, ' ') +
                            "          0 vorher");
    // Markers in the message ring show the service lines themselves.
    EXPECT_EQ(messageLines().first(), lines[0]);
}

TEST_F(s3RecentEventsTest, DeletedWindowsAndTypedPasswordCharacters)
{
    // Returning false says that the window no longer exists, which makes its class and title show
    // as "(deleted)".
    s3SetWindowInfoHook([](quint32 hWnd, s3String* cls, s3String* title) {
        if (hWnd == 7)
            return false;
        *cls = "Edit";
        *title = "Kennwort";
        return true;
    });
    message(7, 0x0010);
    message(8, 0x0102, 'G');
    QStringList lines = messageLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith("(deleted):(deleted)"));
    // No hook for typed characters is set yet, so the character code of 'G' is replaced by zeros.
    EXPECT_TRUE(lines[1].startsWith("WM_CHAR                00000000 00000008 00000000 ")) << lines[1].toStdString();

    // Allows every window but 8. Window 9 has the same class and title, yet its 'G' now appears as
    // hex 47.
    s3SetShowsTypedCharsHook([](quint32 hWnd) { return hWnd != 8; });
    message(9, 0x0102, 'G');
    EXPECT_TRUE(messageLines().last().contains(" 00000047 "));
}

TEST_F(s3RecentEventsTest, NothingIsRecordedOnceAReportIsInProgress)
{
    s3RecordService("", "S_a", "");
    message(1, 0x0111);
    // Both texts are taken before the switch, so any line added afterwards would show as a
    // difference.
    const QString services = s3RecentServicesText();
    const QString messages = s3RecentMessagesText();
    s3SetReportInProgress(true);
    s3RecordService("", "S_b", "");
    s3RecordEvent("", "", "e", false, "");
    message(2, 0x0111);
    EXPECT_EQ(s3RecentServicesText(), services);
    EXPECT_EQ(s3RecentMessagesText(), messages);
}

TEST_F(s3RecentEventsTest, AControlsOwnMessagesShowAsAnyWindowMessageDoes)
{
    s3SetWindowInfoHook([](quint32, s3String* cls, s3String* title) {
        *cls = "DataTableDLL";
        *title = "";
        return true;
    });
    // Access position, cell update, the same again (collapsed), a row insert.
    const quint32 sent[][3] = {{1063, 3, 17}, {1073, 0, 0x5000}, {1073, 0, 0x5000}, {1068, 0, 0}, {1063, 4, 17}};
    // Sends the same sequence through either recording function, starting from an empty record, so
    // that the two results can be compared line by line.
    const auto record = [&](bool asControl) {
        s3ClearRecentEvents();
        for (const auto& m : sent) {
            s3NativeMessageHead head;
            head.hWnd = 0x77;
            head.message = m[0];
            head.wParam = m[1];
            head.lParam = m[2];
            if (asControl)
                s3RecordControlMessage(head);
            else
                s3RecordWindowMessage(head, nullptr, false);
        }
        return messageLines();
    };
    const QStringList asWindow = record(false);
    // Five messages give four lines because the repeated 1073 collapses. The two 1063 messages
    // differ in wParam and both stay.
    EXPECT_EQ(asWindow.size(), 4);
    EXPECT_EQ(record(true), asWindow);

    s3SetReportInProgress(true);
    s3NativeMessageHead late;
    late.hWnd = 0x77;
    late.message = 1070;
    s3RecordControlMessage(late);
    EXPECT_EQ(messageLines(), asWindow) << "nothing is recorded once a report is in progress";
}

TEST(s3WindowMessageNameTest, Names)
{
    struct Case
    {
        unsigned number;
        const char* cls;
        const char* name;
    };
    // The class decides what a number from 0x0400 up means and must match in case: "systreeview32"
    // gets only "WM_USER + 3378", as 0x1132 is 4402 and 4402 - 1024 = 3378. Without a class name
    // the offset form reaches up to 0x7FFF; from 0x8000 the number itself is shown in decimal and
    // hex. Lower numbers such as WM_PAINT keep their name for a toolbar too.
    const Case cases[] = {
        {0x0400, "", "WM_USER"},
        {0x0401, "", "WM_USER + 1"},
        {0x0401, "ToolbarWindow32", "TB_ENABLEBUTTON"},
        {0x0401, "DataTableDLL", "DTM_RESETDATA"},
        {0x0401, "DataTbl32", "DTM_RESETDATA"},
        {0x7FFF, "", "WM_USER + 31743"},
        {0x8000, "", "32768 (0x00008000)"},
        {0xC123, "", "49443 (0x0000c123)"},
        {0x1132, "systreeview32", "WM_USER + 3378"},
        {0x1132, "SysTreeView32", "TVM_INSERTITEM"},
        {0x0200, "ToolbarWindow32", "WM_MOUSEFIRST"},
        {0x0100, "", "WM_KEYDOWN"},
        {0x020E, "", "WM_MOUSEHWHEEL"},
        {0x000F, "ToolbarWindow32", "WM_PAINT"},
        {0x0092, "", "WM_UAHDRAWMENUITEM"},
        {0x00F5, "", "BM_CLICK"},
        {0x03E8, "", "WM_DDE_EXECUTE"},
        {0x040B, "msctls_statusbar32", "SB_SETTEXT"},
        {0x2006, "ToolbarWindow32", "TB_GETUNICODEFORMAT"},
        {1354, "DataTableDLL", "DTM_PROPPORTSBS"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s3GetWindowMessageName(c.number, c.cls), QString(c.name)) << c.number << " " << c.cls;
}
