#pragma once

// The child pane that hosts pane widgets (class "PaneWindowCL"), and the text
// pane that keeps a text of its own.
#include "zapp/zwindow.h"

class zPaneEx : public zWindow
{
public:
    zPaneEx() { m_style |= WS_CHILD | WS_CLIPSIBLINGS; }
    LRESULT defaultProc(const s3NativeMessage& msg) override;
    virtual void create();
    virtual s3String text() const { return s3String(); }
    virtual void setText(const s3String&) {}
    // Paints the pane's content; 0 when nothing was painted.
    virtual LRESULT paint(HDC) { return 0; }
};

class zPaneText : public zPaneEx
{
public:
    s3String text() const override { return m_text; }
    void setText(const s3String& text) override { m_text = text; }

private:
    s3String m_text;
};
