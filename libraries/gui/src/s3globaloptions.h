#pragma once

// The global switches of this installation: process-wide values of the local
// settings file (group "options", spacing values in "font_dlg"), read once at
// start-up; components read the switch they need.
#include <core/s3string.h>

#include <QColor>
#include <QVector>

class s3Settings;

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

// One switch: its key in the local file, its field in the options dialog,
// and the value the dialog's reset shows (and a missing key gives).
struct s3GlobalSwitch
{
    const char* key;
    const char* field;
    bool s3GlobalOptions::*member;
    bool reset;
};
struct s3GlobalSpacing
{
    const char* key;
    const char* field;
    int s3GlobalOptions::*member;
    int reset;
};
// In the dialog's order; the reset of large tool-bar buttons follows test flag 401.
QVector<s3GlobalSwitch> s3GlobalSwitches();
QVector<s3GlobalSpacing> s3GlobalSpacings();

// Values a person may have edited by hand: a missing key gives the default, a
// value that is no boolean (or no number in range) the default and a trace
// naming the reader, group, key and text.
bool s3ReadCheckedBool(const s3Settings& settings, const s3String& key, bool def, const char* reader);
int s3ReadCheckedInt(const s3Settings& settings, const s3String& key, int def, int lowest, int highest,
                     const char* reader);

// Reads or writes the switches and the spacing values (scope 5); reading also
// takes five start values of the user's options. A damaged value gives the
// default with a trace. Both directions hand the switches on.
void s3TransferGlobalOptions(bool write);
void s3LoadGlobalOptions();
// Hands the switches to the readers that keep a copy (error beep, Enter key, edit fonts).
void s3ApplyGlobalOptions();

// One colour of the second table background palette (index 1 to 11, light or
// dark); false for an index outside. Displays of few colours get paler pairs.
bool s3TableBkgndColor2Pair(int index, QColor& color, bool light);
// The user's second table background (index 1 when asked for the default); an
// index outside the palette is a Windows colour value for the light colour,
// and the dark colour is left as it was.
void s3TableBkgndColor2(bool useDefault, QColor& light, QColor& dark);
