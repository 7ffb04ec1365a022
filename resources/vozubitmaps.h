#pragma once

// The resource library's two exports: register and unregister its resource
// tree (icon sets, toolbar images, corporate images and the icon web font).
// Loading the library registers the tree once by itself as well.
extern "C" {
void vozubitmaps_initResources();
void vozubitmaps_cleanupResources();
}
