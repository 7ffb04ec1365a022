#pragma once

// The check box of the native look: it keeps its state itself and draws the
// whole control, through the button's custom draw while visual styles are on
// and as an owner-drawn button otherwise, switching when the theme changes. A
// read-only box shows a disabled indicator beside its normal caption.
#include "widget/button/s3checkbox.h"

#include <platform/winuser.h>

class s3CheckBoxWin : public s3CheckBox
{
public:
    s3CheckBoxWin(s3IWidget* parent, const QRect& geometry, const s3String& caption, bool readOnly,
                  bool readOnlyAendern, bool withInputHandler = true);
    // Its drawing handlers go first.
    ~s3CheckBoxWin() override;

    s3CheckBoxWin* toCheckBoxWin() override { return this; }
    void setVisible(bool visible) override;
    // Redraws the indicator only when the state changed.
    void setChecked(bool on) override;
    bool isChecked() const override { return m_checked; }
    bool shownChecked() const override;
    // The parent's painted background shows behind the box (in a tool bar).
    void setPaintParentBackground(bool on) { m_paintParentBackground = on; }

    bool canDelayNativeCreation() const override { return true; }
    // Room for the indicator and the whole caption where the layout gives no width.
    QSize layoutSizeHint(int width, int height, bool flag) override;
    void readOnlyChanged() override;
    LRESULT defaultProc(const s3NativeMessage& msg) override;
    LRESULT paintBackground(const s3NativeMessage& msg) override;

    // The indicator; without a context the control's own, without a rectangle its client area.
    void drawIndicator(HDC hdc, const RECT* rect, bool hot, bool pressed);

private:
    void setupDrawing();
    void removeDrawing();
    LRESULT notifyHandler(const s3NativeMessage& msg);
    LRESULT drawItemHandler(const s3NativeMessage& msg);
    void eraseBackground(HDC hdc, const RECT& rect);
    void drawControl(HDC hdc, const RECT& rect, bool hot, bool pressed);
    bool drawText(HDC hdc, const RECT& rect, s3String caption, bool readOnly);
    bool drawPlainText(HDC hdc, const RECT& rect, s3String caption);
    void drawFocusRect(HDC hdc, const RECT& rect);

    bool m_checked = false;
    bool m_paintParentBackground = false;
    bool m_customDraw = false;
    bool m_ownerDraw = false;
};
