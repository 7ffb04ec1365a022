/*
 * Lets the user pick a font and colour and returns them as a new font reference. The entry point
 * works out the starting font and colour, stops the controller's events, runs either the system's
 * dialog or Qt's, and starts the events again before it looks at the answer. The system's dialog
 * runs inside the constructor of a small record object, which is then asked for its results. A
 * logical font carries the choice in and out and is converted to a Qt font at the end.
 */
#include "widget/edit/s3choosefont.h"

#include "frame/s3docwindow.h"
#include "gdi/s3font.h"
#include "gdi/s3reffont.h"
#include "model/s3eventmodel.h"
#include "zapp/system.h"
#include "widget/s3iwidget.h"
#include "widget/s3widetext.h"

#include <core/s3color.h>
#include <core/s3language.h>
#include <core/s3testflagset.h>

#include <platform/commdlg.h>
#include <platform/winuser.h>

#include <QFontDialog>

namespace {

// The record of one run of the system's dialog; the hook finds it through the
// dialog record's custom data.
class s3ChooseFontWin
{
public:
    // Returns only when the dialog has closed, so a finished object already holds the outcome. The
    // members have their initial values before this body runs, which the hook relies on when it
    // reads the title during the call.
    s3ChooseFontWin(s3IWidget* parent, const QFont& initial, bool fixedPitchOnly, const QColor& color, const s3String& title)
        : m_title(title), m_color(color)
    {
        m_logFont = s3LogFontFromQFont(initial);
        // Set after the conversion, which fills the whole structure and would overwrite it. The
        // script selection below takes its script from this field.
        m_logFont.lfCharSet = BYTE(s3GetLanguageCharset());
        m_chooseFont.lStructSize = sizeof m_chooseFont;
        // A Qt-look window has no window handle of the system to own the dialog.
        if (parent && parent->isNativeWindows())
            m_chooseFont.hwndOwner = reinterpret_cast<HWND>(s3WinIdOf(parent));
        m_chooseFont.lpLogFont = &m_logFont;
        // The effects flag brings the colour, underline and strike-out controls; without the hook
        // flag the dialog would ignore lpfnHook.
        m_chooseFont.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_ENABLEHOOK;
        if (fixedPitchOnly)
            m_chooseFont.Flags |= CF_FIXEDPITCHONLY;
        // Only fonts of the language's own script, where it has one.
        if (s3GetLanguageWritingSystem() != 0)
            m_chooseFont.Flags |= CF_SELECTSCRIPT;
        m_chooseFont.rgbColors = s3ColorToColorRef(color);
        m_chooseFont.lCustData = reinterpret_cast<LPARAM>(this);
        m_chooseFont.lpfnHook = &s3ChooseFontWin::hook;
        m_result = ChooseFontW(&m_chooseFont);
        m_color = s3ColorFromColorRef(m_chooseFont.rgbColors);
    }

    bool chosen() const { return m_result != 0; }
    const LOGFONTW& logFont() const { return m_logFont; }
    const QColor& color() const { return m_color; }

private:
    // A given title replaces the dialog's caption.
    static UINT_PTR hook(HWND dialog, UINT message, WPARAM, LPARAM lParam)
    {
        if (message == WM_INITDIALOG) {
            const auto* record = reinterpret_cast<const CHOOSEFONTW*>(lParam);
            const auto* self = record ? reinterpret_cast<const s3ChooseFontWin*>(record->lCustData) : nullptr;
            if (self && !self->m_title.isEmpty()) {
                s3WideText title(self->m_title);
                SetWindowTextW(dialog, title.data());
            }
        }
        // Zero leaves the message to the dialog's own handling, also after the caption has been
        // set.
        return 0;
    }

    s3String m_title;
    LOGFONTW m_logFont{};
    QColor m_color;
    CHOOSEFONTW m_chooseFont{};
    BOOL m_result = FALSE;
};

} // namespace

QFont s3FontFromLogFont(const LOGFONTW& logFont)
{
    QFont font(QString::fromWCharArray(logFont.lfFaceName), s3PointSizeFromPixelHeight(logFont.lfHeight),
               s3QtFontWeight(logFont.lfWeight), logFont.lfItalic != 0);
    // The two lowest bits hold the pitch and the higher ones the font family, so the family is
    // masked off: 0x31 & 3 is 1, which is FIXED_PITCH.
    font.setFixedPitch((logFont.lfPitchAndFamily & 3) == FIXED_PITCH);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}

QFont s3ChooseFontNative(bool& ok, const QFont& initial, s3IWidget* parent, const s3String& title, bool fixedPitchOnly,
                         QColor& color)
{
    const s3ChooseFontWin run(parent, initial, fixedPitchOnly, color, title);
    ok = run.chosen();
    // On cancel the caller's colour stays untouched and the returned font is a default one, so ok
    // must be checked first.
    if (!ok)
        return QFont();
    color = run.color();
    return s3FontFromLogFont(run.logFont());
}

s3RefFont* s3ChooseFont(s3EventModel* controller, const s3RefFont* current, bool fixedPitchOnly, const s3String& title)
{
    QColor color;
    if (current)
        color = current->color();
    else if (!s3ColorByName(color, s3String("black")))
        color = QColor(Qt::black);
    const QFont initial = current && current->font() ? QFont(*current->font()) : QFont();

    s3DocWindow* frame = nullptr;
    if (controller) {
        // Must be paired with the startEvents below, which therefore comes before the return for a
        // cancelled dialog.
        controller->stopEvents();
        frame = controller->aktFrame();
    }
    bool ok = false;
    QFont chosen;
    if (!glob::testFlags()->contains(469)) {
        chosen = s3ChooseFontNative(ok, initial, frame, title, fixedPitchOnly, color);
    } else {
        const QFontDialog::FontDialogOptions options = fixedPitchOnly ? QFontDialog::MonospacedFonts : QFontDialog::FontDialogOptions();
        chosen = QFontDialog::getFont(&ok, initial, s3QWidgetOf(frame), title, options);
    }
    if (controller)
        controller->startEvents(false);
    if (!ok)
        return nullptr;
    return new s3RefFont(new s3Font(chosen), s3String(), color);
}
