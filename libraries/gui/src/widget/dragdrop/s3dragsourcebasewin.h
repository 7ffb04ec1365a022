#pragma once

// A native drag: the content goes into an OLE data object and OLE's modal drag
// loop runs it with the system's own drop source.
#include "zapp/zdataobj.h"

class s3DragContent;
class zDragSourceImp;

class s3DragSourceBaseWin
{
public:
    s3DragSourceBaseWin();
    virtual ~s3DragSourceBaseWin();
    s3DragSourceBaseWin(const s3DragSourceBaseWin&) = delete;
    s3DragSourceBaseWin& operator=(const s3DragSourceBaseWin&) = delete;

    // The drag result: 1 not dropped (or no source, no content), 2 copied,
    // 3 moved. One drag per object.
    int doDragDrop(s3DragContent* content);

private:
    zDataObject m_dataObject;
    zDragSourceImp* m_dropSource = nullptr;
};
