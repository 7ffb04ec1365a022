// The client's start-up up to its first window, for the start-up benchmark:
// winvyx's own entry with a login window that is a real Qt form (standing in
// for the window the layout generator builds) and ends the program through
// the quit path when it is first exposed.
#include "loginform.h"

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

class FormLoginWindow : public s3LoginWindow
{
public:
    explicit FormLoginWindow(s3EventModel* model) : s3LoginWindow(model)
    {
        fillLoginForm(&m_form);
        m_form.installEventFilter(&m_quit);
    }
    s3String fieldText(const s3String&) const override { return s3String(); }
    void setFieldText(const s3String&, const s3String&) override {}
    void setChoices(const s3String&, const QStringList&, int) override {}
    int choice(const s3String&) const override { return -1; }
    void setFocusTo(const s3String&) override {}
    void setContext(const QStringList&) override {}
    void showWindow() override { m_form.show(); }

private:
    QuitWhenExposed m_quit;
    QWidget m_form;
};

s3LoginWindow* makeWindow(s3EventModel* model, const s3String&, const QStringList&)
{
    return new FormLoginWindow(model);
}

} // namespace

int main(int argc, char** argv)
{
    // The grid library lies beside the client, not beside this probe.
    SetDllDirectoryW(QString::fromUtf8(WINVYX_PROGRAM_DIR).toStdWString().c_str());
    s3SetLoginWindowFactory(makeWindow);
    return s3Main(argc, argv);
}
