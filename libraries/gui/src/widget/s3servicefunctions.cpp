/*
 * Finds the command registered for a file type and offers clipboard access, boolean display texts
 * and meta type registration. A lookup runs through s3GetDefaultProgram, where test flag 399
 * chooses between the registry and the shell's association query; the raw command then loses its
 * placeholders and has its variables expanded. Test flag 281 traces the result of each lookup
 * step.
 */
#include "s3servicefunctions.h"

#include "comm/connection.h"
#include "comm/s3socketthread.h"
#include "model/s3eventmodel.h"
#include "widget/s3iwidget.h"

#include <shared/s3sovarianthash.h>

#include <core/s3assert.h>
#include <core/s3messagedictionary.h>
#include <core/s3systemqueries.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/shellapi.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSurfaceFormat>

#include <vector>

// The quoted form goes first, since removing the bare one first would leave an empty pair of
// quotes behind. Blanks stay: "a.exe" "%1" keeps the blank after the program.
s3String s3WithoutPlaceholders(const s3String& command)
{
    QString text = command;
    text.remove(QStringLiteral("\"%1\""));
    text.remove(QStringLiteral("%1"));
    return text;
}

s3String s3GetDefaultProgramAssocQueryString(const s3String& fileType)
{
    const std::wstring type = fileType.toStdWString();
    DWORD size = 3000;
    std::vector<wchar_t> buffer(size);
    HRESULT result = AssocQueryStringW(ASSOCF_INIT_IGNOREUNKNOWN | ASSOCF_NOTRUNCATE, ASSOCSTR_COMMAND, type.c_str(),
                                       nullptr, buffer.data(), &size);
    // With NOTRUNCATE a command longer than 3000 characters is refused instead of cut, and size
    // then holds the length needed for the second try.
    if (result == E_POINTER_RESULT) {
        buffer.assign(size, L'\0');
        result = AssocQueryStringW(ASSOCF_INIT_IGNOREUNKNOWN | ASSOCF_NOTRUNCATE, ASSOCSTR_COMMAND, type.c_str(),
                                   nullptr, buffer.data(), &size);
    }
    const s3String path = result == 0 ? s3String(QString::fromWCharArray(buffer.data())) : s3String();
    if (glob::testFlag(281))
        glob::traceLine(s3String("s3GetDefaultProgramAssocQueryString") + s3Literal("(fileType='%1') path='%2'").arg(fileType, path));
    return path;
}

// Takes two steps: the type's entry names a class, such as docfile for .doc, and
// docfile\shell\open\command holds the command. A class without a command leaves errorText alone,
// and s3GetDefaultProgram then fills in message 3526.
s3String s3GetDefaultProgramRegistry(const s3String& fileType, s3String& errorText)
{
    const s3String root = s3Literal("HKEY_CLASSES_ROOT");
    const s3String className = s3GetRegistryValue(root, fileType, s3String());
    s3String path;
    if (!className.isEmpty())
        path = s3GetRegistryValue(root, className + s3Literal("\\shell\\open\\command"), s3String());
    else
        errorText = fileType + s3Literal(": ") + s3GetMessageText(3525);
    if (glob::testFlag(281))
        glob::traceLine(s3String("s3GetDefaultProgramRegistry") + s3Literal("(fileType='%1') path='%2'").arg(fileType, path));
    return path;
}

s3String s3GetDefaultProgram(const s3String& fileType, s3String& errorText)
{
    s3String path = glob::testFlag(399) ? s3GetDefaultProgramRegistry(fileType, errorText)
                                        : s3GetDefaultProgramAssocQueryString(fileType);
    if (!path.isEmpty()) {
        path = s3WithoutPlaceholders(path);
        path.expandEnvironmentStrings();
    }
    // Also reached when the command was nothing but a placeholder. An error text already set, such
    // as message 3525 from the registry lookup, is kept.
    if (path.isEmpty() && errorText.isEmpty())
        errorText = fileType + s3Literal(": ") + s3GetMessageText(3526);
    if (glob::testFlag(281))
        glob::traceLine(s3String("s3GetDefaultProgram") + s3Literal("(fileType='%1') path='%2', errorMsg='%3'").arg(fileType, path, errorText));
    return path;
}

s3String s3GetDefaultProgram(const s3String& fileType)
{
    s3String errorText;
    return s3GetDefaultProgram(fileType, errorText);
}

bool s3SetClipboardText(const s3String& text)
{
    // An empty text leaves the clipboard's present content in place.
    if (text.isEmpty())
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text.withLf());
    return true;
}

s3String s3GetClipboardText(bool keep)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    QString text = clipboard ? clipboard->text() : QString();
    if (!keep)
        text.replace(QLatin1Char('#'), QLatin1Char(' '));
    return text;
}

s3String s3BoolText(bool value)
{
    static const s3String trueText = s3GetMessageText(531);
    static const s3String falseText = s3GetMessageText(532);
    return value ? trueText : falseText;
}

// Compares with the display text in full, so every text other than message 531 counts as not true.
bool s3IsTrueText(const s3String& text) { return text == s3BoolText(true); }

void s3RegisterMetaTypes()
{
    qRegisterMetaType<s3IWidget*>("s3IWidget*");
    qRegisterMetaType<s3AppMessageType>("s3AppMessageType");
    qRegisterMetaType<QPointer<s3EventModel>>("QPointer<s3EventModel>");
    qRegisterMetaType<s3SoVariantHash>("s3SoVariantHash");
    // Flag 508 skips only the surface format; the meta types are registered either way.
    if (glob::testFlag(508))
        return;
    for (const QScreen* screen : QGuiApplication::screens()) {
        // One screen below 32 bits, say 24, is enough: the default format is global, so the search
        // ends there.
        if (screen->depth() < 32) {
            QSurfaceFormat format = QSurfaceFormat::defaultFormat();
            format.setAlphaBufferSize(8);
            QSurfaceFormat::setDefaultFormat(format);
            return;
        }
    }
}
