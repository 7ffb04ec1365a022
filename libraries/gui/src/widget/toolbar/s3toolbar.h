#pragma once

// The Qt-look tool bar: a row of buttons that repeat items of the window
// menu, with separators, embedded controls and the logo at the right end. A
// bar has no actions of its own: a button triggers the menu action of its
// item id, and the window's enable, check and remove calls reach the button
// by that id (s3DocWindow::enableToolButton and friends).
#include "gdi/s3styledwidgets.h"
#include "gdi/s3toolbartheme.h"
#include "model/s3childinfo.h"
#include "widget/s3widget.h"

#include <core/s3string.h>

#include <QHash>
#include <QLabel>
#include <QToolButton>

class QMenu;
class s3Action;
struct s3ChildInfo;
class s3ToolBarLogoPane;
class s3ToolButton;

class s3ToolBar : public s3Widget<s3ToolBarKind>, public s3StyledToolBar
{
    Q_OBJECT
public:
    // kind 0 to 5 selects the theme record; see the architecture notes.
    s3ToolBar(s3IWidget* parent, int kind, Qt::ToolButtonStyle style, bool smallIcons, bool bottomBorder);
    ~s3ToolBar() override;

    s3ToolBar* toToolBar() override { return this; }
    // Never wider than 132 characters of the bar's font.
    QSize sizeHint() const override;

    // Before the logo, or at the end without one.
    void insertItemWidget(QWidget* widget);
    // An embedded control; margin > 0 wraps it in a pane with that side margin.
    void addControl(QWidget* widget, int margin);
    void appendSeparator();
    void addLogo(s3String& errorText);

    s3ToolButton* findButton(int id) const;
    void enableButton(int id, bool enabled);
    void checkButton(int id, bool checked);
    void removeButton(int id);
    QToolButton* extensionButton() const;

    s3ToolBarTheme& buttonMetrics() override;
    // After a theme change: the record is read again on the next use, the
    // item margins follow its lines and the bar is drawn again.
    void reloadTheme();
    int kind() const { return m_kind; }
    bool smallIcons() const { return m_smallIcons; }
    void setBottomBorder();
    int topMargin() override;
    int bottomMargin() override;
    // The widest button met so far: icon-only and text-under bars keep their
    // buttons equally wide.
    QSize& buttonSize() { return m_buttonSize; }
    s3ToolBarLogoPane* logoPane() const { return m_logoPane; }
    // The bar's record from the layout; its input handler answers with it
    // where no button is meant.
    void adoptChildInfo(const s3ChildInfo& info);
    // Calls f for each Qt-look bar of the window, wherever it stands in it.
    template <class F>
    static void forEachBarOf(const s3DocWindow* frame, F f)
    {
        for (s3ToolBar* bar : liveBars())
            if (s3DocWindowOfWidget(bar) == frame)
                f(bar);
    }

protected:
    bool event(QEvent* event) override;

private:
    // Every live bar: the model changes item states on every focus move, and
    // a walk over a whole window per item would cost more than the change.
    static QList<s3ToolBar*>& liveBars();
    void setSmallIcons(bool smallIcons);
    void updateExtensionIcon();
    void applyItemMargins();
    QAction* logoAction() const;

    int m_kind;
    bool m_bottomBorder;
    s3ChildInfo m_childInfo;
    bool m_smallIcons = false;
    QSize m_buttonSize{0, 0};
    s3ToolBarTheme m_theme;
    s3ToolBarLogoPane* m_logoPane = nullptr;
    friend class s3ToolButton;
    // The buttons by item id; a button leaves when it goes.
    QHash<int, s3ToolButton*> m_buttons;
};

class s3ToolButton : public QToolButton
{
    Q_OBJECT
public:
    // Bound to the action's item id; errorText gets the icon loader's text.
    s3ToolButton(s3ToolBar* toolBar, s3Action* action, const s3String& text, const s3String& imageFile,
                 const s3String& imageName, QMenu* menu, s3String& errorText);
    ~s3ToolButton() override;

    QSize sizeHint() const override;
    // The text elided to the width when the bar squeezed the button.
    s3String displayText(int width) const;
    // Shown held down while checked.
    void setCheckedState(bool checked);
    bool checkedState() const { return m_checked; }
    int id() const { return m_id; }

public slots:
    void restoreDownState();

protected:
    bool event(QEvent* event) override;

private:
    s3ToolBar* m_toolBar;
    QMenu* m_menu;
    int m_id = -1;
    bool m_checked = false;
};

class s3ToolBarLogo : public QLabel
{
    Q_OBJECT
public:
    s3ToolBarLogo(QWidget* parent, const QPixmap& pixmap, const s3String& url);
    s3String url() const { return m_url; }

    // How a click opens the address; tests put their own in.
    using Opener = void (*)(const s3String& url);
    static void setOpener(Opener opener);
    // Opens the address the way a click on either look's logo does.
    static void openUrl(const s3String& url);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    s3String m_url;
};

// The expanding pane that keeps the logo at the bar's right end.
class s3ToolBarLogoPane : public QWidget
{
    Q_OBJECT
public:
    explicit s3ToolBarLogoPane(s3ToolBar* toolBar);
    void setLogo(s3ToolBarLogo* logo);
    s3ToolBarLogo* logo() const { return m_logo; }
    QAction* action();

private:
    s3ToolBar* m_toolBar;
    s3ToolBarLogo* m_logo = nullptr;
    QAction* m_action = nullptr;
};

// The tip of a button: the layout's text, else the action's status tip, else
// its button text; with the first shortcut in brackets when asked.
s3String s3ToolBarButtonToolTip(s3IWidget* toolBar, const s3ChildInfo* childInfo, const s3String& layoutText,
                                bool withShortcut);

// What the layout generator does for one button record: finds the window
// menu's action of the record, and makes and inserts the button. Null (with
// the trace "Menuepunkt nicht gefunden") when the window menu lacks the item.
s3ToolButton* s3AddToolBarButton(s3ToolBar* toolBar, const s3ChildInfo& childInfo, const s3String& text,
                                 bool iconOnly, const s3String& imageFile, const s3String& imageName,
                                 const s3String& layoutToolTip, QMenu* dropDownMenu, s3String& errorText);
// A bar of the window frame: in the top area, on a row of its own.
s3ToolBar* s3AddFrameToolBar(s3DocWindow* frame, int kind, Qt::ToolButtonStyle style, bool smallIcons,
                             bool bottomBorder);
