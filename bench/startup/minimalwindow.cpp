// The yardstick of the start-up benchmark: a plain Qt Widgets program that
// shows one window, a form of the login window's fields, and ends when the
// window is first exposed.
#include "loginform.h"

#include <QApplication>
#include <QEvent>

namespace {
class ExposeQuit : public QObject
{
protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Expose || event->type() == QEvent::Paint)
            QCoreApplication::exit(0);
        return QObject::eventFilter(object, event);
    }
};
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget form;
    fillLoginForm(&form);
    ExposeQuit quit;
    form.installEventFilter(&quit);
    form.show();
    return application.exec();
}
