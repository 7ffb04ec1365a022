// A Qt input plugin for the end-to-end selection benchmark: each line on the
// program's standard input ("Shift+F8") is one key pressed and released in
// the active window, as a keyboard gives it, shortcuts included. It lets the
// benchmark search again in a window of the shipped program, which runs
// offscreen and takes no other input. Loaded only where the benchmark asks
// for it (QT_QPA_GENERIC_PLUGINS with its folder on QT_PLUGIN_PATH).
#include <QGenericPlugin>
#include <QGuiApplication>
#include <QKeySequence>
#include <QSocketNotifier>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

#include <unistd.h>

namespace {

class KeysFromInput : public QObject
{
public:
    KeysFromInput() : m_input(STDIN_FILENO, QSocketNotifier::Read, this)
    {
        connect(&m_input, &QSocketNotifier::activated, this, &KeysFromInput::read);
    }

private:
    void read()
    {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            m_input.setEnabled(false);
            return;
        }
        m_pending.append(buffer, int(n));
        for (int end; (end = m_pending.indexOf('\n')) >= 0; m_pending.remove(0, end + 1))
            press(QKeySequence::fromString(QString::fromLatin1(m_pending.left(end).trimmed())));
    }

    static void press(const QKeySequence& keys)
    {
        QWindow* window = QGuiApplication::focusWindow();
        if (keys.isEmpty() || window == nullptr)
            return;
        const int key = keys[0] & ~int(Qt::KeyboardModifierMask);
        const Qt::KeyboardModifiers modifiers(keys[0] & int(Qt::KeyboardModifierMask));
        QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, key, modifiers);
        QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, key, modifiers);
    }

    QSocketNotifier m_input;
    QByteArray m_pending;
};

} // namespace

class KeysFromInputPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "keysfrominput.json")
public:
    QObject* create(const QString& key, const QString&) override
    {
        return key.compare(QLatin1String("keysfrominput"), Qt::CaseInsensitive) == 0 ? new KeysFromInput : nullptr;
    }
};

#include "keysfrominput.moc"
