#pragma once

// The input handler of the native splitter: the mouse over the bar shows the
// split cursor, over the line along its top the arrow.
#include "event/s3inputhandlerbase.h"

class s3SplitterWin;

class s3InputHandlerSplitterWin : public s3InputHandlerPane
{
    Q_OBJECT
public:
    explicit s3InputHandlerSplitterWin(s3SplitterWin* splitter);
    ~s3InputHandlerSplitterWin() override;

    bool setCursorHandler(const s3NativeMessage& msg) override;

private:
    s3SplitterWin* m_splitter;
};
