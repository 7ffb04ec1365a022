/*
 * Turns a MENU element of a layout into the window's menu, as a Qt or a native class chosen by the
 * template argument of one shared routine. That routine checks frame and controller, gets or
 * creates the window menu kept in the build context, then walks the element's children recursively
 * to add the entries.
 */
#include "menu/s3menumakers.h"

#include "frame/s3docwindow.h"
#include "layout/s3buildcontext.h"
#include "layout/s3layoutelement.h"
#include "menu/s3menuwin.h"

namespace {

using A = s3LayoutAttr;
using K = s3LayoutKind;

// Children are added in layout order; a nested MENU is filled before its next sibling is read.
// Elements of other kinds are skipped together with their children.
void fill(s3Menu* menu, const s3LayoutElement& element, s3BuildContext& ctx)
{
    for (const s3LayoutElement& child : element.children) {
        if (child.kind == K::Menu) {
            s3Menu* sub = menu->addSubMenu(child.text(A::TEXT));
            sub->setChildInfo(ctx.childInfo(child), menu);
            fill(sub, child, ctx);
        } else if (child.kind == K::MenuItem) {
            menu->addItem(ctx.childInfo(child), child.text(A::TEXT), child.texts(A::SHORTCUT), child.text(A::HELP));
        } else if (child.kind == K::HBreak) {
            menu->addItemSeparator();
        }
    }
}

template <class Menu>
s3IWidget* make(const s3LayoutElement& element, s3BuildContext& ctx)
{
    s3DocWindow* frame = ctx.frame();
    if (!frame || ctx.parent() != frame) {
        ctx.warn(element, QStringLiteral("a window menu outside a window is left out"));
        return nullptr;
    }
    if (!ctx.model()) {
        ctx.warn(element, QStringLiteral("a window menu needs the window's controller; left out"));
        return nullptr;
    }
    // A second MENU of the text adds to the window menu already made.
    s3Menu* top = ctx.windowMenu();
    if (!top) {
        top = new Menu(frame);
        frame->setWindowMenu(top);
        // Runs for the first MENU alone: a later one adds its entries, but its own child info is
        // not used.
        top->setChildInfo(ctx.childInfo(element), nullptr);
        ctx.setWindowMenu(top);
    }
    fill(top, element, ctx);
    // Null is the result on success too, so it does not tell whether a menu was made.
    return nullptr;
}

} // namespace

s3IWidget* s3MakeQtMenu(const s3LayoutElement& element, s3BuildContext& ctx)
{
    return make<s3Menu>(element, ctx);
}

s3IWidget* s3MakeNativeMenu(const s3LayoutElement& element, s3BuildContext& ctx)
{
    return make<s3MenuWin>(element, ctx);
}
