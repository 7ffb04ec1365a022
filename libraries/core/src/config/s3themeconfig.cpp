#include <core/s3themeconfig.h>

void s3ThemeConfig::init()
{
}

s3ThemeConfig* glob::themeConfig()
{
    static s3ThemeConfig* config = new s3ThemeConfig;
    return config;
}
