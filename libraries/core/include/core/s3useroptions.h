#pragma once

#include <core/s3string.h>
#include <core/s3userconfig.h>

// The switches and limits of the options dialog, stored in the "options.*"
// groups of the user's file; readers elsewhere read the fields directly.
class s3UserOptions : public s3UserConfig, public s3Singleton<s3UserOptions>
{
public:
    s3UserOptions();

    void save(s3Settings& file) override;
    void load(s3Settings& file) override;
    void setChanged(bool changed) override;
    bool isChanged() const override { return m_changed; }

    // Reads (save false) or writes every key; writing only when changed.
    void transfer(s3Settings& file, bool save);
    void setDefaults();
    void applyHistoryLimits();
    s3String lastPage() const { return m_lastPage; }
    void setLastPage(const s3String& page) { m_lastPage = page; }

    bool useCmdHistory = false;
    int maxCmdHistory = 0;
    bool useObjectHistory = false;
    int maxObjectHistory = 0;
    int maxMaskObjectHistory = 0;
    int saveIntervallObjectHistory = 0;
    bool useUserNameInTitle = false;
    bool useMandantInTitle = false;
    bool useObjectInfoInTitle = false;
    bool useColumnOrder = false;
    bool useTableToolTips = false;
    bool gotoCol1OnInsert = false;
    bool useSyncObjSelColumnOrder = false;
    bool useSyncObjSelColumnWidth = false;
    bool useSyncObjSelTableHScroll = false;
    bool useRowTableNumbersInDBMask = false;
    bool useHeadingInGetMinColWidth = false;
    bool useAutoAdjustColWidthInScreens = false;
    bool useAutoAdjustColWidthInfoSys = false;
    bool useAutoAdjustColWidthInObjSel = false;
    bool useAutoAdjustColWidthEditableDoNothing = false;
    bool useAutoAdjustColWidthEditableDoAdjust = false;
    bool useAutoAdjustColWidthEditableDoReset = false;
    bool useDBObjectToolTips = false;
    bool useTreeOpenSingleClick = false;
    bool useTreeToolTips = false;
    bool useChartToolTips = false;
    bool useChartDlgFont = false;
    bool useCustomColor = false;
    bool useValueColor = false;
    bool useTableBkgndColor2InDBMask = false;
    bool useTableBkgndColor2InObjSel = false;
    s3String tableBkgndColorEdit2;
    bool useDialogBkgndColor = false;
    bool useToolBarBkgndColor = false;
    bool useStatusLineBkgndColor = false;
    bool useChartBkgndColor = false;
    bool useTableBkgndColor = false;
    bool useTableColorLabels = false;
    bool useTableColorHeadings = false;
    bool useGroupLineColor = false;
    bool drawGroupLineAsBar = false;
    bool useCalendarColor = false;
    // The Enter key of the numeric keypad moves on like Tab (group "options").
    bool useEnter2Tab = false;
    // A record screen puts the cursor where the server asks after a field left
    // with Tab (group "options", "MAYSERVERSETPOS").
    bool mayServerSetPos = true;
    // The day the program was started to work as of (option "datum"), taken
    // over at each login; not a key of the user file.
    s3String serverDate;

private:
    bool m_changed = false;
    s3String m_lastPage;
};

namespace glob {
s3UserOptions* userOptions();
} // namespace glob
