#include "commands/s3pageorigin.h"

#include <core/s3session.h>
#include <core/s3settings.h>

#include <QDir>
#include <QFileInfo>

namespace {

int defaultPort(const QString& scheme)
{
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("http"))
        return 80;
    return -1;
}

bool sameHost(const QString& a, const QString& b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool insideClientDir(const QUrl& page, const s3String& clientDir)
{
    if (!page.isLocalFile() || clientDir.isEmpty())
        return false;
    const QString dir = QFileInfo(clientDir).canonicalFilePath();
    const QString file = QFileInfo(page.toLocalFile()).canonicalFilePath();
    return !dir.isEmpty() && !file.isEmpty() && file.startsWith(dir + QLatin1Char('/'));
}

} // namespace

s3String s3OriginText(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return QStringLiteral("%1://%2:%3").arg(scheme, url.host().toLower()).arg(url.port(defaultPort(scheme)));
}

s3PageOriginRules s3SessionPageOriginRules()
{
    s3PageOriginRules rules;
    const s3Session* session = glob::session();
    rules.erpServerHost = session->serverHostName();
    rules.businessAppServerUrl = session->businessAppServerUrl();
    rules.clientDir = session->clientDir();
    s3Settings settings(2, s3Literal("WWW"));
    for (const QString& origin : settings.read(s3Literal("commandOrigins"), s3String()).split(QLatin1Char(','))) {
        const QString trimmed = origin.trimmed();
        if (!trimmed.isEmpty())
            rules.namedOrigins << trimmed;
    }
    return rules;
}

bool s3LinkCommandOrigin(const s3PageOriginRules& rules, const s3LinkSource& source, s3CommandOrigin& origin)
{
    if (source.clientLoad) {
        origin = s3CommandOrigin::Server;
        return true;
    }
    if (!source.mainFrame)
        return false;
    const QUrl& page = source.page;
    const QString host = page.host();
    const QString scheme = page.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (web && (sameHost(host, rules.erpServerHost) ||
                sameHost(host, QUrl(rules.businessAppServerUrl, QUrl::TolerantMode).host()))) {
        origin = s3CommandOrigin::SameUserCaller;
        return true;
    }
    if (web) {
        const s3String own = s3OriginText(page);
        for (const QString& named : rules.namedOrigins) {
            if (s3OriginText(QUrl(named, QUrl::TolerantMode)) == own) {
                origin = s3CommandOrigin::OtherCaller;
                return true;
            }
        }
    }
    if (insideClientDir(page, rules.clientDir)) {
        origin = s3CommandOrigin::OtherCaller;
        return true;
    }
    return false;
}
