#include "s3clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

bool s3SetClipboardText(const s3String& text)
{
    if (text.isEmpty())
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text.withLf());
    return true;
}
