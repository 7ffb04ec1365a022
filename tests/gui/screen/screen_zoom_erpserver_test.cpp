// A screen's zoom window in which the clerk edits a row: a click on the screen
// under it closes it only while it holds no change of the clerk's. With a
// change it stays in front of its screen with the typed text, and the screen
// takes no input, so a stray click never throws typed input away. The server
// plays the screen from a script over loopback.
#include "record_screen_support.h"

#include "widget/s3widgetdataitem.h"

#include <core/s3color.h>

namespace {

// A screen with a note and a table of rows, and a zoom window that edits the
// current row's text.
const char* const kZoomScreen = "DIALOG NAME \"probe\" TEXT \"Probe\" GRID_LAYOUT 2;\n"
                                "STATIC TEXT \"Notiz:\"; EDIT NAME \"notiz\" ID 5 TYPE \"T\" FUNCTION \"DO_OBJECT\" DIM 30 1;\n"
                                "TABLE NAME \"zeilen\" EDITABLE DIM 40 4 HSPAN END FILL_BOTH;\n"
                                "  EDIT NAME \"TEXT\" ID 11 TYPE \"T\" TEXT \"Text\" DIM 20 1 FUNCTION \"DO_TABLE\";\n"
                                "END\n"
                                "END\n"
                                "DIALOG NAME \"zeile\" TEXT \"Zeile\" GRID_LAYOUT 2 SUBMASK AUTO;\n"
                                "STATIC TEXT \"Text:\"; EDIT NAME \"TEXT\" ID 11 TYPE \"T\" FUNCTION \"DO_TABLE\" DIM 30 1;\n"
                                "END\n";

class ZoomWindow : public TableScreenTest
{
};

INSTANTIATE_TEST_SUITE_P(BothLooks, ZoomWindow, ::testing::Values(Look::Qt, Look::Native), recordLookName);

} // namespace

TEST_P(ZoomWindow, AClickOnTheScreenClosesItOnlyWithoutAChangeOfTheClerks)
{
    const QString script = QStringLiteral("connection 1\n"
                                          "expect maskeUpdateZeilen_v2 updateAktZeile=0\nsend maskeUpdateZeilen_v2\n"
                                          "expect maskeInit\nsend maskeInit\n"
                                          // Each opening of the zoom window fetches its row.
                                          "expect maskeUpdateZeilen_v2 updateAktZeile=1\nsend maskeUpdateZeilen_v2\n"
                                          "expect maskeUpdateZeilen_v2 updateAktZeile=1\nsend maskeUpdateZeilen_v2\n");
    connection con(6);
    QPointer<CommandSession> session;
    ScriptedScreen* screen = nullptr;
    QPointer<s3DocWindow> frame;
    ASSERT_NO_FATAL_FAILURE(openScripted(script, 1, kZoomScreen, con, session, screen, frame));
    s3Table* rows = screen->table();
    ASSERT_NE(rows, nullptr);
    for (int r = 0; r < 2; ++r) {
        s3WidgetDataItem item(s3String("Zeile %1").arg(r + 1), s3String(), s3TransparentColor(), s3TransparentColor(), false, r);
        item.setColumn(0);
        screen->setTableData(rows, item);
    }
    ASSERT_EQ(rows->rowCount(), 2);
    s3IWidget* noteField = field(screen, "notiz");
    ASSERT_NE(noteField, nullptr);
    QWidget* note = inputWidget(noteField);
    ASSERT_NE(note, nullptr);

    // Without a change first, then with text typed in.
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "text typed into the zoom window" : "nothing changed in the zoom window");
        // The clerk opens the first row's zoom window with a double click, as a
        // person makes it: press, release, the double click, release.
        rows->makeCellVisible(s3TableCell(rows, 0, 0));
        QWidget* area = cellArea(rows);
        const QPoint at = area->mapFromGlobal(rows->cellRect(s3TableCell(rows, 0, 0)).center());
        QTest::mousePress(area, Qt::LeftButton, {}, at, QApplication::doubleClickInterval() + 1);
        QTest::mouseRelease(area, Qt::LeftButton, {}, at);
        QTest::mouseDClick(area, Qt::LeftButton, {}, at);
        QTest::mouseRelease(area, Qt::LeftButton, {}, at);
        ASSERT_TRUE(waitFor([&] { return screen->isAktFrameZoomWindow() && screen->isAktFrameEventsOn(); }))
            << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
        s3DocWindow* zoom = screen->aktFrame();
        QWidget* zoomWindow = shownWidget(zoom)->window();
        ASSERT_TRUE(waitFor([&] { return zoomWindow->isActiveWindow(); })) << "the zoom window becomes the active one";
        QWidget* text = inputWidget(widgetNamed(zoom, QStringLiteral("TEXT")));
        ASSERT_NE(text, nullptr);
        if (typed) {
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(4, text->height() / 2));
            QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(text, QStringLiteral("neu getippt"));
        }
        const QString noteBefore = noteField->text();
        const int answers = screen->codes.size();
        QTest::mouseClick(note, Qt::LeftButton, {}, QPoint(4, note->height() / 2));
        if (!typed) {
            EXPECT_TRUE(waitFor([&] { return !zoom->isVisible() && screen->isAktFrameNormalWindow() && screen->isAktFrameEventsOn(); }))
                << "a zoom window without a change closes on the click";
            continue;
        }
        // The keys the clerk meant for the screen go to the zoom window's field.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        // Long enough for a close to show: the zoom window stays.
        EXPECT_FALSE(waitFor([&] { return !zoom->isVisible(); }, 1000)) << "the zoom window stays";
        EXPECT_EQ(screen->aktFrame(), zoom);
        EXPECT_TRUE(QString(widgetNamed(zoom, QStringLiteral("TEXT"))->text()).startsWith(QStringLiteral("neu getippt")))
            << "the typed text stays";
        EXPECT_EQ(QString(noteField->text()), noteBefore) << "the screen took no input";
        EXPECT_FALSE(note->hasFocus());
        EXPECT_EQ(screen->codes.size(), answers) << "nothing went to the server";
        EXPECT_TRUE(waitFor([&] { return zoomWindow->isActiveWindow(); })) << "the zoom window is in front";
    }
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
    delete frame.data();
    do_send_socket_close(session, 13);
    EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
    delete session;
}
