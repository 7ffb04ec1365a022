#pragma once

// The frame of a screen or dialog as far as its event model needs it: kind of
// window, dialog name, modality, closing, user events, the status hint and the
// stash of context-bound widgets. The frame binds itself to its model and
// deletes the model with its last frame. In the native look its window is the
// native frame ("AppFrameCL"), made with the frame.

#include "widget/s3widget.h"

#include <core/s3string.h>

#include <QMap>
#include <QPointer>

#include <memory>

class s3EventModel;
class s3ModalityHelper;

class s3DocWindow : public s3Widget<s3FrameKind>
{
public:
    enum Kind { NormalWindow, ZoomWindow, SubWindow };

    // nativeWindows: the frame of the native look.
    explicit s3DocWindow(s3EventModel* model, Kind kind = NormalWindow, int subWindowNumber = 0, bool nativeWindows = false);
    // Deletes its child widgets first.
    ~s3DocWindow() override;

    s3DocWindow* toDocWindow() override { return this; }

    s3EventModel* eventModel() const;
    bool isNormalWindow() const { return m_kind == NormalWindow; }
    bool isZoomWindow() const { return m_kind == ZoomWindow; }
    bool isSubWindow() const { return m_kind == SubWindow; }
    int subWindowNumber() const { return m_subWindowNumber; }

    s3String dialogName() const { return m_dialogName; }
    void setDialogName(const s3String& name) { m_dialogName = name; }

    // The widget that has or is to get the focus; null while the window closes.
    s3IWidget* newFocus() const { return m_closing ? nullptr : m_newFocus; }
    void setNewFocus(s3IWidget* widget) { m_newFocus = widget; }
    // A widget being removed must not stay in the focus bookkeeping.
    void forgetWidget(const s3IWidget* widget)
    {
        if (m_newFocus == widget)
            m_newFocus = nullptr;
    }

    // Takes the helper; a helper held before is released and dropped.
    void setModalityHelper(s3ModalityHelper* helper);
    s3ModalityHelper* modalityHelper() const { return m_modalityHelper.get(); }

    // A normal frame asks its model; a modal one asks its helper. On success the
    // frame hides and is deleted in a later turn of the event loop.
    bool tryClose();

    // User events: off while the model waits for the server or a modal child.
    // Switching them off twice, or on while on, is the caller's mistake.
    bool eventsOn() const override;
    virtual void stopEvents();
    virtual void startEvents(bool discardSavedEvents);
    virtual void startEventsOnError(bool discardSavedEvents);

    // Hides or shows the widgets bound to a screen context after it changed.
    virtual void executeStashAndUnstash() {}

    // The hint in the status line (a drag's status text); empty clears it.
    virtual void setStatusHint(const s3String& text) { m_statusHint = text; }
    s3String statusHint() const { return m_statusHint; }
    // The text of a numbered item of the status line (the editors write
    // line and column into item 6 and the input mode into item 7).
    virtual void setStatusText(int item, const s3String& text) { m_statusTexts.insert(item, text); }
    s3String statusText(int item) const { return m_statusTexts.value(item); }

private:
    QPointer<s3EventModel> m_model;
    Kind m_kind;
    int m_subWindowNumber;
    s3String m_dialogName;
    s3String m_statusHint;
    QMap<int, s3String> m_statusTexts;
    bool m_eventsOn = true;
    bool m_closing = false;
    s3IWidget* m_newFocus = nullptr;
    std::unique_ptr<s3ModalityHelper> m_modalityHelper;
};
