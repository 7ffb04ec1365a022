/*
 * Builds the label family's widgets from layout elements. Static texts and group lines exist once
 * per look and share a template each, so both looks read the same attributes; message texts and
 * progress bars have a single maker. User options and theme settings are read while a widget is
 * made, so a later change does not reach widgets that already exist.
 */
#include "widget/label/s3labelmakers.h"

#include "layout/s3griddata.h"
#include "layout/s3layoutelement.h"
#include "widget/label/s3grouplinewin.h"
#include "widget/label/s3messagetext.h"
#include "widget/label/s3progressbar.h"
#include "widget/label/s3statictextwin.h"
#include "widget/s3makersupport.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3color.h>
#include <core/s3themeconfig.h>
#include <core/s3useroptions.h>

namespace {

template <class Text>
s3IWidget* makeStatic(const s3LayoutElement& e, s3IWidget* parent)
{
    auto* text = new Text(parent, QRect(), e.text(s3LayoutAttr::TEXT), nullptr);
    // Child information is attached only when the element names a child; a plain caption goes
    // without it.
    if (s3ElementNamesChild(e))
        text->setChildInfo(s3ChildInfoOfElement(e, parent));
    return text;
}

template <class Line>
s3IWidget* makeGroupLine(const s3LayoutElement& e, s3IWidget* parent)
{
    const bool bar = glob::userOptions()->drawGroupLineAsBar;
    // HSPAN RIGHT stretches the line to its pane's right edge, less the spacing.
    int margin = -1;
    // The default of -1 tells the group line to keep its own width. Any other value, 0 included,
    // makes it follow its pane.
    if (e.text(s3LayoutAttr::HSPAN) == QLatin1String("RIGHT"))
        margin = e.has(s3LayoutAttr::NORIGHTMARGIN) ? 0 : s3LayoutMetrics().horzSpacing;
    auto* line = new Line(parent, QRect(), bar, margin);
    s3String title = e.text(s3LayoutAttr::TEXT);
    // Bars and lines have separate theme settings for capitals. The title is changed before
    // setText, so the text the widget answers is in capitals too.
    if (s3ThemeNumber(bar ? upperCaseGroupBarText : upperCaseGroupLineText) != 0)
        title = title.toUpper();
    line->setText(title);
    line->setName(e.name());
    return line;
}

} // namespace

s3IWidget* s3MakeQtStatic(const s3LayoutElement& element, s3IWidget* parent)
{
    return makeStatic<s3StaticText>(element, parent);
}

s3IWidget* s3MakeNativeStatic(const s3LayoutElement& element, s3IWidget* parent)
{
    return makeStatic<s3StaticTextWin>(element, parent);
}

s3IWidget* s3MakeMessageText(const s3LayoutElement& element, s3IWidget* parent)
{
    auto* text = new s3MessageText(parent);
    text->setName(element.name());
    text->setAlignment(s3ElementAlignment(element));
    // The text is handed over as a data item, with both colours transparent so that the layout
    // sets no colour of its own.
    text->setWidgetData(s3WidgetDataItem(element.text(s3LayoutAttr::TEXT), s3String(), s3TransparentColor(),
                                         s3TransparentColor(), false, -1));
    return text;
}

s3IWidget* s3MakeProgressBar(const s3LayoutElement& element, s3IWidget* parent)
{
    auto* bar = new s3ProgressBar(parent);
    // Only the name is taken from the element; other attributes have no effect on a progress bar.
    bar->setName(element.name());
    return bar;
}

s3IWidget* s3MakeQtGroupLine(const s3LayoutElement& element, s3IWidget* parent)
{
    return makeGroupLine<s3GroupLine>(element, parent);
}

s3IWidget* s3MakeNativeGroupLine(const s3LayoutElement& element, s3IWidget* parent)
{
    return makeGroupLine<s3GroupLineWin>(element, parent);
}
