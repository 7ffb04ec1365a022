#include "s3globaloptions.h"

#include <core/s3beeperror.h>
#include <core/s3settings.h>
#include <core/s3testflagset.h>

namespace glob {
s3GlobalOptions* globalOptions()
{
    static s3GlobalOptions* options = new s3GlobalOptions;
    return options;
}
} // namespace glob

void s3TransferGlobalOptions(bool write)
{
    s3GlobalOptions& o = *glob::globalOptions();
    const bool largeButtons = glob::testFlags()->contains(401);
    struct Switch
    {
        const char* key;
        bool* value;
        bool reset;
    } switches[] = {
        {"use3DLook", &o.use3DLook, true},
        {"useMaskPos", &o.useMaskPos, true},
        {"useMsgMoveAway", &o.useMsgMoveAway, false},
        {"useBeepError", &o.useBeepError, true},
        {"mayServerSetPos", &o.mayServerSetPos, true},
        {"showJavaScriptErrors", &o.showJavaScriptErrors, false},
        {"enableWebEngineDeveloperTools", &o.enableWebEngineDeveloperTools, false},
        {"useToolBarLargeButtons", &o.useToolBarLargeButtons, largeButtons},
        {"useToolBarLargeIcons", &o.useToolBarLargeIcons, false},
        {"useToolBarSmallIcons", &o.useToolBarSmallIcons, false},
        {"useToolBarHotIcons", &o.useToolBarHotIcons, true},
        {"useToolBarCollapsed", &o.useToolBarCollapsed, false},
        {"useToolBarToolTips", &o.useToolBarToolTips, true},
        {"useToolBarDlgFont", &o.useToolBarDlgFont, true},
        {"useToolBarLogo", &o.useToolBarLogo, true},
        {"useFontSingleEdit", &o.useFontSingleEdit, false},
        {"useFontMultiEdit", &o.useFontMultiEdit, false},
        {"useFontTableEdit", &o.useFontTableEdit, false},
        {"useEnter2Tab", &o.useEnter2Tab, false},
        {"useDecimal2Point", &o.useDecimal2Point, false},
        {"useDecimal2Comma", &o.useDecimal2Comma, false},
    };
    struct Spacing
    {
        const char* key;
        int* value;
        int reset;
    } spacings[] = {
        {"horz_intercontrol", &o.horzIntercontrol, 8},
        {"vert_intercontrol", &o.vertIntercontrol, 2},
        {"horz_enlarge_control", &o.horzEnlargeControl, 8},
        {"vert_intracontrol", &o.vertIntracontrol, 5},
    };
    s3Settings settings(5, s3Literal("options"));
    for (const Switch& s : switches)
        settings.transferBool(*s.value, write, s3String(s.key), s.reset);
    settings.beginGroup(s3Literal("font_dlg"));
    for (const Spacing& s : spacings)
        settings.transferInt(*s.value, write, s3String(s.key), s.reset);
    s3SetUseBeepError(o.useBeepError);
}

void s3LoadGlobalOptions()
{
    s3TransferGlobalOptions(false);
}
