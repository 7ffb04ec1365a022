#pragma once

// The output window of a server program: the server streams lines into its
// text control (collected and handed over at most every 100 ms), asks whether
// the user stopped or aborted, and may pause the program here until the user
// goes on. States: running, paused (a pause answer owed), ended.

#include "model/editor/s3editoreventmodel.h"

#include <QRect>
#include <QSize>

class s3Timer;

class zubOutputEventModel : public s3EditorEventModel
{
    Q_OBJECT
public:
    explicit zubOutputEventModel(connection* con = nullptr, QObject* parent = nullptr);
    ~zubOutputEventModel() override;

    bool canClose(s3DocWindow* frame) override;
    void recvEvent(s3Event& event) override;
    bool startPause(connection* con, const s3String& title, const s3String& text) override;
    void endPause() override;
    bool abgebrochen() const override;
    void initWidgets() override;

    // Appends server output; it reaches the text control with the next flush.
    void lineOut(const s3String& text);
    void flushOutput();
    void setAbortAllowed(bool allowed);
    bool abortAllowed() const { return m_abortAllowed; }
    void setAborted(bool aborted) { m_aborted = aborted; }
    // The server ended the output; with close the window goes too.
    void endWin(bool close);
    // Sizes the window for columns x lines of the editor's font.
    void setSizeInChars(const QSize& chars, bool keepHeight);
    bool gestoppt() const;
    bool hasEnded() const { return m_ended; }
    const s3String& pendingOutput() const { return m_pendingOutput; }

private:
    void updateOutputItems(bool paused);
    void setStatusText(const s3String& text, bool resumed);
    void setItemEnabled(const s3String& name, bool enabled);
    void focusTextControl();

    bool m_abortAllowed = true;
    bool m_aborted = false;
    bool m_stopped = false;
    bool m_ended = false;
    QRect m_savedGeometry;
    QSize m_sizeInChars;
    s3String m_pendingOutput;
    s3Timer* m_flushTimer = nullptr;
};

// The list-generator operations the output services drive.
bool do_lg_makeWin(connection* con, const s3String& title, const s3String& layoutFile, zubOutputEventModel*& model);
void do_lg_endWin(zubOutputEventModel* model, bool close);
bool do_lg_lineOut(zubOutputEventModel* model, const s3String& text);
void do_lg_resize(zubOutputEventModel* model, bool wide);
void do_lg_cls(zubOutputEventModel* model);
void do_lg_abbrErlaubt(zubOutputEventModel* model, bool allowed);
void do_lg_seiteNeu(zubOutputEventModel* model);
void do_lg_dateiAusgeben(zubOutputEventModel* model, const s3String& fileName);
