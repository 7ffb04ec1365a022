#pragma once

// The modal loop of a drag, shared by OLE's DoDragDrop and Qt-look drags. A
// test replaces it to run a drag without a person (delivering drag events to
// target widgets itself); by default it is QDrag::exec.
#include <platform/windef.h>

#include <Qt>

#include <functional>

class QDrag;

using DragLoopFunction = std::function<Qt::DropAction(QDrag* drag, Qt::DropActions allowed)>;
// The answer of a drag source to Escape or a mouse-button change: S_OK to go
// on, DRAGDROP_S_DROP to drop, DRAGDROP_S_CANCEL to end without a drop.
using DragContinueFunction = std::function<HRESULT(BOOL escapePressed, DWORD keyState)>;

// An empty function brings QDrag::exec back.
void SetDragLoop(DragLoopFunction loop);
// Runs the drag; the drag is cancelled (result Qt::IgnoreAction) when the
// source answers DRAGDROP_S_CANCEL. Without a source function Escape and the
// right mouse button cancel.
Qt::DropAction RunDragLoop(QDrag* drag, Qt::DropActions allowed, const DragContinueFunction& source = {});
// True once the drag running now has been cancelled (for replaced loops).
bool DragLoopCancelled();
// The MK_ flags of the mouse buttons and Shift/Ctrl held now.
DWORD CurrentKeyState();
