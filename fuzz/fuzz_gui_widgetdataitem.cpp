// Values as the server sends them to lists and combo boxes, possibly in the
// multi-column "CBITEM " form. Whatever the text, splitting it ends; the value
// never holds the separator, and the written form splits back into as many
// column values and the same value.
#include "widget/s3widgetdataitem.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QChar separator(0x18);
    const s3String text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const s3WidgetDataItem item(text, s3String(), QColor(), QColor(), false, -1);
    if (item.value().contains(separator))
        std::abort();
    if (item.columnValues().isEmpty() != !text.contains(separator))
        std::abort();
    const s3WidgetDataItem back(item.itemText(), s3String(), QColor(), QColor(), false, -1);
    if (back.value() != item.value() || back.columnValues().size() != item.columnValues().size())
        std::abort();
    for (int i = 0; i < item.columnValues().size(); ++i) {
        const QString& column = item.columnValues().at(i);
        if (!column.contains(QLatin1String("CBITEM ")) && back.columnValues().at(i) != column)
            std::abort();
    }
    (void)item.singleLineValue();
    return 0;
}
