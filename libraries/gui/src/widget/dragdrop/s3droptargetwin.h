#pragma once

// The drop target of a native window: an OLE drop target registered for the
// widget's window takes the drags, copies their data into its data object and
// passes each step on as the Qt look's target does.
#include "widget/dragdrop/s3droptarget.h"

#include <memory>

class zDataObject;
class zDropTargetImp;

class s3DropTargetWin : public s3DropTarget
{
public:
    // Unregistered when the widget has no window yet: the input handler makes
    // the target anew once it has one.
    explicit s3DropTargetWin(s3IWidget* widget);
    ~s3DropTargetWin() override;

    bool isRegistered() const { return m_dropTargetImp != nullptr; }

private:
    std::unique_ptr<zDataObject> m_dataObject;
    zDropTargetImp* m_dropTargetImp = nullptr;
    void* m_hwnd = nullptr;
};
