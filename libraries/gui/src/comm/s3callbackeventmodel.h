#pragma once

// The model of a modal server service without a screen of its own: it carries
// the outcome that the service's answer reads back once the model has ended.

#include "model/s3eventmodel.h"

#include <mutex>

class s3CallbackEventModel : public s3EventModel
{
    Q_OBJECT
public:
    explicit s3CallbackEventModel(connection* con = nullptr, QObject* parent = nullptr);
    ~s3CallbackEventModel() override;

    void setCallbackResult(bool ok, const s3String& text);
    void setCallbackResult(bool ok);
    bool callbackResult(s3String& text) const;
    bool callbackOk() const;
    // A callback model has no frame to close: its end is the finished signal,
    // emitted only while someone takes it.
    bool endModel() override { return emitFinished(); }
    // Without a window there is nothing to make modal.
    void s3Modal(s3EventModel*) override {}

private:
    // Written by a worker thread, read by the main thread.
    mutable std::mutex m_resultLock;
    bool m_callbackOk = false;
    s3String m_callbackText;
};
