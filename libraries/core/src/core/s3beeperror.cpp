/*
 * Sounds the error beep if the process-wide switch is on or the caller forces it. Test flag 338
 * logs the decision, and flag 339 selects a plain tone in place of the system sound.
 */
#include <core/s3beeperror.h>
#include <core/s3string.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/sound.h>

#include <atomic>

namespace {
// Set by start-up and options in the main thread; the fatal path may read it anywhere.
std::atomic<bool> useBeepError{false};

void trace(const s3String& text)
{
    if (glob::testFlags()->contains(338))
        s3TestausProxy::instance()->write(text);
}
} // namespace

// The result is true only if a sound call reported success, so false means either switched off or
// failed.
bool s3BeepError(bool force)
{
    // Logged before the switch is tested, so calls that stay silent show up too.
    if (glob::testFlags()->contains(338))
        s3TestausProxy::instance()->write(
            s3Literal("s3BeepError") + s3Literal("(force=%1, s3UseBeepError()=%2)")
                                           .arg(s3String::fromBool(force), s3String::fromBool(useBeepError.load())));
    if (!force && !useBeepError)
        return false;
    if (glob::testFlags()->contains(339)) {
        trace(s3String("  Beep()"));
        return Beep(440, 200) != FALSE;
    }
    trace(s3String("  MessageBeep()"));
    return MessageBeep(MB_ICONASTERISK) != FALSE;
}

bool s3UseBeepError()
{
    return useBeepError;
}

void s3SetUseBeepError(bool on)
{
    useBeepError = on;
}
