// The client's start-up up to its first window, for the start-up benchmark:
// winvyx's own entry with its real login window, built from its layout,
// which ends the program through the quit path when it is first exposed.
#include "model/s3loginwindow.h"
#include "s3application.h"
#include "s3main.h"

#include <platform/windef.h>

#include <QEvent>
#include <QString>

namespace {

class QuitWhenExposed : public QObject
{
protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Expose || event->type() == QEvent::Paint)
            s3Application::quit();
        return QObject::eventFilter(object, event);
    }
};

// The program's own login window, watched for its first exposure.
s3LoginWindow* makeWindow(s3EventModel* model, const s3String& layout, const QStringList& variables)
{
    static QuitWhenExposed quit;
    s3SetLoginWindowFactory(nullptr);
    s3LoginWindow* window = s3CreateLoginWindow(model, layout, variables);
    s3SetLoginWindowFactory(makeWindow);
    if (window != nullptr)
        window->qWidget()->installEventFilter(&quit);
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    // The grid library lies beside the client, not beside this probe.
    SetDllDirectoryW(QString::fromUtf8(WINVYX_PROGRAM_DIR).toStdWString().c_str());
    s3SetLoginWindowFactory(makeWindow);
    return s3Main(argc, argv);
}
