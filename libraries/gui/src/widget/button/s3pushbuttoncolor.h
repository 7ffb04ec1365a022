#pragma once

// A native push button that shows a colour instead of its text: its value is
// a colour number (COLORREF, or an entry of its owner's colour table), and a
// click opens the colour chooser. Only the native look has it.
#include "widget/button/s3pushbuttonwin.h"

#include <QColor>

#include <functional>

// The colour table of the button's owner: entry index from 1, the colour to
// fill, true for the entry's main colour and false for its second; false when
// there is no such entry.
using s3ColorLookup = std::function<bool(int index, QColor& color, bool main)>;

class s3PushButtonColor : public s3PushButtonWin
{
public:
    s3PushButtonColor(s3IWidget* parent, const QRect& geometry, const s3String& text, bool readOnly,
                      bool readOnlyAendern);

    void setOptions(bool chooseOnClick, bool fullOpen, bool allowFullOpen, bool twoColors);
    void setColorLookup(s3ColorLookup lookup) { m_colorLookup = std::move(lookup); }
    // A number that is a table entry shows that entry's colours.
    void setColor(const QColor& color);
    // The entry of the table whose main colour is shown (as the colour whose
    // COLORREF is the entry number), else the colour itself.
    QColor color() const;
    QColor secondColor() const { return m_secondColor; }

    // The colour number as decimal text: -1 for none, an entry number for a table entry.
    s3String text() const override;
    void setWidgetData(const s3WidgetDataItem& data) override;
    void onClicked() override;
    void drawContent(const DRAWITEMSTRUCT& item, const RECT& rect) override;

private:
    bool lookup(int index, QColor& color, bool main) const;

    s3String m_title;
    QColor m_color{Qt::black};
    QColor m_secondColor{Qt::black};
    bool m_chooseOnClick = true;
    bool m_fullOpen = false;
    bool m_allowFullOpen = false;
    bool m_twoColors = false;
    s3ColorLookup m_colorLookup;
};
