#pragma once

// The native-look tool bar: a pane that hosts the tool-bar control
// ("ToolbarWindow32"). Its buttons are bound to window-menu items by id: a
// click runs the item as a native menu command of the window, a drop-down
// button shows its native menu below itself, and enabling and checking by id
// follow the items. Images come from the process-wide image sets.
#include "widget/s3pane.h"
#include "widget/s3widget.h"

#include <core/s3string.h>

#include <platform/commctrl.h>

#include <QList>

class QMenu;
class s3Action;
class s3DocWindow;
class s3MenuWin;
class s3ToolBarImageList;

struct s3ToolBarButtonWin {
    s3ToolBarButtonWin(int id, bool hasText, bool isButton, QMenu* menu, const s3String& toolTip);
    ~s3ToolBarButtonWin();

    int m_id;
    int m_width = 0;
    bool m_hasText;
    bool m_isButton;
    bool m_added = false;
    bool m_enabled = true;
    bool m_checked = false;
    s3MenuWin* m_menu;
    int m_image = -1;
    s3String m_text;
    s3String m_toolTip;
    TBBUTTON m_tbButton{};
};

class s3ToolBarWin : public s3Pane
{
public:
    s3ToolBarWin(s3IWidget* parent, int kind, Qt::ToolButtonStyle style, bool smallIcons);
    ~s3ToolBarWin() override;

    // A button bound to the action's id; its picture from the image file or
    // the icon set's name. errorText tells why a picture is missing.
    void addButton(s3Action* action, const s3String& text, const s3String& toolTip, const s3String& imageFile,
                   const s3String& imageName, QMenu* menu, s3String& errorText);
    void appendSeparator();
    void enableButton(int id, bool enabled);
    void checkButton(int id, bool checked);
    void removeButton(int id);
    s3ToolBarButtonWin* findButton(int id) const;
    // Hands the waiting entries to the control and sizes the bar to them.
    bool updateSize();
    int buttonCount() const;
    QRect itemRect(int index) const;
    QRect buttonRect(int id) const;
    bool pressButton(int id, bool pressed);
    s3IWidget* controlWidget() const { return m_control; }
    int kind() const { return m_kind; }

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
    void showDropDownMenu(int id);

    int m_kind;
    s3Widget<s3GenericControlKind>* m_control = nullptr;
    s3DocWindow* m_docWindow = nullptr;
    QList<s3ToolBarButtonWin*> m_buttons;
    bool m_textUnder;
    bool m_textBeside;
    bool m_smallIcons;
    s3ToolBarImageList* m_imageList;
};
