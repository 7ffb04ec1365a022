// A field change whose answer asks for the header fields: the header update
// leaves as soon as the answer arrives, and the server sees the same requests
// in the same order as when the screen sends it itself. One table of what the
// answer asks for and what the server must receive next (scripted over
// loopback, so a request too many or too few shows as a mismatch), with a
// server request inside the header update and a connection lost during it;
// a header sent ahead for a screen that went meanwhile is read by nobody and
// the connection serves the next request.
#include "record_screen_support.h"

#include "comm/s3socketthread.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

const char* const kHeaderScreen = "DIALOG NAME \"kopf\" TEXT \"Kopf\" GRID_LAYOUT 2;\n"
                                  "STATIC TEXT \"Feld:\"; EDIT NAME \"feld\" ID 5 TYPE \"T\" FUNCTION \"DO_OBJECT\" DIM 20 1;\n"
                                  "STATIC TEXT \"Name:\"; EDIT NAME \"name\" ID 6 TYPE \"T\" FUNCTION \"DO_OBJECT\" DIM 20 1;\n"
                                  "END\n";

struct FetchCase
{
    const char* name;
    bool v2;
    // The field change's answer (after ok=true rowOut=-1).
    const char* answer;
    // The server's steps after that answer, in the script's syntax ("%u" is
    // the header update's name); "" when the next request is none.
    const char* then;
    // The answers the screen took, in order, once it takes input again.
    QVector<int> codes;
    bool lost;
};

const FetchCase kFetches[] = {
    {"header contents", true, "updateKopfInhalt=true", "expect %u updateAktZeile=0 doInhalt=true doSchutz=false isNextTableRow=false\nsend %u\n", {10006, 10016}, false},
    {"header protection with rows named", true, "updateKopfSchutz=true updateZeilen=2,3", "expect %u updateAktZeile=0 doInhalt=false doSchutz=true updateZeilen=2,3\nsend %u\n", {10006, 10016}, false},
    {"the older services", false, "updateKopfInhalt=true updateKopfSchutz=true", "expect %u updateAktZeile=0 doInhalt=true doSchutz=true\nsend %u\n", {10006, 10016}, false},
    {"nothing to fetch", true, "", "", {10006}, false},
    {"a full-text search instead", true, "updateKopfInhalt=true searchUrl=http://127.0.0.1/suche", "", {10006}, false},
    {"a refused change that names a full-text search still fetches the header", true, "ok=false updateKopfInhalt=true searchUrl=http://127.0.0.1/suche", "expect %u updateAktZeile=0 doInhalt=true\nsend %u\n", {10006, 10016}, false},
    {"a server request inside the header update", true, "updateKopfInhalt=true", "expect %u updateAktZeile=0 doInhalt=true\nsend dbObjektwahlAddSearchResults\n"
                                                                                 "expect dbObjektwahlAddSearchResults weitermachen=false\nsend %u\n",
     {10006, 10016},
     false},
    {"the connection lost during the header update", true, "updateKopfInhalt=true", "expect %u updateAktZeile=0 doInhalt=true\nfault drop\n", {10006}, true},
};

class HeaderFetch : public RecordScreenTest
{
};

INSTANTIATE_TEST_SUITE_P(QtLook, HeaderFetch, ::testing::Values(Look::Qt), recordLookName);

} // namespace

TEST_P(HeaderFetch, TheHeaderAFieldChangeAsksForFollowsItAndNothingElse)
{
    const QStringList offered = m_shared->config.offeredServices;
    int number = 0;
    for (const FetchCase& c : kFetches) {
        SCOPED_TRACE(c.name);
        QStringList offers = offered;
        if (!c.v2)
            offers.erase(std::remove_if(offers.begin(), offers.end(),
                                        [](const QString& o) { return o.endsWith(QLatin1String("_v2")); }),
                         offers.end());
        m_shared->config.offeredServices = offers;
        const QString v = c.v2 ? QStringLiteral("_v2") : QString();
        const QString update = QStringLiteral("maskeUpdateZeilen") + v;
        const QString edit = QStringLiteral("maskeFeldedit") + v;
        ++number;
        QString script = QStringLiteral("connection %1\nexpect %2 updateAktZeile=0\nsend %2\nexpect maskeInit\nsend maskeInit\n")
                             .arg(number)
                             .arg(update);
        script += QStringLiteral("expect %1 row=0 s3ID=5 inhalt=neu\nsend %1 ok=true rowOut=-1 %2\n")
                      .arg(edit, QLatin1String(c.answer));
        script += QString::fromLatin1(c.then).replace(QStringLiteral("%u"), update);
        connection con(20 + number);
        QPointer<CommandSession> session;
        ScriptedScreen* screen = nullptr;
        QPointer<s3DocWindow> frame;
        ASSERT_NO_FATAL_FAILURE(openScripted(script, number, kHeaderScreen, con, session, screen, frame));

        // The clerk changes the field and leaves it with Tab.
        const int before = screen->codes.size();
        QWidget* input = inputWidget(widgetNamed(frame, QStringLiteral("feld")));
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(4, input->height() / 2));
        QTest::keyClicks(input, QStringLiteral("neu"));
        QTest::keyClick(input, Qt::Key_Tab);
        if (c.lost) {
            ASSERT_TRUE(waitFor([&] { return con.socketError(); })) << "the loss is noticed, nothing hangs";
            EXPECT_TRUE(screen->pendingInputText().isEmpty()) << "the change reached the server before the loss";
        } else {
            ASSERT_TRUE(waitFor([&] { return screen->codes.size() - before >= c.codes.size() && screen->isAktFrameEventsOn(); }))
                << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
        }
        EXPECT_EQ(screen->codes.mid(before), c.codes);
        EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
        delete frame.data();
        if (!c.lost)
            do_send_socket_close(session, 13);
        EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
        EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
        delete session;
    }
    m_shared->config.offeredServices = offered;
}

TEST_P(HeaderFetch, AHeaderSentAheadForAScreenThatWentIsReadByNobodyAndTheConnectionGoesOn)
{
    const QString script = QStringLiteral(
        "connection 1\nexpect maskeUpdateZeilen_v2 updateAktZeile=0\nsend maskeUpdateZeilen_v2\n"
        "expect maskeInit\nsend maskeInit\n"
        "expect maskeFeldedit_v2 inhalt=neu\ndelay 300\nsend maskeFeldedit_v2 ok=true rowOut=-1 updateKopfInhalt=true\n"
        "expect maskeUpdateZeilen_v2 updateAktZeile=0 doInhalt=true\nsend maskeUpdateZeilen_v2\n"
        "expect komInterpret kommando=KUNDE\nsend komInterpret ok=true\n");
    connection con(21);
    QPointer<CommandSession> session;
    ScriptedScreen* screen = nullptr;
    QPointer<s3DocWindow> frame;
    ASSERT_NO_FATAL_FAILURE(openScripted(script, 1, kHeaderScreen, con, session, screen, frame));
    QWidget* input = inputWidget(widgetNamed(frame, QStringLiteral("feld")));
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(4, input->height() / 2));
    QTest::keyClicks(input, QStringLiteral("neu"));
    QTest::keyClick(input, Qt::Key_Tab);
    // The screen goes while the server still checks the change.
    ASSERT_TRUE(waitFor([&] { return !con.answerStack().isEmpty(); })) << "the change is sent";
    QPointer<ScriptedScreen> model(screen);
    delete frame.data();
    delete model.data();
    ASSERT_TRUE(waitFor([&] { return con.answerStack().isEmpty(); })) << "the answer and the header are read";
    do_send_komInterpret(session, 20, s3Literal("KUNDE"), true);
    ASSERT_TRUE(waitFor([&] { return session->ends.contains(20); }))
        << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
    do_send_socket_close(session, 13);
    EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
    delete session;
}

// The main thread may arm a follow-up at any moment, even while the socket
// thread holds the turn: one armed while the field change's answer is awaited
// stays with the main thread, goes out with none of the requests already on
// the wire, and lives for one send only.
TEST_P(HeaderFetch, AFollowUpArmedWhileTheSocketThreadHoldsTheTurnTravelsOnlyWithItsOwnRequest)
{
    const QString script = QStringLiteral(
        "connection 1\nexpect maskeUpdateZeilen_v2 updateAktZeile=0\nsend maskeUpdateZeilen_v2\n"
        "expect maskeInit\nsend maskeInit\n"
        "expect maskeFeldedit_v2 inhalt=neu\nawait held\nsend maskeFeldedit_v2 ok=true rowOut=-1 updateKopfInhalt=true\n"
        "expect maskeUpdateZeilen_v2 updateAktZeile=0 doInhalt=true\nsend maskeUpdateZeilen_v2\n"
        "expect komInterpret kommando=KUNDE\nsend komInterpret ok=true\n");
    connection con(22);
    QPointer<CommandSession> session;
    ScriptedScreen* screen = nullptr;
    QPointer<s3DocWindow> frame;
    ASSERT_NO_FATAL_FAILURE(openScripted(script, 1, kHeaderScreen, con, session, screen, frame));
    const int before = screen->codes.size();
    QWidget* input = inputWidget(widgetNamed(frame, QStringLiteral("feld")));
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(4, input->height() / 2));
    QTest::keyClicks(input, QStringLiteral("neu"));
    QTest::keyClick(input, Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return m_shared->awaiting(QStringLiteral("held")) == 1; })) << "the change is sent";

    // The socket thread waits for the answer; a stray follow-up is armed now.
    std::atomic<int> strayMade{0};
    s3FollowUp stray;
    stray.after = s3Literal("maskeFeldedit_v2");
    stray.make = [&strayMade](s3PacketBuffer&, s3ServiceEndpoint::Unpacked&, s3ServiceEndpoint&) {
        ++strayMade;
        return false;
    };
    con.armFollowUp(std::move(stray));
    m_shared->release(QStringLiteral("held"));
    ASSERT_TRUE(waitFor([&] { return screen->codes.size() - before >= 2 && screen->isAktFrameEventsOn(); }))
        << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
    EXPECT_EQ(screen->codes.mid(before), (QVector<int>{10006, 10016})) << "the change's own header follows it";

    // The next request is no field change: the stray follow-up ends with it.
    do_send_komInterpret(session, 20, s3Literal("KUNDE"), true);
    ASSERT_TRUE(waitFor([&] { return session->ends.contains(20); }))
        << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
    EXPECT_EQ(strayMade.load(), 0);
    delete frame.data();
    do_send_socket_close(session, 13);
    EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
    delete session;
}

// A follow-up armed after a request was posted, before the socket thread took
// that request, is the next request's, not the posted one's: the header the
// field change asked for follows it, and the late one ends with the next request.
TEST_P(HeaderFetch, AFollowUpArmedBeforeTheSocketThreadTakesTheRequestStaysWithTheNextRequest)
{
    const QString script = QStringLiteral(
        "connection 1\nexpect maskeUpdateZeilen_v2 updateAktZeile=0\nsend maskeUpdateZeilen_v2\n"
        "expect maskeInit\nsend maskeInit\n"
        "expect maskeFeldedit_v2 inhalt=neu\nsend maskeFeldedit_v2 ok=true rowOut=-1 updateKopfInhalt=true\n"
        "expect maskeUpdateZeilen_v2 updateAktZeile=0 doInhalt=true\nsend maskeUpdateZeilen_v2\n"
        "expect komInterpret kommando=KUNDE\nsend komInterpret ok=true\n");
    connection con(23);
    QPointer<CommandSession> session;
    ScriptedScreen* screen = nullptr;
    QPointer<s3DocWindow> frame;
    ASSERT_NO_FATAL_FAILURE(openScripted(script, 1, kHeaderScreen, con, session, screen, frame));
    const int before = screen->codes.size();

    // The socket thread is held in its event loop until the late follow-up is
    // armed, so the field change waits in its queue meanwhile.
    struct Gate
    {
        std::mutex lock;
        std::condition_variable opened;
        bool open = false;
        std::atomic<bool> holding{false};
        void release()
        {
            std::lock_guard<std::mutex> guard(lock);
            open = true;
            opened.notify_all();
        }
    };
    auto gate = std::make_shared<Gate>();
    struct Opener
    {
        std::shared_ptr<Gate> gate;
        ~Opener() { gate->release(); }
    } opener{gate};
    ASSERT_NE(con.thread(), nullptr);
    QMetaObject::invokeMethod(
        con.thread()->eventReceiver(), [gate] {
            gate->holding = true;
            std::unique_lock<std::mutex> guard(gate->lock);
            gate->opened.wait(guard, [&] { return gate->open; });
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([&] { return gate->holding.load(); }));

    QWidget* input = inputWidget(widgetNamed(frame, QStringLiteral("feld")));
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(4, input->height() / 2));
    QTest::keyClicks(input, QStringLiteral("neu"));
    QTest::keyClick(input, Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return !con.answerStack().isEmpty(); })) << "the change is posted";

    std::atomic<int> strayMade{0};
    s3FollowUp stray;
    stray.after = s3Literal("maskeFeldedit_v2");
    stray.make = [&strayMade](s3PacketBuffer&, s3ServiceEndpoint::Unpacked&, s3ServiceEndpoint&) {
        ++strayMade;
        return false;
    };
    con.armFollowUp(std::move(stray));
    gate->release();
    ASSERT_TRUE(waitFor([&] { return screen->codes.size() - before >= 2 && screen->isAktFrameEventsOn(); }))
        << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
    EXPECT_EQ(screen->codes.mid(before), (QVector<int>{10006, 10016})) << "the change's own header follows it";
    EXPECT_EQ(strayMade.load(), 0) << "the late follow-up is not the posted request's";

    do_send_komInterpret(session, 20, s3Literal("KUNDE"), true);
    ASSERT_TRUE(waitFor([&] { return session->ends.contains(20); }))
        << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
    EXPECT_EQ(strayMade.load(), 0);
    delete frame.data();
    do_send_socket_close(session, 13);
    EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
    delete session;
}
