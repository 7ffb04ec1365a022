// Shortcut texts as settings, layouts and the server give them. Whatever the
// text, reading it ends; a text the checked reader takes prints back in fixed
// names to the same combination, one it refuses says why and changes nothing,
// and the system's own reader agrees with it on every text it takes.
#include "event/s3shortcut.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started) {
        static int argc = 1;
        static char name[] = "fuzz_gui_keynames";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        started = true;
    }
    const s3String text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const s3KeyCombination untouched(Qt::Key_F1, s3KeyCombination::AltBit);
    s3KeyCombination parsed = untouched;
    s3String error;
    if (s3KeyCombination::parse(text, parsed, &error)) {
        if (!error.isEmpty() || parsed.isEmpty())
            std::abort();
        const s3String fixed = parsed.toText(true);
        s3KeyCombination back;
        if (!s3KeyCombination::parse(fixed, back) || back != parsed)
            std::abort();
        // Where the old reader finds a key, it is the same key.
        const s3KeyCombination loose = s3KeyCombination::fromText(text.trimmed());
        if (!loose.isEmpty() && loose != parsed)
            std::abort();
    } else if (error.isEmpty() || parsed != untouched) {
        std::abort();
    }
    (void)parsed.toText(false);
    (void)s3KeyCombination::fromText(text).toText(true);
    return 0;
}
