#include "s3globaloptions.h"

#include <core/s3beeperror.h>
#include <core/s3color.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>
#include <core/s3useroptions.h>

#include "gdi/s3reffont.h"

namespace {

void traceDamaged(const s3Settings& settings, const char* key, const s3String& text, const s3String& def)
{
    s3TestausProxy::instance()->write(s3Literal("s3TransferGlobalOptions() [%1] %2='%3' is damaged, default %4 used")
                                          .arg(settings.group(), s3String(key), text, def));
}

// A hand-edited value that is neither a boolean nor a number keeps the default.
void transferSwitch(s3Settings& settings, bool& value, bool write, const char* key, bool def)
{
    if (write) {
        settings.writeBool(s3String(key), value);
        return;
    }
    if (!settings.contains(s3String(key))) {
        value = def;
        return;
    }
    const s3String text = settings.read(s3String(key), s3String()).trimmed();
    bool isNumber = false;
    const int number = text.toInt(&isNumber, 0);
    if (isNumber)
        value = number != 0;
    else if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        value = true;
    else if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        value = false;
    else {
        traceDamaged(settings, key, text, s3String::fromBool(def));
        value = def;
    }
}

// Spacing is a count of pixels between controls: a negative or huge value
// would break every layout, so it counts as damaged.
void transferSpacing(s3Settings& settings, int& value, bool write, const char* key, int def)
{
    if (write) {
        settings.writeInt(s3String(key), value);
        return;
    }
    if (!settings.contains(s3String(key))) {
        value = def;
        return;
    }
    const s3String text = settings.read(s3String(key), s3String()).trimmed();
    bool ok = false;
    const int number = text.toInt(&ok, 0);
    if (ok && number >= 0 && number <= 100) {
        value = number;
        return;
    }
    traceDamaged(settings, key, text, s3String::number(def));
    value = def;
}

} // namespace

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
        transferSwitch(settings, *s.value, write, s.key, s.reset);
    if (!write) {
        // Start values of user options, until the user's own file is read.
        s3UserOptions* user = glob::userOptions();
        transferSwitch(settings, user->useTreeToolTips, false, "useTreeToolTips", true);
        transferSwitch(settings, user->gotoCol1OnInsert, false, "gotoCol1OnInsert", false);
        transferSwitch(settings, user->useValueColor, false, "useValueColor", true);
        transferSwitch(settings, user->useUserNameInTitle, false, "useUserNameInTitle", false);
        transferSwitch(settings, user->useMandantInTitle, false, "useMandantInTitle", false);
    }
    settings.beginGroup(s3Literal("font_dlg"));
    for (const Spacing& s : spacings)
        transferSpacing(settings, *s.value, write, s.key, s.reset);
    s3ApplyGlobalOptions();
}

void s3ApplyGlobalOptions()
{
    const s3GlobalOptions& o = *glob::globalOptions();
    s3SetUseBeepError(o.useBeepError);
    // The switches that readers outside the client library keep beside the user's options.
    glob::userOptions()->useEnter2Tab = o.useEnter2Tab;
    glob::userOptions()->mayServerSetPos = o.mayServerSetPos;
    useFontSingleEdit = o.useFontSingleEdit;
    useFontMultiEdit = o.useFontMultiEdit;
    useFontTableEdit = o.useFontTableEdit;
}

void s3LoadGlobalOptions()
{
    s3TransferGlobalOptions(false);
}

bool s3TableBkgndColor2Pair(int index, QColor& color, bool light)
{
    if (index < 1 || index > 11)
        return false;
    if (index == 1 && glob::themeConfig()->hasColor(53)) {
        color = glob::themeConfig()->color(light ? 53 : 54);
        if (color.isValid())
            return true;
    }
    struct Pair {
        QRgb light, dark, lowLight, lowDark;
    };
    static const Pair pairs[] = {
        {qRgb(221, 238, 255), qRgb(189, 206, 224), qRgb(192, 255, 255), qRgb(160, 224, 224)}, // 1 without theme: 4
        {qRgb(255, 255, 192), qRgb(224, 224, 160), qRgb(255, 255, 224), qRgb(224, 224, 192)},
        {qRgb(192, 255, 192), qRgb(160, 224, 160), qRgb(192, 255, 192), qRgb(160, 224, 160)},
        {qRgb(221, 238, 255), qRgb(189, 206, 224), qRgb(192, 255, 255), qRgb(160, 224, 224)},
        {qRgb(213, 255, 255), qRgb(181, 223, 223), qRgb(128, 255, 224), qRgb(128, 224, 192)},
        {qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255)},
        {qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255)},
        {qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255)},
        {qRgb(231, 243, 243), qRgb(199, 211, 211), qRgb(224, 240, 240), qRgb(192, 208, 208)},
        {qRgb(243, 240, 226), qRgb(211, 208, 194), qRgb(240, 240, 224), qRgb(208, 208, 192)},
        {qRgb(221, 238, 255), qRgb(189, 206, 224), qRgb(192, 255, 255), qRgb(160, 224, 224)},
    };
    const Pair& p = pairs[index - 1];
    const bool low = glob::themeConfig()->use256Colors();
    color = QColor(light ? (low ? p.lowLight : p.light) : (low ? p.lowDark : p.dark));
    return true;
}

void s3TableBkgndColor2(bool useDefault, QColor& light, QColor& dark)
{
    const int index = useDefault ? 1 : glob::userOptions()->tableBkgndColorEdit2.trimmed().toInt();
    if (s3TableBkgndColor2Pair(index, light, true)) {
        s3TableBkgndColor2Pair(index, dark, false);
        return;
    }
    light = s3ColorFromColorRef(COLORREF(index));
}
