// Registered clipboard formats share their numbers with registered window
// messages, as in Windows; the stand-in keeps each number's first spelling so
// that a format can be named on the way to Qt's MIME data and back.
#include "ole/oleinternal.h"

#include <platform/errhandlingapi.h>
#include <platform/ole.h>
#include <platform/winuser.h>

#include <QHash>

#include <mutex>

namespace {

struct Names
{
    std::mutex mutex;
    QHash<UINT, QString> byNumber;
    QHash<QString, UINT> byLowerName;
};

Names& names()
{
    static Names n;
    return n;
}

} // namespace

UINT RegisterClipboardFormatW(LPCWSTR name)
{
    const UINT number = RegisterWindowMessageW(name);
    if (number == 0)
        return 0;
    const QString text = QString::fromWCharArray(name);
    Names& n = names();
    std::lock_guard<std::mutex> lock(n.mutex);
    if (!n.byNumber.contains(number)) {
        n.byNumber.insert(number, text);
        n.byLowerName.insert(text.toLower(), number);
    }
    return number;
}

int GetClipboardFormatNameW(UINT format, LPWSTR buffer, int maxCount)
{
    const QString name = w32::clipboardFormatName(format);
    if (name.isEmpty() || !buffer || maxCount < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int n = qMin(name.size(), maxCount - 1);
    for (int i = 0; i < n; ++i)
        buffer[i] = wchar_t(name.at(i).unicode());
    buffer[n] = L'\0';
    return n;
}

namespace w32 {

QString clipboardFormatName(UINT format)
{
    Names& n = names();
    std::lock_guard<std::mutex> lock(n.mutex);
    return n.byNumber.value(format);
}

QList<UINT> registeredClipboardFormats()
{
    Names& n = names();
    std::lock_guard<std::mutex> lock(n.mutex);
    return n.byNumber.keys();
}

UINT registeredClipboardFormat(const QString& name)
{
    Names& n = names();
    std::lock_guard<std::mutex> lock(n.mutex);
    return n.byLowerName.value(name.toLower(), 0);
}

} // namespace w32
