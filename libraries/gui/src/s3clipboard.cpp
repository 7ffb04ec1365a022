/*
 * Moves text between the program and the system clipboard, adjusting line ends on the way out and
 * number signs on the way in.
 */
#include "s3clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

bool s3SetClipboardText(const s3String& text)
{
    // An empty text leaves the clipboard's present content in place.
    if (text.isEmpty())
        return false;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text.withLf());
    return true;
}

s3String s3GetClipboardText(bool keepNumberSign)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    s3String text = clipboard ? clipboard->text() : QString();
    if (!keepNumberSign)
        text.replace(QLatin1Char('#'), QLatin1Char(' '));
    return text;
}
