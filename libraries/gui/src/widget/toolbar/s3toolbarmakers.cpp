/*
 * Turns a tool-bar record of the layout into a Qt-look or a native bar. Both makers refuse to work
 * without the window menu, derive kind and style through requestOf, and then walk the child
 * records in order, so buttons, separators, logo and controls appear as the layout lists them.
 * Problems with single items become warnings or a trace and the item is dropped or simplified,
 * while a failure in the build context ends the walk. The native maker can also append its record
 * to the bar before it, and then returns null although it succeeded.
 */
#include "widget/toolbar/s3toolbarmakers.h"

#include "frame/s3docwindow.h"
#include "layout/s3buildcontext.h"
#include "layout/s3layoutelement.h"
#include "menu/s3menu.h"
#include "s3globaloptions.h"
#include "widget/toolbar/s3toolbar.h"
#include "widget/toolbar/s3toolbarwin.h"

#include <core/s3testausproxy.h>

namespace {

using A = s3LayoutAttr;
using K = s3LayoutKind;

// What the bar's record asks for, the same in both looks.
struct BarRequest
{
    int kind;
    Qt::ToolButtonStyle style;
    bool smallIcons;
    bool bottomBorder;
};

BarRequest requestOf(const s3LayoutElement& e, const s3BuildContext& ctx)
{
    // The test for a frame comes first, so that a null parent and a null frame do not count as a
    // match.
    const bool inFrame = ctx.frame() && ctx.parent() == ctx.frame();
    const bool beside = e.has(A::TEXTBESIDE);
    BarRequest r;
    // In the frame the kind is 2 with text beside the icons and 1 without; elsewhere it is 3 or 0.
    // The makers below rely on 1 and 2 implying a frame.
    r.kind = inFrame ? (beside ? 2 : 1) : (beside ? 3 : 0);
    // TEXTBESIDE wins over LARGEBUTTONS, and large buttons also need the user's global option;
    // otherwise the bar shows icons only.
    r.style = beside ? Qt::ToolButtonTextBesideIcon
              : e.has(A::LARGEBUTTONS) && glob::globalOptions()->useToolBarLargeButtons
                  ? Qt::ToolButtonTextUnderIcon
                  : Qt::ToolButtonIconOnly;
    r.smallIcons = e.has(A::SMALLICONS);
    r.bottomBorder = !e.has(A::NOBORDER);
    return r;
}

// The window menu's item of a button record, with its text, tool tip and
// drop-down (a submenu of the window menu named by DROPDOWN).
struct ButtonRequest
{
    // Null means that the window menu lacks the item; the other fields are then empty and the
    // makers skip the button.
    s3Action* action = nullptr;
    s3String text;
    s3String toolTip;
    s3Menu* dropDown = nullptr;
};

s3Menu* dropDownOf(const s3LayoutElement& e, s3BuildContext& ctx)
{
    const s3String name = e.text(A::DROPDOWN);
    if (name.isEmpty() || !ctx.windowMenu())
        return nullptr;
    // The search covers submenus at any depth, and the first one with the name is taken.
    const QList<s3Menu*> menus = ctx.windowMenu()->findChildren<s3Menu*>();
    for (s3Menu* menu : menus)
        if (menu->childInfo().name() == name)
            return menu;
    ctx.warn(e, QStringLiteral("no menu named %1 for the drop-down; the button has none").arg(name));
    return nullptr;
}

ButtonRequest buttonOf(const s3LayoutElement& e, s3BuildContext& ctx, s3IWidget* bar)
{
    ButtonRequest r;
    const s3ChildInfo info = ctx.childInfo(e);
    s3Menu* menu = ctx.windowMenu();
    r.action = menu ? menu->findAction(info) : nullptr;
    if (!r.action) {
        s3TestausProxy::instance()->write(s3String("() Menuepunkt nicht gefunden %1 %2 %3")
                                              .arg(info.m_s3Item.m_s3ID)
                                              .arg(info.name())
                                              .arg(info.isTableItem() ? 1 : 0));
        return r;
    }
    r.text = e.text(A::TEXT);
    // The action's text fills in only when the record has none and is not ICONONLY; a text given
    // in an ICONONLY record is kept.
    if (r.text.isEmpty() && !e.has(A::ICONONLY))
        r.text = r.action->buttonText();
    r.dropDown = dropDownOf(e, ctx);
    // The tip names the shortcut only for a button without a drop-down.
    r.toolTip = s3ToolBarButtonToolTip(bar, &info, e.text(A::TOOLTIP), r.dropDown == nullptr);
    return r;
}

bool hasWindowMenu(const s3LayoutElement& e, s3BuildContext& ctx)
{
    if (ctx.windowMenu())
        return true;
    // The menu has to stand before the bar in the layout, because buttons are bound to its actions
    // while the bar is being built.
    ctx.warn(e, QStringLiteral("a tool bar needs the window menu before it; left out"));
    return false;
}

void warnImage(const s3LayoutElement& e, s3BuildContext& ctx, const s3String& error)
{
    if (!error.isEmpty())
        ctx.warn(e, error);
}

} // namespace

s3IWidget* s3MakeQtToolBar(const s3LayoutElement& element, s3BuildContext& ctx)
{
    if (!hasWindowMenu(element, ctx))
        return nullptr;
    const BarRequest request = requestOf(element, ctx);
    s3ToolBar* bar = nullptr;
    if (request.kind == 1 || request.kind == 2)
        bar = s3AddFrameToolBar(ctx.frame(), request.kind, request.style, request.smallIcons, request.bottomBorder);
    else
        bar = new s3ToolBar(ctx.parent(), request.kind, request.style, request.smallIcons, request.bottomBorder);
    bar->adoptChildInfo(ctx.childInfo(element));
    s3String error;
    for (const s3LayoutElement& c : element.children) {
        if (c.kind == K::ToolButton) {
            // Here buttonOf serves to check the action, write the trace and find the drop-down.
            // Text and tip go on as the record has them, since s3AddToolBarButton works from the
            // record itself.
            const ButtonRequest button = buttonOf(c, ctx, bar);
            if (!button.action)
                continue;
            // The button owns its drop-down: the submenu's own actions in a
            // menu of its own, brought up to date as the submenu is.
            QMenu* dropDown = nullptr;
            if (button.dropDown) {
                dropDown = new QMenu(button.dropDown->title());
                // The actions are shared, not copied: QMenu does not take ownership of them, so
                // their state and triggers stay those of the submenu.
                dropDown->addActions(button.dropDown->actions());
                QObject::connect(dropDown, &QMenu::aboutToShow, button.dropDown, &QMenu::aboutToShow);
            }
            s3AddToolBarButton(bar, ctx.childInfo(c), c.text(A::TEXT), c.has(A::ICONONLY), c.text(A::FILE),
                               c.text(A::RESOURCE), c.text(A::TOOLTIP), dropDown, error);
            warnImage(c, ctx, error);
        } else if (c.kind == K::ToolButtonSep) {
            bar->appendSeparator();
        } else if (c.kind == K::ToolLogo) {
            if (glob::globalOptions()->useToolBarLogo) {
                bar->addLogo(error);
                warnImage(c, ctx, error);
            }
        } else if (s3IWidget* w = ctx.build(c, bar)) {
            w->layoutData()->exclude = true; // the bar places it
            bar->addControl(w->qWidget(), c.number(A::MARGIN));
        }
        // The bar already exists with the children made so far, so it is handed back rather than
        // dropped.
        if (ctx.failed())
            return bar;
    }
    return bar;
}

s3IWidget* s3MakeNativeToolBar(const s3LayoutElement& element, s3BuildContext& ctx)
{
    if (!hasWindowMenu(element, ctx))
        return nullptr;
    const BarRequest request = requestOf(element, ctx);
    // In collapsed mode a record right after another bar's joins that bar,
    // behind a section separator.
    s3ToolBarWin* bar = glob::globalOptions()->useToolBarCollapsed
                            ? s3IWidget::toToolBarWin(ctx.previousSibling(K::ToolBar))
                            : nullptr;
    const bool joined = bar != nullptr;
    // A joined record adds only its children: the bar keeps its name, kind, style and border, and
    // the values in request go unused.
    if (joined) {
        bar->appendSectionSeparator();
    } else {
        bar = new s3ToolBarWin(ctx.parent(), request.kind, request.style, request.smallIcons, request.bottomBorder);
        bar->setName(element.name());
    }
    s3String error;
    for (const s3LayoutElement& c : element.children) {
        if (c.kind == K::ToolButton) {
            const ButtonRequest button = buttonOf(c, ctx, bar);
            if (button.action) {
                bar->addButton(button.action, button.text, button.toolTip, c.text(A::FILE), c.text(A::RESOURCE),
                               button.dropDown, error);
                warnImage(c, ctx, error);
            }
        } else if (c.kind == K::ToolButtonSep) {
            bar->appendSeparator();
        } else if (c.kind == K::ToolLogo) {
            if (glob::globalOptions()->useToolBarLogo) {
                bar->addLogo(error);
                warnImage(c, ctx, error);
            }
        } else if (bar->controlWidget()) {
            // The control is built as a child of the bar's control widget; when the bar has none,
            // the record is passed over.
            if (s3IWidget* w = ctx.build(c, bar->controlWidget())) {
                w->layoutData()->exclude = true; // the bar places it
                // A positive layout hint wins over the widget's current size, and neither side
                // falls below 1. With hints of 0 and a widget of 120 x 0 the result is 120 x 1.
                const QSize size(qMax(1, w->layoutData()->widthHint > 0 ? w->layoutData()->widthHint : w->width()),
                                 qMax(1, w->layoutData()->heightHint > 0 ? w->layoutData()->heightHint : w->height()));
                w->resize(size.width(), size.height());
                bar->addControl(w, size, c.number(A::MARGIN));
            }
        }
        // After a join the bar belongs to the earlier record, so null is returned here as well, to
        // keep it from being reported twice.
        if (ctx.failed())
            return joined ? nullptr : bar;
    }
    // This has to come after the last child and before the height is read, as both the layout
    // hints below depend on the finished size.
    bar->updateSize();
    // The size the bar took for itself: a window not shown yet keeps its own
    // geometry for later, and its height would read as 0.
    const int height = qMax(bar->sizeHint().height(), bar->height());
    // The bar already has its layout data from the record that created it; only the height is
    // renewed, since the added section may have changed it.
    if (joined) {
        bar->layoutData()->heightHint = height;
        return nullptr;
    }
    // The bar fills the whole width of its grid cell and takes up spare width, without margins.
    // The record is moved into the bar, so data must not be used after that.
    auto data = ctx.layoutRecord(element);
    data->hAlign = s3GridData::Fill;
    data->grabH = true;
    data->margins = QMargins();
    data->widthHint = bar->sizeHint().width();
    data->heightHint = height;
    bar->setLayoutData(std::move(data));
    return bar;
}
