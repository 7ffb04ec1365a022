#pragma once

// The native-look status line: a status bar control whose parts the line
// computes from its items' pixel widths and draws itself (owner draw), with
// the same items, ids 0, 8 and 9 for the passing message, and colours as the
// Qt look. A message is shown in a message mode of its own: one borderless
// part over the whole width.
#include "frame/s3statuslineinterface.h"
#include "widget/s3widget.h"
#include "widget/statusline/s3statusline.h"

#include <vector>

class s3StatusLineWin : public s3Widget<s3GenericControlKind>, public s3StatusLineInterface
{
public:
    // A native document window as parent takes the line as its status line.
    s3StatusLineWin(s3IWidget* parent, const QRect& rect);
    ~s3StatusLineWin() override;

    void addItem(const s3StatusItem& item);
    s3StatusItem* findItem(int id);
    // The line's own text stays reachable beside the text of one part.
    using s3Widget::setText;
    void setText(int id, const s3String& text);
    void setPixmap(int id, const s3Pixmap& pixmap);
    void setColors(const QColor& text, const QColor& background);
    void setItemColors(int id, const QColor& text, const QColor& background);
    // Sends the parts' right edges; with redraw every part owner-drawn again.
    void updateParts(bool redraw);
    void showMessage(const s3String& text);
    bool isMessageMode() const { return m_messageMode; }
    // The message shown in message mode, with its leading blank.
    s3String messageText() const { return m_messageItem.m_text; }
    const std::vector<s3StatusItem>& items() const { return m_items; }

    void setVisible(bool visible) override;
    void onSize(const s3NativeMessage& msg) override;
    void setTextColor(const QColor& color) override;
    void setBackgroundColor(const QColor& color) override;

    void setStatusText(int item, const s3String& text) override { setText(item, text); }
    void setStatusPixmap(int item, const s3Pixmap& pixmap) override { setPixmap(item, pixmap); }
    void setStatusLineColors(const QColor& text, const QColor& background) override { setColors(text, background); }
    void setStatusItemColors(int item, const QColor& text, const QColor& background) override
    {
        setItemColors(item, text, background);
    }
    QObject* statusLineObject() override { return this; }

private:
    void applyBackground();
    s3MessageResult drawItem(const s3NativeMessage& msg);
    s3MessageResult swallowClick(const s3NativeMessage& msg);
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) { return SendMessageW(winHWnd(), message, wParam, lParam); }

    s3StatusItem m_messageItem;
    std::vector<s3StatusItem> m_items;
    bool m_messageMode = false;
    QColor m_widgetTextColor;
    QColor m_widgetBackgroundColor;
    QColor m_lineTextColor;
    QColor m_lineBackgroundColor;
    s3String m_defaultMessage;
};

// The items every window's status line carries and its theme colours, on a
// native window; what the layout generator does for a native window.
s3StatusLineWin* s3AddStatusLineWin(s3DocWindow* frame);
