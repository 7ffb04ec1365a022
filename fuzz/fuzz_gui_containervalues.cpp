// Values that settings and the server hand to containers: a stored splitter
// position ("position/extent" or thousandths) and a calendar date
// ("yyyyMMdd"). Whatever the text, reading ends with a position inside what
// the extent allows or "nothing stored", and a date that prints back to the
// very text it came from, or none.
#include "widget/calendar/s3calendar.h"
#include "widget/splitter/s3splitter.h"

#include <QApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started) {
        static int argc = 1;
        static char name[] = "fuzz_gui_containervalues";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        started = true;
    }
    const s3String text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const QStringList parts = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    bool numeric = false;
    const int first = parts.isEmpty() ? 0 : parts.first().toInt(&numeric);
    for (int extent : {0, 1, 800, 1 << 30}) {
        const int pos = s3SplitterPositionFromText(text, extent);
        if (parts.isEmpty() && pos != -1)
            std::abort();
        // Thousandths up to the whole stay inside the extent.
        if (parts.size() == 1 && numeric && first >= 0 && first <= 1000 && (pos < 0 || pos > extent))
            std::abort();
        if (parts.size() > 1 && pos != first)
            std::abort();
    }
    const QDate date = s3DateFromText(text);
    if (date.isValid() && s3DateToText(date) != text)
        std::abort();
    return 0;
}
