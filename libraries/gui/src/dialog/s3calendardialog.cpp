/*
 * Builds a calendar window from a layout text and hands back the chosen date through the window's
 * event model. The factory makes the window first, then the model takes its start date, and the
 * buttons are connected before the window is shown. Later the two readers get at the date by
 * casting the event model to its calendar type.
 */
#include "dialog/s3calendardialog.h"

#include "dialog/s3dialogbuttons.h"
#include "frame/s3docwindow.h"
#include "layout/s3dialogfactory.h"
#include "layout/s3dialoglayouts.h"
#include "model/dialog/s3calendareventmodel.h"

#include <core/s3messagedictionary.h>

#include <QDate>
#include <QLocale>

s3DocWindow* s3CalendarDialog(s3EventModel* parent, const s3String& dialogName, const s3String& title,
                              const s3String& dateText, bool modal, s3IWidget* placeBeside)
{
    const s3String today = s3GetMessageTextOr(9249, s3Literal("Heute: %1"), s3Literal("today: %1"))
                               .arg(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    const s3LayoutText layout = s3DialogLayouts::calendar(s3DialogTitle(title), today, s3ButtonPaneColor());
    auto* model = new s3CalendarEventModel;
    // EndModelOnFailure is passed for both kinds of dialog; StartModal joins it only when modal is
    // true.
    s3DialogFactory factory(layout, s3DialogFactory::EndModelOnFailure | (modal ? s3DialogFactory::StartModal : 0),
                            parent);
    factory.setWindowFlags(Qt::WindowFlags(0x3100));
    s3EventModel* built = model;
    s3DocWindow* frame = factory.createDialogOrEnd(built);
    if (frame == nullptr)
        return nullptr;
    // Before the window is shown, so it first appears with its date set.
    model->initCalendar(dateText);
    s3CenterWindow(frame, parent);
    s3ConnectDialogButtons(frame, model);
    s3ShowDialog(frame, dialogName, placeBeside);
    return frame;
}

bool s3CalendarDialogText(s3EventModel* model, s3String& text)
{
    auto* calendar = dynamic_cast<s3CalendarEventModel*>(model);
    return calendar != nullptr && calendar->dateText(text);
}

// The null test comes first, as the window is asked for its model.
bool s3CalendarDialogTextOfWindow(s3DocWindow* window, s3String& text)
{
    return window != nullptr && s3CalendarDialogText(window->eventModel(), text);
}
