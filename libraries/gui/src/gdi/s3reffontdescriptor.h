#pragma once

// One configurable font of the program. The descriptor owns the reference in
// its global slot; a reference it replaces stays alive, because widgets may
// still point at it.
#include <core/s3string.h>

#include <QList>

class s3EventModel;
class s3RefFont;

class s3RefFontDescriptor
{
public:
    s3RefFontDescriptor(const s3String& alias, const s3String& settingsKey, s3RefFont** slot, bool fixedPitch,
                        bool fixedDefault, bool boldVariant);
    virtual ~s3RefFontDescriptor();
    Q_DISABLE_COPY(s3RefFontDescriptor)

    s3RefFont* refFont() const;
    // The bold variant when there is one, else the configured reference.
    s3RefFont* currentRefFont() const;
    bool isFixedPitch() const { return m_fixedPitch; }
    s3String alias() const { return m_alias; }
    s3String aliasPrefix() const { return m_aliasPrefix; }
    // The settings section, with "." and the script name for non-Latin languages.
    s3String settingsKey() const;
    // The alias, with "." and the charset name for languages of other charsets.
    s3String charsetAlias() const;
    s3String defaultFontName() const;

    void setRefFont(s3RefFont* ref);
    void setDefaultFont();
    void setGuiDefaultFont();
    void setDockTitleFont();
    void setToolTipFont(bool toolTipFont) { m_toolTipFont = toolTipFont; }
    // Stores the family (or alias) name as the descriptor's font and reads it anew.
    void setFontName(const s3String& name);
    // The user chooses the font in the font dialog; it is stored and in force at once.
    // False when cancelled or refused (a proportional font where fixed pitch is needed).
    bool selectFont(s3EventModel* parentEventModel, const s3String& title);

    // The live descriptor of an alias; null when none exists.
    static s3RefFontDescriptor* find(const s3String& alias);
    // The descriptor that last took the dock-widget title font; null when none.
    static s3RefFontDescriptor* dockTitle();

private:
    s3String m_alias;
    s3String m_settingsKey;
    s3String m_aliasPrefix;
    s3RefFont** m_slot;
    s3RefFont* m_boldRefFont = nullptr;
    QList<s3RefFont*> m_retiredBoldRefFonts; // owned
    QList<s3RefFont*> m_retiredRefFonts;     // owned
    bool m_fixedPitch;
    bool m_fixedDefault;
    bool m_boldVariant;
    bool m_toolTipFont = false;
};
