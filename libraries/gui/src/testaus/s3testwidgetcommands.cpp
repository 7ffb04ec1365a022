#include "testaus/s3testwidgetcommands.h"

#include "testaus/s3fontimageviewer.h"
#include "testaus/s3testchart.h"
#include "testaus/s3testicons.h"
#include "testaus/s3testwidgets.h"

bool s3TestOpenDeveloperWindow(s3EventModel* console, const s3String& command)
{
    Q_UNUSED(console);
    if (command == QLatin1String("ControlAnimatedImagePane"))
        test_animatedImagePane();
    else if (command == QLatin1String("ControlBrowser"))
        test_browser();
    else if (command == QLatin1String("ControlChart"))
        s3TestChartGantt();
    else if (command == QLatin1String("ResourceStandardIcons"))
        test_standardIcons();
    else if (command == QLatin1String("ResourceVozuIcons"))
        test_vozuIcons(true);
    else if (command == QLatin1String("ResourceToolBarIcons"))
        test_toolBarIcons();
    else if (command == QLatin1String("FontImageViewer"))
        s3OpenFontImageViewer();
    else
        return false;
    return true;
}
