#pragma once

// What the plain and the HTML free-text screens share: the text they hold for
// the server (its names and what became of it), the answer to their exit
// question, their handling of the server's answer to a save, and their window
// built from the layout file the server wrote.
#include <core/s3string.h>

class s3DocWindow;
class s3EventModel;

struct s3FreeTextState
{
    // The text's name on the server and its file in the temporary folder.
    s3String fileName;
    s3String tempFileName;
    bool readOnly = false;
    bool modified = false;
    bool cancelled = false;
    bool committed = false;

    // ok: the text was handed over or changed and not cancelled; cancel: the clerk left without it.
    void result(bool& ok, bool& cancel) const;
    // The text's file in the temporary folder; empty for a name that leads out of it.
    s3String tempFilePath() const;
    // At the screen's end: the file stays for the server only when it is to take the text.
    void removeFileUnlessHandedOver() const;
};

// The button that ended the exit question about a changed text. No leaves
// without the text (cancelled); handing the text over on Yes, and leaving at
// all, are the screen's.
int s3FreeTextExitAnswer(s3DocWindow* box, s3FreeTextState& text);

// The server's answer to a save of the text: read, the window takes input
// again, and the text's file goes, as the server has it now. True when the
// server kept the text.
bool s3FreeTextSaveAnswered(s3EventModel* model, const s3FreeTextState& text);

// The screen's window from the server's layout file in the temporary folder
// (deleted once read); `kind` ("text", "html") keys the stored position by
// the field the parent sent last, `layoutName` is the layout's name in
// messages. Null when no window could be built: the model has ended then.
s3DocWindow* s3BuildFreeTextWindow(s3EventModel* model, s3EventModel* parent, const s3String& layoutPath,
                                   const char* kind, const char* layoutName, bool& storesPositions);
// Shows it as both screens do: the title, Escape leaves, dropped files are
// taken, and the window stands where it was stored or in the middle.
void s3ShowFreeTextWindow(s3EventModel* model, s3DocWindow* frame, s3EventModel* parent, const s3String& title,
                          bool storesPositions);
