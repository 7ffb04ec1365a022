// An ID token as a token end point may send it: the header and the claims
// given as JSON (split at the first byte 0x01; without one the input is the
// token itself). The check ends without a crash, and a token it takes is
// signed by its own word with the one algorithm a provider that announces
// none uses (RS256), for this client, of this login and valid now.
#include "comm/s3oauth2.h"

#include <core/s3messagedictionary.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

#include "fuzzjsonleaks.h"

namespace {

QByteArray part(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QJsonObject decoded(const QByteArray& text)
{
    return QJsonDocument::fromJson(QByteArray::fromBase64(text, QByteArray::Base64UrlEncoding)).object();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const qint64 now = 1700000000;
    static const s3OAuth2Config config = [] {
        // Texts with their places, so that every refusal is formed as in the client.
        QHash<int, s3String> texts;
        for (int number = 10440; number <= 10452; ++number)
            texts.insert(number, s3String("refused %1"));
        texts.insert(10465, s3String("refused %1"));
        s3SetHandedOverMessageTexts(texts);
        s3OAuth2Config made;
        made.issuer = s3String("https://id.example.org/realms/erp");
        made.clientId = s3String("erp-desktop");
        made.nonce = QByteArray("n0nce");
        return made;
    }();
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    const int split = input.indexOf('\x01');
    const QByteArray token =
        split < 0 ? input : part(input.left(split)) + '.' + part(input.mid(split + 1)) + ".c2lnbmF0dXJl";

    QtJsonErrorLeaksIgnored ignored;
    if (!s3OAuth2IdTokenFailure(token, config, now).isEmpty())
        return 0;
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        std::abort();
    const QJsonObject header = decoded(parts.at(0));
    const QJsonObject claims = decoded(parts.at(1));
    const QString algorithm = header.value(QLatin1String("alg")).toString();
    if (algorithm != QLatin1String("RS256"))
        std::abort();
    QString issuer = claims.value(QLatin1String("iss")).toString();
    while (issuer.endsWith(QLatin1Char('/')))
        issuer.chop(1);
    if (issuer != config.issuer || claims.value(QLatin1String("nonce")).toString() != QLatin1String("n0nce"))
        std::abort();
    const QJsonValue audience = claims.value(QLatin1String("aud"));
    const QJsonArray audiences = audience.isArray() ? audience.toArray() : QJsonArray{audience};
    if (!audiences.contains(QJsonValue(config.clientId)))
        std::abort();
    const QJsonValue party = claims.value(QLatin1String("azp"));
    if ((audiences.size() > 1 || !party.isUndefined()) && party.toString() != config.clientId)
        std::abort();
    if (claims.value(QLatin1String("exp")).toDouble(-1e300) < double(now - s3OAuth2ClockSkewSeconds) || claims.value(QLatin1String("iat")).toDouble(1e300) > double(now + s3OAuth2ClockSkewSeconds))
        std::abort();
    return 0;
}
