// A Qt plugin for the start-up benchmark: when a window of the program is
// exposed for the first time, it lets the window paint itself onto the screen
// and then writes "window painted: <title>" as a note of Qt's, which the
// client puts into its time-stamped trace. The benchmark reads from that one
// trace when the login began and when the command overview first showed
// whole, in either look. Loaded only where the benchmark asks for it
// (QT_QPA_GENERIC_PLUGINS with its folder on QT_PLUGIN_PATH).
#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QPointer>
#include <QVector>
#include <QWindow>

namespace {

class WindowPainted : public QObject
{
public:
    WindowPainted() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (m_delivering || event->type() != QEvent::Expose || !object->isWindowType())
            return false;
        auto* window = static_cast<QWindow*>(object);
        if (!window->isExposed() || !window->isTopLevel() || seen(window))
            return false;
        m_seen.append(window);
        // The window paints and flushes while it handles the event: deliver
        // it now, with the window's own filters, and note the time after.
        m_delivering = true;
        QCoreApplication::sendEvent(object, event);
        m_delivering = false;
        qInfo("window painted: %s", qPrintable(window->title()));
        return true;
    }

private:
    bool seen(QWindow* window)
    {
        m_seen.removeAll(nullptr);
        for (const QPointer<QWindow>& known : qAsConst(m_seen))
            if (known == window)
                return true;
        return false;
    }

    QVector<QPointer<QWindow>> m_seen;
    bool m_delivering = false;
};

} // namespace

class WindowPaintedPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "windowpainted.json")
public:
    QObject* create(const QString& key, const QString&) override
    {
        return key.compare(QLatin1String("windowpainted"), Qt::CaseInsensitive) == 0 ? new WindowPainted : nullptr;
    }
};

#include "windowpainted.moc"
