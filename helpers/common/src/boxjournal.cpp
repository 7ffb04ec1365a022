/*
 * Records message boxes in a file and closes them without a person. installBoxJournal() puts a
 * BoxJournal as event filter on the application object, where it sees the events of the program's
 * widgets. When a message box is shown, the filter appends its record and queues a click that runs
 * once the box's event loop turns.
 */
#include <helpers/boxjournal.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPointer>
#include <QTimer>

namespace {

QString iconName(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information: return QStringLiteral("information");
    case QMessageBox::Warning: return QStringLiteral("warning");
    case QMessageBox::Critical: return QStringLiteral("critical");
    case QMessageBox::Question: return QStringLiteral("question");
    default: return QStringLiteral("none");
    }
}

// The application object is the parent and deletes the filter at its own end.
class BoxJournal : public QObject
{
public:
    explicit BoxJournal(const QString& path) : QObject(qApp), m_path(path) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* box = qobject_cast<QMessageBox*>(watched);
        // The property marks a box already recorded, so a second Show event writes no second line.
        if (!box || box->property("winvyxJournalled").toBool())
            return false;
        box->setProperty("winvyxJournalled", true);
        QJsonArray buttons;
        for (QAbstractButton* button : box->buttons())
            buttons.append(button->text());
        const QJsonObject record{{QStringLiteral("title"), box->windowTitle()},
                                 {QStringLiteral("text"), box->text()},
                                 {QStringLiteral("icon"), iconName(box->icon())},
                                 {QStringLiteral("buttons"), buttons}};
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
        // The click must wait until the Show event has been handled. The box may be gone by then,
        // hence the guarded pointer.
        QPointer<QMessageBox> guard(box);
        QTimer::singleShot(0, box, [guard] {
            if (!guard)
                return;
            // The default button comes first, then the first button; a box without buttons is
            // rejected.
            QAbstractButton* button = guard->defaultButton();
            if (!button && !guard->buttons().isEmpty())
                button = guard->buttons().first();
            if (button)
                button->click();
            else
                guard->reject();
        });
        return false;
    }

private:
    QString m_path;
};

} // namespace

void installBoxJournal()
{
    const QString path = qEnvironmentVariable("WINVYX_BOX_JOURNAL");
    if (path.isEmpty() || !qApp)
        return;
    qApp->installEventFilter(new BoxJournal(path));
}
