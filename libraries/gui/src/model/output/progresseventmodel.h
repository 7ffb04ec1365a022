#pragma once

// The progress window of a long server operation: a centred text above an
// animated image and, when the server allows it, a Cancel button. It shows
// only after a delay, grows (never shrinks) to fit its text, and remembers a
// cancel for the server to ask for; only the server closes it.

#include "model/s3eventmodel.h"

#include <QSize>

class s3Timer;
class QWidget;

class progressEventModel : public s3EventModel
{
    Q_OBJECT
public:
    progressEventModel();
    ~progressEventModel() override;

    bool canClose(s3DocWindow* frame) override;
    void recvEvent(s3Event& event) override;
    bool abgebrochen() const override { return m_aborted; }

    void setCancelAllowed(bool allowed);
    bool cancelAllowed() const { return m_cancelAllowed; }
    void abort();
    void setTitle(const s3String& title);
    void setText(const s3String& text, bool append);
    const s3String& text() const { return m_text; }
    void startShowTimer(int ms);
    bool showTimerPending() const { return m_showTimer != nullptr; }
    void onShowTimer();
    void setWindowVisible(bool visible);

private:
    s3IWidget* cancelButton() const;
    void grow();

    bool m_cancelAllowed = true;
    bool m_aborted = false;
    QSize m_textSize{0, 0};
    s3String m_text;
    s3Timer* m_showTimer = nullptr;
};

// The operations behind the progress services; each does nothing for a null model.
bool do_progress_makeWin(QWidget* ownerWidget, const s3String& title, const s3String& text, bool cancelAllowed,
                         progressEventModel*& model);
void do_progress_initWin(progressEventModel* model, const s3String& title, const s3String& text, bool cancelAllowed);
void do_progress_setText(progressEventModel* model, const s3String& text, bool append);
void do_progress_closeWin(progressEventModel* model);
