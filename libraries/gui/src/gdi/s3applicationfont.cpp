/*
 * Reads a font file completely, takes the MD5 digest of its bytes and uses that as the key, so the
 * same content under two names is registered with QFontDatabase once. Two tables live as long as
 * the program: one of finished fonts, one of contents that gave no family. add() asks both before
 * it registers anything. The reason for a failure goes only to the trace, never to the caller.
 */
#include "gdi/s3applicationfont.h"

#include <core/s3file.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QCryptographicHash>
#include <QFontDatabase>
#include <QHash>
#include <QSet>

namespace {

// A default QFont() would carry the application's family and pass the callers' test for emptiness.
QFont emptyFont()
{
    return QFont(QString(), -1, -1, false);
}

// Fonts by the digest of their file's content; only ever grows.
QHash<QByteArray, QFont>& loadedFonts()
{
    static QHash<QByteArray, QFont> table;
    return table;
}

// Contents the database took without giving a family: asking again would
// only register them once more.
QSet<QByteArray>& familyless()
{
    static QSet<QByteArray> set;
    return set;
}

} // namespace

QFont s3ApplicationFont::add(const s3String& fontFileName)
{
    QFont result = emptyFont();
    s3String message;
    s3File file(fontFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        message = "Datei konnte nicht geoeffnet werden: " + file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
        // A miss yields the empty family, so the test of found.family() below doubles as the
        // lookup's result.
        const QFont found = loadedFonts().value(digest, emptyFont());
        if (digest.isEmpty()) {
            message = "Checksum konnte nicht bestimmt werden";
        } else if (!found.family().isEmpty()) {
            result = found;
            message = "bereits geladen:" + s3FormatKeyValue("font.family()", found.family());
        } else if (familyless().contains(digest)) {
            message = "QFontDatabase::applicationFontFamilies() gescheitert: bereits versucht";
        } else {
            const int fontId = QFontDatabase::addApplicationFontFromData(bytes);
            // value(0) turns an empty family list into an empty string, which is handled below as
            // its own case.
            const QString family = fontId < 0 ? QString() : QFontDatabase::applicationFontFamilies(fontId).value(0);
            if (fontId < 0) {
                // Refused bytes enter neither table, so the next call with them tries the database
                // again.
                message = "QFontDatabase::addApplicationFont() gescheitert";
            } else if (family.isEmpty()) {
                familyless().insert(digest);
                message = "QFontDatabase::applicationFontFamilies() gescheitert:" + s3FormatKeyValue("fontId", fontId);
            } else {
                result.setFamily(family);
                result.setStyleStrategy(QFont::PreferQuality);
                loadedFonts().insert(digest, result);
                message = "QFontDatabase::applicationFontFamilies():" + s3FormatKeyValue("fontId", fontId) + s3FormatKeyValue("fontFamily", family);
            }
        }
    }
    if (glob::testFlags()->contains(143))
        s3TestausProxy::instance()->write(s3Literal("s3ApplicationFont::add()%1: %2")
                                              .arg(s3FormatKeyValue("fontFileName", fontFileName), message));
    return result;
}
