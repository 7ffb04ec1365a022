#pragma once

// The one QApplication of the client. It routes Qt's log messages into the
// trace, rewrites the keypad's Enter and decimal keys for the whole program,
// writes the event and signal protocols, runs the main event loop guarded
// against re-entry, and offers the process-wide services quit, popup closing,
// screen facts, and the application's names and icons.
#include <core/s3string.h>

#include <platform/windef.h>

#include <QApplication>
#include <QKeyEvent>
#include <QStringList>

class s3Application : public QApplication
{
    Q_OBJECT
public:
    // Null when an application object exists already. Keeps the words
    // (local 8-bit code page) and hands them to the error report.
    static s3Application* create(int& argc, char** argv);
    ~s3Application() override;

    // The running application as an s3Application; false when there is none
    // or it is of another class.
    static bool instance(s3Application*& application);

    QStringList arguments() const { return m_arguments; }

    // Runs the main event loop; -1 at once while one runs already.
    int exec();
    static bool isExecRunning();

    // Ends the main event loop with 0 (the quit path of the program).
    static void quit();
    // Closes the active popup again and again while there is one, at most 1024 times.
    static void closeAllPopups();

    // Colour depth of the primary screen, 32 without one.
    static int screenDepth();
    static bool isLowColour() { return screenDepth() < 16; }

    // Application and organisation names (white label or the product's) and
    // the window icon.
    static void initTitleAndIcon();

    // The native modeless dialog that takes the keyboard first (null: none);
    // its procedure sets it on activation and clears it on deactivation.
    static void setActiveNativeDialog(HWND dialog);
    static HWND activeNativeDialog();

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    s3Application(int& argc, char** argv, const QStringList& arguments);
    QStringList m_arguments;
};

// Qt's message handler of the client: one trace line per message (not in
// autotest mode); a fatal message ends the program through the failed assertion.
void qMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// The program-wide key rewriting: the keypad's Enter becomes Return (or Tab,
// Backtab with Shift, under "useEnter2Tab"); the keypad's comma and point swap
// under "useDecimal2Point" / "useDecimal2Comma". True when the event changed.
bool s3RewriteKeypadKey(QKeyEvent& key);

// The geometry of the primary screen; a null rectangle without one.
QRect s3PrimaryScreenGeometry();
// The style's scroll bar extent.
int s3StyleScrollBarExtent();
