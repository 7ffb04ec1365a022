// The 18 kinds of the library; the web view is instantiated in its own file.
#include "widget/s3widgetimpl.h"

// These definitions answer the extern template declarations in s3widget.h, which keep other
// sources from instantiating the same kinds implicitly. A kind added to this library needs a line
// in both places; declared there but missing here, it fails to link.
template class s3Widget<s3PlainTextEditKind>;
template class s3Widget<s3ScrollAreaKind>;
template class s3Widget<s3SplitterKind>;
template class s3Widget<s3StatusBarKind>;
template class s3Widget<s3ToolBarKind>;
template class s3Widget<s3LineEditKind>;
template class s3Widget<s3CalendarKind>;
template class s3Widget<s3ComboBoxKind>;
template class s3Widget<s3PaneKind>;
template class s3Widget<s3FrameKind>;
template class s3Widget<s3TabWidgetKind>;
template class s3Widget<s3TreeListKind>;
template class s3Widget<s3EditControlKind>;
template class s3Widget<s3GenericControlKind>;
template class s3Widget<s3CheckBoxKind>;
template class s3Widget<s3TextPaneKind>;
template class s3Widget<s3StaticTextKind>;
template class s3Widget<s3PushButtonKind>;
