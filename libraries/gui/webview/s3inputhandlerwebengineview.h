#pragma once

// The input handler of the web engine view: its context menu is built from
// what the page reports under the mouse (link, image, media, editable text,
// selection), with the window menu's browser actions as entries, and it opens
// once control is back in the event loop, so the engine's own request ends
// first.
#include "event/s3inputhandlerbase.h"

class s3WebEngineView;

class s3InputHandlerWebEngineView : public s3InputHandlerBase
{
    Q_OBJECT
public:
    s3InputHandlerWebEngineView(s3WebEngineView* view, s3ChildInfo* childInfo);
    ~s3InputHandlerWebEngineView() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showContextMenu(const s3Point& pos) override;
    void initContextMenu(s3ContextMenu* menu) override;

private:
    s3WebEngineView* m_view;
};
