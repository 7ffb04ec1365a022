/*
 * Sets up the application object and the handling that spans the whole program. create puts a
 * temporary message handler in place while the platform layer loads, then hands over to
 * qMessageHandler and replays what was held back. Once events flow, notify writes the protocols
 * that the test flags ask for, and the application's own event filter rewrites keypad keys before
 * their receiver sees them. The window icon comes from a file or from an icon engine that loads
 * its images on demand. The handler and event loop state is global to the process, so it assumes
 * one application object at a time.
 */
#include "s3application.h"

#include "s3globaloptions.h"
#include "zapp/s3nativeeventfilter.h"

#include <core/s3appidentity.h>
#include <core/s3assert.h>
#include <core/s3errorreport.h>
#include <core/s3pathutil.h>
#include <core/s3qeventprotocol.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOption>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QVector>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// Icon files by size whose images are read only when a window asks for a
// pixmap: Qt's own engine reads every file as it is added, which start-up
// pays for every size of the corporate icon.
class FileIconEngine : public QIconEngine
{
public:
    void add(const QString& file, const QSize& size) { m_entries.push_back(Entry{file, size, QPixmap()}); }

    // Loads the best entry's file on first use and keeps the image in that entry for later
    // requests. Only the Off state has images; for On the result is a null pixmap.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        Entry* entry = bestFor(size);
        if (!entry || state != QIcon::Off)
            return QPixmap();
        if (entry->image.isNull())
            entry->image.load(entry->file);
        QPixmap out = entry->image;
        // Images are only ever scaled down: a 48x48 image asked for at 32x32 shrinks to 32x32,
        // while a 16x16 one is returned as it is.
        if (!out.isNull() && (out.width() > size.width() || out.height() > size.height()))
            out = out.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The style derives the disabled, active or selected look from the normal image, so no
        // separate files are needed for them.
        if (mode != QIcon::Normal && !out.isNull() && QApplication::style()) {
            QStyleOption option(0);
            option.palette = QGuiApplication::palette();
            out = QApplication::style()->generatedIconPixmap(mode, out, &option);
        }
        return out;
    }
    // Answers from the sizes given to add, without loading a file. An entry of 64x32 asked for at
    // 32x32 gives 32x16, because the aspect ratio is kept.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State state) override
    {
        const Entry* entry = bestFor(size);
        if (!entry || state != QIcon::Off)
            return QSize();
        return entry->size.width() <= size.width() && entry->size.height() <= size.height()
                   ? entry->size
                   : entry->size.scaled(size, Qt::KeepAspectRatio);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap image = pixmap(rect.size(), mode, state);
        // Drawn at its own size from the top left corner, so an image smaller than the rectangle
        // is neither stretched nor centred.
        if (!image.isNull())
            painter->drawPixmap(QRect(rect.topLeft(), image.size()), image);
    }
    QIconEngine* clone() const override
    {
        auto* copy = new FileIconEngine;
        // Pixmaps share their data, so images already loaded are not read again by the copy.
        copy->m_entries = m_entries;
        return copy;
    }
    void virtual_hook(int id, void* data) override
    {
        // The sizes are listed from the entries, which again avoids loading any image.
        if (id == AvailableSizesHook) {
            auto* arg = static_cast<AvailableSizesArgument*>(data);
            arg->sizes.clear();
            if (arg->mode == QIcon::Normal && arg->state == QIcon::Off)
                for (const Entry& entry : m_entries)
                    arg->sizes.append(entry.size);
            return;
        }
        // Lets QIcon::isNull report an engine without entries as null; initTitleAndIcon relies on
        // that to leave the window icon alone.
        if (id == IsNullHook) {
            *static_cast<bool*>(data) = m_entries.empty();
            return;
        }
        QIconEngine::virtual_hook(id, data);
    }

private:
    struct Entry
    {
        QString file;
        QSize size;
        QPixmap image;
    };
    // The smallest image that covers the size, else the largest.
    Entry* bestFor(const QSize& size)
    {
        Entry* covering = nullptr;
        Entry* largest = nullptr;
        auto area = [](const QSize& s) { return qint64(s.width()) * s.height(); };
        for (Entry& entry : m_entries) {
            if (!largest || area(entry.size) > area(largest->size))
                largest = &entry;
            if (entry.size.width() >= size.width() && entry.size.height() >= size.height() && (!covering || area(entry.size) < area(covering->size)))
                covering = &entry;
        }
        return covering ? covering : largest;
    }
    std::vector<Entry> m_entries;
};

// An icon file's size from its name ("vozu-32x32-32.png"), else from its header.
QSize iconFileSize(const QDir& folder, const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("-(\\d+)x(\\d+)-"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (match.hasMatch())
        return QSize(match.captured(1).toInt(), match.captured(2).toInt());
    // The size comes back invalid when the header cannot be read, and initTitleAndIcon then skips
    // the file.
    QImageReader reader(folder.filePath(name), QFileInfo(name).suffix().toLatin1());
    return reader.size();
}

// The handler that qMessageHandler passes warnings and errors on to; create replaces it when it is
// the temporary start handler.
QtMessageHandler g_previousHandler = nullptr;
bool g_handlerInstalled = false;
bool g_execRunning = false;

s3QEventProtocol& eventProtocol()
{
    // Never deleted, so the protocol is still usable for events that arrive while the program
    // shuts down.
    static s3QEventProtocol* protocol = new s3QEventProtocol;
    return *protocol;
}

s3QEventProtocol& signalProtocol()
{
    static s3QEventProtocol* protocol = new s3QEventProtocol;
    return *protocol;
}

const char* typeName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "Debug";
    case QtWarningMsg: return "Warning";
    case QtCriticalMsg: return "Critical";
    case QtFatalMsg: return "Fatal";
    default: return "";
    }
}

// Until the application object stands, Qt's fatal message (no display, a
// platform plug-in that does not load) ends the start with one line on
// stderr: nothing of the program has run yet, so there is nothing for the
// crash reporter to report. The first warning of the platform layer names
// what failed; Qt's own fatal text says only that it failed.
QtMessageHandler g_beforeStart = nullptr;
QString g_platformWarning;
// The platform layer's messages of the start, said only once it has started.
struct StartMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};
QVector<StartMessage> g_startMessages;

// Handles messages while the application object is being built: a fatal one ends the process,
// those of the platform layer are held back, and the others go to the handler that stood before.
void startMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString firstLine = message.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (type == QtFatalMsg) {
        const QString reason = g_platformWarning.isEmpty() ? firstLine : g_platformWarning;
        const QByteArray line = QStringLiteral("%1: the window system could not be started: %2\n")
                                    .arg(QCoreApplication::applicationName().isEmpty()
                                             ? QStringLiteral("winvyx")
                                             : QCoreApplication::applicationName(),
                                         reason)
                                    .toLocal8Bit();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
        // _Exit runs no destructors or exit handlers and need not flush streams, hence the
        // explicit flush before it.
        std::_Exit(1);
    }
    // Compares the first six characters only, so subcategories such as "qt.qpa.plugin" match too.
    if (context.category != nullptr && qstrncmp(context.category, "qt.qpa", 6) == 0) {
        if (g_platformWarning.isEmpty() && !firstLine.isEmpty())
            g_platformWarning = firstLine;
        // The category is copied because the context's pointer is only lent for this call.
        g_startMessages.append({type, QByteArray(context.category), message});
        return;
    }
    if (g_beforeStart != nullptr)
        g_beforeStart(type, context, message);
}

} // namespace

// Writes the trace line first, so that a fatal message is in the trace before the assertion
// reports it. The context's function and category may be null and then become empty texts.
void qMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const s3String function = context.function ? QString::fromLatin1(context.function) : QString();
    const s3String category = context.category ? QString::fromLatin1(context.category) : QString();
    if (!glob::testFlag(199))
        glob::traceLine(s3Literal("[*** Qt%1 %2 ***] %3 %4")
                            .arg(QString::fromLatin1(typeName(type)), category, function, message));
    if (type == QtFatalMsg) {
        const s3String text = s3Literal("%1 %2\n%3").arg(function, message, s3GetLastErrorText());
        s3AssertFailed(6827, "type != QtFatalMsg", text, __FILE__, __LINE__, "qMessageHandler");
    }
    // The libraries' notes (the browser engine's "Sandboxing disabled by
    // user.") stay in the trace; warnings and errors reach the terminal too.
    if (type == QtInfoMsg)
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

s3Application::s3Application(int& argc, char** argv, const QStringList& arguments)
    : QApplication(argc, argv), m_arguments(arguments)
{
    // Installing twice would make qMessageHandler its own predecessor, and each message it passes
    // on would then call it again without end.
    if (!g_handlerInstalled) {
        g_previousHandler = qInstallMessageHandler(qMessageHandler);
        g_handlerInstalled = true;
    }
    // A filter on the application object sees the events of the objects in its thread before they
    // do, which makes the key rewriting program-wide.
    installEventFilter(this);
    // Native modeless dialogs get their keys through IsDialogMessageW first.
    s3NativeEventFilter::install();
}

s3Application* s3Application::create(int& argc, char** argv)
{
    if (QCoreApplication::instance())
        return nullptr;
    // Copied before the application is built, because QApplication removes the options it knows
    // from argv.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Must be in place before the constructor runs, since that is where Qt loads the platform
    // plug-in.
    g_beforeStart = qInstallMessageHandler(startMessageHandler);
    auto* application = new s3Application(argc, argv, arguments);
    // From here on the program's own handler speaks, after what stood before.
    if (g_previousHandler == startMessageHandler)
        g_previousHandler = g_beforeStart;
    else
        qInstallMessageHandler(g_beforeStart);
    // Replayed in order of arrival through the handler now active. File, line and function were
    // not kept, so the trace shows no function for these messages.
    for (const StartMessage& m : qAsConst(g_startMessages)) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
    g_startMessages.clear();
    s3SetProgramArguments(arguments);
    return application;
}

s3Application::~s3Application()
{
    removeEventFilter(this);
    if (g_handlerInstalled) {
        // A null handler brings back Qt's default one, not the handler that stood before. Clearing
        // the flag lets a later application object install qMessageHandler again.
        qInstallMessageHandler(nullptr);
        g_previousHandler = nullptr;
        g_handlerInstalled = false;
    }
}

bool s3Application::instance(s3Application*& application)
{
    application = qobject_cast<s3Application*>(QCoreApplication::instance());
    return application != nullptr;
}

int s3Application::exec()
{
    // A nested call returns at once without touching the flag, so the outer loop still counts as
    // running.
    if (g_execRunning)
        return -1;
    g_execRunning = true;
    const int result = QApplication::exec();
    g_execRunning = false;
    return result;
}

bool s3Application::isExecRunning() { return g_execRunning; }

void s3Application::quit()
{
    if (QCoreApplication::instance())
        QCoreApplication::exit(0);
}

void s3Application::closeAllPopups()
{
    // A popup can refuse to close and would then stay the active one; the limit keeps this loop
    // from running forever.
    for (int i = 0; i < 1024; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        popup->close();
    }
}

int s3Application::screenDepth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The fallback of 32 makes isLowColour answer false when there is no screen.
    return screen ? screen->depth() : 32;
}

void s3Application::initTitleAndIcon()
{
    s3Application* application = nullptr;
    if (!instance(application))
        return;
    const s3AppIdentity* identity = glob::appIdentity();
    if (identity->isActive()) {
        QCoreApplication::setApplicationName(identity->applicationName());
        QCoreApplication::setOrganizationName(identity->organizationName());
    } else {
        QCoreApplication::setApplicationName(QStringLiteral("Vozu ERP GUI"));
        QCoreApplication::setOrganizationName(QStringLiteral("Vozu"));
    }

    // The native windows take the Qt window icon; the icon file of the white
    // label, or "vozu.ico" / "vyx.ico", else the corporate icons of the resources.
    s3String file;
    // An active identity whose icon file is missing leaves file empty, and the corporate icons are
    // not used for it either, so the window icon stays unchanged. The two fixed names are looked
    // up in the current working directory.
    if (identity->isActive()) {
        if (!identity->iconName().isEmpty() && QFileInfo::exists(identity->iconName()))
            file = identity->iconName();
    } else if (QFileInfo::exists(QStringLiteral("vozu.ico"))) {
        file = s3Literal("vozu.ico");
    } else if (QFileInfo::exists(QStringLiteral("vyx.ico"))) {
        file = s3Literal("vyx.ico");
    }
    QIcon icon;
    if (file.isEmpty() && !identity->isActive()) {
        // Added by name, each image is read only when a window asks for it.
        const QDir folder(QStringLiteral(":/corporate/corporate/icon/"));
        auto* engine = new FileIconEngine;
        for (const QString& name : folder.entryList(QDir::Files, QDir::NoSort)) {
            const QSize size = iconFileSize(folder, name);
            if (size.isValid())
                engine->add(folder.filePath(name), size);
        }
        // The icon takes ownership of the engine and deletes it.
        icon = QIcon(engine);
    }
    if (!file.isEmpty()) {
        QImageReader reader(file);
        // An icon file can hold several images, one per size. The first is read before any jump,
        // and an image that fails to load is skipped without ending the loop.
        do {
            const QImage image = reader.read();
            if (!image.isNull())
                icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal, QIcon::Off);
        } while (reader.jumpToNextImage());
    }
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
}

void s3Application::setActiveNativeDialog(HWND dialog) { s3SetActiveModelessDialog(dialog); }

HWND s3Application::activeNativeDialog() { return s3ActiveModelessDialog(); }

// Flag 132 turns on the event protocol and 133 that of queued calls, which arrive as MetaCall
// events; 134 sends the texts of both to the trace as well. The event is delivered in each case,
// after it was recorded.
bool s3Application::notify(QObject* receiver, QEvent* event)
{
    if (event->type() != QEvent::MetaCall) {
        if (glob::testFlag(132)) {
            const s3String text = eventProtocol().qEventText(receiver, event);
            if (glob::testFlag(134) && !text.isEmpty())
                glob::traceLine(text);
        }
    } else if (glob::testFlag(133)) {
        s3String text;
        // Without flag 134 no text is requested, so the check below finds it empty and traces
        // nothing.
        signalProtocol().recordMetaCall(receiver, reinterpret_cast<QMetaCallEvent*>(event), glob::testFlag(134) ? &text : nullptr);
        if (!text.isEmpty())
            glob::traceLine(text);
    }
    return QApplication::notify(receiver, event);
}

bool s3Application::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        s3RewriteKeypadKey(*static_cast<QKeyEvent*>(event));
        // The event was changed in place; returning false lets it travel on to its receiver with
        // the new key.
        return false;
    }
    return QApplication::eventFilter(object, event);
}

// Shift with the keypad's Enter under useEnter2Tab becomes Backtab without Shift. With the option
// off the same keys become Return and keep Shift. The event's text is replaced only in the two
// decimal cases.
bool s3RewriteKeypadKey(QKeyEvent& key)
{
    Qt::KeyboardModifiers modifiers = key.modifiers() & Qt::KeyboardModifierMask;
    QString text = key.text();
    int newKey = 0;
    const s3GlobalOptions* options = glob::globalOptions();
    if (key.key() == Qt::Key_Enter) {
        // The rewritten key no longer looks like a keypad key, so a second pass, as when the event
        // goes on to a parent widget, leaves it alone.
        modifiers &= ~Qt::KeypadModifier;
        if (!options->useEnter2Tab) {
            newKey = Qt::Key_Return;
        } else if (modifiers & Qt::ShiftModifier) {
            newKey = Qt::Key_Backtab;
            modifiers &= ~Qt::ShiftModifier;
        } else {
            newKey = Qt::Key_Tab;
        }
    } else if (modifiers & Qt::KeypadModifier) {
        // The comma and point of the main keyboard carry no keypad modifier and are not changed.
        if (key.key() == Qt::Key_Comma && options->useDecimal2Point) {
            newKey = Qt::Key_Period;
            text = QStringLiteral(".");
        } else if (key.key() == Qt::Key_Period && options->useDecimal2Comma) {
            newKey = Qt::Key_Comma;
            text = QStringLiteral(",");
        }
    }
    // Zero means that no rule applied; the event is then untouched.
    if (newKey == 0)
        return false;
    // QKeyEvent has no setter for its key, so the whole event is replaced, keeping its type,
    // repeat flag and count.
    key = QKeyEvent(key.type(), newKey, modifiers, text, key.isAutoRepeat(), ushort(key.count()));
    return true;
}

QRect s3PrimaryScreenGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

int s3StyleScrollBarExtent()
{
    // Asked without an option or a widget, so the answer is the style's general value.
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, nullptr);
}
