/*
 * Builds a tool bar whose buttons trigger actions of the window's menu, with an optional logo at
 * the right end. s3AddFrameToolBar creates the bar; s3AddToolBarButton looks up the action, and
 * the button's constructor enters the button in the bar's table by id, through which it is later
 * enabled, checked or deleted. The bar holds what its buttons share: a theme loaded on first use
 * and a common button size. Buttons, controls and separators go in before the logo's action, so
 * they may be added after the logo.
 */
#include "widget/toolbar/s3toolbar.h"

#include "event/s3inputhandlertoolbar.h"
#include "frame/s3docwindow.h"
#include "gdi/s3fontmetrics.h"
#include "gdi/s3reffont.h"
#include "menu/s3menu.h"
#include "widget/s3pane.h"
#include "widget/toolbar/s3toolbaricon.h"

#include <core/s3shellopen.h>
#include <core/s3testausproxy.h>
#include <core/s3themeconfig.h>

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include "s3globaloptions.h"

namespace {

void shellOpen(const s3String& url)
{
    s3ShellOpen(nullptr, url, s3String("open"), s3String(), s3String(), 0, nullptr);
}

s3ToolBarLogo::Opener g_logoOpener = shellOpen;

s3FontMetrics metricsOf(const QWidget* widget, const s3RefFont* ref)
{
    return ref ? s3FontMetrics(QFont(*ref->font())) : s3FontMetrics(widget->font());
}

} // namespace

// --- s3ToolBar ------------------------------------------------------------------

s3ToolBar::s3ToolBar(s3IWidget* parent, int kind, Qt::ToolButtonStyle style, bool smallIcons, bool bottomBorder)
    : s3Widget<s3ToolBarKind>(parent), m_kind(kind), m_bottomBorder(bottomBorder)
{
    // Layouts are the customer's to edit: a bar in a window without menu
    // finds no actions and stays empty instead of ending the program.
    if (!s3GetWindowMenu(this))
        glob::traceLine(s3String("s3ToolBar::s3ToolBar() s3ToolBar hat kein entsprechendes Menue."));
    setMovable(false);
    // Style and icon size must be set before updateExtensionIcon, which loads the theme through
    // buttonMetrics: the padding chosen there for kind 1 depends on both.
    setToolButtonStyle(style);
    setSmallIcons(smallIcons);
    updateExtensionIcon();
    liveBars().append(this);
    new s3InputHandlerToolBar(this, &m_childInfo);
}

void s3ToolBar::adoptChildInfo(const s3ChildInfo& info)
{
    m_childInfo = info;
    // Window, menu fields and item id of the copied info do not apply to this bar and are
    // replaced. The member is overwritten in place, so the address given to the input handler
    // stays valid.
    m_childInfo.m_win = this;
    m_childInfo.m_parentMenu = nullptr;
    m_childInfo.m_menu = nullptr;
    m_childInfo.m_itemId = -1;
    setName(info.name());
}

s3ToolBar::~s3ToolBar()
{
    liveBars().removeOne(this);
    deleteChildren();
    // The buttons go while the bar can still take them out of its table.
    qDeleteAll(findChildren<s3ToolButton*>(QString(), Qt::FindDirectChildrenOnly));
}

QList<s3ToolBar*>& s3ToolBar::liveBars()
{
    static QList<s3ToolBar*> bars;
    return bars;
}

void s3ToolBar::setSmallIcons(bool smallIcons)
{
    const s3GlobalOptions* options = glob::globalOptions();
    // The global large-icon option beats both the argument and the global small-icon option: with
    // smallIcons true and useToolBarLargeIcons set, the icons are 24 pixels.
    m_smallIcons = (smallIcons || options->useToolBarSmallIcons) && !options->useToolBarLargeIcons;
    setIconSize(m_smallIcons ? QSize(16, 16) : QSize(24, 24));
}

void s3ToolBar::updateExtensionIcon()
{
    QIcon icon = s3ToolBarExtensionIcon(layoutDirection(), buttonMetrics());
    if (icon.isNull())
        icon.addPixmap(s3ToolBarExtensionPixmap(layoutDirection(), QColor()), QIcon::Normal, QIcon::Off);
    if (QToolButton* button = extensionButton(); button && !icon.isNull())
        button->setIcon(icon);
}

QSize s3ToolBar::sizeHint() const
{
    QSize hint = QToolBar::sizeHint();
    // A bar with many items asks for no more than the width of 132 characters in its own font; the
    // height stays as Qt computed it.
    const int cap = s3FontMetrics(font()).charsToPixels(132);
    if (hint.width() > cap)
        hint.setWidth(cap);
    return hint;
}

bool s3ToolBar::event(QEvent* event)
{
    if (event->type() == QEvent::Polish)
        applyItemMargins();
    return s3Widget<s3ToolBarKind>::event(event);
}

void s3ToolBar::applyItemMargins()
{
    // The items keep clear of the divider above and the border below, where
    // the style draws the theme's lines.
    const int top = topMargin();
    const int bottom = bottomMargin();
    // With the attribute off, the layout places a child by the style's layout item rectangle
    // instead of its full widget rectangle.
    for (QObject* child : QObject::children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            widget->setAttribute(Qt::WA_LayoutUsesWidgetRect, false);
    if (QLayout* items = layout()) {
        const QMargins margins = items->contentsMargins();
        items->setContentsMargins(margins.left(), top, margins.right(), bottom);
    }
}

// Loads the theme on first use and again after reloadTheme has emptied it. The padding is 8 by 8,
// or 10 by 10 for kind 1; a kind 1 bar showing only icons of at least 24 pixels takes it from two
// theme numbers. The result is cached, so a later change of style or icon size does not alter the
// padding until the next reload.
s3ToolBarTheme& s3ToolBar::buttonMetrics()
{
    if (m_theme.isNull()) {
        m_theme.load(m_kind);
        m_theme.setPadding(8, 8);
        if (m_kind == 1) {
            m_theme.setPadding(10, 10);
            if (toolButtonStyle() == Qt::ToolButtonIconOnly && iconSize().width() >= 24)
                m_theme.setPadding(s3ThemeNumber(6), s3ThemeNumber(7));
        }
    }
    return m_theme;
}

void s3ToolBar::reloadTheme()
{
    // Emptying m_theme comes first, so that the margin call below loads the theme anew; in the
    // other order margins and extension icon would still come from the old one.
    m_theme = s3ToolBarTheme();
    applyItemMargins();
    updateExtensionIcon();
    update();
    for (QWidget* child : findChildren<QWidget*>())
        child->update();
}

void s3ToolBar::setBottomBorder()
{
    if (m_bottomBorder)
        return;
    m_bottomBorder = true;
    applyItemMargins();
}

int s3ToolBar::topMargin()
{
    return buttonMetrics().dividerHeight();
}

int s3ToolBar::bottomMargin()
{
    return m_bottomBorder ? buttonMetrics().borderHeight() : 0;
}

// Null while there is no logo or its pane has no action in the bar yet; callers then append at the
// end.
QAction* s3ToolBar::logoAction() const
{
    return m_logoPane ? m_logoPane->action() : nullptr;
}

void s3ToolBar::insertItemWidget(QWidget* widget)
{
    if (!widget)
        return;
    widget->show();
    if (QAction* before = logoAction())
        insertWidget(before, widget);
    else
        addWidget(widget);
}

void s3ToolBar::addControl(QWidget* widget, int margin)
{
    if (!widget)
        return;
    if (margin <= 0) {
        insertItemWidget(widget);
        return;
    }
    auto* pane = new s3Pane(this);
    auto* box = new QHBoxLayout(pane);
    box->setSizeConstraint(QLayout::SetFixedSize);
    box->setContentsMargins(margin, 0, margin, 0);
    // Freezes the current width, so the widget needs its final width before the call: 100 pixels
    // with a margin of 5 give a pane 110 wide, which SetFixedSize holds.
    widget->setFixedWidth(widget->width());
    box->addWidget(widget);
    insertItemWidget(pane);
}

void s3ToolBar::appendSeparator()
{
    if (QAction* before = logoAction())
        insertSeparator(before);
    else
        addSeparator();
}

void s3ToolBar::addLogo(s3String& errorText)
{
    errorText.clear();
    if (m_logoPane)
        return;
    s3Pixmap pixmap;
    s3ToolBarLogoPixmap(pixmap, toolButtonStyle() == Qt::ToolButtonTextUnderIcon, errorText);
    // Without an image m_logoPane stays null, so a later call tries again.
    if (pixmap.isNull())
        return;
    auto* logo = new s3ToolBarLogo(this, pixmap, glob::themeConfig()->logoURL());
    m_logoPane = new s3ToolBarLogoPane(this);
    m_logoPane->setLogo(logo);
    addWidget(m_logoPane);
}

s3ToolButton* s3ToolBar::findButton(int id) const
{
    return m_buttons.value(id, nullptr);
}

void s3ToolBar::enableButton(int id, bool enabled)
{
    if (s3ToolButton* button = findButton(id))
        button->setEnabled(enabled);
}

void s3ToolBar::checkButton(int id, bool checked)
{
    if (s3ToolButton* button = findButton(id))
        button->setCheckedState(checked);
}

void s3ToolBar::removeButton(int id)
{
    // The button's destructor takes it out of m_buttons. An unknown id yields null, and deleting
    // null does nothing.
    delete findButton(id);
}

QToolButton* s3ToolBar::extensionButton() const
{
    // Qt gives its overflow button this object name.
    return findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
}

// --- s3ToolButton ---------------------------------------------------------------

namespace {

// Set while a press or release of the button is painted with the next frame.
const char kPaintDeferred[] = "s3PaintDeferred";

void paintAgain(QWidget* button)
{
    // The property marks that event() turned painting off. Updates disabled elsewhere are
    // therefore left alone, and a second call for the same click has no effect.
    if (!button->property(kPaintDeferred).toBool())
        return;
    button->setProperty(kPaintDeferred, false);
    button->setUpdatesEnabled(true);
}

} // namespace

s3ToolButton::s3ToolButton(s3ToolBar* toolBar, s3Action* action, const s3String& text, const s3String& imageFile,
                           const s3String& imageName, QMenu* menu, s3String& errorText)
    : QToolButton(toolBar), m_toolBar(toolBar), m_menu(menu)
{
    // Without an action the button has no command and no table entry; setLogo builds such a button
    // just to measure it.
    if (action) {
        m_id = action->id();
        connect(this, &QToolButton::clicked, action, &QAction::trigger);
        // The first button of an id is the one the window's calls reach.
        if (toolBar && !toolBar->m_buttons.contains(m_id))
            toolBar->m_buttons.insert(m_id, this);
    }
    setFocusPolicy(Qt::NoFocus);
    setText(text);
    Qt::ToolButtonStyle style = toolBar ? toolBar->toolButtonStyle() : Qt::ToolButtonIconOnly;
    if (text.isEmpty() && style == Qt::ToolButtonTextBesideIcon)
        style = Qt::ToolButtonIconOnly;
    setToolButtonStyle(style);
    if (menu) {
        setMenu(menu);
        setPopupMode(QToolButton::MenuButtonPopup);
    }
    if (toolBar) {
        s3ToolBarIcon request(imageFile, imageName, toolBar->iconSize(), toolBar->buttonMetrics());
        errorText = request.build(false);
        setIcon(request.icon());
        setIconSize(toolBar->iconSize());
    }
    connect(this, &QToolButton::released, this, &s3ToolButton::restoreDownState);

    // A narrow bar squeezes texts down to about four characters.
    if (toolBar && toolBar->orientation() == Qt::Horizontal &&
        (style == Qt::ToolButtonTextUnderIcon || style == Qt::ToolButtonTextBesideIcon)) {
        const s3FontMetrics metrics = metricsOf(toolBar, toolBar->refFont(false));
        const int four = metrics.charsToPixels(4);
        // The base class is asked directly, because the override would already widen the size
        // shared by the bar's buttons.
        const int hint = QToolButton::sizeHint().width();
        // Beside the icon, the text's share of the hint is swapped for four characters: a hint of
        // 120, a text of 80 and four characters of 28 give 68. Under the icon it is four
        // characters plus padding, 28 + 8 = 36. A very short text would push the result above the
        // hint, so it is capped there.
        int minimum = style == Qt::ToolButtonTextBesideIcon
                          ? hint - metrics.textSizeQt(text, layoutDirection()).width() + four
                          : four + toolBar->buttonMetrics().padding().x();
        minimum = qMin(minimum, hint);
        setMinimumWidth(minimum);
        QSizePolicy policy = sizePolicy();
        // Maximum makes the size hint the upper limit and lets the layout shrink the button to the
        // minimum width.
        policy.setHorizontalPolicy(QSizePolicy::Maximum);
        setSizePolicy(policy);
    }
}

s3ToolButton::~s3ToolButton()
{
    // A button without an action or a second one with the same id is not in the table, so the
    // entry goes only if it is this button's own.
    if (m_toolBar && m_toolBar->m_buttons.value(m_id) == this)
        m_toolBar->m_buttons.remove(m_id);
    delete m_menu;
}

QSize s3ToolButton::sizeHint() const
{
    const QSize hint = QToolButton::sizeHint();
    if (!m_toolBar || m_toolBar->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
        return hint;
    // Buttons grow to the widest hint asked for so far: hints of 40, 60 and 50 return 40, 60 and
    // 60, and the first returns 60 when asked again. The height is taken from the button's own
    // hint each time.
    QSize& widest = m_toolBar->buttonSize();
    if (hint.width() > widest.width())
        widest = hint;
    widest.setHeight(hint.height());
    return widest;
}

s3String s3ToolButton::displayText(int width) const
{
    // Text is shortened only while the button is narrower than its hint; a button of fixed width
    // keeps the full text.
    if (sizePolicy().horizontalPolicy() != QSizePolicy::Fixed && this->width() < sizeHint().width())
        return s3String(fontMetrics().elidedText(text(), Qt::ElideRight, width));
    return s3String(text());
}

void s3ToolButton::setCheckedState(bool checked)
{
    m_checked = checked;
    // The checked look is Qt's down state, not its checkable state, so a click clears it and
    // restoreDownState has to set it again.
    setDown(m_checked);
}

void s3ToolButton::restoreDownState()
{
    // Qt emits released before clicked, so painting is back on and the checked look restored by
    // the time the action is triggered.
    paintAgain(this);
    setDown(m_checked);
}

bool s3ToolButton::event(QEvent* event)
{
    // A disabled button leaves its context menu to the bar.
    if (event->type() == QEvent::ContextMenu && !isEnabled()) {
        event->ignore();
        return false;
    }
    if (event->type() == QEvent::Paint && !text().isEmpty() && toolButtonStyle() != Qt::ToolButtonIconOnly) {
        // The squeezed button draws its text elided.
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // Room left for the text: a button 100 wide with a 24 pixel icon beside it leaves 68, and
        // with the text under the icon 96. A button 30 wide would give -2, which the qMax below
        // turns into 0.
        const int textWidth = toolButtonStyle() == Qt::ToolButtonTextBesideIcon
                                  ? width() - iconSize().width() - 8
                                  : width() - 4;
        option.text = displayText(qMax(0, textWidth));
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        return true;
    }
    // Buttons with a menu, and buttons whose updates are already off, take the plain path, so
    // paintAgain does not switch on painting that was disabled elsewhere.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) && menu() == nullptr &&
        updatesEnabled()) {
        // Qt paints a pressed or released button at once, and a window that
        // holds a web page then composes all of itself anew before the click
        // can start anything: the button's look comes with the window's next
        // frame. Painting is on again before the click runs its command.
        QPointer<s3ToolButton> self(this);
        setProperty(kPaintDeferred, true);
        setUpdatesEnabled(false);
        const bool done = QToolButton::event(event);
        // The click may have deleted the button, so no member is touched unless the guard still
        // holds. This call covers events in which released was not emitted, such as the press
        // itself.
        if (!self.isNull())
            paintAgain(this);
        return done;
    }
    return QToolButton::event(event);
}

// --- The logo -------------------------------------------------------------------

s3ToolBarLogo::s3ToolBarLogo(QWidget* parent, const QPixmap& pixmap, const s3String& url)
    : QLabel(parent), m_url(url)
{
    setPixmap(pixmap);
    setFixedWidth(pixmap.width());
    setToolTip(url);
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The ignored vertical policy keeps a tall image from setting the height of the bar.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    // The top left pixel colours the area around the image, so the image runs on without an edge.
    // A fully transparent corner leaves the palette as it is.
    const QColor corner = s3Pixmap(pixmap).pixelColor(0, 0);
    if (corner.isValid() && corner.alpha() > 0) {
        QPalette palette = this->palette();
        palette.setColor(backgroundRole(), corner);
        setPalette(palette);
        setAutoFillBackground(true);
    }
}

void s3ToolBarLogo::setOpener(Opener opener)
{
    // The opener is shared by all logos and by openUrl; null puts the shell call back.
    g_logoOpener = opener ? opener : shellOpen;
}

void s3ToolBarLogo::openUrl(const s3String& url)
{
    g_logoOpener(url);
}

void s3ToolBarLogo::mousePressEvent(QMouseEvent* event)
{
    auto* frame = qobject_cast<s3DocWindow*>(window());
    // buttons() holds every button that is down, so a left click with another button held does not
    // open the URL. Outside an s3DocWindow, or while its events are off, the click just goes to
    // the base class.
    if (frame && frame->eventsOn() && event && event->buttons() == Qt::LeftButton)
        g_logoOpener(m_url);
    QLabel::mousePressEvent(event);
}

s3ToolBarLogoPane::s3ToolBarLogoPane(s3ToolBar* toolBar) : QWidget(toolBar), m_toolBar(toolBar)
{
    // The pane takes the free width of the bar, and the logo aligned right inside it ends up at
    // the far end.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
}

void s3ToolBarLogoPane::setLogo(s3ToolBarLogo* logo)
{
    // An existing layout means a logo is already in place; a second one is not taken over.
    if (!m_toolBar || !logo || layout())
        return;
    m_logo = logo;
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(logo, 0, Qt::AlignRight | Qt::AlignVCenter);
    // As high as a button of the bar.
    s3String ignored;
    QSize size;
    {
        // Measured with a text, so that styles showing text include its height. The block destroys
        // the button before the pane's size is set, and only the height is used, as the width
        // becomes the logo's.
        s3ToolButton dummy(m_toolBar, nullptr, s3String("Dummy"), s3String(), s3String(), nullptr, ignored);
        size = dummy.sizeHint();
    }
    size.setWidth(logo->width());
    setMinimumSize(size);
    logo->setMinimumSize(size);
}

QAction* s3ToolBarLogoPane::action()
{
    // The action exists only after the bar has added the pane, so a failed search is repeated on
    // the next call, while a hit is kept.
    if (!m_action && m_toolBar)
        for (QAction* candidate : m_toolBar->actions())
            if (m_toolBar->widgetForAction(candidate) == this) {
                m_action = candidate;
                break;
            }
    return m_action;
}

// --- Building -------------------------------------------------------------------

s3String s3ToolBarButtonToolTip(s3IWidget* toolBar, const s3ChildInfo* childInfo, const s3String& layoutText,
                                bool withShortcut)
{
    // The layout's text wins, then the action's status tip, then its button text. "Save" with the
    // shortcut Ctrl+S becomes "Save (Ctrl+S)"; without an action the layout's text comes back
    // unchanged.
    s3Menu* menu = s3GetWindowMenu(toolBar);
    const s3Action* action = menu && childInfo ? menu->findAction(*childInfo) : nullptr;
    if (!action)
        return layoutText;
    s3String text = layoutText;
    if (text.isEmpty())
        text = action->statusTip();
    if (text.isEmpty())
        text = action->buttonText();
    const s3String shortcut = action->shortcutText(false);
    if (!text.isEmpty() && withShortcut && !shortcut.isEmpty())
        return s3String("%1 (%2)").arg(text, shortcut);
    return text;
}

s3ToolButton* s3AddToolBarButton(s3ToolBar* toolBar, const s3ChildInfo& childInfo, const s3String& text,
                                 bool iconOnly, const s3String& imageFile, const s3String& imageName,
                                 const s3String& layoutToolTip, QMenu* dropDownMenu, s3String& errorText)
{
    errorText.clear();
    s3Menu* menu = s3GetWindowMenu(toolBar);
    s3Action* action = menu ? menu->findAction(childInfo) : nullptr;
    if (!action) {
        glob::traceLine(s3String("() Menuepunkt nicht gefunden %1").arg(childInfo.name()));
        // The function takes over the menu in either case: here it is deleted, otherwise the new
        // button deletes it.
        delete dropDownMenu;
        return nullptr;
    }
    s3String buttonText = text;
    if (buttonText.isEmpty() && !iconOnly)
        buttonText = action->buttonText();
    // A button with a drop-down menu shows no shortcut in its tool tip.
    const s3String tip = s3ToolBarButtonToolTip(toolBar, &childInfo, layoutToolTip, dropDownMenu == nullptr);
    // errorText may report a failed icon although a button is returned, so callers must not take a
    // text as a missing button.
    auto* button = new s3ToolButton(toolBar, action, buttonText, imageFile, imageName, dropDownMenu, errorText);
    button->setToolTip(tip);
    button->setObjectName(action->actionName());
    button->setEnabled(action->isEnabled());
    button->setCheckedState(action->isCheckable() && action->isChecked());
    toolBar->insertItemWidget(button);
    return button;
}

s3ToolBar* s3AddFrameToolBar(s3DocWindow* frame, int kind, Qt::ToolButtonStyle style, bool smallIcons,
                             bool bottomBorder)
{
    auto* bar = new s3ToolBar(frame, kind, style, smallIcons, bottomBorder);
    frame->addToolBar(Qt::TopToolBarArea, bar);
    // The break goes in before the bar, which therefore starts a row of its own.
    frame->insertToolBarBreak(bar);
    if (kind == 4 || kind == 5)
        bar->setMinimumWidth(1);
    return bar;
}
