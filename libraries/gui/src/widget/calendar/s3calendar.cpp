/*
 * Converts dates to and from eight-digit text and runs a pane that creates its calendar child
 * late. A date set before the child exists is parked in m_pendingDate; prepareCalendar, called
 * directly or from setVisible, builds the child through the virtual makeCalendar and then hands
 * the parked date over. From then on the child holds the selection and the pane forwards to it.
 * The Qt child moves its selection along with the month shown and turns an activated day into a
 * Return for its input handler.
 */
#include "widget/calendar/s3calendar.h"

#include "event/s3inputhandlerbase.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"

#include <core/s3themeconfig.h>

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QResizeEvent>
#include <QTextCharFormat>

#include <algorithm>

namespace {
const char* const kDateFormat = "yyyyMMdd";
} // namespace

s3String s3DateToText(const QDate& date)
{
    return date.toString(QLatin1String(kDateFormat));
}

// A text such as "20230230" passes the length and digit checks and still comes back invalid,
// because the date reader knows no such day.
QDate s3DateFromText(const s3String& text)
{
    // Eight digits and nothing else: the date reader alone would take a sign in a year.
    if (text.size() != int(qstrlen(kDateFormat)) ||
        !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return QDate();
    return QDate::fromString(text, QLatin1String(kDateFormat));
}

// --- Pane ------------------------------------------------------------------------------

s3Calendar::s3Calendar(s3IWidget* parent) : s3Pane(parent)
{
    auto* handler = new s3InputHandlerBase(this, nullptr, true, true);
    handler->setPageKeysToWindow(false);
    setFrameShape(QFrame::Box);
    // The vertical margin is five eighths of a font line, the horizontal one two and a half times
    // that, with 25 by 10 as the lower bound: a line of 24 pixels gives 37 by 15, one of 16 gives
    // 10 and changes nothing.
    if (s3RefFontDescriptor* descriptor = s3RefFontDescriptor::find(s3String("font.screen.general"))) {
        if (s3RefFont* font = descriptor->refFont()) {
            const int v = (5 * font->linesToPixels(1)) / 8;
            if (v > m_margin.height())
                m_margin = QSize((v * 5) / 2, v);
        }
    }
}

s3Calendar::~s3Calendar()
{
    delete m_calendar;
    m_calendar = nullptr;
}

s3CalendarBase* s3Calendar::makeCalendar()
{
    return new s3CalendarBase(this, QRect(QPoint(m_margin.width(), m_margin.height()), QSize()));
}

// The child is made without a size, and resizeEvent skips the pane while there is no child, so the
// size is taken from the pane here. A pane smaller than its two margins gives 0, not a negative
// size.
void s3Calendar::ensureCalendar()
{
    if (m_calendar)
        return;
    m_calendar = makeCalendar();
    setFocusProxy(m_calendar);
    const QSize s = size();
    m_calendar->resize(qMax(0, s.width() - 2 * m_margin.width()), qMax(0, s.height() - 2 * m_margin.height()));
}

void s3Calendar::prepareCalendar()
{
    ensureCalendar();
    if (m_pendingDate.isValid()) {
        m_calendar->setSelectedDate(m_pendingDate);
        // Cleared once used, so that showing the pane again does not overwrite what the user has
        // picked since.
        m_pendingDate = QDate();
    }
}

void s3Calendar::setVisible(bool visible)
{
    if (visible)
        prepareCalendar();
    s3Pane::setVisible(visible);
}

void s3Calendar::resizeEvent(QResizeEvent* event)
{
    s3Pane::resizeEvent(event);
    if (m_calendar)
        m_calendar->resize(qMax(0, event->size().width() - 2 * m_margin.width()),
                           qMax(0, event->size().height() - 2 * m_margin.height()));
}

// Adds the margin on both sides: a month of 220 by 160 with the margin 25 by 10 asks for 270 by
// 180. An empty minimum counts as unknown and gets the fixed size.
QSize s3Calendar::sizeHint() const
{
    if (m_calendar) {
        const QSize min = m_calendar->minimumSizeHint();
        if (!min.isEmpty())
            return min + 2 * m_margin;
    }
    return QSize(300, 200);
}

// With the child in place, an unreadable text leaves its current selection standing.
void s3Calendar::setDateText(const s3String& text)
{
    const QDate date = s3DateFromText(text);
    if (date.isValid() && m_calendar)
        m_calendar->setSelectedDate(date);
    else
        m_pendingDate = date;
}

s3String s3Calendar::dateText() const
{
    return m_calendar ? s3DateToText(m_calendar->selectedDate()) : s3String();
}

void s3Calendar::selectToday()
{
    // Before the first show today waits as the pending date.
    if (m_calendar)
        m_calendar->setSelectedDate(QDate::currentDate());
    else
        m_pendingDate = QDate::currentDate();
}

// --- Calendar widget -------------------------------------------------------------------

s3CalendarBase::s3CalendarBase(s3IWidget* parent, const QRect& geometry, Native) : s3Widget<s3CalendarKind>(parent)
{
    // Neither signal is connected here, so followMonth and activate do not run for a calendar
    // built this way.
    attachInputHandler();
    s3AsIWidget(this)->setGeometry(geometry);
}

s3CalendarBase::s3CalendarBase(s3IWidget* parent, const QRect& geometry) : s3Widget<s3CalendarKind>(parent)
{
    attachInputHandler();
    QTextCharFormat header = headerTextFormat();
    const QColor back = s3ThemeColor(s3ThemeColorId::colorCalendar);
    const QColor text = s3ThemeColor(s3ThemeColorId::colorLabelText);
    if (back.isValid())
        header.setBackground(back);
    if (text.isValid())
        header.setForeground(text);
    setHeaderTextFormat(header);
    // Keys and focus changes arrive at the inner day view and the year editor, not at the calendar
    // itself; eventFilter sees them only through these filters.
    if (QWidget* proxy = focusProxy())
        proxy->installEventFilter(this);
    for (QAbstractSpinBox* spin : findChildren<QAbstractSpinBox*>())
        spin->installEventFilter(this);
    s3AsIWidget(this)->setGeometry(geometry);
    s3AsIWidget(this)->show();
    QObject::connect(this, &QCalendarWidget::currentPageChanged, this, [this](int y, int m) { followMonth(y, m); });
    QObject::connect(this, &QCalendarWidget::activated, this, [this](const QDate&) { activate(); });
}

void s3CalendarBase::attachInputHandler()
{
    auto* handler = new s3InputHandlerBase(this);
    handler->setPageKeysToWindow(false);
    handler->setContextMenuName(s3String("NONE"));
}

QDate s3CalendarBase::selectedDate() const
{
    return QCalendarWidget::selectedDate();
}

void s3CalendarBase::setSelectedDate(const QDate& date)
{
    QCalendarWidget::setSelectedDate(date);
}

// Keeps the day of the month and cuts it to the new month's length: from 31 January to April
// selects 30 April. The new date lies in the month already shown, so selecting it does not turn
// the page again.
void s3CalendarBase::followMonth(int year, int month)
{
    const int day = qMin(QCalendarWidget::selectedDate().day(), QDate(year, month, 1).daysInMonth());
    QCalendarWidget::setSelectedDate(QDate(year, month, day));
}

void s3CalendarBase::activate()
{
    if (s3InputHandlerBase* handler = inputHandler()) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        handler->keyPressHandler(&key);
    }
}

// The special key cases apply only while the day view lacks the focus, as during the entry of a
// year. Returning true ends the event here, so that an Escape or Return meant for the year does
// not go further up.
bool s3CalendarBase::eventFilter(QObject* watched, QEvent* event)
{
    const bool focused = focusProxy() ? focusProxy()->hasFocus() : QWidget::hasFocus();
    if (event->type() == QEvent::KeyPress && !focused) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == this && key->matches(QKeySequence::Cancel)) {
            QCalendarWidget::event(event);
            event->accept();
            return true;
        }
        // Return in the year editor commits the year instead of a date.
        if (watched != this && key->key() == Qt::Key_Return) {
            if (auto* spin = qobject_cast<QAbstractSpinBox*>(watched)) {
                // Calling event directly bypasses the installed filters, so this one is not
                // entered a second time.
                static_cast<QObject*>(spin)->event(event);
                event->accept();
                return true;
            }
        }
    }
    // The input handler belongs to the calendar while the day view has the real focus, so focus
    // changes are passed on by hand; the view still gets them afterwards.
    if (watched == focusProxy() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        if (s3InputHandlerBase* handler = inputHandler())
            handler->focusHandler(static_cast<QFocusEvent*>(event));
    return QCalendarWidget::eventFilter(watched, event);
}

// Tab from an inner widget such as the year editor leads back to the calendar first; only from the
// day view or the calendar itself does it follow the base's order.
bool s3CalendarBase::focusNextPrevChild(bool next)
{
    QWidget* focus = QWidget::focusWidget();
    if (focus && focus != focusProxy() && focus != this) {
        QWidget::setFocus(Qt::OtherFocusReason);
        return true;
    }
    return s3Widget<s3CalendarKind>::focusNextPrevChild(next);
}
