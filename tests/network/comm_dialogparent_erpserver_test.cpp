// Where a dialog the server asks for comes up: while a command request waits
// on its connection and that connection's last window is a list output window,
// the dialog is centred on that window; a screen's own call keeps its usual place.

#include "buildpaths.h"
#include "server_program_support.h"

#include "comm/s3clientservicehost.h"
#include "model/login/verbindereventmodel.h"
#include "model/output/zuboutputeventmodel.h"

#include <platform/qtwindow.h>

#include <QTest>

namespace {

// A command request whose call the server answers only after its program ran.
class WaitingRequest : public CallWaiting<verbinderEventModel>
{
public:
    explicit WaitingRequest(connection* con) : CallWaiting(nullptr) { setConnection(con); }
};

class DialogParent : public ServerProgramTest
{
protected:
    void SetUp() override
    {
        ServerProgramTest::SetUp();
        ASSERT_TRUE(provideListLayout(buildpaths::sourceDir()));
    }
    void TearDown() override
    {
        delete m_request;
        ServerProgramTest::TearDown();
    }
    // As run(), with a command request instead of a screen waiting on the call.
    void runForRequest(const QString& steps)
    {
        startServer(steps);
        if (HasFatalFailure())
            return;
        m_request = new WaitingRequest(&m_con);
        do_send_socket_connect(m_request, 11, m_server->port(), s3Literal("127.0.0.1"), false,
                               s3Literal("/mandant"));
        ASSERT_TRUE(waitFor([&] { return m_request->ends.contains(11); }));
        ASSERT_TRUE(m_request->connected);
        do_send_anwendungFinish(m_request, 12);
    }
    QPointer<WaitingRequest> m_request;
};

INSTANTIATE_TEST_SUITE_P(BothLooks, DialogParent, ::testing::Values(false, true), serverProgramLookName);

void pressOk(s3DocWindow* box)
{
    ASSERT_TRUE(clickButton(box, "ID_OK"));
}

} // namespace

TEST_P(DialogParent, ACommandsDialogComesUpCentredOnItsListOutputWindow)
{
    runForRequest(QStringLiteral("  send lg_makeWin title=Umsatzliste tempLayoutFileName=listoutput.lay\n"
                                 "  expect lg_makeWin winOk=true lgEvtModelId=1\n"
                                 "  send lg_lineout lgEvtModelId=1 line=eins lf=true\n"
                                 "  expect lg_lineout gestoppt=false abbruchGedrueckt=false\n"
                                 // The clerk moves the list before the server asks.
                                 "  await moved\n"
                                 "  send dialogBox titel=Frage inhalt=\"Liste drucken?\" buttons=BU_OK\n"
                                 "  expect dialogBox termButton=1\n"
                                 "  send lg_endWin lgEvtModelId=1 fensterSchliessen=true\n"
                                 "  expect lg_endWin\n"));
    zubOutputEventModel* output = nullptr;
    ASSERT_TRUE(waitFor([&] { return (output = liveModel<zubOutputEventModel>()) != nullptr; }));
    s3DocWindow* list = output->aktFrame();
    ASSERT_NE(list, nullptr);
    // The clerk moved the list away from where windows first come up.
    ASSERT_TRUE(waitFor([&] { return list->isVisible(); }));
    QRect moved = list->screenFrameGeometry();
    moved.moveTopLeft(QPoint(40, 60));
    list->setFrameGeometry(moved);
    m_shared->release(QStringLiteral("moved"));

    s3DocWindow* box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = visibleDialog(QStringLiteral("SERVER_DO_dialogBox"))) != nullptr; }));
    const QPoint listCentre = list->screenFrameGeometry().center();
    const QPoint boxCentre = box->screenFrameGeometry().center();
    EXPECT_LE((listCentre - boxCentre).manhattanLength(), 4)
        << "list centre " << listCentre.x() << "," << listCentre.y() << " box centre " << boxCentre.x() << ","
        << boxCentre.y();
    pressOk(box);
    EXPECT_TRUE(waitFor([&] { return m_request->ends.contains(12); }));
    EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join("\n"));
}

TEST_P(DialogParent, OnlyACommandRequestsListWindowHoldsTheDialog)
{
    // A screen waiting on its own call: its list window is no parent.
    run(QStringLiteral("  send lg_makeWin title=Liste tempLayoutFileName=listoutput.lay\n"
                       "  expect lg_makeWin winOk=true lgEvtModelId=1\n"
                       "  send errorMessage titel=Fehler inhalt=\"Drucker fehlt\"\n"
                       "  expect errorMessage\n"
                       "  send lg_endWin lgEvtModelId=1 fensterSchliessen=true\n"
                       "  expect lg_endWin\n"));
    ASSERT_TRUE(waitFor([&] { return liveModel<zubOutputEventModel>() != nullptr; }));
    s3DocWindow* box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = visibleDialog(QStringLiteral("SERVER_DO_errorMessage"))) != nullptr; }));
    EXPECT_EQ(s3ServiceDialogParent(&m_con, m_screen), nullptr);
    WaitingRequest request(nullptr);
    EXPECT_EQ(s3ServiceDialogParent(nullptr, &request), nullptr) << "no connection";
    pressOk(box);
    expectServerSatisfied();
}
