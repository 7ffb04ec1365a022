#pragma once

// Widgets bound to a screen context by their SCOPE: shown while the scope
// matches the context, hidden (stashed) while it does not.
#include <core/s3string.h>

class s3IWidget;
class s3ScreenContext;

// An empty scope matches always; "-word" matches while the word is not in
// the context; any other scope while it is.
bool s3ScopeMatches(const s3String& scope, const s3ScreenContext& context);
// Stashes or unstashes a widget by its scope; true when it changed.
bool s3StashByScope(s3IWidget* widget, const s3String& context);
// The hidden flag of a widget's layout record: a hidden widget takes no place
// in its layout. Hiding hides first and then lays the containers out again;
// showing lays out first. False without layout record.
bool s3SetStashed(s3IWidget* widget, bool hidden);
// True for a null widget or one without layout record.
bool s3IsStashed(s3IWidget* widget);
