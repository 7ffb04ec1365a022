/*
 * Holds what callers need of the chart control before its library is present: the interface ids,
 * colour conversion, property reads and late loading. A loader set with s3SetChartControlLoader is
 * kept in one shared module object, and s3LoadChartControl runs it.
 */
#include "widget/chart/s3chartcontrol.h"

#include "s3programmodule.h"

namespace {

constexpr std::uint32_t kChartPaletteFlag = 0x01000000;

s3ProgramModule& chartModule()
{
    // Built on first use, so a loader can be set while static objects elsewhere are still being
    // constructed.
    static s3ProgramModule module({"s3LoadChartControl()", "no chart control", "this program has no chart library",
                                   "the chart library registered no control", "the chart library is loaded", 183});
    return module;
}

} // namespace

QColor s3ChartColor(std::uint32_t colorRef)
{
    static const QRgb palette[16] = {0x000000, 0x2f5f9f, 0xd05a2a, 0x3c9a47, 0xc8a415, 0x7b4ea3, 0x2a9fa8, 0xa33b5c,
                                     0x808080, 0x6a8fcf, 0xe8905f, 0x7fc486, 0xe6cf63, 0xb08fd0, 0x73c9cf, 0xffffff};
    if (colorRef & kChartPaletteFlag)
        return QColor(palette[(colorRef & 0xFF) % 16]);
    // Red sits in the lowest byte: 0x0000FF is red. With the palette flag set, the low byte wraps
    // at 16 instead, so 17 picks entry 1.
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

const CLSID& s3ChartClassId()
{
    static const CLSID id = s3GuidFromString("608E8B11-3690-11D1-8FD4-00AA00BD091C");
    return id;
}

const IID& s3ChartAutomationId()
{
    static const IID id = s3GuidFromString("608E8B10-3690-11D1-8FD4-00AA00BD091C");
    return id;
}

const IID& s3ChartEventsId()
{
    static const IID id = s3GuidFromString("F3743560-454E-11D1-8FD4-00AA00BD091C");
    return id;
}

QVariant s3ChartControl::property(const QString& name) const
{
    QVariant value;
    getProperty(name, &value);
    return value;
}

void s3SetChartControlLoader(s3ChartControlLoader loader)
{
    chartModule().setLoader(loader);
}

bool s3LoadChartControl(s3String& reason)
{
    return chartModule().load(reason);
}

bool s3LoadChartModule(s3String& reason)
{
    return s3LoadProgramModule("winvyxchart", reason);
}
