/*
 * Builds the match-everything filter, with its name looked up in the message dictionary.
 */
#include "s3filefilter.h"

#include <core/s3messagedictionary.h>

s3FileFilter s3AllFilesFilter()
{
    return s3FileFilter(s3GetMessageTextOr(4923, "Alle Dateien", "All files"), s3String("*.*"));
}
