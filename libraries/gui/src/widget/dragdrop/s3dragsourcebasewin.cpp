/*
 * Carries a drag content through OLE's modal drag loop and reports how it ended. The content is
 * first written to the data object, and its allowed actions become OLE effects. The loop then
 * runs, and the effect the target chose becomes the result code.
 */
#include "widget/dragdrop/s3dragsourcebasewin.h"

#include "widget/dragdrop/s3dragcontent.h"
#include "zapp/zdroptarget.h"

#include <platform/ole.h>

s3DragSourceBaseWin::s3DragSourceBaseWin() : m_dropSource(new zDragSourceImp)
{
    m_dropSource->AddRef();
}

s3DragSourceBaseWin::~s3DragSourceBaseWin()
{
    // A source object that never ran its drag is not leaked.
    if (m_dropSource)
        m_dropSource->Release();
}

int s3DragSourceBaseWin::doDragDrop(s3DragContent* content)
{
    if (!m_dropSource || !content)
        return 1;
    content->toDataObject(&m_dataObject);
    DWORD allowed = DROPEFFECT_NONE;
    if (content->dropActions() & Qt::CopyAction)
        allowed |= DROPEFFECT_COPY;
    if (content->dropActions() & Qt::MoveAction)
        allowed |= DROPEFFECT_MOVE;
    bool dropped = false;
    DWORD effect = DROPEFFECT_NONE;
    IDataObject* data = nullptr;
    if (m_dataObject.QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data)) == S_OK && data) {
        dropped = DoDragDrop(data, m_dropSource, allowed, &effect) == DRAGDROP_S_DROP;
        data->Release();
    }
    if (m_dropSource->Release() == 0)
        m_dropSource = nullptr;
    if (!dropped)
        return 1;
    // The effect counts only after a real drop. Copy is tested first, so an effect with both bits
    // set gives 2.
    if (effect & DROPEFFECT_COPY)
        return 2;
    if (effect & DROPEFFECT_MOVE)
        return 3;
    return 1;
}
