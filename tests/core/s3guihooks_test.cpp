/*
 * Checks that the frame and window lookups return null until hooks are installed, and then pass
 * through them.
 */
#include <core/s3guihooks.h>

#include "../support/testsupport.h"

#include <gtest/gtest.h>

namespace {
// Made-up addresses that are only compared, never dereferenced.
s3DocWindow* const frame = reinterpret_cast<s3DocWindow*>(0x1000);
const HWND window = reinterpret_cast<HWND>(0x2000);
s3DocWindow* frameOf(s3EventModel*) { return frame; }
HWND windowOf(s3DocWindow* f) { return f == frame ? window : nullptr; }
} // namespace

TEST(GuiHooksTest, NoOwnerWindowUntilTheClientInstallsItsHooks)
{
    auto* model = reinterpret_cast<s3EventModel*>(0x3000);
    EXPECT_EQ(s3AktFrameOf(model), nullptr);
    EXPECT_EQ(s3WinIdOf(frame), nullptr);
    s3SetAktFrameOfHook(frameOf);
    s3SetWinIdOfHook(windowOf);
    EXPECT_EQ(s3WinIdOf(s3AktFrameOf(model)), window);
    EXPECT_EQ(s3AktFrameOf(nullptr), nullptr);
    EXPECT_EQ(s3WinIdOf(nullptr), nullptr);
    // The hooks are process-wide, so the test takes them out again.
    s3SetAktFrameOfHook(nullptr);
    s3SetWinIdOfHook(nullptr);
}
