/*
 * Loads the configurable fonts from the settings and writes them back. s3InitFonts() creates the
 * descriptors once, rebuilds the list of predefined fonts and then reads the fonts, in this order
 * because a configured family may be the name of a predefined font. A font that cannot be read, or
 * is proportional where fixed pitch is required, leaves its descriptor empty, and s3InitFonts()
 * then sets the default. All writing goes through s3FontManager::writeFont(), whose groups
 * s3ReadFont() reads. The shared state lives in one Fonts object, which s3ExitFonts() empties for
 * a new start.
 */
#include "gdi/s3fontmanager.h"

#include "gdi/s3predefinedfont.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "s3globaloptions.h"

#include <core/s3color.h>
#include <core/s3language.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <memory>
#include <vector>

namespace {

// The descriptors receive the addresses of the font pointers, so this object has to stay in one
// place while they exist. The vector owns the descriptors; script and created record what the last
// s3InitFonts() run worked with.
struct Fonts
{
    s3RefFont* dialog = nullptr;
    s3RefFont* edit = nullptr;
    s3RefFont* editMulti = nullptr;
    s3RefFont* editor = nullptr;
    s3RefFont* toolBar = nullptr;
    s3RefFont* dockTitle = nullptr;
    std::vector<std::unique_ptr<s3RefFontDescriptor>> descriptors;
    s3String script;
    bool created = false;
};

// Allocated on first use and not deleted, so no destructor runs for it at program exit;
// s3ExitFonts() releases the descriptors instead.
Fonts& fonts()
{
    static auto* f = new Fonts;
    return *f;
}

// The key as the file spells it: keys of the settings file are compared
// without regard to case, so a hand-edited "StrikeOut" still counts.
s3String fileKey(const s3Settings& s, const char* key)
{
    const QString wanted = QString::fromLatin1(key);
    for (const QString& k : s.childKeys())
        if (k.compare(wanted, Qt::CaseInsensitive) == 0)
            return s3String(k);
    // A key that is absent comes back as it was asked for, so the read that follows finds nothing
    // and takes its default.
    return s3String(wanted);
}

// A damaged value (no number, out of range) gives the default, with a trace
// that names the group and key, so that the fault can be found in the file.
int readNumber(const s3Settings& s, const char* key, int def, int lowest, int highest)
{
    return s3ReadCheckedInt(s, fileKey(s, key), def, lowest, highest, "s3ReadFont()");
}

bool readFlag(const s3Settings& s, const char* key, bool def)
{
    return s3ReadCheckedBool(s, fileKey(s, key), def, "s3ReadFont()");
}

// A missing key gives the default silently, a damaged one with a trace. Reading with an invalid
// colour as the fallback is what tells a damaged value from a good one.
QColor readColour(const s3Settings& s, const char* key, const QColor& def)
{
    const s3String k = fileKey(s, key);
    if (!s.contains(k))
        return def;
    const QColor colour = s.readColor(k, QColor());
    if (colour.isValid())
        return colour;
    glob::traceLine(s3Literal("s3ReadFont() [%1] %2='%3' is damaged, default used").arg(s.group(), k, s.read(k, s3String())));
    return def;
}

// A built-in or predefined font of that name, with its own colour when it has one.
s3RefFont* namedFont(const s3String& family, const QColor& colour)
{
    return s3CreateRefFont(family, colour);
}

// Reads the older layout, whose group is named by the descriptor's charset alias and whose size is
// a GDI pixel height. The generic stock names listed here count as no choice at all: null makes
// s3InitFonts() set the default font.
s3RefFont* readOldFormat(const s3RefFontDescriptor* descriptor)
{
    const s3String group = descriptor->charsetAlias();
    if (group.isEmpty())
        return nullptr;
    const s3Settings s(5, group);
    const s3String face = s.read(fileKey(s, "facename"), s3String()).trimmed();
    if (face.isEmpty() || face == QLatin1String("SYSTEM_VARIABLE") || face == QLatin1String("ANSI_VARIABLE") ||
        face == QLatin1String("ANSI_FIXED"))
        return nullptr;
    const QColor colour = s3ColorFromColorRef(COLORREF(readNumber(s, "color", 0, 0, 0xFFFFFF)));
    if (s3RefFont* ref = namedFont(face, colour))
        return ref;
    const int height = readNumber(s, "height", 20, -2000, 2000);
    const int weight = readNumber(s, "weight", 0, 0, 1000);
    // A bit mask: 1 is italic, 2 underline, 4 strikeout, so 5 means italic and struck out.
    const int style = readNumber(s, "style", 0, 0, 7);
    const s3String pitch = s.read(fileKey(s, "pitch"), s3Literal("DEFAULT_PITCH"));
    // The default height 20 gives 15 points at 96 dpi. The lower bound of 1 catches a height that
    // rounds to 0, as Qt accepts only positive point sizes. A missing weight reads as 0 and
    // becomes the normal 50.
    auto* font = new s3Font(face, qMax(1, s3PointSizeFromPixelHeight(height)), s3QtFontWeight(weight),
                            pitch == QLatin1String("FIXED_PITCH"), style & 1, style & 2, style & 4);
    return new s3RefFont(font, s3String(), colour);
}

// The Fonts object owns the new descriptor; the returned pointer is there for further setup only.
s3RefFontDescriptor* makeDescriptor(const char* alias, const char* key, s3RefFont** slot, bool fixedPitch,
                                    bool fixedDefault, bool boldVariant)
{
    auto* d = new s3RefFontDescriptor(s3String(alias), s3String(key), slot, fixedPitch, fixedDefault, boldVariant);
    fonts().descriptors.emplace_back(d);
    return d;
}

} // namespace

// Descriptors survive a repeated run; only the alias list and the fonts in them are renewed, so
// pointers to the descriptors stay valid until s3ExitFonts().
void s3InitFonts(bool force)
{
    Fonts& f = fonts();
    const s3String script = s3GetLanguageScriptName();
    if (f.created && !force && script == f.script)
        return;
    // Flag 236 lets the multi-line fields and the editor use proportional fonts. It takes effect
    // only when the descriptors are created, so a later change of the flag does not alter existing
    // ones.
    const bool proportionalAllowed = glob::testFlag(236);
    if (!f.created) {
        f.created = true;
        makeDescriptor("font_dlg", "font.screen.general", &f.dialog, false, false, true)->setToolTipFont(true);
        makeDescriptor("font_dlgedit", "font.screen.edit", &f.edit, false, true, true);
        makeDescriptor("font_dlgeditmulti", "font.screen.editmulti", &f.editMulti, !proportionalAllowed, true, false);
        makeDescriptor("font_lg1", "font.editor", &f.editor, !proportionalAllowed, true, false);
        // This descriptor and the next have no settings key and are not in the loading loop below;
        // they get their fonts from the calls made here.
        makeDescriptor("font_dlgtoolbar", "", &f.toolBar, false, false, false)->setGuiDefaultFont();
        makeDescriptor("", "", &f.dockTitle, false, false, false)->setDockTitleFont();
    }
    f.script = script;
    // Must precede the loop, which looks up configured family names among the predefined fonts.
    s3InitPredefinedFontList();
    for (const char* alias : {"font_dlg", "font_dlgedit", "font_dlgeditmulti", "font_lg1"}) {
        s3RefFontDescriptor* d = s3RefFontDescriptor::find(s3String(alias));
        if (d == nullptr)
            continue;
        s3LoadDescriptorFont(d);
        if (d->refFont() == nullptr)
            d->setDefaultFont();
    }
    // Follows the loop because the dialog font's colour is known only after loading.
    if (f.toolBar != nullptr && f.dialog != nullptr)
        f.toolBar->setColor(f.dialog->color());
}

// Resetting created and script makes the next s3InitFonts() build everything again, even for the
// same script.
void s3ExitFonts()
{
    Fonts& f = fonts();
    f.descriptors.clear();
    f.created = false;
    f.script.clear();
    s3PredefinedFonts().clear();
    s3DefaultFixedFontAlias().clear();
    s3DefaultProportionalFontAlias().clear();
}

// Tries the sections from the most to the least specific, Windows ones for the charset and script
// first and plain "fontAlias" last. The first section that has keys is used alone; sections are
// not merged.
void s3InitPredefinedFontList()
{
    s3PredefinedFonts().clear();
    s3DefaultFixedFontAlias().clear();
    s3DefaultProportionalFontAlias().clear();
    const s3String base = s3Literal("fontAlias");
    const s3String charset = s3GetLanguageCharsetName();
    const s3String script = s3GetLanguageScriptName();
    const s3String candidates[] = {base + "Win." + charset, base + "Win." + script, base + "." + charset,
                                   base + "." + script, base + "Win", base};
    for (const s3String& section : candidates) {
        // An empty charset or script name leaves a trailing dot, and such a section is passed
        // over.
        if (section.endsWith(QLatin1Char('.')))
            continue;
        // Both scopes are tried before the next section, so a specific section in scope 3 wins
        // over a general one in scope 2.
        for (int scope : {2, 3}) {
            const s3Settings aliases(scope, section);
            if (!aliases.hasGroupKeys())
                continue;
            if (glob::testFlag(143))
                glob::traceLine(s3Literal("s3InitPredefinedFontList") + s3Literal("() aliasSection='%1'").arg(section));
            // Each key is an alias and its value names the group that describes the font. That
            // group is looked up in scope 2 and then 3, wherever the alias itself was found.
            for (const QString& alias : aliases.childKeys()) {
                const s3String group = aliases.read(s3String(alias), s3String()).trimmed();
                if (group.isEmpty())
                    continue;
                const s3Settings main(2, group);
                if (main.hasGroupKeys())
                    s3ReadFontAlias(s3String(alias), main);
                else
                    s3ReadFontAlias(s3String(alias), s3Settings(3, group));
            }
            // Ends the search even if none of the section's aliases led to an available font.
            return;
        }
    }
}

// A group without a face name, or one whose setup() reports the font as unavailable, adds nothing
// to the list. Point size 0 and an invalid colour stand for values the group does not give.
void s3ReadFontAlias(const s3String& aliasName, const s3Settings& fontGroup)
{
    const s3String face = fontGroup.read(fileKey(fontGroup, "faceName"), s3String()).trimmed();
    if (face.isEmpty())
        return;
    s3PredefinedFont record(aliasName);
    const bool available = record.setup(fontGroup.read(fileKey(fontGroup, "menuItemTitle"), s3String()), face,
                                        readNumber(fontGroup, "pointSize", 0, 0, 500),
                                        readColour(fontGroup, "color", QColor()), readFlag(fontGroup, "bold", false),
                                        readFlag(fontGroup, "italic", false));
    if (glob::testFlag(143))
        glob::traceLine(s3Literal("s3ReadFontAlias") + s3Literal("() fontAliasName='%1' faceName='%2' --> %3")
                                                           .arg(aliasName, face, available ? QStringLiteral("ok") : QStringLiteral("not found")));
    if (!available)
        return;
    s3PredefinedFonts().append(record);
    // The first available alias of each pitch becomes the default for that pitch, so the order of
    // the keys matters. The pitch is asked after setup() has run.
    s3String& fallback = record.isFixedPitch() ? s3DefaultFixedFontAlias() : s3DefaultProportionalFontAlias();
    if (fallback.isEmpty())
        fallback = aliasName;
}

void s3LoadDescriptorFont(s3RefFontDescriptor* descriptor)
{
    if (descriptor == nullptr)
        return;
    // The font belongs to this function until setRefFont(), so a rejected one is deleted here,
    // after the trace has used its family name. The descriptor is then given null rather than
    // keeping its previous font.
    s3RefFont* ref = s3ReadFont(descriptor);
    if (ref != nullptr && descriptor->isFixedPitch() && !ref->isFixedPitch()) {
        glob::traceLine(s3Literal("s3LoadDescriptorFont(%1) '%2' is not fixed pitch: dropped")
                            .arg(descriptor->alias(), ref->font()->family()));
        delete ref;
        ref = nullptr;
    }
    descriptor->setRefFont(ref);
}

// The old layout is consulted only when the group has no keys at all. A group that has keys but no
// family gives null without looking there.
s3RefFont* s3ReadFont(const s3RefFontDescriptor* descriptor)
{
    const s3String group = descriptor->settingsKey();
    if (group.isEmpty())
        return nullptr;
    const s3Settings s(5, group);
    if (!s.hasGroupKeys())
        return readOldFormat(descriptor);
    const s3String family = s.read(fileKey(s, "family"), s3String()).trimmed();
    if (family.isEmpty())
        return nullptr;
    const QColor colour = readColour(s, "color", QColor(Qt::black));
    // When the family names a built-in or predefined font, the size, weight and style keys of the
    // group are not read.
    if (s3RefFont* ref = namedFont(family, colour))
        return ref;
    // A font written as a family alone has size and weight 0: the defaults.
    const int pointSize = readNumber(s, "pointSize", 9, 0, 500);
    const int weight = readNumber(s, "weight", 50, 0, 99);
    auto* font = new s3Font(family, pointSize > 0 ? pointSize : 9, weight > 0 ? weight : 50,
                            readFlag(s, "fixedPitch", false), readFlag(s, "italic", false),
                            readFlag(s, "underline", false), readFlag(s, "strikeout", false));
    return new s3RefFont(font, s3String(), colour);
}

// Replaces the whole group, so keys not written here are lost. An empty group name writes nothing,
// and an invalid colour leaves out the colour key, which s3ReadFont() then takes as black.
void s3FontManager::writeFont(const s3String& group, const s3String& family, int pointSize, int weight,
                              bool fixedPitch, bool italic, bool underline, bool strikeOut, const QColor& color)
{
    if (glob::testFlag(143))
        glob::traceLine(s3Literal("s3FontManager::writeFont") + s3Literal("(%1)").arg(QStringList{
                                                                    group, family, QString::number(pointSize),
                                                                    QString::number(weight), s3String::fromBool(fixedPitch)}
                                                                                          .join(QLatin1String(", "))));
    if (group.isEmpty())
        return;
    s3Settings s(5, group);
    // Hand-written keys in another letter case would shadow the new values.
    s.clearGroup();
    s.writeString(s3Literal("family"), family);
    s.writeInt(s3Literal("pointSize"), pointSize);
    s.writeInt(s3Literal("weight"), weight);
    s.writeBool(s3Literal("fixedPitch"), fixedPitch);
    s.writeBool(s3Literal("italic"), italic);
    s.writeBool(s3Literal("underline"), underline);
    // s3ReadFont() asks for "strikeout"; the two match because fileKey() ignores case.
    s.writeBool(s3Literal("strikeOut"), strikeOut);
    if (color.isValid())
        s.writeColor(s3Literal("color"), color);
}

// Size and weight 0 mark a family alone; s3ReadFont() turns them into 9 points and weight 50 if
// the name is not a predefined font.
void s3WriteFontFamily(const s3String& group, const s3String& family)
{
    s3FontManager::writeFont(group, family, 0, 0, false, false, false, false, QColor());
}

// An invalid reference returns before anything is cleared, so the saved font stays as it was.
void s3SaveRefFont(const s3String& group, const s3RefFont* ref)
{
    if (!s3IsValidRefFont(ref))
        return;
    const s3Font* font = ref->font();
    s3FontManager::writeFont(group, font->family(), font->pointSize(), font->weight(), ref->isFixedPitch(),
                             font->italic(), font->underline(), font->strikeOut(), ref->color());
}
