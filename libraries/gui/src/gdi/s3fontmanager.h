#pragma once

// The font manager: creates the configurable fonts (dialog, edit fields,
// multi-line edit fields, text editor, tool bar, dock-widget titles), fills
// them from the local settings file and keeps the predefined fonts (aliases)
// that administrators define per script in the main ini file or "vozugui.cfg".
#include <core/s3string.h>

#include <QColor>

class s3RefFont;
class s3RefFontDescriptor;
class s3Settings;

// Creates the descriptors on the first run and reads their fonts; later runs
// read again only when forced or when the language's script changed.
void s3InitFonts(bool force);
void s3InitPredefinedFontList();
// One alias from its font group (the settings stand in that group).
void s3ReadFontAlias(const s3String& aliasName, const s3Settings& fontGroup);
// Reads the descriptor's font and makes it current; a proportional font for a
// descriptor that needs fixed pitch is dropped (the descriptor has none then).
void s3LoadDescriptorFont(s3RefFontDescriptor* descriptor);
// The configured font of a descriptor (new, owned by the caller), or null.
s3RefFont* s3ReadFont(const s3RefFontDescriptor* descriptor);
// A font that is a family (or alias) name alone.
void s3WriteFontFamily(const s3String& group, const s3String& family);
void s3SaveRefFont(const s3String& group, const s3RefFont* ref);
// Drops the descriptors and the alias list: the end of the program.
void s3ExitFonts();

class s3FontManager
{
public:
    static void writeFont(const s3String& group, const s3String& family, int pointSize, int weight, bool fixedPitch,
                          bool italic, bool underline, bool strikeOut, const QColor& color);
};
