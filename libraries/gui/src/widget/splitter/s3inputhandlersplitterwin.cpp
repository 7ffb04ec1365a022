/*
 * Picks the splitter's cursor from the global mouse position, or the default cursor when that
 * position cannot be read, before the base handler runs and supplies the result.
 */
#include "widget/splitter/s3inputhandlersplitterwin.h"

#include "widget/s3windowfunctions.h"
#include "widget/splitter/s3splitterwin.h"

s3InputHandlerSplitterWin::s3InputHandlerSplitterWin(s3SplitterWin* splitter)
    : s3InputHandlerPane(splitter), m_splitter(splitter)
{
}

s3InputHandlerSplitterWin::~s3InputHandlerSplitterWin() = default;

bool s3InputHandlerSplitterWin::setCursorHandler(const s3NativeMessage& msg)
{
    if (m_splitter) {
        QPoint pos;
        setCursorShape(s3GetCursorPos(pos) ? m_splitter->cursorAt(pos) : QCursor());
    }
    return s3InputHandlerPane::setCursorHandler(msg);
}
