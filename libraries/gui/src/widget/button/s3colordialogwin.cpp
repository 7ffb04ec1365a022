/*
 * Runs the system's modal colour chooser and keeps its result. The constructor and addCustomColor
 * prepare the title, start colour and custom slots, exec hands them over in a CHOOSECOLORW, and
 * hook finds the object again through lCustData to set the title. After a successful exec the
 * chosen colour replaces the start colour.
 */
#include "widget/button/s3colordialogwin.h"

#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"

#include <core/s3color.h>

s3ColorDialogWin::s3ColorDialogWin(s3EventModel* model, const s3String& title, const QColor& initial, s3IWidget* owner)
    : m_model(model), m_owner(owner), m_title(title), m_color(initial)
{
    for (COLORREF& c : m_custom)
        c = RGB(255, 255, 255);
}

bool s3ColorDialogWin::addCustomColor(const QColor& color)
{
    if (m_customCount >= 16)
        return false;
    m_custom[m_customCount++] = s3ColorToColorRef(color);
    return true;
}

UINT_PTR s3ColorDialogWin::hook(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        const auto* self = reinterpret_cast<const s3ColorDialogWin*>(reinterpret_cast<const CHOOSECOLORW*>(lParam)->lCustData);
        if (self && !self->m_title.isEmpty()) {
            const std::wstring title = self->m_title.toStdWString();
            SetWindowTextW(dialog, title.c_str());
        }
    }
    return 0;
}

bool s3ColorDialogWin::exec(bool fullOpen, bool allowFullOpen)
{
    s3IWidget* frame = m_model ? m_model->aktFrame() : nullptr;
    HWND owner = reinterpret_cast<HWND>(s3WinIdOf(frame ? frame : m_owner));
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner;
    // An invalid or transparent colour starts the chooser at black.
    cc.rgbResult = m_color.isValid() && !s3IsTransparentColor(m_color) ? s3ColorToColorRef(m_color) : RGB(0, 0, 0);
    // The dialog writes the user's edits back into this array, so it must outlive the call.
    cc.lpCustColors = m_custom;
    cc.Flags = CC_RGBINIT | CC_ENABLEHOOK | CC_ANYCOLOR;
    if (fullOpen)
        cc.Flags |= CC_FULLOPEN;
    if (!fullOpen && !allowFullOpen)
        cc.Flags |= CC_PREVENTFULLOPEN;
    cc.lCustData = reinterpret_cast<LPARAM>(this);
    cc.lpfnHook = hook;
    // The owner takes no input while its chooser is open.
    const bool disable = owner && IsWindowEnabled(owner);
    if (disable)
        EnableWindow(owner, FALSE);
    const BOOL chosen = ChooseColorW(&cc);
    // The window may have been destroyed while the dialog ran; one that was already disabled
    // before stays disabled.
    if (disable && IsWindow(owner))
        EnableWindow(owner, TRUE);
    if (!chosen)
        return false;
    m_color = s3ColorFromColorRef(cc.rgbResult);
    return true;
}
