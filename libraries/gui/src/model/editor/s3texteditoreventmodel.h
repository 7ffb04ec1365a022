#pragma once

// The plain free-text editor screen: the server hands a text in a file of the
// temporary folder and the window's layout in another; the clerk edits it in
// the system's text editor, saves it on the server ("saveTextFile"), inserts
// other texts, and the screen answers the server with two flags when it ends.
// Every name the server gives stays inside the temporary folder.

#include "model/editor/s3editoreventmodel.h"
#include "model/editor/s3freetextscreen.h"

class s3TextEditorEventModel : public s3EditorEventModel
{
    Q_OBJECT
public:
    // The request codes of the screen's calls to the server.
    enum { HelpCall = 1000,
           SaveOwnCall = 1001,
           SaveOtherCall = 1002,
           LoadCall = 1003 };

    explicit s3TextEditorEventModel(connection* con = nullptr, QObject* parent = nullptr);
    ~s3TextEditorEventModel() override;

    void recvEvent(s3Event& event) override;
    void endServiceUX(int requestCode) override;
    void initWidgets() override;
    void modalEnd(s3DocWindow* frame) override;
    void autotestHook() override;
    bool insertFile(const s3String& fileName, bool temporary) override;
    void editorTextChanged() override;

    // ok: the text was handed over or changed and not cancelled; cancel: the clerk left without it.
    void result(bool& ok, bool& cancel) const { m_text.result(ok, cancel); }
    void setFileName(const s3String& name) { m_text.fileName = name; }
    void setTempFileName(const s3String& name) { m_text.tempFileName = name; }
    void setReadOnly(bool readOnly) { m_text.readOnly = readOnly; }
    void setTranslate(bool translate) { m_translate = translate; }
    void setModified(bool modified);
    bool modified() const { return m_text.modified; }
    bool committed() const { return m_text.committed; }
    bool cancelled() const { return m_text.cancelled; }

    // The text's file in the temporary folder; empty for a name that leads out of it.
    s3String tempFilePath() const { return m_text.tempFilePath(); }
    bool readTempFile();
    bool writeTempFile();
    bool saveOnServer(const s3String& serverFileName, bool force);
    bool loadFromServer(const s3String& serverFileName);
    void showHelp(const s3String& actionName, const s3String& fieldName);
    void helpContext(const s3String& helpText);

private:
    void fileSave();
    void fileSaveClose();
    void fileCancelClose();
    void insertFileLocal();
    void askServerFileName(const char* dialogName, int titleMessage);

    bool m_translate = false;
    s3FreeTextState m_text;
    int m_lineCount = -1;
};

// The help calls of the free-text screens, sent by `model` with the request
// code `requestCode`. An action's help: the screen's own when it concerns the
// field `textControl`, the text itself, or no field.
void s3SendFreeTextHelp(s3EventModel* model, int requestCode, const s3String& actionName, const s3String& fieldName,
                        const char* textControl);
// A help text of the server's own.
void s3SendFreeTextHelpText(s3EventModel* model, int requestCode, const s3String& text);

// Builds the screen from the layout file of the temporary folder (deleted
// once read) and returns its controller, or null when no window with an
// editor named "TextControl" could be built.
s3TextEditorEventModel* s3OpenTextEditorDialog(s3EventModel* parent, const s3String& fileName,
                                               const s3String& tempFileName, const s3String& tempLayoutFileName,
                                               const s3String& titel, bool readOnly, bool saveAsClientFileAllowed,
                                               int randRechts, bool translate);
