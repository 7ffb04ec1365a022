// Server messages that fit no request of the client are the server's fault for
// that request only: a batch of search results pushed while no object
// selection waits for one is answered "stop", and the call it arrived in ends
// normally with the screen taking input again.
#include "server_screen_support.h"

#include <gtest/gtest.h>

namespace {

class StrayServerMessages : public ServerScreenTest<ServerScreen>
{
protected:
    // No window takes the screen's model here: it goes before its connection.
    void TearDown() override
    {
        delete m_screen;
        m_screen = nullptr;
        ServerScreenTest<ServerScreen>::TearDown();
    }
};

// Nothing shows: one look is enough.
INSTANTIATE_TEST_SUITE_P(Protocol, StrayServerMessages, ::testing::Values(Look::Qt),
                         [](const ::testing::TestParamInfo<Look>& info) { return lookName(info.param); });

} // namespace

TEST_P(StrayServerMessages, SearchResultsPushedWhileNoSelectionSearchesAreStoppedAndTheCallEnds)
{
    connectScreen("expect komInterpret kommando=ARTIKEL\n"
                  "send dbObjektwahlAddSearchResults\n"
                  "expect dbObjektwahlAddSearchResults weitermachen=false\n"
                  "send dbObjektwahlAddSearchResults\n"
                  "expect dbObjektwahlAddSearchResults weitermachen=false\n"
                  "send komInterpret ok=true\n"
                  "expect komInterpret kommando=KUNDE\n"
                  "send komInterpret ok=true\n"
                  "expect close\n");
    if (HasFatalFailure())
        return;
    do_send_komInterpret(m_screen, 20, s3Literal("ARTIKEL"), true);
    ASSERT_TRUE(waitFor([&] { return m_screen->ends.count(20) == 1; }));
    // The connection is still good for the next command.
    do_send_komInterpret(m_screen, 20, s3Literal("KUNDE"), true);
    ASSERT_TRUE(waitFor([&] { return m_screen->ends.count(20) == 2; }));
    finish();
}
