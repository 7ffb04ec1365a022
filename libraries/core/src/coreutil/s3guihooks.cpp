/*
 * Lets code ask for a document window and its native handle through two replaceable function
 * pointers kept in atomics; with no hook stored, or a null argument, both queries answer null.
 */
#include <core/s3guihooks.h>

#include <atomic>

namespace {
std::atomic<s3AktFrameOfHook> aktFrameOfHook{nullptr};
std::atomic<s3WinIdOfHook> winIdOfHook{nullptr};
} // namespace

s3DocWindow* s3AktFrameOf(s3EventModel* model)
{
    const s3AktFrameOfHook hook = aktFrameOfHook.load();
    return model && hook ? hook(model) : nullptr;
}

HWND s3WinIdOf(s3DocWindow* frame)
{
    const s3WinIdOfHook hook = winIdOfHook.load();
    return frame && hook ? hook(frame) : nullptr;
}

void s3SetAktFrameOfHook(s3AktFrameOfHook hook)
{
    aktFrameOfHook.store(hook);
}

void s3SetWinIdOfHook(s3WinIdOfHook hook)
{
    winIdOfHook.store(hook);
}
