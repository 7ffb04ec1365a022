/*
 * Shows and hides widgets together with the widget linked to them, by two separate flags in the
 * layout record. s3StashByScope sets "stashed" from the screen context, while s3SetStashed sets
 * "hidden" on request and also updates the containers, which the former leaves to its caller.
 */
#include "frame/s3stash.h"

#include "event/s3screencontext.h"
#include "frame/s3layoutsize.h"
#include "event/s3inputhandlerbase.h"
#include "layout/s3griddata.h"
#include "widget/s3iwidget.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

bool s3ScopeMatches(const s3String& scope, const s3ScreenContext& context)
{
    const QString word = scope.trimmed();
    if (word.isEmpty())
        return true;
    // Scope "A" matches a context that contains A, "-A" one that does not; an empty scope matches
    // every context.
    if (word.startsWith(QLatin1Char('-')))
        return !context.contains(word.mid(1));
    return context.contains(word);
}

namespace {

// A widget placed with another in its cell (a field's selection button)
// shows and hides with it.
void showWithLinked(s3IWidget* widget, bool shown)
{
    widget->setVisible(shown);
    if (s3IWidget* linked = s3LayoutDataOf(widget)->linked)
        linked->setVisible(shown);
}

} // namespace

bool s3StashByScope(s3IWidget* widget, const s3String& context)
{
    s3GridData* data = s3LayoutDataOf(widget);
    if (!data)
        return false;
    const bool matches = s3ScopeMatches(data->scope, s3ScreenContext(context));
    bool changed = false;
    // Acts only when the state turns over, so a repeated call with the same context returns false
    // and touches no widget.
    if (matches && data->stashed) {
        data->stashed = false;
        showWithLinked(widget, true);
        changed = true;
    } else if (!matches && !data->stashed) {
        data->stashed = true;
        showWithLinked(widget, false);
        changed = true;
    }
    if (changed && glob::testFlags()->contains(377))
        s3TestausProxy::instance()->write(s3String("stash %1 s3Widget name='%2' text='%3' scope='%4'")
                                              .arg(data->stashed ? QStringLiteral("HIDE") : QStringLiteral("SHOW"),
                                                   s3GetInputHandler(widget) ? s3GetInputHandler(widget)->childName() : s3String(),
                                                   widget->text(), data->scope),
                                          true);
    return changed;
}

bool s3SetStashed(s3IWidget* widget, bool hidden)
{
    s3GridData* data = s3LayoutDataOf(widget);
    if (!data)
        return false;
    if (data->hidden == hidden)
        return true;
    data->hidden = hidden;
    // Hiding comes before the layout update and showing after it, so the widget appears only when
    // its containers have been laid out again.
    if (hidden) {
        showWithLinked(widget, false);
        s3UpdateParentLayouts(widget, false);
    } else {
        s3UpdateParentLayouts(widget, false);
        showWithLinked(widget, true);
    }
    return true;
}

bool s3IsStashed(s3IWidget* widget)
{
    const s3GridData* data = s3LayoutDataOf(widget);
    // A widget without a layout record counts as stashed.
    return !data || data->hidden;
}
