#pragma once

// The controller of the calendar dialog "s3CalendarDialog": the calendar sits
// in the pane "placeHolderPane"; "buttonToday" selects today; after OK the
// chosen date can be read as "yyyyMMdd".

#include "dialog/simpleeventmodel.h"

#include <QPointer>

class s3Calendar;

class s3CalendarEventModel : public simpleEventModel
{
    Q_OBJECT
public:
    s3CalendarEventModel();
    ~s3CalendarEventModel() override;

    // Builds the calendar inside "placeHolderPane" with the date (an invalid
    // text keeps today) and sizes the window to it; nothing without that pane.
    void initCalendar(const s3String& dateText);
    // The selected date when the dialog ended with OK.
    bool dateText(s3String& text) const;

    bool buttonPressed(const s3String& name) override;

private:
    s3Calendar* calendar() const;

    QPointer<QObject> m_calendar; // the calendar pane
    s3String m_chosen;
};
