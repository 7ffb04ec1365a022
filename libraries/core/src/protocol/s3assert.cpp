#include <core/s3assert.h>
#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

class s3CrashHandlerPosix : public s3CrashHandler
{
public:
    bool debugBreak() override { return false; }
    [[noreturn]] void exitProcess(int code) override
    {
        try {
            std::exit(code);
        } catch (...) {
            _exit(code);
        }
    }
};

s3String location(int errorNumber, const s3String& file, int line, const s3String& function)
{
    s3String text = s3Literal("Fehlernummer -%1: in %2:%3")
                        .arg(QString::number(errorNumber), file, QString::number(line));
    if (!function.isEmpty())
        text += s3Literal(" in %1()").arg(function);
    return text;
}

bool isRealCondition(const s3String& condition)
{
    return !condition.isEmpty() && condition != s3Literal("false");
}

} // namespace

s3CrashHandler* s3CrashHandler::instance()
{
    static s3CrashHandler* handler = new s3CrashHandlerPosix;
    return handler;
}

void s3CrashHandler::debugTryCatch(const s3String& file, int line, const s3String& function)
{
    if (glob::testFlags()->contains(198)) {
        s3AssertFailed(201, "false", s3String("try/catch"), __FILE__, __LINE__,
                       "s3CrashHandler::debugTryCatch");
    }
    const bool broke = debugBreak();
    if (glob::testFlags()->contains(400) || glob::testFlags()->contains(55)) {
        s3TestausProxy::instance()->write(s3Literal("DEBUG_TRYCATCH() %1:%2  %3() = %4")
                                              .arg(file, QString::number(line), function,
                                                   s3String::fromBool(broke)));
    }
}

void s3CrashHandler::debugTryCatch(const char* file, int line, const char* function)
{
    debugTryCatch(s3String(file), line, s3String(function));
}

s3String& s3FatalErrorText()
{
    static s3String text;
    return text;
}

void s3AssertFailed(int errorNumber, const char* condition, const s3String& message,
                    const char* file, int line, const char* function)
{
    const s3String conditionText = QString::fromUtf8(condition ? condition : "");
    const s3String fileText = QString::fromUtf8(file ? file : "");
    const s3String functionText = QString::fromUtf8(function ? function : "");

    if (glob::testFlags()->contains(191)) {
        s3String text(QChar::LineFeed);
        if (isRealCondition(conditionText))
            text += s3Literal("Bedingung nicht erfuellt\n%1\n").arg(conditionText);
        text += location(errorNumber, fileText, line, functionText);
        text += s3Literal("\n%1\n").arg(message);
        throw s3Exception(text);
    }

    s3String text;
    if (isRealCondition(conditionText))
        text += s3Literal("Bedingung nicht erfuellt\n%1\n").arg(conditionText);
    text += message;
    ErrorAndExit(errorNumber, text, fileText, line, functionText);
}

void ErrorAndExit(int errorNumber, const s3String& text, const s3String& file, int line,
                  const s3String& function)
{
    // The critical box and the error report come with the diagnostics; until
    // then the fatal text goes to stderr so no failure is silent.
    s3String& errorText = s3FatalErrorText();
    errorText += s3Literal("\n%1\n%2\n%3\n")
                     .arg(text, s3GetMessageText(errorNumber),
                          location(errorNumber, file, line, function));
    std::fputs(errorText.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    s3ImmediateExit(-1);
}

void s3ImmediateExit(int code)
{
    if (QCoreApplication::instance())
        QCoreApplication::exit(code);
    s3CrashHandler::instance()->exitProcess(code);
    _exit(code); // a handler that returned must not let the fatal path go on
}
