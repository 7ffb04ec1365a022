/*
 * Runs both ends of a native drag. On entry the drop target copies the accepted formats into its
 * data object, and the s3DropTarget works with that copy until a leave or drop clears it.
 * Positions are mapped to the widget on the way, and the effect reported back becomes none when
 * the target refuses. The drag source only tells OLE when to go on, drop or cancel.
 */
#include "zapp/zdroptarget.h"

#include "widget/dragdrop/s3dragcontent.h"
#include "widget/dragdrop/s3droptarget.h"
#include "widget/s3iwidget.h"
#include "zapp/zdataobj.h"

#include <platform/winuser.h>

zDropTargetImp::zDropTargetImp(s3DropTarget* target, zDataObject* dataObject) : m_dataObject(dataObject), m_target(target)
{
    // The first reference is the creator's. The target and data object are plain pointers without
    // one, so detach must be called before either goes away.
    AddRef();
}

zDropTargetImp::~zDropTargetImp()
{
    forgetSource();
}

HRESULT zDropTargetImp::QueryInterface(REFIID riid, void** object)
{
    return zQueryInterface(this, riid, IID_IDropTarget, object);
}

ULONG zDropTargetImp::AddRef()
{
    return ++m_refs;
}

ULONG zDropTargetImp::Release()
{
    const ULONG n = --m_refs;
    if (n == 0)
        delete this;
    return n;
}

void zDropTargetImp::detach()
{
    forgetSource();
    m_target = nullptr;
    m_dataObject = nullptr;
}

void zDropTargetImp::forgetSource()
{
    if (m_source)
        m_source->Release();
    m_source = nullptr;
}

DWORD zDropTargetImp::offered(DWORD allowed)
{
    // Copy and move together give copy; a source allowing only links gets none.
    if (allowed & DROPEFFECT_COPY)
        return DROPEFFECT_COPY;
    if (allowed & DROPEFFECT_MOVE)
        return DROPEFFECT_MOVE;
    return DROPEFFECT_NONE;
}

QPoint zDropTargetImp::mapped(POINTL pt) const
{
    QPoint p(pt.x, pt.y);
    s3MapFromGlobal(m_target ? m_target->widget() : nullptr, p);
    return p;
}

HRESULT zDropTargetImp::DragEnter(IDataObject* data, DWORD, POINTL pt, DWORD* effect)
{
    if (!effect)
        return E_INVALIDARG;
    forgetSource();
    // The effect comes in as what the source allows and goes out as the answer, so it is saved
    // before being overwritten.
    const DWORD allowed = *effect;
    if (!m_target || !m_dataObject || !m_dataObject->canAccept(data)) {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    m_dataObject->clear();
    if (!m_dataObject->copyFrom(data)) {
        *effect = DROPEFFECT_NONE;
        return E_FAIL;
    }
    // Keys held do not change the effect: this system's drops always copy.
    *effect = offered(allowed);
    const QPoint p = mapped(pt);
    const s3DragContent content(m_dataObject);
    // Both calls are made in any case, and a refusal by either leaves the effect at none.
    if (!m_target->onDragEnter(p, content))
        *effect = DROPEFFECT_NONE;
    if (!m_target->onDragOver(p))
        *effect = DROPEFFECT_NONE;
    m_source = data;
    // Given back by forgetSource on leave, drop, detach, the next entry or destruction.
    m_source->AddRef();
    return S_OK;
}

HRESULT zDropTargetImp::DragOver(DWORD, POINTL pt, DWORD* effect)
{
    if (!effect)
        return E_INVALIDARG;
    *effect = offered(*effect);
    if (!m_target || !m_target->onDragOver(mapped(pt)))
        *effect = DROPEFFECT_NONE;
    return S_OK;
}

HRESULT zDropTargetImp::DragLeave()
{
    forgetSource();
    if (m_target)
        m_target->onDragLeave();
    if (m_dataObject)
        m_dataObject->clear();
    return S_OK;
}

HRESULT zDropTargetImp::Drop(IDataObject*, DWORD, POINTL pt, DWORD* effect)
{
    if (!effect)
        return E_INVALIDARG;
    // The dropped data is the copy made when the drag entered. A source that
    // allows nothing this target does gets no drop.
    *effect = offered(*effect);
    if (*effect == DROPEFFECT_NONE || !m_target || !m_target->onDrop(mapped(pt)))
        *effect = DROPEFFECT_NONE;
    // This clears the data object, so onDrop must have finished with the data by now. The target
    // also gets onDragLeave after every drop.
    DragLeave();
    return S_OK;
}

HRESULT zDragSourceImp::QueryInterface(REFIID riid, void** object)
{
    return zQueryInterface(this, riid, IID_IDropSource, object);
}

// The count starts at zero: the creator must take a reference before handing the object out.
ULONG zDragSourceImp::AddRef()
{
    return ++m_refs;
}

ULONG zDragSourceImp::Release()
{
    const ULONG n = --m_refs;
    if (n == 0)
        delete this;
    return n;
}

HRESULT zDragSourceImp::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    // Cancelling is tested first, so pressing the right button ends the drag even with the left
    // still held.
    if (escapePressed || (keyState & MK_RBUTTON))
        return DRAGDROP_S_CANCEL;
    if (keyState & MK_LBUTTON)
        return S_OK;
    return DRAGDROP_S_DROP;
}

HRESULT zDragSourceImp::GiveFeedback(DWORD)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}
