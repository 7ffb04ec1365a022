#pragma once

// Image names of screens, toolbars and buttons ("icon:…", "toolbar:…", a
// resource path, a number, or a file name) turned into paths inside the
// resource library, its registration at start-up and the image aliases.
#include <core/s3string.h>

#include <QStringList>

// The folder of the theme's icon set: ":/icons/icons/<set>/16x16", the set
// named by the theme ("nameVozuIconsIconSet", else "nameIconSet", "v2014").
s3String s3IconDirectory();
bool s3IsIconName(const s3String& name);
// A resource path, or empty when the name is to be read as a file name.
s3String s3ResolveImageName(const s3String& name);

s3String s3ImageAlias(const s3String& name);
QStringList s3ImageAliasKeys(const s3String& imageName);
int s3ImageAliasCount();

// The resource library's two exports, installed by the program that links
// it; a program without it fails the start-up check.
using s3ResourceLibraryCall = void (*)();
void s3SetResourceLibrary(s3ResourceLibraryCall init, s3ResourceLibraryCall cleanup);

// Registers the resource library and checks its icon folder; false with
// "Loading bitmaps failed." when the folder is missing or empty.
bool s3InitImages(s3String& errorText);
void s3InitImageAliases();
void s3CleanupImages();
