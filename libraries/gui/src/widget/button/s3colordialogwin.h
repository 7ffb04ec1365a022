#pragma once

// The colour chooser of the native look over the system's dialog: owned by the
// controller's window, which is disabled while the chooser runs, with up to
// 16 custom colours (white until given).
#include <core/s3string.h>

#include <platform/commdlg.h>

#include <QColor>

class s3EventModel;
class s3IWidget;

class s3ColorDialogWin
{
public:
    // owner: the window that owns the chooser when the controller has none.
    s3ColorDialogWin(s3EventModel* model, const s3String& title, const QColor& initial, s3IWidget* owner = nullptr);

    // False when 16 custom colours are there already.
    bool addCustomColor(const QColor& color);
    // fullOpen: the custom-colour part opens at once; allowFullOpen: the user
    // may open it (with neither it stays closed). True when a colour was chosen.
    bool exec(bool fullOpen, bool allowFullOpen);
    QColor color() const { return m_color; }

private:
    static UINT_PTR hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    s3EventModel* m_model;
    s3IWidget* m_owner;
    s3String m_title;
    QColor m_color;
    COLORREF m_custom[16];
    int m_customCount = 0;
};
