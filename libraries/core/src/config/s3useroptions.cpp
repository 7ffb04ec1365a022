/*
 * Holds the user's display and history options in one shared object and moves them between memory
 * and a settings file. Loading and saving run through the same routine, where a direction flag
 * decides whether a value is read or written, so key names and groups cannot differ between the
 * two. A changed mark makes a save without changes do nothing, and both directions clear it at the
 * end. Defaults and loaded values also reach the command and object histories, which keep their
 * own copy of the size limits.
 */
#include <core/s3commandhistory.h>
#include <core/s3objecthistory.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3useroptions.h>

s3UserOptions* glob::userOptions()
{
    return s3UserOptions::instance();
}

s3UserOptions::s3UserOptions()
{
    setDefaults();
}

// Also runs when s3User::reset() prepares for another user, so it has to cover each option that
// must not carry over from the previous one. A new option needs its value here and a matching line
// in transfer().
void s3UserOptions::setDefaults()
{
    // Three options follow this test flag instead of a fixed value: the row numbers in the DB mask
    // and the second background colour in the DB mask and in the object selection. transfer() asks
    // for the same flag, so both places agree.
    const bool flag401 = glob::testFlag(401);
    useCmdHistory = true;
    maxCmdHistory = 15;
    useObjectHistory = true;
    maxObjectHistory = 50;
    maxMaskObjectHistory = 20;
    saveIntervallObjectHistory = 20;
    useUserNameInTitle = false;
    useMandantInTitle = false;
    // useEnter2Tab and mayServerSetPos are the installation's switches: a new
    // user starts with what the local file said, not with the built-in values.
    useObjectInfoInTitle = true;
    useColumnOrder = true;
    useTableToolTips = true;
    gotoCol1OnInsert = false;
    useSyncObjSelColumnOrder = true;
    useSyncObjSelColumnWidth = true;
    useSyncObjSelTableHScroll = true;
    useRowTableNumbersInDBMask = flag401;
    useHeadingInGetMinColWidth = false;
    useAutoAdjustColWidthInScreens = true;
    useAutoAdjustColWidthInfoSys = true;
    useAutoAdjustColWidthInObjSel = true;
    // Of the three choices for editable tables, DoNothing is the one that starts switched on.
    // Nothing here keeps the three exclusive.
    useAutoAdjustColWidthEditableDoNothing = true;
    useAutoAdjustColWidthEditableDoAdjust = false;
    useAutoAdjustColWidthEditableDoReset = false;
    useDBObjectToolTips = true;
    useTreeOpenSingleClick = true;
    useTreeToolTips = true;
    useChartToolTips = true;
    useChartDlgFont = true;
    useCustomColor = true;
    useValueColor = true;
    useTableBkgndColor2InDBMask = flag401;
    useTableBkgndColor2InObjSel = flag401;
    tableBkgndColorEdit2 = s3String("1");
    useDialogBkgndColor = true;
    useToolBarBkgndColor = true;
    useStatusLineBkgndColor = true;
    useChartBkgndColor = true;
    useTableBkgndColor = true;
    useTableColorLabels = true;
    useTableColorHeadings = true;
    useGroupLineColor = true;
    drawGroupLineAsBar = true;
    useCalendarColor = true;
    // Set directly and not through setChanged(), so a reset writes no trace line. Defaults count
    // as unchanged: a save right after a reset leaves the file as it is.
    m_changed = false;
    // transfer() does not store the last page, so it is remembered only until the next reset.
    m_lastPage.clear();
    applyHistoryLimits();
}

// Must run after either limit has changed, because the histories do not look at these fields
// themselves. With the defaults the command history gets 15 and the object history 50.
void s3UserOptions::applyHistoryLimits()
{
    s3CommandHistory::instance()->setMaxSize(maxCmdHistory);
    s3ObjectHistory::instance()->setMaxMasks(maxObjectHistory);
}

void s3UserOptions::setChanged(bool changed)
{
    if (glob::testFlag(152))
        s3TestausProxy::instance()->write(s3Literal("s3UserOptions::setChanged(%1)").arg(s3String::fromBool(changed)));
    m_changed = changed;
}

void s3UserOptions::save(s3Settings& file)
{
    // Traced before transfer() looks at the mark, so the line appears even when nothing is
    // written.
    if (glob::testFlag(152))
        s3TestausProxy::instance()->write(s3Literal("s3UserOptions::save(file='%1') changed = %2")
                                              .arg(file.origFileName(), s3String::fromBool(m_changed)));
    transfer(file, true);
}

void s3UserOptions::load(s3Settings& file)
{
    if (glob::testFlag(152))
        s3TestausProxy::instance()->write(s3Literal("s3UserOptions::load(file='%1')").arg(file.origFileName()));
    transfer(file, false);
}

// The last argument of each call is the value a load takes when the file lacks the key. Where it
// is a constant, a missing key brings back the default; where it is the field itself, the present
// value stays. If maxCmdHistory is 40 and its key is missing, it becomes 15, but a
// useUserNameInTitle that is true remains true.
void s3UserOptions::transfer(s3Settings& file, bool save)
{
    // Only a save may stop here. A load has to go on whatever the mark says, since it replaces the
    // values in memory.
    if (save && !m_changed)
        return;
    const bool flag401 = glob::testFlag(401);
    file.beginGroup(s3String("options.history"));
    file.transferBool(useCmdHistory, save, s3String("useCmdHistory"), true);
    file.transferInt(maxCmdHistory, save, s3String("maxCmdHistory"), 15);
    file.transferBool(useObjectHistory, save, s3String("useObjectHistory"), true);
    file.transferInt(maxObjectHistory, save, s3String("maxObjectHistory"), 50);
    file.transferInt(maxMaskObjectHistory, save, s3String("maxMaskObjectHistory"), 20);
    file.transferInt(saveIntervallObjectHistory, save, s3String("saveIntervallObjectHistory"), 20);
    file.beginGroup(s3String("options.windows"));
    file.transferBool(useUserNameInTitle, save, s3String("useUserNameInTitle"), useUserNameInTitle);
    file.transferBool(useMandantInTitle, save, s3String("useMandantInTitle"), useMandantInTitle);
    file.transferBool(useObjectInfoInTitle, save, s3String("useObjectInfoInTitle"), useObjectInfoInTitle);
    file.beginGroup(s3String("options.table"));
    file.transferBool(useColumnOrder, save, s3String("useColumnOrder"), true);
    file.transferBool(useTableToolTips, save, s3String("useTableToolTips"), true);
    file.transferBool(gotoCol1OnInsert, save, s3String("gotoCol1OnInsert"), gotoCol1OnInsert);
    file.transferBool(useSyncObjSelColumnOrder, save, s3String("useSyncObjSelColumnOrder"), true);
    file.transferBool(useSyncObjSelColumnWidth, save, s3String("useSyncObjSelColumnWidth"), true);
    file.transferBool(useSyncObjSelTableHScroll, save, s3String("useSyncObjSelTableHScroll"), true);
    // Takes the flag's value and not a constant, as in setDefaults(): otherwise a file without
    // this key would undo what the flag switched on.
    file.transferBool(useRowTableNumbersInDBMask, save, s3String("useRowTableNumbersInDBMask"), flag401);
    file.transferBool(useHeadingInGetMinColWidth, save, s3String("useHeadingInGetMinColWidth"), false);
    file.transferBool(useAutoAdjustColWidthInScreens, save, s3String("useAutoAdjustColWidthInScreens"), true);
    file.transferBool(useAutoAdjustColWidthInfoSys, save, s3String("useAutoAdjustColWidthInfoSys"), true);
    file.transferBool(useAutoAdjustColWidthInObjSel, save, s3String("useAutoAdjustColWidthInObjSel"), true);
    file.transferBool(useAutoAdjustColWidthEditableDoNothing, save, s3String("useAutoAdjustColWidthEditableDoNothing"), true);
    file.transferBool(useAutoAdjustColWidthEditableDoAdjust, save, s3String("useAutoAdjustColWidthEditableDoAdjust"), false);
    file.transferBool(useAutoAdjustColWidthEditableDoReset, save, s3String("useAutoAdjustColWidthEditableDoReset"), false);
    file.beginGroup(s3String("options.dbobject"));
    file.transferBool(useDBObjectToolTips, save, s3String("useDBObjectToolTips"), true);
    file.beginGroup(s3String("options.tree"));
    file.transferBool(useTreeOpenSingleClick, save, s3String("useTreeOpenSingleClick"), true);
    file.transferBool(useTreeToolTips, save, s3String("useTreeToolTips"), useTreeToolTips);
    file.beginGroup(s3String("options.chart"));
    file.transferBool(useChartToolTips, save, s3String("useChartToolTips"), true);
    file.transferBool(useChartDlgFont, save, s3String("useChartDlgFont"), true);
    file.beginGroup(s3String("options.groupeline"));
    file.transferBool(drawGroupLineAsBar, save, s3String("drawGroupLineAsBar"), true);
    file.beginGroup(s3String("options.colors"));
    file.transferBool(useCustomColor, save, s3String("useCustomColor"), true);
    file.transferBool(useValueColor, save, s3String("useValueColor"), useValueColor);
    file.transferBool(useDialogBkgndColor, save, s3String("useDialogBkgndColor"), true);
    file.transferBool(useToolBarBkgndColor, save, s3String("useToolBarBkgndColor"), true);
    file.transferBool(useStatusLineBkgndColor, save, s3String("useStatusLineBkgndColor"), true);
    file.transferBool(useChartBkgndColor, save, s3String("useChartBkgndColor"), true);
    file.transferBool(useTableBkgndColor, save, s3String("useTableBkgndColor"), true);
    file.transferBool(useTableColorLabels, save, s3String("useTableColorLabels"), true);
    file.transferBool(useTableColorHeadings, save, s3String("useTableColorHeadings"), true);
    file.transferBool(useGroupLineColor, save, s3String("useGroupLineColor"), true);
    file.transferBool(useCalendarColor, save, s3String("useCalendarColor"), true);
    file.transferBool(useTableBkgndColor2InDBMask, save, s3String("useTableBkgndColor2InDBMask"), flag401);
    file.transferBool(useTableBkgndColor2InObjSel, save, s3String("useTableBkgndColor2InObjSel"), flag401);
    file.transferString(tableBkgndColorEdit2, save, s3String("tableBkgndColorEdit2"), s3String("1"));
    file.beginGroup(s3String("options"));
    // Switches of the installation: a user's file without them keeps what the local file said.
    file.transferBool(useEnter2Tab, save, s3String("useEnter2Tab"), useEnter2Tab);
    file.transferBool(mayServerSetPos, save, s3String("MAYSERVERSETPOS"), mayServerSetPos);
    // A load may have brought new limits, which the histories need before they read their own
    // lists. A save changes no value, so there is nothing to pass on.
    if (!save)
        applyHistoryLimits();
    // File and memory now agree, after a load as well as after a save. The next save returns early
    // until someone calls setChanged(true).
    setChanged(false);
}
