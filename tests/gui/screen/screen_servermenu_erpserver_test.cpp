// What the server asks of an open record screen while the screen's request is
// with it: a popup menu the clerk chooses from, and the colours of the status
// line. The stand-in server sends the calls over loopback; the clerk answers
// the menu with keys.
#include "record_screen_support.h"

#include "frame/s3statuslineinterface.h"
#include "widget/s3iwidget.h"

#include <QImage>
#include <QTimer>

namespace {

const char* const kScreen = "DIALOG NAME \"probe\" TEXT \"Probe\" GRID_LAYOUT 2;\n"
                            "STATIC TEXT \"Feld:\"; EDIT NAME \"feld\" ID 5 TYPE \"T\" FUNCTION \"DO_OBJECT\" DIM 20 1;\n"
                            "BUTTON NAME \"rechnen\" ID 7 TYPE \"T\" FUNCTION \"DO_OBJECT\" TEXT \"Rechnen\";\n"
                            "STATUSLINE FILL_HORIZONTAL HINDENT NONE;\n"
                            "END\n";

class ServerMenu : public RecordScreenTest
{
protected:
    // The share of the status line's pixels in that colour.
    static double shareOf(s3DocWindow* frame, const QColor& colour)
    {
        auto* line = dynamic_cast<s3IWidget*>(frame->statusLine());
        if (line == nullptr)
            return -1;
        QCoreApplication::processEvents();
        const QImage image = shownWidget(line)->grab().toImage();
        int hits = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                hits += image.pixelColor(x, y) == colour;
        return image.isNull() ? -1 : double(hits) / (image.width() * image.height());
    }
};

INSTANTIATE_TEST_SUITE_P(BothLooks, ServerMenu, ::testing::Values(Look::Qt, Look::Native), recordLookName);

} // namespace

// The server colours the whole status line (COLORREF numbers: red text on
// cyan), then shows two menus: the clerk walks over the grey entry to the
// third and takes it, and closes the second with Escape. Each answer carries
// the chosen entry's place and command, or -1 and nothing.
TEST_P(ServerMenu, TheClerksChoiceAndTheStatusColoursGoWhereTheServerAsked)
{
    const QColor cyan(0, 255, 255);
    const QString script = QStringLiteral(
        "connection 1\n"
        "expect maskeUpdateZeilen_v2 updateAktZeile=0\n"
        "send maskeUpdateZeilen_v2\n"
        "expect maskeInit\n"
        "send maskeInit\n"
        "expect maskeButton_v2 aktionStr=DO_OBJECT s3ID=7\n"
        "  send setStatusColor evtModelId=1 itemID=0 textColor=255 bkgndColor=16776960\n"
        "  expect setStatusColor\n"
        "  send setStatusColor evtModelId=9 itemID=0 textColor=0 bkgndColor=0\n"
        "  expect setStatusColor\n"
        "  send popupMenu menuInfo=\"Zeile;Kopieren||COPY||false|false;Gesperrt||GONE||true|false;Löschen||DEL||false|false\"\n"
        "  expect popupMenu resultIndex=2 resultCmd=DEL\n"
        "  send popupMenu menuInfo=\"Zeile;Kopieren||COPY||false|false\"\n"
        "  expect popupMenu resultIndex=-1 resultCmd=\"\"\n"
        "send maskeButton_v2\n");
    connection con(5);
    QPointer<CommandSession> session;
    ScriptedScreen* screen = nullptr;
    QPointer<s3DocWindow> frame;
    ASSERT_NO_FATAL_FAILURE(openScripted(script, 1, kScreen, con, session, screen, frame));
    // The number the script names the screen by: the session's model came first.
    ASSERT_EQ(screen->evtModelId(), 1);
    ASSERT_NE(dynamic_cast<s3IWidget*>(frame->statusLine()), nullptr);
    EXPECT_EQ(shareOf(frame, cyan), 0.0);

    // The menus open inside the screen's request: the clerk's keys come from
    // a timer that runs in the menu's own loop.
    QVector<QVector<int>> keys{{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, {Qt::Key_Escape}};
    int menus = 0;
    double cyanWhileOpen = -1;
    QPointer<QWidget> handled;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr || popup == handled || !popup->isVisible() || menus >= keys.size())
            return;
        handled = popup;
        if (menus == 0)
            cyanWhileOpen = shareOf(frame, cyan);
        for (int key : keys.at(menus))
            QTest::keyClick(popup, Qt::Key(key));
        ++menus;
    });
    driver.start();
    const int answers = screen->codes.size();
    ASSERT_TRUE(click(screen, "rechnen"));
    ASSERT_TRUE(waitFor([&] { return screen->codes.size() > answers && screen->isAktFrameEventsOn(); }))
        << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
    driver.stop();
    EXPECT_EQ(menus, 2);
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
    // Cyan fills the line behind its items; a model the connection does not
    // know (9) changed nothing.
    EXPECT_GT(cyanWhileOpen, 0.25);
    EXPECT_GT(shareOf(frame, cyan), 0.25);
    picture(screen, (std::string("server_menu.status_colours.") + lookName(GetParam()) + ".png").c_str());

    delete frame.data();
    do_send_socket_close(session, 13);
    EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
    delete session;
}
