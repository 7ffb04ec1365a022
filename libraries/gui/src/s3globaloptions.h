#pragma once

// The global switches of this installation: process-wide values of the local
// settings file (group "options", spacing values in "font_dlg"), read once at
// start-up; components read the switch they need.
#include <core/s3string.h>

struct s3GlobalOptions
{
    bool use3DLook = true;
    bool useMaskPos = true;
    bool useMsgMoveAway = false;
    bool useBeepError = true;
    bool mayServerSetPos = true;
    bool showJavaScriptErrors = false;
    bool enableWebEngineDeveloperTools = false;
    bool useToolBarLargeButtons = false;
    bool useToolBarLargeIcons = false;
    bool useToolBarSmallIcons = false;
    bool useToolBarHotIcons = true;
    bool useToolBarCollapsed = false;
    bool useToolBarToolTips = true;
    bool useToolBarDlgFont = true;
    bool useToolBarLogo = true;
    bool useFontSingleEdit = false;
    bool useFontMultiEdit = false;
    bool useFontTableEdit = false;
    bool useEnter2Tab = false;
    bool useDecimal2Point = false;
    bool useDecimal2Comma = false;
    int horzIntercontrol = 8;
    int vertIntercontrol = 2;
    int horzEnlargeControl = 8;
    int vertIntracontrol = 5;
};

namespace glob {
s3GlobalOptions* globalOptions();
}

// Reads or writes the switches and the spacing values (scope 5); both
// directions hand "useBeepError" to the error beep.
void s3TransferGlobalOptions(bool write);
void s3LoadGlobalOptions();
