#pragma once

// What the text controls ("Edit", "RichEdit20W") share: the system clipboard
// as they read and write it. Text leaves with CR LF line ends, as Windows
// puts it on the clipboard, and is read with any line ends.
#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace w32 {

inline void setClipboardText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

inline QString clipboardText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

} // namespace w32
