#pragma once

// The one place where a command text is executed: a few internal words run in
// the client, a "%" command starts a local program, every other command goes
// to the ERP server on a connection of its own. It also starts the other
// requests made for an outside caller (help, one-time password, user-file
// actions), each on a new connection, and runs a command in the window of a
// connection kept for reuse. One instance exists from the successful login to
// the clean-up; before that every caller drops its command.
#include <core/s3string.h>

#include <QObject>
#include <QStringList>

class s3CallbackEventModel;
class s3EventModel;
class s3HttpClient;
class verbinderEventModel;

// Where a command comes from. A "%" command starts a program as the user, so it
// is taken only from the user's own input and from callers known to run as the
// same user (local channels that checked their peer, pages of the own servers).
// A link of the vozuurl scheme is outside input whatever process hands it
// over (the user's browser carries any page's link): its command goes to the
// server and never starts a program. The client's diagnostic and test
// commands come only from the user's own input.
enum class s3CommandOrigin { UserInput,
                             SameUserCaller,
                             Server,
                             OtherCaller,
                             Link };

class s3CommandManager : public QObject
{
    Q_OBJECT
public:
    s3CommandManager();
    ~s3CommandManager() override;

    // The process's instance; null before the login and after the clean-up.
    static s3CommandManager* instance();
    // Takes ownership; null deletes the current one.
    static void setInstance(s3CommandManager* manager);

    // A command text that is a link ("vozuurl:...", or guilaunch's "vyx:..."
    // and "vozucmd:...", as guilaunch, the hand-over of a second start, the
    // pipe or a start link give it) runs its command as a Link, whatever the
    // origin given; a link that does not read, or whose values hold a control
    // character, is refused with a box and a trace.
    void doKommando(s3EventModel* model, const s3String& command, const s3String& text, bool reuse,
                    const s3String& identifier, s3String& newIdentifier,
                    s3CommandOrigin origin = s3CommandOrigin::UserInput);
    void doKommandoNoResult(s3EventModel* model, const s3String& command, const s3String& text,
                            s3CommandOrigin origin = s3CommandOrigin::UserInput);
    // Starts a local program; true when it started.
    bool doWindowsKommando(s3EventModel* model, const s3String& commandLine);
    void sendServerCommand(s3EventModel* model, const s3String& command, bool reuse, const s3String& identifier,
                           s3String& newIdentifier);
    verbinderEventModel* newRequestEventModel(s3EventModel* model);
    bool requestHelp(s3EventModel* model, const s3String& anwKontext, const s3String& type, const s3String& mask,
                     const s3String& stdHelp, const s3String& customHelp, bool showExternHelp);
    bool requestOneTimePassword();
    verbinderEventModel* requestUserFileAction(s3EventModel* model, const s3String& actionName);
    bool doKommandoVorhanden(s3CallbackEventModel* callback, const s3String& identifier, const s3String& command);
    void setPasswordProgram(const s3String& program, const s3String& arguments);
    // The line the "%" command "vozu-passwordProgram" runs; empty while none is known.
    const s3String& passwordProgram() const { return m_passwordProgram; }

    // The screen editor's port: the fixed one when set, else the base and the
    // terminal session's offset (s3screeneditor.h).
    int screenEditorPortBase() const { return m_screenEditorPortBase; }
    int screenEditorPortOffset() const;
    int screenEditorPort() const;
    // Asks the local screen editor to open a numbered screen, or the screen of
    // an info-system area found by a search word. The caller makes the client
    // and listens to signalFinishedCallScreenEditor; the manager deletes the
    // client once the reply is read. False when the request could not start
    // (the client is then deleted and no signal comes).
    bool openScreenEditorScreen(s3HttpClient* client, int screenNumber, int priority, bool standard);
    bool openScreenEditorInfosystem(s3HttpClient* client, const s3String& area, const s3String& searchWord,
                                    int priority, bool standard);
    bool callScreenEditor(s3HttpClient* client, const s3String& requestPart, int priority, bool standard);

    // A "%" command line split into the program and its arguments, without a
    // shell: the program is the first word or a double-quoted path, the
    // arguments are words separated by blanks, where double or single quotes
    // keep blanks inside a word. False with the dictionary number of the
    // reason when the line does not split (an open quote, no program).
    static bool splitProgramLine(const s3String& line, s3String& program, QStringList& arguments, int& message);
    // The client's diagnostic and test commands (s3IsClientOnlyCommand in
    // core/s3commandtext.h), in any case, quoting and white space around.
    static bool isClientOnlyCommand(const s3String& command);

public slots:
    void slotRequestResult(bool ok, s3String resultString);
    void slotScreenEditorFinished(s3HttpClient* client, int statusCode, const QByteArray& content,
                                  const QString& location, const QStringList& cookies, bool error,
                                  const s3String& errorText);

signals:
    void signalFinishedCallScreenEditor(bool ok, s3String errorText);

private:
    int m_screenEditorPortBase = 9000;
    int m_screenEditorPortToUse = -1;
    s3String m_passwordProgram;
};

// The built-in test console and its screens arrive later; until then these
// commands only leave a trace. A test console registers itself here.
using s3TestConsoleOpener = void (*)(const s3String& screen);
void s3SetTestConsoleOpener(s3TestConsoleOpener opener);

// "Memory usage: %1MB/%2MB,   Available physical: %3MB/%4MB"; false when the
// system does not tell.
bool s3MemoryStatusText(s3String& text);
