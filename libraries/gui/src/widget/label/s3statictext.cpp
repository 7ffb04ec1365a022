/*
 * Keeps two forms of a caption: the label's own text and a display text cut to the label's width.
 * Setting the text, resizing and changing the font each recompute the display text through
 * updateDisplayText, so that it is ready whenever the style asks for it. The public constructor
 * sets the geometry before the text, which gives the first cut a real width to work with.
 */
#include "widget/label/s3statictext.h"

#include "gdi/s3fontmetrics.h"
#include "widget/s3servicefunctions.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3color.h>
#include <core/s3systemqueries.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>

#include <QStyle>

s3StaticText::s3StaticText(s3IWidget* parent) : s3Widget<s3StaticTextKind>(parent)
{
    const QColor label = s3ThemeColor(colorLabelText);
    if (label.isValid())
        setTextColor(label);
}

s3StaticText::s3StaticText(s3IWidget* parent, const QRect& geometry, const s3String& text, s3RefFontDescriptor* font,
                           bool withInputHandler)
    : s3StaticText(parent)
{
    setGeometry(geometry);
    makeInputHandler(font, withInputHandler);
    setVisualAlignment(alignment());
    // Plain text keeps a caption with angle brackets from being taken for rich text.
    setTextFormat(Qt::PlainText);
    setText(text);
}

s3StaticText::~s3StaticText()
{
    s3ReleaseChildInfo(this, m_childInfo);
}

void s3StaticText::makeInputHandler(s3RefFontDescriptor* font, bool withInputHandler)
{
    // A static text is read-only by both layout flags.
    if (withInputHandler)
        s3MakeControlHandler(s3ControlHandler::StaticText, this, font ? font : s3ScreenFontDescriptor(), true, true,
                             false, &m_childInfo);
}

void s3StaticText::setChildInfo(const s3ChildInfo& info)
{
    s3TakeChildInfo(this, m_childInfo, info, true);
}

void s3StaticText::setVisualAlignment(Qt::Alignment alignment)
{
    // visualAlignment marks its result as absolute, so passing the label's stored alignment in
    // again does not swap left and right a second time.
    setAlignment(QStyle::visualAlignment(layoutDirection(), alignment));
}

void s3StaticText::setText(const s3String& text)
{
    s3String copy = text;
    // The Qt look shows no marker unless the style draws mnemonics (flag 490).
    m_keepsMarkers = isNativeWindows() || glob::testFlags()->contains(490);
    if (!m_keepsMarkers)
        s3RemoveMnemonics(copy);
    // The base gets the stripped copy, so the display text made from it below has no markers
    // either.
    s3Widget::setText(copy);
    updateDisplayText();
}

bool s3StaticText::isEditOperationEnabled(int op)
{
    if (isNativeWindows() || !(textInteractionFlags() & Qt::TextSelectableByMouse))
        return false;
    return op == s3EditCopy || op == s3EditSelectAll;
}

void s3StaticText::performEditOperation(int op)
{
    if (!(textInteractionFlags() & Qt::TextSelectableByMouse))
        return;
    if (op == s3EditCopy)
        s3SetClipboardText(selectedText());
    else if (op == s3EditSelectAll)
        setSelection(0, text().size());
}

bool s3StaticText::mnemonicEnabled() const
{
    return isVisible() && isEnabled();
}

void s3StaticText::setWidgetData(const s3WidgetDataItem& data)
{
    setTipText(data.tipText());
    setText(data.value());
    // A transparent colour in the data means none was given: the label keeps the one it has, such
    // as the theme's from the constructor.
    if (!s3IsTransparentColor(data.textColor()))
        setTextColor(data.textColor());
    if (!s3IsTransparentColor(data.bkgndColor()))
        setBackgroundColor(data.bkgndColor());
}

bool s3StaticText::tipTextFromContent(s3String& out) const
{
    out = text();
    // out is filled whatever the result. The markers go first, so that they neither show in the
    // tip nor count in the measuring.
    s3RemoveMnemonics(out);
    return s3IsTextTruncated(this, out, Qt::AlignLeft | Qt::AlignTop, QMargins());
}

void s3StaticText::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateDisplayText();
}

void s3StaticText::updateDisplayText()
{
    const s3String text = this->text();
    if (isNativeWindows() || text.lineCount() != 1) {
        m_displayText = text;
        return;
    }
    // The margin lies inside the contents on both sides: contents 100 wide with a margin of 4
    // leave 92 for the text.
    const int room = contentsRect().width() - 2 * margin();
    m_displayText = s3FontMetrics::elidedText(font(), text, room);
}

void s3StaticText::changeEvent(QEvent* event)
{
    s3Widget::changeEvent(event);
    // Another font gives the text another width.
    if (event->type() == QEvent::FontChange)
        updateDisplayText();
}
