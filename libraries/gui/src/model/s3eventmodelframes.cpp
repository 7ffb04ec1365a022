// The frames of an event model: zoom and sub-windows shown over the screen's
// window, their placement beside other models' windows, and the operations
// that act on every frame.
#include "model/s3eventmodel.h"

#include "frame/s3docwindow.h"
#include "frame/s3modalityhelper.h"
#include "widget/s3windowfunctions.h"

#include <core/s3assert.h>
#include <core/s3language.h>
#include <core/s3localconfig.h>
#include <core/s3messagedictionary.h>
#include <core/s3testflagset.h>

#include <QApplication>
#include <QRect>
#include <QVector>
#include <QWidget>

#include <cstdlib>

s3DocWindow* s3EventModel::findNormalFrame() const
{
    // The first match in list order wins. The result is null when the model has no normal window,
    // and placeNewFrame tests for that before it uses it.
    for (s3DocWindow* frame : m_allFrames)
        if (frame->isNormalWindow())
            return frame;
    return nullptr;
}

s3DocWindow* s3EventModel::findZoomFrame() const
{
    for (s3DocWindow* frame : m_allFrames)
        if (frame->isZoomWindow())
            return frame;
    return nullptr;
}

s3DocWindow* s3EventModel::findSubFrame(int number) const
{
    // The number is compared only on frames that are sub-windows, so a zoom or normal window can't
    // be found by it.
    for (s3DocWindow* frame : m_allFrames)
        if (frame->isSubWindow() && frame->subWindowNumber() == number)
            return frame;
    return nullptr;
}

bool s3EventModel::isAktFrameNormalWindow() const
{
    const s3DocWindow* frame = aktFrame();
    return frame != nullptr && frame->isNormalWindow();
}

bool s3EventModel::isAktFrameSubWindow() const
{
    const s3DocWindow* frame = aktFrame();
    return frame != nullptr && frame->isSubWindow();
}

s3String s3EventModel::aktFrameTitle() const
{
    // With no current frame the title is an empty string, so callers need no null test of their
    // own.
    const s3DocWindow* frame = aktFrame();
    return frame != nullptr ? frame->title() : s3String();
}

s3Menu* s3EventModel::aktFrameWindowMenu() const
{
    const s3DocWindow* frame = aktFrame();
    return frame != nullptr ? frame->windowMenu() : nullptr;
}

void s3EventModel::copyTitleToAllFrames(s3DocWindow* from)
{
    for (s3DocWindow* frame : allFrames())
        frame->copyTitleFrom(from);
}

void s3EventModel::setTitleSuffixOnAllFrames(const s3String& suffix)
{
    for (s3DocWindow* frame : allFrames())
        frame->setTitleSuffix(suffix);
}

// Shows a frame that already belongs to the model over the normal window and makes it the last
// entry of m_aktFrame; closeAktFrame undoes this. The current frame has to be the normal window,
// so a zoom or sub-window isn't opened over another one. A frame outside m_allFrames gives message
// 3776 and false, before anything has changed.
bool s3EventModel::openFrame(s3DocWindow* frame, s3String& errorText)
{
    ASSERT(1111, frame != nullptr, s3Literal("frame != nullptr"));
    ASSERT(1111, !frame->isNormalWindow(), s3Literal("frame -> isMainScreen() == false"));
    errorText.clear();
    if (!m_allFrames.contains(frame)) {
        errorText = s3GetMessageText(3776);
        return false;
    }
    // Read before the new frame is appended: this is the window below, which lends its title, has
    // its events stopped and is handed to the modality helper.
    s3DocWindow* lastActiveFrame = aktFrame();
    ASSERT(1111, lastActiveFrame != nullptr, s3Literal("lastActiveFrame != nullptr"));
    ASSERT(1111, lastActiveFrame->isNormalWindow(), s3Literal("lastActiveFrame -> isMainScreen()"));
    QRect rect;
    bool maximized = false;
    frame->geometryToSave(rect, maximized);
    // Only the top left corner can change here; the size and the maximized flag reach
    // applySavedGeometry as geometryToSave gave them.
    placeNewFrame(frame, rect);
    frame->applySavedGeometry(rect, maximized);
    frame->copyTitleFrom(lastActiveFrame);
    frame->show();
    // Has to come before updateMenuActions, which works on the current frame's menu.
    m_aktFrame.append(frame);
    if (lastActiveFrame->eventsOn())
        lastActiveFrame->stopEvents();
    // closeAktFrame releases this helper before it hides the frame.
    frame->setModalityHelper(new s3ModalityHelper(this, lastActiveFrame));
    updateMenuActions();
    return true;
}

bool s3EventModel::openZoomFrame(s3String& errorText)
{
    errorText.clear();
    s3DocWindow* frame = findZoomFrame();
    if (frame == nullptr) {
        errorText = s3GetMessageText(3776);
        return false;
    }
    return openFrame(frame, errorText);
}

bool s3EventModel::openSubFrame(int number, s3String& errorText)
{
    errorText.clear();
    s3DocWindow* frame = findSubFrame(number);
    if (frame == nullptr) {
        errorText = s3GetMessageText(7487);
        // The number is put into the message text, so the user sees which sub-window is missing.
        errorText.replace(QLatin1String("%1"), QString::number(number));
        return false;
    }
    return openFrame(frame, errorText);
}

// Closes the topmost zoom or sub-window. The normal window isn't closed here: for it, for no frame
// at all or for a frame outside m_allFrames the answer is false and nothing changes.
bool s3EventModel::closeAktFrame(bool startEventsOnPrevious)
{
    s3DocWindow* frame = aktFrame();
    if (frame == nullptr || frame->isNormalWindow() || !m_allFrames.contains(frame))
        return false;
    // Closing one popup can leave another active, so the query is repeated. The limit of 1024 ends
    // the loop if a popup stays active in spite of close().
    for (int i = 0; i < 1024 && QApplication::activePopupWidget() != nullptr; ++i)
        QApplication::activePopupWidget()->close();
    frame->releaseModalityHelper();
    frame->hide();
    // Read before startEvents below: the state the frame had on entry decides whether the previous
    // window gets its events back.
    const bool wasOn = frame->eventsOn();
    if (!wasOn)
        frame->startEvents(true);
    ASSERT(1111, !m_aktFrame.isEmpty(), s3Literal("! m_aktFrame.isEmpty()"));
    ASSERT(1111, m_aktFrame.last() == frame, s3Literal("m_aktFrame.last() == frame"));
    // The frame must be off the list before aktFrame() is asked again, or the previous window
    // wouldn't be found.
    m_aktFrame.removeLast();
    if (startEventsOnPrevious && wasOn)
        if (s3DocWindow* previous = aktFrame())
            previous->startEvents(false);
    return true;
}

namespace {

// The rectangle goes down and to the right (left in a right-to-left layout) one
// caption height at a time, wrapping at the work area's edges, until no
// occupied window's corresponding corner lies within one step; 101 tries at most.
void cascadeOff(const QList<QRect>& occupied, QRect& rect)
{
    const QRect area = s3GetWorkArea();
    // At least 1: with a step of 0 no distance would be smaller than the step, and no window would
    // ever count as in the way.
    const int step = qMax(1, s3GetCaptionHeight());
    const bool rightToLeft = s3IsRightToLeft();
    // The candidate moves while rect keeps the starting place. If the search gives up, rect is
    // therefore returned unmoved.
    QPoint candidate = rect.topLeft();
    for (int counter = 0;; ++counter) {
        // Back within one step of the start, so the round is complete without a free place. The
        // first pass is exempt because it stands on the start itself. With a step of 30, a start
        // at (100,100) and a window there, the second pass tries (130,130): the distance of 30 is
        // not below the step, so that place is free if no other window is near.
        if (counter != 0 && std::abs(candidate.y() - rect.top()) < step && std::abs(candidate.x() - rect.left()) < step)
            return;
        if (counter > 100)
            return;
        bool collides = false;
        for (const QRect& other : occupied) {
            if (std::abs(candidate.y() - other.top()) >= step)
                continue;
            // In a right-to-left layout the right edges are compared, so windows of different
            // widths collide when their top right corners meet.
            const bool near = rightToLeft
                                  ? std::abs(candidate.x() + rect.width() - (other.left() + other.width())) < step
                                  : std::abs(candidate.x() - other.left()) < step;
            if (near) {
                collides = true;
                break;
            }
        }
        if (!collides) {
            rect.moveTopLeft(candidate);
            return;
        }
        candidate.ry() += step;
        // Height and width wrap separately, so after a wrap the cascade goes on along another
        // diagonal.
        if (candidate.y() + rect.height() > area.top() + area.height())
            candidate.setY(area.top());
        if (!rightToLeft) {
            candidate.rx() += step;
            if (candidate.x() + rect.width() > area.left() + area.width())
                candidate.setX(area.left());
        } else {
            candidate.rx() -= step;
            if (candidate.x() < area.left())
                candidate.setX(area.left() + area.width() - rect.width());
        }
    }
}

// The rectangle geometryToSave reports, without its maximized flag; saveFramePosition stores the
// same one.
QRect normalRect(s3DocWindow* window)
{
    QRect saved;
    bool maximized = false;
    window->geometryToSave(saved, maximized);
    return saved;
}

} // namespace

void s3EventModel::placeNewFrame(s3DocWindow* frame, QRect& rect) const
{
    (void)frame;
    QList<QRect> occupied;
    // The model's own windows are passed over: a new frame keeps clear of other models' windows
    // only.
    for (s3EventModel* model : s_windowMenuModels) {
        if (model == nullptr || model == this)
            continue;
        s3DocWindow* normal = model->findNormalFrame();
        if (normal != nullptr)
            occupied.append(normalRect(normal));
        // With a zoom or sub-window open, the normal window and the current frame both count as
        // occupied.
        if (model->aktFrame() != nullptr && model->aktFrame() != normal)
            occupied.append(normalRect(model->aktFrame()));
        // A modal child counts only when it belongs to a different model than the window below it.
        if (normal != nullptr)
            if (s3DocWindow* top = normal->topModalChild())
                if (top->eventModel() != model)
                    occupied.append(normalRect(top));
    }
    // Under test flag 400 this rectangle, cut to the work area, counts as one more window, so a
    // frame starting at its corner is moved even when no other window is open.
    if (glob::testFlags()->contains(400))
        occupied.append(QRect(0, 0, 1024, 600).intersected(s3GetWorkArea()));
    cascadeOff(occupied, rect);
}

// Unlike placeNewFrame, this takes just the current frame of each other model and its topmost
// modal child, and it leaves out the frame being placed.
void s3EventModel::cascadeWindowRect(s3DocWindow* frame, QRect& rect) const
{
    QList<QRect> occupied;
    for (s3EventModel* model : s_windowMenuModels) {
        if (model == nullptr || model == this)
            continue;
        s3DocWindow* current = model->aktFrame();
        if (current == nullptr || current == frame)
            continue;
        occupied.append(normalRect(current));
        if (s3DocWindow* top = current->topModalChild(); top != nullptr && top != current && top != frame)
            occupied.append(normalRect(top));
    }
    cascadeOff(occupied, rect);
}

// --- Positions and per-screen settings ------------------------------------------------------

bool s3EventModel::restoreFramePosition(s3DocWindow* frame)
{
    if (frame == nullptr)
        return false;
    const QRect area = s3GetWorkArea();
    const QSize outer = frame->frameSize();
    bool restored = false;
    // Left, top, width, height, maximized flag, then the default width and height at the time of
    // saving, in the order saveFramePosition writes them.
    QVector<int> values(7, 0);
    QSize defaultSize;
    const bool hasDefault = frame->defaultSize(defaultSize);
    if (m_storePositions && widgetSettingsStore()->readScreenPosition(frameSettingsKey(frame, false), values) &&
        values.size() == 7) {
        restored = true;
        // A stored size holds only while the layout's default size is unchanged. Stored as 800 by
        // 600 with a default of 640 by 480, it is dropped once the default is 700 by 480; the
        // position stays.
        if (values[5] == 0 || values[6] == 0 || !hasDefault || QSize(values[5], values[6]) != defaultSize)
            values[2] = values[3] = 0;
        // A corner outside these bounds falls back to 0,0 and the result becomes false, while the
        // stored size and maximized flag still apply.
        if (values[0] < 0 || values[0] > area.right() || values[1] < 0 || values[1] > area.bottom()) {
            values[0] = values[1] = 0;
            restored = false;
        }
    } else
        values = QVector<int>(7, 0);
    int left = values[0];
    int top = values[1];
    int width = values[2] != 0 ? values[2] : outer.width();
    int height = values[3] != 0 ? values[3] : outer.height();
    if (!glob::testFlags()->contains(391)) {
        width = qMin(width, area.width());
        height = qMin(height, area.height());
    }
    top = qMax(top, area.top());
    // Without a usable stored position the window starts at the right: in an area from 0 to 1920,
    // a width of 800 gives left 1120. A stored one is only pulled back until its right edge fits.
    if (s3IsRightToLeft()) {
        if (!restored)
            left = area.left() + area.width() - width;
        left = qMin(left, area.left() + area.width() - width);
    } else
        left = qMax(left, area.left());
    QRect rect(left, top, width, height);
    // Zoom and sub-windows are left out here because openFrame places them when they are shown.
    if (m_storePositions && frame->isNormalWindow())
        placeNewFrame(frame, rect);
    // A stored size is the outer one; else the size is the layout's own.
    frame->applySavedGeometry(rect, values[4] != 0, values[2] != 0 && values[3] != 0);
    return restored;
}

void s3EventModel::saveFramePosition(s3DocWindow* frame)
{
    // A minimized window writes nothing, so the entry stored before stays valid.
    if (frame == nullptr || !m_storePositions || frame->isMinimized())
        return;
    QRect rect;
    bool maximized = false;
    frame->geometryToSave(rect, maximized);
    QSize defaultSize;
    frame->defaultSize(defaultSize);
    // The default size is stored along with the geometry so that restoreFramePosition can notice a
    // changed layout. The order of the seven values must match there.
    widgetSettingsStore()->writeScreenPosition(
        frameSettingsKey(frame, false), {rect.left(), rect.top(), rect.width(), rect.height(), maximized ? 1 : 0,
                                         defaultSize.width(), defaultSize.height()});
}
