#pragma once

// The native tool-tip window ("tooltips_class32") that native widgets share:
// widgets are registered as tools by window, their owners relay mouse
// messages, and texts are asked for when a tip shows. With the position
// guard a tip stays beside its tool and inside the work area.
#include "widget/s3widget.h"

#include <core/s3string.h>

class s3ToolTipWin : public s3Widget<s3GenericControlKind>
{
public:
    s3ToolTipWin(s3IWidget* owner, bool guardPosition);
    ~s3ToolTipWin() override;

    // True when added and shown at once (showNow); the tool is added either way.
    bool addTool(s3IWidget* tool, bool subclass, const s3String& text, bool centreTip, bool showNow, s3IWidget* owner);
    bool removeTool(s3IWidget* tool, s3IWidget* owner);
    bool hasTool(s3IWidget* tool, s3IWidget* owner);
    // A wheel turn reaches the control as a right button press.
    void relayEvent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void setTitle(const s3String& title);
    // Keeps the text for a TTN_GETDISPINFOW answer; the pointer stays valid
    // until the next call.
    const wchar_t* handOutTipText(const s3String& text);
    void pop();
    // The tool shown now, while its window lives; null otherwise.
    s3IWidget* currentTool();

private:
    s3MessageResult posChangingHandler(const s3NativeMessage& msg);
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) { return SendMessageW(winHWnd(), message, wParam, lParam); }

    s3String m_tipText;
    std::wstring m_tipBuffer;
    bool m_guard;
};

// Registers tool as a tool of the tool-tip control; a static text without
// SS_NOTIFY is refused.
bool s3AddToolTip(HWND control, s3IWidget* tool, bool subclass, const s3String& text, bool centreTip, s3IWidget* owner);
