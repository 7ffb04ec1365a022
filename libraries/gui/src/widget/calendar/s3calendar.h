#pragma once

// The month calendar pane of the calendar dialog in both looks: it exchanges
// the date as text "yyyyMMdd", keeps a margin that grows with the screen
// font, and turns the activation of a date into a Return of the pane. The
// calendar widget comes into being when the pane is first shown, or when a
// generated screen asks for it to size its grid.
#include "widget/s3pane.h"

#include <QDate>

class s3CalendarBase;

class s3Calendar : public s3Pane
{
    Q_OBJECT
public:
    explicit s3Calendar(s3IWidget* parent);
    ~s3Calendar() override;

    void setVisible(bool visible) override;
    QSize sizeHint() const override;
    // Makes the calendar widget before the first show, so that the size hint
    // is the month's own (a generated screen sizes its grid before showing).
    void prepareCalendar();

    // A text that is not exactly a valid "yyyyMMdd" selects nothing and
    // clears a pending date.
    void setDateText(const s3String& text);
    // Empty until the calendar widget exists.
    s3String dateText() const;
    void selectToday();

    s3CalendarBase* calendar() const { return m_calendar; }
    QSize margin() const { return m_margin; }
    QDate pendingDate() const { return m_pendingDate; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The look's calendar widget, placed at the margin.
    virtual s3CalendarBase* makeCalendar();
    void ensureCalendar();

    s3CalendarBase* m_calendar = nullptr;
    QSize m_margin{25, 10};
    QDate m_pendingDate;
};

class s3CalendarBase : public s3Widget<s3CalendarKind>
{
public:
    s3CalendarBase(s3IWidget* parent, const QRect& geometry);

    virtual QDate selectedDate() const;
    virtual void setSelectedDate(const QDate& date);

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

protected:
    // The native calendar skips the Qt-side set-up.
    struct Native
    {
    };
    s3CalendarBase(s3IWidget* parent, const QRect& geometry, Native);
    void attachInputHandler();

private:
    void followMonth(int year, int month);
    void activate();
};

s3String s3DateToText(const QDate& date);
// Invalid for a text that is not exactly eight characters of a real day.
QDate s3DateFromText(const s3String& text);
