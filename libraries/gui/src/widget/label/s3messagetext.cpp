#include "widget/label/s3messagetext.h"

#include "widget/label/s3statictextwin.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3assert.h>

s3MessageText::s3MessageText(s3IWidget* parent) : s3Pane(parent)
{
    // Under a native parent the pane's window comes first, then the text's in it.
    create();
    if (isNativeWindows()) {
        auto* text = new s3StaticTextWin(this, QRect(), s3String(), nullptr);
        // A message wraps at word ends instead of ending in an ellipsis.
        text->zWindow::setStyle(text->zWindow::style() & ~SS_ENDELLIPSIS);
        if (text->winHWnd())
            text->applyStyle();
        m_staticText = text;
    } else {
        m_staticText = new s3StaticText(this, QRect(), s3String(), nullptr);
    }
    m_staticText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_staticText->setWordWrap(true);
    m_staticText->show();
    show();
}

void s3MessageText::setAlignment(Qt::Alignment alignment)
{
    if (!m_staticText)
        return;
    if (!(alignment & (Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter | Qt::AlignBaseline)))
        alignment |= Qt::AlignVCenter;
    m_staticText->setVisualAlignment(alignment);
}

void s3MessageText::setWidgetData(const s3WidgetDataItem& data)
{
    ASSERT(1111, m_staticText != nullptr);
    m_staticText->setText(data.value());
    // The generator sets the text after the geometry: a text that no longer
    // fits must scroll at once, not only after the next resize. Before it has
    // a size nothing overflows yet: its first size decides.
    if (!size().isEmpty())
        fitText(width(), height());
}

s3String s3MessageText::text() const
{
    return m_staticText ? m_staticText->text() : s3String();
}

void s3MessageText::sizeChanged(int width, int height)
{
    s3Pane::sizeChanged(width, height);
    fitText(width, height);
}

void s3MessageText::fitText(int width, int height)
{
    if (!m_staticText)
        return;
    const bool overflows = m_staticText->heightForWidth(width) > height;
    // A Qt scroll area would hide a native text inside the pane's hidden Qt
    // half: the native look keeps the control, which shows what fits.
    if (overflows && !m_scrollArea && !isNativeWindows()) {
        // The system's scroll area: no frame, no focus, the text resized with it.
        auto* area = new s3Widget<s3ScrollAreaKind>(this);
        area->setFrameShape(QFrame::NoFrame);
        area->setFocusPolicy(Qt::NoFocus);
        area->setWidgetResizable(true);
        m_staticText->setFocusPolicy(Qt::StrongFocus);
        area->setWidget(m_staticText);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->show();
        m_staticText->setMinimumHeight(0);
        m_scrollArea = area;
    }
    if (!m_scrollArea) {
        m_staticText->resize(width, height);
        return;
    }
    auto* area = static_cast<s3Widget<s3ScrollAreaKind>*>(m_scrollArea);
    area->resize(width, height);
    area->setFrameShape(overflows ? QFrame::Box : QFrame::NoFrame);
}
