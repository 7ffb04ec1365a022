#pragma once

// The group line of the Qt look, and what group lines of both looks share: a
// horizontal line with an optional title near its left end, or a filled bar
// with the title on it, that separates the groups of a screen's fields. It can
// follow its pane's width, less a right margin.
#include "gdi/s3styledwidgets.h"
#include "widget/s3pane.h"

class QFont;
class s3RefFontDescriptor;

class s3GroupLine : public s3Pane, public s3StyledGroupLine
{
    Q_OBJECT
public:
    // rightMargin: the distance kept from the parent pane's right edge while
    // following its width; -1 keeps the layout's width.
    s3GroupLine(s3IWidget* parent, const QRect& geometry, bool bar, int rightMargin);

    bool isBar() const { return m_isBar; }
    bool followsParent() const { return m_followParent; }
    void setFollowParent(bool follow, int rightMargin);
    int rightMargin() const { return m_rightMargin; }

    // The title, blanks trimmed; a line's title is padded with one blank each side.
    s3String text() const override { return m_title; }
    void setText(const s3String& title) override;

    // The title's font: for a bar the descriptor's current font, for a line
    // its configured one; the application font (bold for a bar) when unusable.
    static QFont groupLineFont(const s3RefFontDescriptor* descriptor, bool bar);

    bool styledIsBar() const override { return m_isBar; }
    QString styledTitle() const override { return m_title; }

protected:
    void onParentSizeChanged(int width);
    // The program's style draws the line as the frame; under any other style
    // the line draws itself the same way, so that it never shows as a gap.
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_isBar;
    bool m_followParent = false;
    int m_rightMargin = 0;
    s3String m_title;
};
