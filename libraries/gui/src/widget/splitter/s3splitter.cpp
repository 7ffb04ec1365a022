/*
 * Divides its area between panes with a movable bar and keeps the bar's position in the widget
 * settings. The settings link comes from setChildInfo, setupStretch runs once the panes are added,
 * and the first paint takes the laid-out position as the default before it applies the stored one.
 * Destruction writes the position back only after such a paint, so a splitter that was never
 * painted leaves the stored value alone. The handle turns double clicks into moves that go through
 * setPosition. The static key, read and write functions also serve s3SplitterWin, so both kinds
 * share one stored form.
 */
#include "widget/splitter/s3splitter.h"

#include "frame/s3docwindow.h"
#include "layout/gridlayout.h"
#include "model/s3eventmodel.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QMouseEvent>

#include <limits>

namespace {

bool traced()
{
    return glob::testFlags()->contains(313);
}

int extentOf(const s3IWidget* w, Qt::Orientation orientation)
{
    return orientation == Qt::Horizontal ? w->width() : w->height();
}

} // namespace

s3Splitter::s3Splitter(s3IWidget* parent, const QRect& geometry, bool horizontal, bool topLine)
    : s3Widget<s3SplitterKind>(parent), m_topLine(topLine)
{
    s3AsIWidget(this)->setGeometry(geometry);
    setOrientation(horizontal ? Qt::Horizontal : Qt::Vertical);
    setHandleWidth(barWidth());
    if (topLine) {
        setAttribute(Qt::WA_StyledBackground);
        setContentsMargins(0, 3, 0, 0);
    }
    if (s3DocWindow* window = s3DocWindowOfWidget(this))
        QObject::connect(window, &s3DocWindow::defaultSizeReset, this, [this] { restoreDefaultPosition(); });
}

s3Splitter::~s3Splitter()
{
    // The position is the first pane's size, so it has to be written before the panes are deleted.
    // The model is still registered at this point.
    if (m_positionRead)
        writePosition(m_childInfo, orientation(), position());
    deleteChildren();
    if (s3EventModel* model = m_childInfo.m_eventModel)
        model->unregisterWidget(this, m_childInfo);
}

void s3Splitter::setChildInfo(const s3ChildInfo& info)
{
    m_childInfo = info;
    // Settings are read and written through m_win, and its extent is the one stored, so it must be
    // this splitter whatever the caller passed.
    m_childInfo.m_win = this;
    m_childInfo.m_parentMenu = nullptr;
    m_childInfo.m_menu = nullptr;
    m_childInfo.m_columnIndex = -1;
    if (s3EventModel* model = m_childInfo.m_eventModel)
        model->registerWidget(this, m_childInfo);
    setName(m_childInfo.name());
}

void s3Splitter::setupStretch()
{
    if (count() != 2)
        return;
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    // Qt keeps child widgets in stacking order, so lowering the first pane moves it ahead of the
    // object that was added before it.
    const QObjectList& list = QObject::children();
    if (list.size() > 1 && list.at(1) == widget(0))
        widget(0)->lower();
}

int s3Splitter::position() const
{
    // This is the first pane's size without the content margins; setPosition adds them again.
    const QList<int> s = sizes();
    return s.isEmpty() ? 0 : s.first();
}

void s3Splitter::setPosition(int pos)
{
    if (traced())
        glob::traceLine(s3String("s3Splitter::setPosition") + s3String("(%1)").arg(pos));
    // A negative value means no position: nothing was stored, or no default has been taken yet.
    // The bar then stays where it is.
    if (pos < 0)
        return;
    // moveSplitter counts from the splitter's edge, not from inside the margins. With a top line
    // and panes one above the other, position 100 becomes 103.
    const QMargins m = contentsMargins();
    moveSplitter(pos + (orientation() == Qt::Horizontal ? m.left() : m.top()), 1);
}

void s3Splitter::restoreDefaultPosition()
{
    setPosition(m_defaultPosition);
}

bool s3Splitter::initPosition()
{
    if (m_positionRead)
        return false;
    // Set before the move, so that a nested call finds the work done and cannot take the moved
    // position as the default.
    m_positionRead = true;
    // Must be taken before the stored position is applied, or restoring the default would only
    // return to the stored one.
    m_defaultPosition = position();
    setPosition(readPosition(m_childInfo, orientation()));
    return true;
}

QSize s3Splitter::sizeHint() const
{
    QSize handleHint;
    // Qt keeps handle 0 hidden in front of the first pane, so handle 1 is the first real bar.
    if (count() > 1 && handle(1))
        handleHint = handle(1)->sizeHint();
    int w = 0;
    int h = 0;
    for (int i = 0; i < count(); ++i) {
        const QWidget* pane = widget(i);
        if (!pane)
            continue;
        if (orientation() == Qt::Horizontal) {
            // Current pane sizes count here, not their hints: panes of 200x300 and 400x250 with a
            // 6 wide handle hint give 606x300 before margins.
            w += pane->width() + (i > 0 ? handleHint.width() : 0);
            h = qMax(h, pane->height());
        } else {
            w = qMax(w, pane->width());
            h += pane->height() + (i > 0 ? handleHint.height() : 0);
        }
    }
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

QSize s3Splitter::layoutSizeHint(int width, int height, bool flag)
{
    int along = 0;
    int across = 0;
    for (int i = 0; i < count(); ++i) {
        s3IWidget* w = s3IWidgetOf(widget(i));
        if (!w)
            continue;
        // A pane with fields asks its grid; other panes their own hint.
        const QSize pane = GridLayout::preferredSize(w, flag);
        const bool horizontal = orientation() == Qt::Horizontal;
        along += (horizontal ? pane.width() : pane.height()) + (i > 0 ? handleWidth() : 0);
        across = qMax(across, horizontal ? pane.height() : pane.width());
    }
    const QMargins m = contentsMargins();
    QSize size = orientation() == Qt::Horizontal ? QSize(along, across) : QSize(across, along);
    size += QSize(m.left() + m.right(), m.top() + m.bottom());
    // -1 leaves the computed extent; any other value replaces it, margins included.
    if (width != -1)
        size.setWidth(width);
    if (height != -1)
        size.setHeight(height);
    return size;
}

QSplitterHandle* s3Splitter::createHandle()
{
    return new s3SplitterHandle(orientation(), this);
}

void s3Splitter::paintEvent(QPaintEvent* event)
{
    // Waits for a paint because both the default position and a stored share of the extent depend
    // on the size the splitter has by then.
    initPosition();
    QSplitter::paintEvent(event);
}

s3String s3Splitter::positionKey(const s3ChildInfo& info, Qt::Orientation orientation)
{
    const s3String name = info.name();
    // An empty key tells the callers to store and read nothing; without a name there is nothing to
    // tell one splitter's entry from another's.
    if (!info.m_eventModel || name.isEmpty())
        return s3String();
    return s3String(orientation == Qt::Horizontal ? "SPLIT_V." : "SPLIT_H.") + name;
}

void s3Splitter::writePosition(const s3ChildInfo& info, Qt::Orientation orientation, int pos)
{
    if (!info.m_eventModel || !info.m_win)
        return;
    const s3String key = positionKey(info, orientation);
    if (key.isEmpty())
        return;
    // A bar at 200 in a splitter 806 wide is stored as "200/806".
    const s3String value = s3String("%1/%2").arg(pos).arg(extentOf(info.m_win, orientation));
    info.m_eventModel->writeWidgetSetting(info.m_win, s3String("pos"), key, value);
    if (traced())
        glob::traceLine(s3String("s3Splitter::writePosition") +
                        s3String("()%1").arg(s3FormatKeyValue("key", key) + s3FormatKeyValue("value", value)));
}

int s3Splitter::readPosition(const s3ChildInfo& info, Qt::Orientation orientation)
{
    if (!info.m_eventModel || !info.m_win)
        return -1;
    const s3String key = positionKey(info, orientation);
    if (key.isEmpty())
        return -1;
    const s3String text = info.m_eventModel->readWidgetSetting(info.m_win, s3String("pos"), key);
    const int result = s3SplitterPositionFromText(text, extentOf(info.m_win, orientation));
    if (traced())
        glob::traceLine(s3String("s3Splitter::readPosition") +
                        s3String("()%1").arg(s3FormatKeyValue("key", key) + s3FormatKeyValue("value", text)));
    return result;
}

int s3SplitterPositionFromText(const s3String& text, int extent)
{
    // Empty parts are dropped, so "/800" leaves a single part and is read as thousandths, like
    // "800".
    const QStringList parts = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return -1;
    // A stored number that is no number, or does not fit, reads as 0.
    const int pos = parts.first().toInt();
    if (parts.size() > 1)
        return pos;
    // For an extent of 800, "250" gives 250 * 800 / 1000 = 200, while "250/600" has already
    // returned 250. The product is formed in 64 bits because it can exceed an int, and the result
    // is bounded before it is narrowed.
    const qint64 scaled = qint64(pos) * extent / 1000;
    return int(qBound<qint64>(std::numeric_limits<int>::min(), scaled, std::numeric_limits<int>::max()));
}

// --- Handle ----------------------------------------------------------------------------

s3SplitterHandle::s3SplitterHandle(Qt::Orientation orientation, s3Splitter* splitter)
    : QSplitterHandle(orientation, splitter), m_splitter(splitter)
{
    // The handle's other methods use the splitter without checking it.
    ASSERT(1111, m_splitter != nullptr, "m_splitter != nullptr");
}

int s3SplitterHandle::handleIndex() const
{
    // Starts at 1 to pass over the hidden handle 0; a handle that is not in the splitter gives -1.
    for (int i = 1; i < m_splitter->count(); ++i)
        if (m_splitter->handle(i) == this)
            return i;
    return -1;
}

int s3SplitterHandle::rangeMinimum() const
{
    int min = 0;
    int max = 0;
    m_splitter->range(handleIndex(), &min, &max);
    return min;
}

int s3SplitterHandle::rangeMaximum() const
{
    int min = 0;
    int max = 0;
    m_splitter->range(handleIndex(), &min, &max);
    return max;
}

void s3SplitterHandle::collapseToMinimum()
{
    const int pos = splitterPosition();
    const int min = rangeMinimum();
    const int max = rangeMaximum();
    if (pos == min)
        return;
    // Only a position strictly between the ends is worth returning to. In a range of 0 to 500,
    // collapsing from 200 remembers 200. Coming from the opposite end keeps what was remembered
    // before, and a position outside the range clears it.
    if (min < pos && pos < max)
        m_lastPosition = pos;
    else if (pos != max)
        m_lastPosition = -1;
    moveTo(min);
}

void s3SplitterHandle::collapseToMaximum()
{
    const int pos = splitterPosition();
    const int min = rangeMinimum();
    const int max = rangeMaximum();
    if (pos == max)
        return;
    if (min < pos && pos < max)
        m_lastPosition = pos;
    else if (pos != min)
        m_lastPosition = -1;
    moveTo(max);
}

void s3SplitterHandle::restorePosition()
{
    // Both 0 and the initial -1 count as nothing remembered and lead to the default position.
    if (m_lastPosition >= 1)
        moveTo(m_lastPosition);
    else
        m_splitter->restoreDefaultPosition();
}

void s3SplitterHandle::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Reacts only to the first real bar and only when the left button alone is down.
    if (!event || handleIndex() != 1 || event->buttons() != Qt::LeftButton)
        return;
    const int pos = splitterPosition();
    const int min = rangeMinimum();
    const int max = rangeMaximum();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods == Qt::NoModifier) {
        // A plain double click toggles: from between the ends it collapses the first pane's side,
        // from either end it goes back.
        if (pos != min && pos != max)
            collapseToMinimum();
        else
            restorePosition();
    } else if (mods == Qt::AltModifier && pos != min) {
        // With Alt the bar goes to the far end; when it is there already, collapseToMaximum does
        // nothing.
        collapseToMaximum();
    }
}
