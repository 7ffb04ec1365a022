#pragma once

// A screen-editor call the server waits for: no window, only the call to the
// local screen editor through the command manager. The model ends with the
// editor's outcome (ok, or the error text), which answers the server.
#include "comm/s3callbackeventmodel.h"

class s3ModalCallScreenEditorEventModel : public s3CallbackEventModel
{
    Q_OBJECT
public:
    s3ModalCallScreenEditorEventModel();
    ~s3ModalCallScreenEditorEventModel() override;

    // True when the call was started. A call that cannot start (no command
    // manager, no request) ends the model at once with ok false and the
    // reason, so the server is not left waiting.
    bool callScreenEditorForScreen(int screenNumber, int priority, bool standard);
    bool callScreenEditorForArea(const s3String& area, const s3String& searchWord, int priority, bool standard);

public slots:
    void onFinishedCallScreenEditor(bool ok, s3String errorText);

private:
    template <class Call>
    bool start(Call call);
    bool m_done = false;
};
