/*
 * Manages the configurable fonts: each descriptor registers under its alias, owns the reference in
 * a slot supplied from outside, and derives a bold variant on request. All changes of font,
 * whether from defaults, settings or the font dialog, end in setRefFont(), which retires the old
 * references, updates the tooltip font and rebuilds the bold variant. Retired references are
 * deleted only with the descriptor, so pointers handed out earlier keep working until then.
 */
#include "gdi/s3reffontdescriptor.h"

#include "dialog/s3messagebox.h"
#include "gdi/s3fontmanager.h"
#include "gdi/s3predefinedfont.h"
#include "widget/edit/s3choosefont.h"

#include <core/s3assert.h>
#include <core/s3messagedictionary.h>
#include "gdi/s3reffont.h"

#include <core/s3language.h>

#include <QApplication>
#include <QHash>
#include <QToolTip>

namespace {

QHash<QString, s3RefFontDescriptor*>& registry()
{
    // The map is never deleted, so descriptors with static lifetime can still unregister at
    // process end.
    static auto* map = new QHash<QString, s3RefFontDescriptor*>;
    return *map;
}

s3RefFontDescriptor* g_dockTitle = nullptr;

} // namespace

s3RefFontDescriptor::s3RefFontDescriptor(const s3String& alias, const s3String& settingsKey, s3RefFont** slot,
                                         bool fixedPitch, bool fixedDefault, bool boldVariant)
    : m_alias(alias), m_settingsKey(settingsKey), m_aliasPrefix(alias.isEmpty() ? s3String() : alias + "_"),
      m_slot(slot), m_fixedPitch(fixedPitch), m_fixedDefault(fixedPitch || fixedDefault), m_boldVariant(boldVariant)
{
    // A later descriptor with the same alias takes over the entry.
    if (!alias.isEmpty())
        registry().insert(alias, this);
}

s3RefFontDescriptor::~s3RefFontDescriptor()
{
    // Another descriptor may have taken over the alias, and its entry must stay.
    if (!m_alias.isEmpty() && registry().value(m_alias) == this)
        registry().remove(m_alias);
    if (g_dockTitle == this)
        g_dockTitle = nullptr;
    // The slot is written here, so the variable behind it must outlive the descriptor.
    if (m_slot) {
        delete *m_slot;
        *m_slot = nullptr;
    }
    delete m_boldRefFont;
    qDeleteAll(m_retiredBoldRefFonts);
    m_retiredRefFonts.removeAll(nullptr);
    qDeleteAll(m_retiredRefFonts);
}

s3RefFontDescriptor* s3RefFontDescriptor::find(const s3String& alias)
{
    return registry().value(alias);
}

s3RefFontDescriptor* s3RefFontDescriptor::dockTitle()
{
    return g_dockTitle;
}

s3RefFont* s3RefFontDescriptor::refFont() const
{
    return m_slot ? *m_slot : nullptr;
}

s3RefFont* s3RefFontDescriptor::currentRefFont() const
{
    return m_boldRefFont ? m_boldRefFont : refFont();
}

s3String s3RefFontDescriptor::settingsKey() const
{
    const s3String script = s3GetLanguageScriptName();
    // An empty key stays empty. A key "fonts" becomes "fonts.Greek" when the script is "Greek", so
    // each such script keeps its own font choice.
    if (m_settingsKey.isEmpty() || script.isEmpty() || script == QLatin1String("Latin"))
        return m_settingsKey;
    return m_settingsKey + "." + script;
}

s3String s3RefFontDescriptor::charsetAlias() const
{
    const s3String charset = s3GetLanguageCharsetName();
    if (m_alias.isEmpty() || charset.isEmpty() || charset == QLatin1String("ANSI_CHARSET"))
        return m_alias;
    return m_alias + "." + charset;
}

s3String s3RefFontDescriptor::defaultFontName() const
{
    // The default alias is empty until one has been set; a stock font then takes its place.
    const s3String name = m_fixedDefault ? s3DefaultFixedFontAlias() : s3DefaultProportionalFontAlias();
    return name.isEmpty() ? s3StockFontName(m_fixedDefault) : name;
}

void s3RefFontDescriptor::setRefFont(s3RefFont* ref)
{
    if (!m_slot)
        return;
    // The previous reference lives on until the descriptor goes: widgets may still point at it.
    if (*m_slot != nullptr && *m_slot != ref && !m_retiredRefFonts.contains(*m_slot))
        m_retiredRefFonts.append(*m_slot);
    *m_slot = ref;
    // The tooltip flag acts only here, so it must be set before the reference it should apply to.
    if (m_toolTipFont)
        QToolTip::setFont(s3QFontOfRefFont(ref));
    // Widgets may still point at the bold variant too: it is kept until the
    // descriptor goes, as the configured references are.
    if (m_boldRefFont)
        m_retiredBoldRefFonts.append(m_boldRefFont);
    m_boldRefFont = nullptr;
    // A font that is already bold needs no variant: currentRefFont() then returns the configured
    // reference itself.
    if (m_boldVariant && ref) {
        QFont bold = *ref->font();
        if (!bold.bold()) {
            bold.setBold(true);
            m_boldRefFont = new s3RefFont(new s3Font(bold), ref->aliasName(), ref->color());
        }
    }
}

void s3RefFontDescriptor::setDefaultFont()
{
    // When no font can be made from the name, the current reference stays in force.
    if (s3RefFont* ref = s3CreateRefFont(defaultFontName(), Qt::black))
        setRefFont(ref);
}

void s3RefFontDescriptor::setGuiDefaultFont()
{
    if (s3RefFont* ref = s3CreateRefFont("GUI_DEFAULT", Qt::black))
        setRefFont(ref);
}

void s3RefFontDescriptor::setDockTitleFont()
{
    // The last descriptor to call this is the one dockTitle() returns, and thus the one title
    // widths are measured with.
    g_dockTitle = this;
    setRefFont(new s3RefFont(new s3Font(QApplication::font("QDockWidgetTitle")), s3String(), Qt::black));
}

void s3RefFontDescriptor::setFontName(const s3String& name)
{
    // The name must be written first, since the font is then read back from the settings. If
    // reading gives nothing, the old reference stays although the name is stored.
    s3WriteFontFamily(settingsKey(), name);
    if (s3RefFont* ref = s3ReadFont(this))
        setRefFont(ref);
}

bool s3RefFontDescriptor::selectFont(s3EventModel* parentEventModel, const s3String& title)
{
    ASSERT(1111, parentEventModel != nullptr);
    s3RefFont* chosen = s3ChooseFont(parentEventModel, refFont(), m_fixedPitch, title);
    if (chosen == nullptr)
        return false;
    // Until setRefFont() takes it, the chosen reference belongs to this method, so a refused one
    // is deleted here. Nothing has been saved by then, and the old font stays in force.
    if (m_fixedPitch && !chosen->isFixedPitch()) {
        delete chosen;
        s3ErrorBox(parentEventModel, s3Literal("selectFont"),
                   s3GetMessageText(3683) + s3Literal("\n\n") + s3GetMessageText(3684) + s3Literal(",\n") +
                       s3GetMessageText(3685) + s3Literal("."),
                   false);
        return false;
    }
    s3SaveRefFont(settingsKey(), chosen);
    setRefFont(chosen);
    return true;
}
