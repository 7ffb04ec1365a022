// The column order as the user's column file keeps it ("name,column,position"
// triples) read into a Qt-look table over arbitrary bytes. A text that does
// not fit the table changes nothing; one that fits leaves the same columns in
// some order with the select button column first; the order written back
// reads into the same order again.
#include "frame/s3docwindow.h"
#include "widget/table/s3columnconfiguration.h"
#include "widget/table/s3tablecolumn.h"
#include "widget/table/s3tableqt.h"

#include <QApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

QVector<int> visualOrder(s3Table* table)
{
    QVector<int> order;
    for (int v = 0; v < table->columnCount(); ++v)
        order.append(table->logicalColumnIndex(v));
    return order;
}

s3Table* makeTable()
{
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_gui_columnorder";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    auto* frame = new s3DocWindow(nullptr, s3DocWindow::NormalWindow, 0, false);
    frame->setFrameGeometry(QRect(0, 0, 600, 300));
    auto* table = new s3TableQt(frame, QRect(0, 0, 580, 260), false);
    const struct
    {
        const char* name;
        int type;
    } columns[] = {{"auswahl", s3CellSelectButton}, {"artikel", s3CellEditText}, {"menge", s3CellEditText}, {"", s3CellEditText}, {"preis", s3CellEditText}, {"lager", s3CellCheckBox}, {"datum", s3CellEditText}};
    for (const auto& c : columns) {
        s3TableColumnDescription column;
        column.childInfo.m_name = s3String(c.name);
        column.cellType = c.type;
        column.maxChar = 20;
        column.width = 60;
        column.title = s3String(c.name);
        table->appendColumn(column);
    }
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static s3Table* table = makeTable();
    s3ColumnConfiguration configuration(table);
    configuration.reset();
    const QVector<int> before = visualOrder(table);
    const s3String text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    if (!configuration.readFrom(text)) {
        if (visualOrder(table) != before)
            std::abort();
        return 0;
    }
    QVector<int> after = visualOrder(table);
    if (after.value(0) != 0)
        std::abort();
    QVector<int> sorted = after;
    std::sort(sorted.begin(), sorted.end());
    if (sorted != before)
        std::abort();
    s3String written;
    configuration.writeTo(written);
    configuration.reset();
    if (!written.isEmpty() && !configuration.readFrom(written))
        std::abort();
    if (visualOrder(table) != after)
        std::abort();
    return 0;
}
