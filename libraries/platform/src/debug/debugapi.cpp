/*
 * Sends debug text to one replaceable sink function or, while none is set, as UTF-8 to stderr. The
 * sink is an atomic pointer, so one thread can swap it while others write. Whether a debugger is
 * attached is read from the process status under /proc, and a break raises SIGTRAP.
 */
#include <platform/debugapi.h>

#include <QByteArray>
#include <QFile>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {
std::atomic<DebugOutputSink> g_sink{nullptr};

// UTF-8 of a wide text; wchar_t holds whole code points here, surrogates are
// passed on as they come.
std::string toUtf8(LPCWSTR text)
{
    std::string out;
    for (; *text; ++text) {
        const auto c = static_cast<std::uint32_t>(*text);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC, for example, becomes E2 82 AC.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | ((c >> 18) & 0x07));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}
} // namespace

void OutputDebugStringW(LPCWSTR text)
{
    if (!text)
        return;
    // Loaded once, so that a swap to null after the test cannot reach the call.
    if (DebugOutputSink sink = g_sink.load(std::memory_order_acquire)) {
        sink(text);
        return;
    }
    const std::string bytes = toUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

// Returns the former sink, so that the caller can restore it.
DebugOutputSink setDebugOutputSink(DebugOutputSink sink)
{
    return g_sink.exchange(sink, std::memory_order_acq_rel);
}

BOOL IsDebuggerPresent()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return FALSE;
    // The number after the ten characters of "TracerPid:" is 0 while nothing traces the process.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLongLong() != 0 ? TRUE : FALSE;
    return FALSE;
}

void DebugBreak()
{
    raise(SIGTRAP);
}
