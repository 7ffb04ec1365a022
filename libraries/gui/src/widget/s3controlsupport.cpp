/*
 * Ties a control's child record to its event model, tests whether a text fits the control, and
 * makes its input handler.
 */
#include "widget/s3controlsupport.h"

#include "event/s3inputhandlerbase.h"
#include "gdi/s3reffontdescriptor.h"
#include "model/s3childinfo.h"
#include "model/s3eventmodel.h"
#include "widget/s3iwidget.h"

#include <QFontMetrics>
#include <QWidget>

void s3TakeChildInfo(s3IWidget* widget, s3ChildInfo& own, const s3ChildInfo& info, bool control)
{
    own = info;
    // The copy still names the source's widget, menus and item, so these are replaced before the
    // model gets the record.
    own.m_win = widget;
    if (control)
        own.m_columnIndex = -1;
    own.m_parentMenu = nullptr;
    own.m_menu = nullptr;
    own.m_itemId = -1;
    if (s3EventModel* model = own.m_eventModel)
        model->registerWidget(widget, own);
    widget->setName(own.name());
}

void s3ReleaseChildInfo(s3IWidget* widget, s3ChildInfo& own)
{
    if (s3EventModel* model = own.m_eventModel) {
        model->unregisterWidget(widget, own);
        // Clearing the model makes a second release do nothing.
        own.m_eventModel = nullptr;
    }
}

bool s3IsTextTruncated(const s3IWidget* widget, const s3String& text, int alignment, const QMargins& margins)
{
    const QWidget* q = s3QWidgetOf(widget);
    if (!q || text.isEmpty())
        return false;
    // A 100 pixel wide widget with margins of 5 has room for 90, so a text needing 95 is
    // truncated. If the alignment asks for word wrap, the text breaks at that width and overflows
    // in height instead.
    const QRect room = widget->rect().marginsRemoved(margins);
    const QRect needed = QFontMetrics(q->font()).boundingRect(room, alignment, text);
    return needed.width() > room.width() || needed.height() > room.height();
}

s3InputHandlerBase* s3MakeControlHandler(s3ControlHandler kind, s3IWidget* widget, s3RefFontDescriptor* font,
                                         bool readOnly, bool readOnlyAendern, bool flag, s3ChildInfo* childInfo)
{
    // Each kind's handler decides what its input means; until those handlers
    // exist, every control gets the base, which hooks the input up.
    (void)kind;
    (void)flag;
    return new s3InputHandlerBase(widget, font, readOnly, readOnlyAendern, childInfo);
}

s3RefFontDescriptor* s3ScreenFontDescriptor()
{
    return s3RefFontDescriptor::find("font_dlg");
}
