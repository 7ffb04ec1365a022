#pragma once

// The two OLE objects of native drag and drop besides the data object:
// zDropTargetImp, the IDropTarget that OLE calls for a native window and that
// passes every step on to the window's s3DropTarget, and zDragSourceImp, the
// IDropSource of a native drag. Both count their own references.
#include <platform/ole.h>

#include <QPoint>

class s3DropTarget;
class zDataObject;

class zDropTargetImp : public IDropTarget
{
public:
    zDropTargetImp(s3DropTarget* target, zDataObject* dataObject);
    virtual ~zDropTargetImp();

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;
    HRESULT DragOver(DWORD keyState, POINTL pt, DWORD* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;

    // The drop target goes: OLE may still hold this object, which then answers
    // every drag with no effect.
    void detach();

private:
    // Copy when the source allows it, else move, else nothing: never an
    // effect the source did not offer.
    static DWORD offered(DWORD allowed);
    QPoint mapped(POINTL pt) const;
    void forgetSource();

    ULONG m_refs = 0;
    IDataObject* m_source = nullptr;
    zDataObject* m_dataObject;
    s3DropTarget* m_target;
};

class zDragSourceImp : public IDropSource
{
public:
    zDragSourceImp() = default;
    virtual ~zDragSourceImp() = default;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // Escape or the right button cancel; the drag goes on while the left
    // button is held and drops when it is released.
    HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT GiveFeedback(DWORD effect) override;

private:
    ULONG m_refs = 0;
};
