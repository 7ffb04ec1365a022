#pragma once

// The native-look tool bar: a pane that hosts the tool-bar control
// ("ToolbarWindow32"). Its buttons are bound to window-menu items by id: a
// click runs the item as a native menu command of the window, a drop-down
// button shows its native menu below itself, and enabling and checking by id
// follow the items. Images come from the process-wide image sets.
#include "widget/s3pane.h"
#include "gdi/s3toolbartheme.h"
#include "widget/s3widget.h"

#include <core/s3pixmap.h>

#include <core/s3string.h>

#include <platform/commctrl.h>

#include <QList>
#include <QPointer>

class QMenu;
class s3Action;
class s3DocWindow;
class s3Menu;
class s3RefFont;
class s3MenuWin;
class s3ToolBarImageList;

struct s3ToolBarButtonWin
{
    s3ToolBarButtonWin(int id, bool hasText, bool isButton, QMenu* menu, const s3String& toolTip);
    ~s3ToolBarButtonWin();

    int m_id;
    int m_width = 0;
    bool m_fits = false; // work flag of the width sharing
    bool m_hasText;
    bool m_isButton;
    bool m_added = false;
    bool m_enabled = true;
    bool m_checked = false;
    // The drop-down: a submenu of the window menu, shown as it stands (its
    // entries are the window's items under their own ids); not owned.
    QPointer<s3Menu> m_menu;
    int m_image = -1;
    s3String m_text;
    s3String m_toolTip;
    TBBUTTON m_tbButton{};
};

// A control in the bar: it stands over a disabled placeholder entry of its
// width, ids 100 downwards (menu items count from 101).
struct s3ToolBarControl
{
    s3IWidget* m_widget;
    int m_id;
    QSize m_size;
};

// The tool-bar control ("ToolbarWindow32") with the given styles, its window
// made at once. Its own erase is left to the control, which shows the pane's
// gradient through itself; a child asking it for its background gets the
// pane's painted into its context.
class s3ToolBarBase : public s3Widget<s3GenericControlKind>
{
public:
    s3ToolBarBase(s3IWidget* parent, unsigned int styles);
    LRESULT paintBackground(const s3NativeMessage& msg) override;
};

// The logo at the bar's right end: a click opens its address.
class s3ToolBarLogoWin : public s3Pane
{
public:
    s3ToolBarLogoWin(s3IWidget* parent, const s3Pixmap& pixmap, const s3String& url);
    ~s3ToolBarLogoWin() override;
    s3String url() const { return m_url; }
    const s3Pixmap& pixmap() const { return m_pixmap; }
    LRESULT paintBackground(const s3NativeMessage& msg) override;

private:
    s3MessageResult buttonDown(const s3NativeMessage& msg);
    s3MessageResult relayToTip(const s3NativeMessage& msg);

    s3Pixmap m_pixmap;
    s3String m_url;
};

class s3ToolBarWin : public s3Pane
{
public:
    s3ToolBarWin(s3IWidget* parent, int kind, Qt::ToolButtonStyle style, bool smallIcons, bool bottomBorder);
    ~s3ToolBarWin() override;

    s3ToolBarWin* toToolBarWin() override { return this; }
    void sizeChanged(int width, int height) override;
    void setVisible(bool visible) override;
    LRESULT paintBackground(const s3NativeMessage& msg) override;
    // The control's handler: the pane itself takes no input.
    s3InputHandlerBase* inputHandler() const override;

    // A button bound to the action's id; its picture from the image file or
    // the icon set's name. errorText tells why a picture is missing.
    void addButton(s3Action* action, const s3String& text, const s3String& toolTip, const s3String& imageFile,
                   const s3String& imageName, QMenu* menu, s3String& errorText);
    void appendSeparator();
    // Between the merged records of a collapsed bar; false when not collapsed.
    bool appendSectionSeparator();
    // The control, made by the caller as a child of controlWidget(), keeps a
    // place of its width and both margins in the row; the bar owns it.
    bool addControl(s3IWidget* widget, const QSize& size, int margin);
    void addLogo(s3String& errorText);
    s3ToolBarLogoWin* logo() const { return m_logo; }
    bool setBottomBorder();
    void enableButton(int id, bool enabled);
    void checkButton(int id, bool checked);
    void removeButton(int id);
    s3ToolBarButtonWin* findButton(int id) const;
    bool ownsButton(const s3ToolBarButtonWin* entry) const;
    // Hands the waiting entries to the control and sizes the bar to them.
    bool updateSize();
    int buttonCount() const;
    QRect itemRect(int index) const;
    QRect buttonRect(int id) const;
    bool pressButton(int id, bool pressed);
    s3IWidget* controlWidget() const { return m_control; }
    // The menu item id of the button under the mouse; -1 over separators,
    // controls and outside the buttons.
    int commandUnderCursor() const;
    int commandAt(int index) const;
    // Hands the control the bar's size, then places controls and the logo.
    void relayout(bool resize);
    int kind() const { return m_kind; }
    QPoint padding() const { return m_padding; }
    const s3ToolBarTheme& theme() const { return m_theme; }
    bool isCollapsed() const { return m_collapsed; }
    // The theme record of the bar's kind again, after the theme changed.
    void reloadTheme();
    int sendControlMessage(UINT message, WPARAM wParam, LPARAM lParam) const { return int(send(message, wParam, lParam)); }

    // Calls f for each native bar of the window.
    template <class F>
    static void forEachBarOf(const s3DocWindow* frame, F f)
    {
        for (s3ToolBarWin* bar : liveBars())
            if (bar->m_docWindow == frame)
                f(bar);
    }

private:
    static QList<s3ToolBarWin*>& liveBars();
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void commitButtons();
    void applyButtonState(s3ToolBarButtonWin* entry, bool withCheck);
    int imageIndex(const s3String& imageFile, const s3String& imageName, s3String& errorText);
    s3MessageResult notifyHandler(const s3NativeMessage& msg);
    s3MessageResult commandHandler(const s3NativeMessage& msg);
    LRESULT customDraw(NMTBCUSTOMDRAW* cd);
    bool customDrawButton(NMTBCUSTOMDRAW* cd, int state, bool postPaint);
    void drawButtonText(HDC dc, const QRect& rect, const s3String& text, const QColor& colour);
    void showDropDownMenu(int id);
    void setPadding(int x, int y);
    // Shares the bar's width among the buttons with texts.
    void fitButtonWidths();
    void placeControls();
    void placeLogo();
    int controlsHeight() const;
    int maxBarWidth() const;
    const s3RefFont* barFont() const;
    int minimumButtonWidth() const;

    int m_kind;
    s3ToolBarBase* m_control = nullptr;
    s3DocWindow* m_docWindow = nullptr;
    QList<s3ToolBarButtonWin*> m_buttons;
    bool m_collapsed;
    bool m_textUnder;
    bool m_autoSize = false;
    bool m_textBeside;
    bool m_smallIcons;
    bool m_hotIcons;
    bool m_hasDropDown = false;
    bool m_customDraw = true;
    int m_minButtonWidth = 0;
    int m_dropDownArrowWidth = 0;
    int m_dropDownShift = 0;
    QPoint m_padding{7, 6};
    QPoint m_largePadding{7, 8};
    s3ToolBarImageList* m_imageList;
    QList<s3ToolBarControl> m_controls;
    s3ToolBarLogoWin* m_logo = nullptr;
    QSize m_size;
    bool m_bottomBorder = false;
    s3ToolBarTheme m_theme;
    s3String m_toolTipText;
    std::wstring m_toolTipBuffer;
};
