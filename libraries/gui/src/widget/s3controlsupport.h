#pragma once

// What the controls of both looks share beside the widget template: their
// child record towards the event model, the question whether a text fits,
// and the input handlers they make for themselves.
#include <core/s3string.h>

#include <QMargins>

struct s3ChildInfo;
class s3IWidget;
class s3InputHandlerBase;
class s3RefFontDescriptor;

// Takes a child record over for a widget: the record names the widget and no
// menu (a control's record no column either); the widget is registered with
// the record's event model and takes the record's name.
void s3TakeChildInfo(s3IWidget* widget, s3ChildInfo& own, const s3ChildInfo& info, bool control);
// Leaves the event model the record names (a widget's destructor calls it).
void s3ReleaseChildInfo(s3IWidget* widget, s3ChildInfo& own);

// Whether the text, drawn in the widget's font with the alignment inside its
// rectangle less the margins, does not fit.
bool s3IsTextTruncated(const s3IWidget* widget, const s3String& text, int alignment, const QMargins& margins);

// The input handler kinds of the controls.
enum class s3ControlHandler { PushButton,
                              DocumentButton,
                              LinkButton,
                              CheckBox,
                              StaticText,
                              BitmapPane,
                              Pane };

// Makes the input handler of a control; the widget owns it from then on.
// flag: the document button's further layout flag, the image pane's VIEWABLE.
s3InputHandlerBase* s3MakeControlHandler(s3ControlHandler kind, s3IWidget* widget, s3RefFontDescriptor* font,
                                         bool readOnly, bool readOnlyAendern, bool flag, s3ChildInfo* childInfo);
// The general screen font ("font_dlg"); null before the fonts are made.
s3RefFontDescriptor* s3ScreenFontDescriptor();
