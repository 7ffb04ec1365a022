#pragma once

// Windows opened from layouts of the client directory: the image container and
// the browser window, each built from a copy in the temporary folder.

#include <core/s3string.h>

class QPixmap;
class s3DocWindow;
class s3EventModel;
class s3IWidget;

// Copies a file of the client directory ("w32lay/image.lay") into the temporary
// folder, into its folder "var/" with toVar; false when it cannot be copied.
bool s3CopyLayoutFileToTmpDir(const s3String& file, bool toVar);

// The image container window ("w32lay/<language>image.lay", child
// "imageContainer") with the image (a name or a file) and the title, centred and
// shown; null when its layout cannot be built.
s3DocWindow* s3OpenImageContainer(s3EventModel* model, const s3String& image, const s3String& title);

// A new browser window from "w32lay/<language>browser.lay" with its browser pane;
// false with the error text (message 4918) when it cannot be made.
bool s3OpenBrowserWindow(s3EventModel*& model, s3IWidget*& pane, s3String& error);

// Shows a picture (a file or an image name) in an image pane the generator
// made; false for other widgets or a picture that cannot be read.
bool s3SetPaneImage(s3IWidget* pane, const s3String& image);
