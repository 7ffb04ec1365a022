#include "s3globaloptions.h"

#include <core/s3beeperror.h>
#include <core/s3color.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>
#include <core/s3useroptions.h>

#include "gdi/s3reffont.h"
#include "gdi/s3visualstyles.h"

namespace {

void traceDamaged(const s3Settings& settings, const char* reader, const s3String& key, const s3String& text,
                  const s3String& def)
{
    s3TestausProxy::instance()->write(s3Literal("%1 [%2] %3='%4' is damaged, default %5 used")
                                          .arg(s3String(reader), settings.group(), key, text, def));
}

} // namespace

bool s3ReadCheckedBool(const s3Settings& settings, const s3String& key, bool def, const char* reader)
{
    if (!settings.contains(key))
        return def;
    const s3String text = settings.read(key, s3String()).trimmed();
    bool isNumber = false;
    const int number = text.toInt(&isNumber, 0);
    if (isNumber)
        return number != 0;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    traceDamaged(settings, reader, key, text, s3String::fromBool(def));
    return def;
}

int s3ReadCheckedInt(const s3Settings& settings, const s3String& key, int def, int lowest, int highest,
                     const char* reader)
{
    if (!settings.contains(key))
        return def;
    const s3String text = settings.read(key, s3String()).trimmed();
    bool ok = false;
    const int number = text.toInt(&ok, 0);
    if (ok && number >= lowest && number <= highest)
        return number;
    traceDamaged(settings, reader, key, text, s3String::number(def));
    return def;
}

QVector<s3GlobalSwitch> s3GlobalSwitches()
{
    using O = s3GlobalOptions;
    return {
        {"use3DLook", "USE3DLOOK", &O::use3DLook, true},
        {"useMaskPos", "USEMASKPOS", &O::useMaskPos, true},
        {"useMsgMoveAway", "USEMSGMOVEAWAY", &O::useMsgMoveAway, false},
        {"useBeepError", "USEBEEPERROR", &O::useBeepError, true},
        {"mayServerSetPos", "MAYSERVERSETPOS", &O::mayServerSetPos, true},
        {"showJavaScriptErrors", "SHOWJAVASCRIPTERRORS", &O::showJavaScriptErrors, false},
        {"enableWebEngineDeveloperTools", "ENABLEWEBENGINEDEVELOPERTOOLS", &O::enableWebEngineDeveloperTools, false},
        {"useToolBarLargeButtons", "useToolBarLargeButtons", &O::useToolBarLargeButtons,
         glob::testFlags()->contains(401)},
        {"useToolBarLargeIcons", "useToolBarLargeIcons", &O::useToolBarLargeIcons, false},
        {"useToolBarSmallIcons", "useToolBarSmallIcons", &O::useToolBarSmallIcons, false},
        {"useToolBarHotIcons", "useToolBarHotIcons", &O::useToolBarHotIcons, true},
        {"useToolBarCollapsed", "useToolBarCollapsed", &O::useToolBarCollapsed, false},
        {"useToolBarToolTips", "useToolBarToolTips", &O::useToolBarToolTips, true},
        {"useToolBarDlgFont", "useToolBarDlgFont", &O::useToolBarDlgFont, true},
        {"useToolBarLogo", "useToolBarLogo", &O::useToolBarLogo, true},
        {"useFontSingleEdit", "USEFONTSINGLEEDIT", &O::useFontSingleEdit, false},
        {"useFontMultiEdit", "USEFONTMULTIEDIT", &O::useFontMultiEdit, false},
        {"useFontTableEdit", "USEFONTTABLEEDIT", &O::useFontTableEdit, false},
        {"useEnter2Tab", "USEENTER2TAB", &O::useEnter2Tab, false},
        {"useDecimal2Point", "USEDECIMAL2POINT", &O::useDecimal2Point, false},
        {"useDecimal2Comma", "USEDECIMAL2COMMA", &O::useDecimal2Comma, false},
    };
}

QVector<s3GlobalSpacing> s3GlobalSpacings()
{
    using O = s3GlobalOptions;
    return {
        {"horz_intercontrol", "HORZSPACING", &O::horzIntercontrol, 8},
        {"vert_intercontrol", "VERTSPACING", &O::vertIntercontrol, 2},
        {"horz_enlarge_control", "HORZENLARGE", &O::horzEnlargeControl, 8},
        {"vert_intracontrol", "VERTENLARGE", &O::vertIntracontrol, 5},
    };
}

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
    const char* reader = "s3TransferGlobalOptions()";
    s3Settings settings(5, s3Literal("options"));
    for (const s3GlobalSwitch& s : s3GlobalSwitches()) {
        if (write)
            settings.writeBool(s3String(s.key), o.*s.member);
        else
            o.*s.member = s3ReadCheckedBool(settings, s3String(s.key), s.reset, reader);
    }
    if (!write) {
        // Start values of user options, until the user's own file is read.
        s3UserOptions* user = glob::userOptions();
        user->useTreeToolTips = s3ReadCheckedBool(settings, s3Literal("useTreeToolTips"), true, reader);
        user->gotoCol1OnInsert = s3ReadCheckedBool(settings, s3Literal("gotoCol1OnInsert"), false, reader);
        user->useValueColor = s3ReadCheckedBool(settings, s3Literal("useValueColor"), true, reader);
        user->useUserNameInTitle = s3ReadCheckedBool(settings, s3Literal("useUserNameInTitle"), false, reader);
        user->useMandantInTitle = s3ReadCheckedBool(settings, s3Literal("useMandantInTitle"), false, reader);
        s3SetVisualStylesActive(s3IsThemeActive());
    }
    settings.beginGroup(s3Literal("font_dlg"));
    // Spacing is a count of pixels between controls: a negative or huge value
    // would break every layout, so it counts as damaged.
    for (const s3GlobalSpacing& s : s3GlobalSpacings()) {
        if (write)
            settings.writeInt(s3String(s.key), o.*s.member);
        else
            o.*s.member = s3ReadCheckedInt(settings, s3String(s.key), s.reset, 0, 100, reader);
    }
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
    struct Pair
    {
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
