#pragma once

// The test console "Testausgabe": a read-only editor window that shows the
// trace while it is written, with menus of test commands for support staff
// and developers. One console per process; nothing it runs may end the
// client: a failed test is a line in the console.

#include "model/s3editoreventmodel.h"

#include <core/s3stopwatch.h>
#include <core/s3string.h>

#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QVector>

class s3DocWindow;
class verbinderEventModel;

class testausEventModel : public s3EditorEventModel
{
    Q_OBJECT
public:
    testausEventModel();
    ~testausEventModel() override;

    bool canClose(s3DocWindow* frame) override;
    void recvEvent(s3Event& event) override;
    void initWidgets() override;
    void modalEnd(s3DocWindow* frame) override;
    void frameClosing() override;

    // The crash and exception tests, which run at once even in autotest mode;
    // false for any other name.
    bool doCommandNoWait(const s3String& name);
    // Every other console command; false for an empty or unknown name.
    bool doCommand(const s3String& name);
    // One trace piece at the end of the console's editor.
    void appendTrace(const s3String& text, bool endOfLine);
    // The "QMainWindowSwitch" entries show test flag 491 (checked) and 492 (disabled).
    void updateQMainWindowSwitch();

    // passes 0: a plain server start of count connections that stay open.
    void serverStressTest(int passes, int count, bool start);
    void endStressTestConnections();
    bool stressTestRunning() const;

    // The remembered inputs of the console's dialogs.
    const s3String& hostNameText() const { return m_hostName; }
    int listSelection() const { return m_listSelection; }
    int dictionaryNumber() const { return m_dictionaryNumber; }

private slots:
    void slotStressTestConnectResult(bool ok, s3String resultText);

private:
    void readStringDialog(const s3String& dialogName, const s3String& title, const s3String& prompt,
                          const s3String& text, int lines, int width, int maxChars);
    void traceModalEnd(s3DocWindow* frame);

    s3String m_screenFile = s3Literal("w32lay/image.lay");
    s3String m_multiTime = s3Literal("mask.2.d.lay, 10");
    s3String m_multiLanguage = s3Literal("mask.2.d.lay");
    s3String m_hostName;
    s3String m_chartFile = s3Literal("CHART.PIE.REF");
    s3String m_httpText;
    int m_listSelection = 6;
    int m_dictionaryNumber = -1;
    QVector<QPointer<verbinderEventModel>> m_stressModels;
    int m_stressRemaining = 0;
    int m_stressTotal = 0;
    int m_stressPasses = 0;
    s3StopWatch m_stopWatch;
};

// The one open console; null when there is none.
QPointer<testausEventModel>& s3TestausConsolePtr();
// Held by the thread test's writers; the console does not close while held.
QMutex& s3TestausMutex();

// Opens the console, or brings its window to the front; with show the window
// shows. Null when the console's layout cannot be built.
s3DocWindow* s3ShowTestausWindow(bool show);
// The autotest hand-over: a crash test runs at once; any other command opens
// the console (not shown) and runs there. False when it is unknown.
bool s3TestDoAutotestCommand(const s3String& command);
// The console's trace receiver, registered once when the console first opens.
void s3TestausReceiveTrace(const s3String& text, bool endOfLine);
void s3TestausInstallReceiver();
// The console's layout; without test mode only "Datei", "Bearbeiten" and no
// "QMainWindow" button.
s3String s3TestausLayoutText(bool testMode);

// The console's character and case tables, as trace lines.
QStringList s3TestCharacterTable();
QStringList s3TestCaseTable(bool upper);
// The long text of "MsgBoxOkLarge".
s3String s3TestLongMessageText();
