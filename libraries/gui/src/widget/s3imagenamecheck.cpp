/*
 * Judges an image name by its text alone, without touching the file system; names with the
 * resource prefix are settled first and skip the later tests.
 */
#include "widget/s3imagenamecheck.h"

#include <QRegularExpression>

bool s3IsSafeImageName(const s3String& imageName)
{
    if (imageName.startsWith(QLatin1String(":/")))
        return !imageName.contains(QLatin1String(".."));
    for (const QChar c : imageName)
        if (c.unicode() < 32)
            return false;
    if (imageName.startsWith(QLatin1Char('/')) || imageName.startsWith(QLatin1Char('\\')) || imageName.startsWith(QLatin1Char('~')))
        return false;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(imageName).hasMatch())
        return false;
    // Splitting at both separators rejects "a\..\b.png" but lets "a..b.png" pass.
    const QStringList parts = imageName.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    return !parts.contains(QStringLiteral(".."));
}
