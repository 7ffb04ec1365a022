#pragma once

// The application's look at raw user input while a document window waits:
// installed as the application's event filter only while some window's
// events are off (or it still has input to carry out), it hands every key,
// mouse button and context-menu request aimed at such a window to that window
// (s3DocWindow::gateInput), which keeps it for later or refuses it. Input the
// window carries out later passes untouched.
#include <QObject>
#include <QPointer>
#include <QVector>

class QWidget;
class s3DocWindow;
class s3IWidget;

class s3InputGate : public QObject
{
    Q_OBJECT
public:
    static s3InputGate* instance();

    void watch(s3DocWindow* window);
    void unwatch(s3DocWindow* window);
    bool isWatching(const s3DocWindow* window) const;
    bool isInstalled() const { return m_installed; }

    // While set, events pass: the window is delivering input it kept.
    class Replaying
    {
    public:
        Replaying() { ++instance()->m_replaying; }
        ~Replaying() { --instance()->m_replaying; }
        Replaying(const Replaying&) = delete;
        Replaying& operator=(const Replaying&) = delete;
    };

    // The widget of the system that a Qt widget belongs to, in either look
    // (a native window's Qt control finds its window's widget).
    static s3IWidget* widgetOf(QWidget* widget);
    // Where the input began: a key the focus widget passed up to the
    // receiver, a click a child under the mouse passed up; else the receiver.
    static QWidget* originOf(QWidget* receiver, const QEvent* event);
    // Whether the event is user input the gate looks at.
    static bool isGatedType(int type);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    s3InputGate() = default;
    void update();

    QVector<QPointer<s3DocWindow>> m_windows;
    bool m_installed = false;
    int m_replaying = 0;
};
