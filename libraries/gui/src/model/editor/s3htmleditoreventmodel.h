#pragma once

// The HTML free-text editor screen: the server hands an HTML text in a file
// of the temporary folder and the window's layout in another; the clerk edits
// it in the editor page shown in the window's browser pane, saves it on the
// server ("saveTextFile"), and the screen answers the server with two flags
// when it ends. The text goes into and out of the page by scripts; the page
// reports its dirty state back. Only the Qt look shows web pages.

#include "model/s3eventmodelhistory.h"
#include "model/editor/s3freetextscreen.h"
#include "model/editor/s3htmleditorbridge.h"

#include <core/s3stopwatch.h>

#include <QPointer>
#include <QUrl>
#include <QVariant>

class s3Browser;

class s3HtmlEditorEventModel : public s3EventModelHistory
{
    Q_OBJECT
public:
    // The request codes of the screen's calls to the server.
    enum { HelpCall = 1000,
           SaveCall = 1001 };

    explicit s3HtmlEditorEventModel(connection* con = nullptr, QObject* parent = nullptr);
    ~s3HtmlEditorEventModel() override;

    void recvEvent(s3Event& event) override;
    void endServiceUX(int requestCode) override;
    void initWidgets() override;
    void modalEnd(s3DocWindow* frame) override;
    void autotestHook() override;
    // A save stops the window's events while the page gives its text, and the
    // call to the server that follows keeps them stopped: a second stop is none.
    void stopEvents() override;

    // The editor page's address: "?urlparam=maintenance" in maintenance mode,
    // else "?urlparam=edit" for a writable text, nothing for a read-only one.
    static QUrl editorAddress(const QString& base, bool readOnly, bool maintenance);
    // Only an https address, a local file or a page of this machine may see the text.
    static bool isAllowedEditorAddress(const QUrl& address);

    void setFileName(const s3String& name) { m_text.fileName = name; }
    void setTempFileName(const s3String& name) { m_text.tempFileName = name; }
    void setReadOnly(bool readOnly) { m_text.readOnly = readOnly; }
    // ok: the text was handed over or changed and not cancelled; cancel: the clerk left without it.
    void result(bool& ok, bool& cancel) const { m_text.result(ok, cancel); }
    void setModified(bool modified);
    bool modified() const { return m_text.modified; }
    bool committed() const { return m_text.committed; }
    bool cancelled() const { return m_text.cancelled; }
    bool readOnly() const { return m_text.readOnly; }
    s3Browser* browser() const { return m_browser; }
    s3HtmlEditorBridge* page() const { return m_page; }
    // True from the moment the file's text is in the current page until the page loads again.
    bool contentLoaded() const { return m_contentLoaded; }

    // The text's file in the temporary folder; empty for a name that leads out of it.
    s3String tempFilePath() const { return m_text.tempFilePath(); }
    void startSetEditorContent();
    void finishSetEditorContent(const QVariant& result);
    void startGetEditorContent(const s3String& action);
    void finishGetEditorContent(const s3String& action, bool ok, const QString& result);
    void resetDirty();
    void finishResetDirty(const QVariant& result);
    void showHelp(const s3String& actionName, const s3String& fieldName);
    void helpContext(const s3String& helpText);

public slots:
    // The page's report that its dirty state changed.
    void editorContentChanged(bool isDirty);
    void slotLoadFinished(bool ok);

private:
    void fileSaveClose();
    void fileCancelClose();
    void fileSave();
    void finish();

    s3Browser* m_browser = nullptr;
    QPointer<s3HtmlEditorBridge> m_page;
    s3FreeTextState m_text;
    bool m_ended = false;
    bool m_contentLoaded = false;
    // The text last handed to the server: the server takes the file away with
    // its answer, and a reloaded page gets this text back instead of nothing.
    bool m_haveSavedText = false;
    QString m_savedText;
    s3StopWatch m_stopWatch;
};

// Builds the screen from the layout file of the temporary folder (deleted
// once read) and returns its controller, or null when no window could be built.
s3HtmlEditorEventModel* s3OpenHtmlTextWindow(s3EventModel* parent, const s3String& fileName,
                                             const s3String& tempFileName, const s3String& tempLayoutFileName,
                                             const s3String& titel, bool readOnly);
