#pragma once

// The look and feel's theme configuration as the user record needs it: after
// every load of the user's file the theme is chosen and loaded again. The
// look and feel fills in the choice; until then init does nothing.
class s3ThemeConfig
{
public:
    s3ThemeConfig() = default;
    virtual ~s3ThemeConfig() = default;
    // Chooses the active theme from the settings and loads its keys; callable
    // again at any time after start-up.
    virtual void init();
};

namespace glob {
s3ThemeConfig* themeConfig();
} // namespace glob
