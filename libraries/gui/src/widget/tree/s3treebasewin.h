#pragma once

// The tree-view control window of the native tree ("SysTreeView32"): created
// with its styles and the "Explorer" look, and the handlers that turn the
// control's keys, clicks and notifications into calls of the tree's input
// handler. The tree pane registers the handlers; its parent window receives
// the control's notifications.
#include "widget/s3widget.h"

#include <string>

class s3InputHandlerTree;
class s3TreeWin;

class s3TreeBaseWin : public s3Widget<s3GenericControlKind>
{
public:
    // The geometry is the pane's to set: the pane lays the control over itself.
    s3TreeBaseWin(s3TreeWin* owner, const QRect& geometry, bool linesAtRoot);
    ~s3TreeBaseWin() override = default;

    // The keyboard focus of the control window changed.
    void focusChanged(bool focusIn) override;

    s3MessageResult keyDownHandler(const s3NativeMessage& msg);
    s3MessageResult sysKeyDownHandler(const s3NativeMessage& msg);
    s3MessageResult charHandler(const s3NativeMessage& msg);
    s3MessageResult leftClickHandler(const s3NativeMessage& msg);
    s3MessageResult leftDoubleClickHandler(const s3NativeMessage& msg);
    s3MessageResult notifyHandler(const s3NativeMessage& msg);

    s3InputHandlerTree* inputHandlerTree() const;
    // Whether a user action may go on: not while the window's events are off;
    // a control without the focus first hands the focus-in to the window.
    bool acceptsUserAction();

private:
    // The control asks each row's text, images and child indicator when it
    // needs them (TVN_GETDISPINFOW): the entries keep them, so that changing
    // one costs no message to the control.
    s3MessageResult answerDispInfo(const s3NativeMessage& msg);

    s3TreeWin* m_owner;
    // The text last handed to the control, valid until its next question.
    std::wstring m_shownText;
};
