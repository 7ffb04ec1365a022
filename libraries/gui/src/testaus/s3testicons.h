#pragma once

// The icon test screens: each writes its layout text at run time and shows
// it under a simple dialog controller, so the images appear exactly as
// ordinary screens show them.

#include "layout/s3layouttext.h"

#include <QFileInfo>
#include <QList>
#include <QStringList>

class s3EventModel;

// One row of "Standard-Icons": the image and, right of it, its name.
void s3WriteStandardIconEntry(s3LayoutText& text, const s3String& name);
// One row of "vozu-Icons": the image (invisible when empty) and its label.
bool s3WriteIconEntry(s3LayoutText& text, const s3String& image, const s3String& label);

s3LayoutText s3StandardIconsLayoutText();
// The icon files in list order; with alias names each image is followed by
// its aliases.
s3LayoutText s3VozuIconsLayoutText(const QList<QFileInfo>& files, bool showAliasNames);
// The "toolbar:" names of an icon web font description, in file order; none
// for a file that cannot be read or parsed.
QStringList s3ToolBarIconNames(const s3String& descriptionFile);
s3LayoutText s3ToolBarIconsLayoutText(const QStringList& names);

s3EventModel* test_standardIcons();
s3EventModel* test_vozuIcons(bool showAliasNames);
s3EventModel* test_toolBarIcons();
