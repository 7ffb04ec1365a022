/*
 * Fills a toolbar's theme record: load() turns a kind into a set of theme ids, reads the values
 * behind them and then fills gaps from the default toolbar. The order of the steps matters, since
 * icon colours fall back to text colours that must already be settled, and the suffix key is
 * joined from the final suffixes. Border gradient and heights have no such fallback and stay as
 * the theme gives them.
 */
#include "gdi/s3toolbartheme.h"

#include <core/s3themeconfig.h>

namespace {

// The theme ids of one kind of toolbar.
struct KindIds
{
    int bar, border;
    // The arrays of three follow the order of State: normal, disabled, active.
    int text[3];
    int iconSet;
    int suffix[3];
    int icon[3];
    int divider, borderHeight;
};

// Row 0 belongs to kind 1, so load() indexes with kind - 1 and only for kinds 1 to 3.
const KindIds kKinds[] = {
    {colorToolBar1, colorToolBar1Border, {colorToolBar1ButtonTextNormal, colorToolBar1ButtonTextDisabled, colorToolBar1ButtonTextActive}, nameToolBar1IconSet, {suffixToolBar1IconModeNormal, suffixToolBar1IconModeDisabled, suffixToolBar1IconModeActive}, {colorToolBar1ButtonIconNormal, colorToolBar1ButtonIconDisabled, colorToolBar1ButtonIconActive}, heightToolBar1Divider, heightToolBar1Border},
    {colorToolBar2, colorToolBar2Border, {colorToolBar2ButtonTextNormal, colorToolBar2ButtonTextDisabled, colorToolBar2ButtonTextActive}, nameToolBar2IconSet, {suffixToolBar2IconModeNormal, suffixToolBar2IconModeDisabled, suffixToolBar2IconModeActive}, {colorToolBar2ButtonIconNormal, colorToolBar2ButtonIconDisabled, colorToolBar2ButtonIconActive}, heightToolBar2Divider, heightToolBar2Border},
    {colorToolBarTable, colorToolBarTableBorder, {colorToolBarTableButtonTextNormal, colorToolBarTableButtonTextDisabled, colorToolBarTableButtonTextActive}, nameToolBarTableIconSet, {suffixToolBarTableIconModeNormal, suffixToolBarTableIconModeDisabled, suffixToolBarTableIconModeActive}, {colorToolBarTableIconIconNormal, colorToolBarTableButtonIconDisabled, colorToolBarTableButtonIconActive}, heightToolBarTableDivider, heightToolBarTableBorder},
};

const int kDefaultText[3] = {colorToolBarDefaultButtonTextNormal, colorToolBarDefaultButtonTextDisabled,
                             colorToolBarDefaultButtonTextActive};
const int kDefaultSuffix[3] = {suffixToolBarDefaultIconModeNormal, suffixToolBarDefaultIconModeDisabled,
                               suffixToolBarDefaultIconModeActive};

} // namespace

// Starts from a fresh object so that nothing of an earlier kind survives. That also resets the
// padding, which therefore has to be set after loading.
void s3ToolBarTheme::load(int kind)
{
    *this = s3ToolBarTheme();
    m_loaded = true;
    // Plain kinds leave here with invalid colours, no bar gradient and no heights, yet isNull() is
    // false because the flag is already set.
    if (kind == 4 || kind == 5) {
        m_dividerHeight = 0;
        m_borderHeight = 0;
        return;
    }
    // A kind outside 1 to 5, such as 0, keeps these ids and the heights of 1 from the class.
    int barId = colorToolBar;
    int iconSetId = nameToolBarDefaultIconSet;
    if (kind >= 1 && kind <= 3) {
        const KindIds& ids = kKinds[kind - 1];
        barId = ids.bar;
        iconSetId = ids.iconSet;
        m_borderGradient = s3ThemeColorGradient(ids.border);
        for (int i = 0; i < 3; ++i) {
            m_textColors[i] = s3ThemeColor(ids.text[i]);
            m_iconSuffixes[i] = s3ThemeString(ids.suffix[i]);
            m_iconColors[i] = s3ThemeColor(ids.icon[i]);
        }
        m_dividerHeight = s3ThemeNumber(ids.divider);
        m_borderHeight = s3ThemeNumber(ids.borderHeight);
    }
    m_barGradient = s3ThemeColorGradient(barId);
    if (m_barGradient.isEmpty() && barId != colorToolBar)
        m_barGradient = s3ThemeColorGradient(colorToolBar);
    for (int i = 0; i < 3; ++i) {
        if (!m_textColors[i].isValid())
            m_textColors[i] = s3ThemeColor(kDefaultText[i]);
    }
    m_iconSetName = s3ThemeString(iconSetId);
    if (m_iconSetName.isEmpty())
        m_iconSetName = s3ThemeString(nameToolBarDefaultIconSet);
    for (int i = 0; i < 3; ++i) {
        if (m_iconSuffixes[i].isEmpty())
            m_iconSuffixes[i] = s3ThemeString(kDefaultSuffix[i]);
        // Uses the text colour settled above, so an icon without a colour of its own matches its
        // button's text in the same state.
        if (!m_iconColors[i].isValid())
            m_iconColors[i] = m_textColors[i];
    }
    m_suffixKey = s3Literal(" %1 %2 %3").arg(m_iconSuffixes[0], m_iconSuffixes[1], m_iconSuffixes[2]);
}
