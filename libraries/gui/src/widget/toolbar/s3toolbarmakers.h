#pragma once

// The layout's TOOLBAR in each look. A bar directly in the window is of kind
// 1 (2 with TEXTBESIDE) and takes a row of its own in the Qt window's tool-bar
// area; a bar inside a pane is of kind 0 (3 with TEXTBESIDE). Its buttons show
// text beside the icons with TEXTBESIDE, text under them with LARGEBUTTONS
// while the user option asks for large buttons, else icons only; SMALLICONS
// asks for 16x16 images; NOBORDER leaves out the bottom border.
//
// Children in order: TOOLBUTTON (NAME of the window-menu item, TEXT, ICONONLY,
// TOOLTIP, RESOURCE, FILE) becomes a button bound to that item, TOOLBUTTONSEP
// a separator, TOOLLOGO the logo (while the user option shows logos), and any
// control an embedded control with MARGIN on both sides. A button whose item
// the window menu lacks is left out with the trace "Menuepunkt nicht
// gefunden"; a bar in a window without menu is left out with a warning.
class s3BuildContext;
class s3IWidget;
class s3LayoutElement;

s3IWidget* s3MakeQtToolBar(const s3LayoutElement& element, s3BuildContext& ctx);
s3IWidget* s3MakeNativeToolBar(const s3LayoutElement& element, s3BuildContext& ctx);
