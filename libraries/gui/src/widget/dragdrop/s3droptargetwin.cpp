#include "widget/dragdrop/s3droptargetwin.h"

#include "widget/s3iwidget.h"
#include "zapp/zdataobj.h"
#include "zapp/zdroptarget.h"

#include <platform/ole.h>

#include <QWidget>

s3DropTargetWin::s3DropTargetWin(s3IWidget* widget) : s3DropTarget(widget)
{
    // The native window takes the drops, not the hidden Qt half.
    if (QWidget* q = s3QWidgetOf(widget))
        q->setAcceptDrops(false);
    const HWND hwnd = reinterpret_cast<HWND>(s3WinIdOf(widget));
    if (!hwnd)
        return;
    m_dataObject = std::make_unique<zDataObject>();
    m_dropTargetImp = new zDropTargetImp(this, m_dataObject.get());
    CoLockObjectExternal(m_dropTargetImp, TRUE, FALSE);
    if (RegisterDragDrop(hwnd, m_dropTargetImp) == S_OK)
        m_hwnd = hwnd;
    s3DragContent::addAcceptedFormats(m_dataObject.get());
}

s3DropTargetWin::~s3DropTargetWin()
{
    // Revoked first, so OLE calls nothing that is gone; the OLE object may
    // live on in OLE's hands and then answers no drag.
    if (m_dropTargetImp) {
        if (m_hwnd)
            RevokeDragDrop(static_cast<HWND>(m_hwnd));
        m_dropTargetImp->detach();
        CoLockObjectExternal(m_dropTargetImp, FALSE, TRUE);
        m_dropTargetImp->Release();
        m_dropTargetImp = nullptr;
    }
    m_dataObject.reset();
}
