/*
 * Passes two resource functions to the core image code, before s3InitImages() runs its check.
 */
#include "gdi/s3clientimages.h"

#include <core/s3imagenames.h>

#include <vozubitmaps.h>

bool s3InitClientImages(s3String& errorText)
{
    s3SetResourceLibrary(vozubitmaps_initResources, vozubitmaps_cleanupResources);
    return s3InitImages(errorText);
}

void s3CleanupClientImages()
{
    s3CleanupImages();
}
