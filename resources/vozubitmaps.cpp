#include "vozubitmaps.h"

// Made by rcc from the generated resource list.
int qInitResources_vozubitmaps();
int qCleanupResources_vozubitmaps();

extern "C" __attribute__((visibility("default"))) void vozubitmaps_initResources()
{
    qInitResources_vozubitmaps();
}

extern "C" __attribute__((visibility("default"))) void vozubitmaps_cleanupResources()
{
    qCleanupResources_vozubitmaps();
}
