/*
 * Writes the messages of Qt's logging to a file and passes them on to the handler that was there
 * before. The log functions build a stream for a category; when the stream ends, Qt calls
 * logMessageHandler(), which appends the text to the file named by setLogFile(). Until
 * setLogFile() has been called with a file name, messages take Qt's usual way. The mutex guards
 * the path and the writing, but not the category name.
 */
#include <helpers/helperlog.h>

#include <core/s3dir.h>

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <mutex>
#include <QTextStream>

namespace {

QString g_logPath;
QtMessageHandler g_previousHandler = nullptr;
bool g_installed = false;
const char* g_category = nullptr;

std::mutex& handlerMutex()
{
    // Never destroyed: a message may still arrive while static objects go.
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

// The logger of the message context carries only the level and the category.
QMessageLogger logger()
{
    return QMessageLogger(nullptr, 0, nullptr);
}

// A null name means Qt's default category. Otherwise the caller's holder owns the new object, and
// its former one is destroyed.
const QLoggingCategory& categoryObject(const char* name, std::unique_ptr<QLoggingCategory>& holder)
{
    if (!name)
        return *QLoggingCategory::defaultCategory();
    holder.reset(new QLoggingCategory(name));
    return *holder;
}

// Each stream keeps its temporary category alive for as long as it writes:
// the category object is owned by a per-thread slot that the next call replaces.
const QLoggingCategory& storedCategory()
{
    static thread_local std::unique_ptr<QLoggingCategory> holder;
    static thread_local const char* holderName = nullptr;
    if (!g_category)
        return *QLoggingCategory::defaultCategory();
    // Names are compared by address, not by text, so the object is rebuilt only after
    // setLogCategory() was given another pointer.
    if (!holder || holderName != g_category) {
        holder.reset(new QLoggingCategory(g_category));
        holderName = g_category;
    }
    return *holder;
}

} // namespace

// An empty file name changes nothing: an earlier log stays in use.
void setLogFile(const s3String& folder, const s3String& fileName, bool truncate, const s3String& inputFile)
{
    if (fileName.isEmpty())
        return;
    const s3String path = s3Dir(folder).filePath(fileName);
    {
        // The lock covers the assignment only. A message sent while the file is emptied below
        // would otherwise wait for the same mutex for ever.
        std::lock_guard<std::mutex> locker(handlerMutex());
        g_logPath = path;
    }
    // A job file that happens to carry the log's name is input, not an old log.
    const bool isInput = !inputFile.isEmpty() && QFileInfo(inputFile).absoluteFilePath() == QFileInfo(path).absoluteFilePath();
    if (truncate && !isInput && QFileInfo(path).isFile()) {
        QFile file(path);
        file.resize(0);
    }
    // Installed a second time, the handler would get itself as its predecessor and call itself.
    if (!g_installed) {
        g_previousHandler = qInstallMessageHandler(logMessageHandler);
        g_installed = true;
    }
}

s3String logFilePath()
{
    std::lock_guard<std::mutex> locker(handlerMutex());
    return g_logPath;
}

void setLogCategory(const char* name)
{
    g_category = name;
}

void clearLogCategory()
{
    g_category = nullptr;
}

const char* logCategory()
{
    return g_category;
}

// Needs setLogCategory() first; without a category it does nothing. For a category "print" the
// rule reads "print.debug=true". Setting it replaces rules set by an earlier call.
void setDebugLogging(bool enabled)
{
    if (!g_category)
        return;
    QLoggingCategory::setFilterRules(QStringLiteral("%1.debug=%2")
                                         .arg(QString::fromUtf8(g_category),
                                              enabled ? QStringLiteral("true") : QStringLiteral("false")));
}

// The lock is held to the end, so lines from several threads do not mix.
void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    std::lock_guard<std::mutex> locker(handlerMutex());
    if (!g_logPath.isEmpty()) {
        QFile file(g_logPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            QString text = message;
            // QDebug puts quotes around a QString, so a message "done" in quotes is logged as
            // plain done. A lone quote character is left alone.
            if (text.size() > 1 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
                text = text.mid(1, text.size() - 2);
            QString line = qFormatLogMessage(type, context, text + QLatin1Char('\n'));
            // The log is read on Windows too: lines end with CR LF.
            line.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            QTextStream stream(&file);
            stream.setCodec("UTF-8");
            stream << line;
            stream.flush();
            file.close();
        }
    }
    // The earlier handler gets the message as it came, with its quotes.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

QDebug logDebug() { return logger().debug(storedCategory()); }
QDebug logInfo() { return logger().info(storedCategory()); }
QDebug logWarning() { return logger().warning(storedCategory()); }
QDebug logCritical() { return logger().critical(storedCategory()); }

namespace {
// One slot per thread serves the four functions below that take a name. It is separate from the
// slot in storedCategory(), so a named message does not discard that one.
thread_local std::unique_ptr<QLoggingCategory> t_namedCategory;
}

QDebug logDebug(const char* category) { return logger().debug(categoryObject(category, t_namedCategory)); }
QDebug logInfo(const char* category) { return logger().info(categoryObject(category, t_namedCategory)); }
QDebug logWarning(const char* category) { return logger().warning(categoryObject(category, t_namedCategory)); }
QDebug logCritical(const char* category) { return logger().critical(categoryObject(category, t_namedCategory)); }
QDebug logDebug(const QLoggingCategory& category) { return logger().debug(category); }
QDebug logInfo(const QLoggingCategory& category) { return logger().info(category); }
QDebug logWarning(const QLoggingCategory& category) { return logger().warning(category); }
QDebug logCritical(const QLoggingCategory& category) { return logger().critical(category); }
